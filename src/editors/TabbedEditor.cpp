/*
 * Hosts the views of one object in a book and passes every broadcast on to each of them, hidden
 * ones included, so that a view is up to date when it is switched to. A view button ends in
 * TabChosen, which shows the view and then reports the choice to the controller through
 * _tab_changed. A selection from the controller takes the other way, through do_select, and shows
 * the view under the _blocking guard so that nothing is reported back. _editor and the book's
 * selection must name the same view, which ShowTab sees to.
 */
#include "editors/TabbedEditor.h"

#include <functional>
#include <map>

#include <wx/simplebook.h>
#include <wx/sizer.h>

#include "core/controller/IDEController.h"
#include "editors/CSSEditor.h"
#include "editors/CodeEditor.h"
#include "editors/DesignEditor.h"

namespace kestrel {

namespace {

using ViewFactory = std::function<BaseEditor*(wxWindow*, IDEController*, const Selection&, BaseEditor*)>;

// The view of each name.
const std::map<std::string, ViewFactory>& Editors() {
  // Names are matched exactly, and the same strings serve as book page titles, as keys of _tabs
  // and as the view names given to the controller.
  static const std::map<std::string, ViewFactory> table = {
      {"Design",
       [](wxWindow* p, IDEController* c, const Selection& s, BaseEditor* o) -> BaseEditor* {
         return new DesignEditor(p, c, s, o);
       }},
      {"Code",
       [](wxWindow* p, IDEController* c, const Selection& s, BaseEditor* o) -> BaseEditor* {
         return new CodeEditor(p, c, s, o);
       }},
      {"CSS",
       [](wxWindow* p, IDEController* c, const Selection& s, BaseEditor* o) -> BaseEditor* {
         return new CSSEditor(p, c, s, o);
       }},
  };
  return table;
}

}  // namespace

TabbedEditor::TabbedEditor(wxWindow* parent, IDEController* controller, Selection selection,
                           std::vector<std::string> tabs, std::vector<std::string> displayable, std::string name)
    : BaseEditor(parent, controller, selection, std::move(displayable), std::move(name), nullptr, true, tabs) {
  nb = new wxSimplebook(this);
  auto* content = new wxBoxSizer(wxVERTICAL);
  content->Add(nb, 1, wxEXPAND);
  for (const auto& view : tabs) {
    auto factory = Editors().find(view);
    // A name without a factory gets no view, so _tabs can be shorter than the list passed in.
    if (factory == Editors().end()) continue;
    BaseEditor* editor = factory->second(nb, controller, selection, this);
    {
      // While the guard is held, a page change caused by adding a page cannot reach the controller
      // through _tab_changed, at a time when the editor is only half built.
      auto scope = _blocking.Guard();
      nb->AddPage(editor, wxString::FromUTF8(view));
    }
    _tabs.emplace_back(view, editor);
  }
  if (!_tabs.empty()) {
    _editor = _tabs.front().second;
    // ChangeSelection, unlike SetSelection, sends no page-change events.
    nb->ChangeSelection(0);
  }
  _SetSizer(content);

  handlers_.Add("ShowTab", [this](const MessageArgs& a) -> Json {
    Json view = a.Arg(0);
    // An argument that is not text counts as "Default", so the view stays and the answer is the
    // name of the current one.
    ShowTab(view.is_string() ? view.get<std::string>() : "Default");
    return display_view();
  });
}

std::vector<BaseEditor*> TabbedEditor::views() const {
  std::vector<BaseEditor*> out;
  for (const auto& [name, view] : _tabs) out.push_back(view);
  return out;
}

BaseEditor* TabbedEditor::View(const std::string& name) const {
  for (const auto& [n, view] : _tabs)
    if (n == name) return view;
  return nullptr;
}

TarnObjectPtr TabbedEditor::display_object() const {
  return _editor ? _editor->display_object() : BaseEditor::display_object();
}

std::string TabbedEditor::display_view() const {
  // Found by pointer rather than by asking the view, so the name is the one from the tab list;
  // empty when there is no view.
  for (const auto& [name, view] : _tabs)
    if (view == _editor) return name;
  return {};
}

std::optional<double> TabbedEditor::DesignZoom() const { return _editor ? _editor->DesignZoom() : std::nullopt; }

BaseEditor* TabbedEditor::ShowTab(const std::string& name) {
  // Both "Default" and an unknown name leave view null: the switch is skipped, but the current
  // view is still told that it is shown.
  BaseEditor* view = name == "Default" ? nullptr : View(name);
  if (view) {
    _editor = view;
    for (std::size_t i = 0; i < nb->GetPageCount(); ++i)
      if (nb->GetPage(i) == view && static_cast<int>(i) != nb->GetSelection()) nb->ChangeSelection(i);
    if (name == "Design")
      on_design();
    else if (name == "CSS")
      on_css();
    else
      on_code();
  }
  if (_editor) _editor->Shown();
  return _editor;
}

// The view is switched first, because _tab_changed reads the book's current page to learn what to
// report.
void TabbedEditor::TabChosen(const std::string& name) {
  ShowTab(name);
  _tab_changed();
}

void TabbedEditor::on_design_tab() { TabChosen("Design"); }
void TabbedEditor::on_code_tab() { TabChosen("Code"); }
void TabbedEditor::on_css_tab() { TabChosen("CSS"); }

void TabbedEditor::_tab_changed() {
  if (auto* shown = dynamic_cast<BaseEditor*>(nb->GetCurrentPage())) _editor = shown;
  // Under the guard the change came from the controller or from setup; reporting it would start
  // another round of selection.
  if (_blocking || !_controller) return;
  TarnObjectPtr shown = display_object();
  if (shown) _controller->select({shown}, display_view());
}

bool TabbedEditor::Answers(const std::string& method) const {
  return handlers_.Has(method) || (_editor && _editor->Answers(method));
}

// Own handlers come first, so "ShowTab" is taken here even if the shown view has a handler of that
// name. With no view at all the answer is a null value.
Json TabbedEditor::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  if (handlers_.Call(method, args, answer)) return answer;
  return _editor ? _editor->Message(method, args) : Json();
}

