// Base of the docked side panels and the work panel: a toolkit panel that
// speaks the controller protocol.
#pragma once
#include <wx/panel.h>

#include "core/controller/ControllerProtocol.h"

namespace kestrel {

class IDEPanel : public wxPanel, public ControllerProtocol {
 public:
  // The size is accepted for the callers' sake but not applied: the panel
  // starts at the toolkit's default size and the docking layout sizes it.
  IDEPanel(wxWindow* parent, IDEController* controller, Selection selection = {},
           std::vector<std::string> displayable = {}, wxSize size = wxSize(400, 400), std::string name = "IDEPanel");

  // Reports the panel to the controller; the keyboard focus stays where it is.
  void SetFocus() override;
};

}  // namespace kestrel
