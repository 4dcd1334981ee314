// The modal about box: the product, its build, a legal notice and two ways
// into the log files.
#pragma once
#include <string>

#include <wx/dialog.h>

#include "dialogs/ProductHeader.h"

namespace kestrel {

class About : public wxDialog {
 public:
  // appDataDir holds the "Logs" folder (the per-user data folder).
  About(wxWindow* parent, const std::string& appDataDir);

  enum { ID_OPEN_LOG_FOLDER = wxID_HIGHEST + 1, ID_VIEW_LOG };

  void OnOpenLogFolder();
  void OnViewLog();

  BrowserOpener openBrowser = SystemBrowser();

 private:
  std::string logs_;
};

// The errors log of this run as text (invalid UTF-8 shown as U+FFFD), or
// "No log data available." when there is none.
std::string LatestLogText(const std::string& logsDir);

}  // namespace kestrel