void TabbedEditor::OnClose(wxEvent& event) {
  for (auto* view : views()) view->OnClose(event);
  // Skip lets the event travel on to further handlers once the views have seen it.
  event.Skip();
}

void TabbedEditor::do_commit(const OptSelection& s) {
  for (auto* v : views()) v->do_commit(s);
}
void TabbedEditor::do_pre_commit(const Selection& s, const std::string& p, const Json& value) {
  for (auto* v : views()) v->do_pre_commit(s, p, value);
}
void TabbedEditor::do_append(const Selection& s, bool batch) {
  for (auto* v : views()) v->do_append(s, batch);
}
void TabbedEditor::do_delete(const Selection& s) {
  for (auto* v : views()) v->do_delete(s);
}
void TabbedEditor::do_refresh(const OptSelection& s) {
  for (auto* v : views()) v->do_refresh(s);
}
void TabbedEditor::do_save(const OptSelection& s) {
  for (auto* v : views()) v->do_save(s);
}
void TabbedEditor::update_property(const Selection& s, const std::string& p, const Json& value, bool batch) {
  for (auto* v : views()) v->update_property(s, p, value, batch);
}

void TabbedEditor::do_select(const Selection& s, const std::string& view) {
  _selection = s;
  // "Default" is replaced by the shown view's own name before the broadcast, so every view hears
  // of the same concrete view. With "CSS" asked for, each view gets "CSS" and ShowTab("CSS")
  // follows.
  const std::string shown = view == "Default" && _editor ? _editor->display_view() : view;
  for (auto* v : views()) v->do_select(s, shown);
  auto scope = _blocking.Guard();
  ShowTab(shown);
}

bool TabbedEditor::is_dirty() const {
  bool dirty = false;
  for (auto* v : views()) dirty = v->is_dirty() || dirty;  // every view is asked
  return dirty;
}

// There is no CSS view here, so ShowTab("CSS") on a form keeps the current view.
FormEditor::FormEditor(wxWindow* parent, IDEController* controller, Selection selection)
    : TabbedEditor(parent, controller, std::move(selection), {"Design", "Code"}, {"TarnForm"}, "FormEditor") {}

// Likewise a request for "Design" leaves the project page on the view it has.
PageEditor::PageEditor(wxWindow* parent, IDEController* controller, Selection selection)
    : TabbedEditor(parent, controller, std::move(selection), {"Code", "CSS"}, {"TarnPage"}, "PageEditor") {}

}  // namespace kestrel
