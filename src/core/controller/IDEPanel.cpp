/*
 * Joins a wxPanel to the controller protocol; SetFocus never calls wxPanel's own version, so
 * without a controller the request does nothing at all.
 */
#include "core/controller/IDEPanel.h"

#include "core/controller/IDEController.h"

namespace kestrel {

IDEPanel::IDEPanel(wxWindow* parent, IDEController* controller, Selection selection,
                   std::vector<std::string> displayable, wxSize /*size*/, std::string name)
    : wxPanel(parent, wxID_ANY),
      ControllerProtocol(controller, std::move(selection), std::move(displayable), std::move(name)) {}

void IDEPanel::SetFocus() {
  if (_controller) _controller->SetFocus(this);
}

}  // namespace kestrel
