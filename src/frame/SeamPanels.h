// A placeholder side panel: it takes a pane of the main window and a place in
// the controller's broadcast order until the real panel of that role exists.
#pragma once
#include <string>

#include "core/controller/IDEPanel.h"

namespace kestrel {

class SeamPanel : public IDEPanel {
 public:
  SeamPanel(wxWindow* parent, IDEController* controller, const std::string& role);
};

}  // namespace kestrel
