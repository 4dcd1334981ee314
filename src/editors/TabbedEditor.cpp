#include "editors/TabbedEditor.h"

#include <wx/simplebook.h>
#include <wx/sizer.h>

#include "core/controller/IDEController.h"
#include "editors/CodeEditor.h"
#include "editors/DesignEditor.h"

namespace kestrel {

TabbedEditor::TabbedEditor(wxWindow* parent, IDEController* controller, TarnObjectPtr object)
    : BaseEditor(parent, controller, {object},
                 {object && object->Kind() == BuiltinKind::Page ? "TarnPage" : "TarnForm"}, "TabbedEditor") {
  object_ = std::move(object);
  book_ = new wxSimplebook(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(book_, 1, wxEXPAND);
  SetSizer(sizer);
  if (object_->Kind() == BuiltinKind::Page) {
    views_.push_back(new CodeEditor(book_, controller, object_, "script", "Code"));
    views_.push_back(new CodeEditor(book_, controller, object_, "styleheaders", "CSS"));
  } else {
    views_.push_back(new DesignEditor(book_, controller, object_));
    views_.push_back(new CodeEditor(book_, controller, object_, "script", "Code"));
  }
  for (auto* v : views_) book_->AddPage(v, wxString::FromUTF8(v->ViewName()));
  book_->SetSelection(0);
  _editor = views_.front();
  handlers_.Add("ShowTab", [this](const MessageArgs& a) -> Json {
    Json v = a.Arg(0);
    return ShowTab(v.is_string() ? v.get<std::string>() : "Default");
  });
}

std::string TabbedEditor::ViewName() const { return _editor ? _editor->ViewName() : std::string(); }

std::optional<double> TabbedEditor::DesignZoom() const { return _editor ? _editor->DesignZoom() : std::nullopt; }

bool TabbedEditor::Answers(const std::string& method) const {
  return handlers_.Has(method) || (_editor && _editor->Answers(method));
}

Json TabbedEditor::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  if (handlers_.Call(method, args, answer)) return answer;
  return _editor ? _editor->Message(method, args) : Json();
}

std::string TabbedEditor::Show(const std::string& view) {
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (views_[i]->ViewName() == view) {
      if (_editor != views_[i]) {
        auto scope = _blocking.Guard();
        book_->SetSelection(i);
        _editor = views_[i];
      }
      break;
    }
  }
  return ViewName();
}

std::string TabbedEditor::ShowTab(const std::string& view) {
  const std::string before = ViewName();
  const std::string now = Show(view);
  if (now != before && !_blocking && _controller) _controller->select({object_}, now);
  return now;
}

void TabbedEditor::do_commit(const OptSelection& s) {
  for (auto* v : views_) v->do_commit(s);
}
void TabbedEditor::do_pre_commit(const Selection& s, const std::string& p, const Json& v) {
  for (auto* e : views_) e->do_pre_commit(s, p, v);
}
void TabbedEditor::do_append(const Selection& s, bool batch) {
  for (auto* v : views_) v->do_append(s, batch);
}
void TabbedEditor::do_delete(const Selection& s) {
  for (auto* v : views_) v->do_delete(s);
}
void TabbedEditor::do_refresh(const OptSelection& s) {
  for (auto* v : views_) v->do_refresh(s);
}
void TabbedEditor::do_select(const Selection& s, const std::string& view) {
  _selection = s;
  {
    auto scope = _blocking.Guard();
    if (view != "Default") Show(view);
  }
  for (auto* v : views_) v->do_select(s, view);
}
void TabbedEditor::do_save(const OptSelection& s) {
  for (auto* v : views_) v->do_save(s);
}
bool TabbedEditor::is_dirty() const {
  for (auto* v : views_)
    if (v->is_dirty()) return true;
  return false;
}
void TabbedEditor::update_property(const Selection& s, const std::string& p, const Json& value, bool batch) {
  for (auto* v : views_) v->update_property(s, p, value, batch);
}

}  // namespace kestrel
