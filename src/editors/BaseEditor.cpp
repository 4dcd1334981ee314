#include "editors/BaseEditor.h"

namespace kestrel {

BaseEditor::BaseEditor(wxWindow* parent, IDEController* controller, Selection selection,
                       std::vector<std::string> displayable, std::string name)
    : wxPanel(parent, wxID_ANY),
      ControllerProtocol(controller, std::move(selection), std::move(displayable), std::move(name)) {}

Json BaseEditor::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  return handlers_.Call(method, args, answer) ? answer : Json();
}

}  // namespace kestrel
