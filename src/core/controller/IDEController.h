// The one controller of a running environment. This layer holds what
// start-up and shut-down need; the editing operations join it later.
#pragma once
#include <memory>

#include "core/dialogs/Images.h"

class wxFrame;

namespace kestrel {

class Settings;

class IDEController {
 public:
  explicit IDEController(std::shared_ptr<Settings> settings);
  IDEController(const IDEController&) = delete;
  IDEController& operator=(const IDEController&) = delete;

  std::shared_ptr<Settings> settings;
  bool ftp_active = false;  // uploads by FTP use active mode (command line)
  bool closing = false;     // set when the main window closes; views get no more messages
  wxFrame* frame = nullptr; // the main window, once it exists
  Images images;
};

}  // namespace kestrel
