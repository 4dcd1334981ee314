/*
 * Gives code views a common panel and hands calls on either to an editor bar or to a table of
 * named handlers. The constructor fixes the object first, then makes the bar and a column sizer if
 * there is no owner. Later members test the bar pointer to tell the two layouts apart.
 */
#include "editors/BaseEditor.h"

#include <wx/sizer.h>

namespace kestrel {

BaseEditor::BaseEditor(wxWindow* parent, IDEController* controller, Selection selection,
                       std::vector<std::string> displayable, std::string name, BaseEditor* owner, bool tabbed,
                       std::vector<std::string> tabs)
    : wxScrolledWindow(parent, wxID_ANY),
      ControllerProtocol(controller, std::move(selection), std::move(displayable), std::move(name)),
      owner_(owner) {
  // Known before the bar is made: it reads the object's language.
  object_ = ControllerProtocol::display_object();
  if (!owner_) {
    _editor_bar = new EditorBar(this, controller, tabbed, std::move(tabs));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(_editor_bar, 0, wxEXPAND);
    SetSizer(column);
  }
}

TarnObjectPtr BaseEditor::display_object() const { return object_ ? object_ : ControllerProtocol::display_object(); }

void BaseEditor::_SetSizer(wxSizer* content) {
  if (_editor_bar) {
    // The constructor has already given the panel its column, so the content goes under the bar
    // with the stretch factor; a second SetSizer here would throw the column away.
    GetSizer()->Add(content, 1, wxEXPAND);
  } else {
    SetSizer(content);
  }
  Layout();
}

void BaseEditor::on_design() {
  if (_editor_bar) _editor_bar->on_design();
}
void BaseEditor::on_code() {
  if (_editor_bar) _editor_bar->on_code();
}
void BaseEditor::on_css() {
  if (_editor_bar) _editor_bar->on_css();
}

void BaseEditor::update_function_list(FunctionList list) {
  if (_editor_bar) _editor_bar->update_function_list(std::move(list));
}

Json BaseEditor::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  return handlers_.Call(method, args, answer) ? answer : Json();
}

}  // namespace kestrel
