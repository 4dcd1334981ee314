#include "editors/WorkPanel.h"

#include <algorithm>

#include <wx/notebook.h>
#include <wx/sizer.h>

#include "core/base/TarnLog.h"
#include "core/controller/IDEController.h"
#include "editors/CodeEditor.h"
#include "editors/TabbedEditor.h"

namespace kestrel {

WorkPanel::WorkPanel(wxWindow* parent, IDEController* controller)
    : IDEPanel(parent, controller, {}, {"TarnForm", "TarnCode", "TarnPage"}, wxSize(200, 100), "WorkPanel") {
  SetClientSize(200, 100);
  notebook_ = new wxNotebook(this, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(notebook_, 1, wxEXPAND);
  SetSizer(sizer);
  notebook_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &WorkPanel::OnPageChanged, this);

  handlers_.Add("do_commit", [this](const MessageArgs&) -> Json { return do_commit(), Json(); });
  handlers_.Add("SetSavePoint", [this](const MessageArgs&) -> Json { return SetSavePoint(), Json(); });
  // No view answers "Refresh": the panel repaints.
  handlers_.Add("Refresh", [this](const MessageArgs&) -> Json { return wxWindow::Refresh(), Json(); });
  handlers_.Add("OnCloseOther", [this](const MessageArgs&) -> Json { return OnCloseOther(), Json(); });

  watch_setting("ide_designGrid", [this](const Json&) {
    for (auto& [object, page] : pages) page->do_refresh();
  });
}

BaseEditor* WorkPanel::PageOf(const TarnObject& object) const {
  for (const auto& [o, page] : pages)
    if (o.get() == &object) return page;
  return nullptr;
}

std::vector<TarnObjectPtr> WorkPanel::objects() const {
  std::vector<TarnObjectPtr> out;
  for (const auto& entry : pages) out.push_back(entry.first);
  return out;
}

std::optional<std::string> WorkPanel::display_view() const {
  TarnObjectPtr shown = display_object();
  BaseEditor* page = shown ? PageOf(*shown) : nullptr;
  return page ? std::optional<std::string>(page->ViewName()) : std::nullopt;
}

std::optional<std::string> WorkPanel::view_of(const TarnObject& object) const {
  BaseEditor* page = PageOf(object);
  return page ? std::optional<std::string>(page->ViewName()) : std::nullopt;
}

std::optional<double> WorkPanel::design_zoom(const TarnObject& object) const {
  BaseEditor* page = PageOf(object);
  return page ? page->DesignZoom() : std::nullopt;
}

int WorkPanel::NotebookIndex(const BaseEditor* page) const {
  for (size_t i = 0; i < notebook_->GetPageCount(); ++i)
    if (notebook_->GetPage(i) == page) return static_cast<int>(i);
  return wxNOT_FOUND;
}

void WorkPanel::Reset() {
  auto scope = _blocking.Guard();
  notebook_->DeleteAllPages();
  plus_ = nullptr;
  pages.clear();
  _selection.clear();
}

BaseEditor* WorkPanel::MakePage(const TarnObjectPtr& object) {
  auto scope = _blocking.Guard();
  if (notebook_->GetPageCount() == 0 || !plus_) {
    plus_ = new wxPanel(notebook_);
    notebook_->AddPage(plus_, "+");
  }
  BaseEditor* page = object->Kind() == BuiltinKind::Code
                         ? static_cast<BaseEditor*>(new CodeEditor(notebook_, _controller, object))
                         : static_cast<BaseEditor*>(new TabbedEditor(notebook_, _controller, object));
  notebook_->InsertPage(notebook_->GetPageCount() - 1, page, wxString::FromUTF8(object->Id()));
  pages.emplace_back(object, page);
  return page;
}

void WorkPanel::ClosePage(BaseEditor* page) {
  auto scope = _blocking.Guard();
  int i = NotebookIndex(page);
  if (i != wxNOT_FOUND) notebook_->DeletePage(i);
  pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const auto& e) { return e.second == page; }),
              pages.end());
}

void WorkPanel::OnPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  // Page changes of the editors' own books travel up through here too.
  if (_blocking || event.GetEventObject() != notebook_) return;
  wxWindow* now = notebook_->GetCurrentPage();
  if (now && now == plus_) {
    // The "+" tab adds a form.
    if (auto cls = _controller->ChooseFromPalette(TarnLoader::PAL_FORM)) _controller->AddForm(cls);
    return;
  }
  for (const auto& [object, page] : pages) {
    if (page == now) {
      auto scope = _blocking.Guard();
      _controller->select({object}, page->ViewName());
      return;
    }
  }
}

void WorkPanel::do_commit(const OptSelection& s) {
  for (auto& entry : std::vector(pages)) entry.second->do_commit(s);
}

void WorkPanel::do_pre_commit(const Selection& s, const std::string& p, const Json& v) {
  for (auto& entry : std::vector(pages)) entry.second->do_pre_commit(s, p, v);
}

void WorkPanel::do_append(const Selection& s, bool batch) {
  for (auto& entry : std::vector(pages)) entry.second->do_append(s, batch);
}

void WorkPanel::do_delete(const Selection& s) {
  for (auto& entry : std::vector(pages)) entry.second->do_delete(s);
  for (const auto& object : s)
    if (BaseEditor* page = PageOf(*object)) ClosePage(page);
}

void WorkPanel::do_refresh(const OptSelection& s) {
  for (auto& entry : std::vector(pages)) entry.second->do_refresh(s);
}

void WorkPanel::do_select(const Selection& s, const std::string& view) {
  _selection = s;
  TarnObjectPtr shown = display_object();
  if (!shown) return;
  BaseEditor* page = PageOf(*shown);
  if (!page) page = MakePage(shown);
  {
    auto scope = _blocking.Guard();
    int i = NotebookIndex(page);
    if (i != wxNOT_FOUND && notebook_->GetSelection() != i) notebook_->SetSelection(i);
  }
  page->do_select(s, view);
}

void WorkPanel::do_save(const OptSelection& s) {
  _dirty = false;
  for (auto& entry : std::vector(pages)) entry.second->do_save(s);
}

bool WorkPanel::is_dirty() const {
  for (const auto& entry : pages)
    if (entry.second->is_dirty()) return true;
  return false;
}

void WorkPanel::update_property(const Selection& s, const std::string& p, const Json& value, bool batch) {
  if (p == "id" && value.is_string()) {
    for (const auto& object : s) {
      BaseEditor* page = object ? PageOf(*object) : nullptr;
      int i = page ? NotebookIndex(page) : wxNOT_FOUND;
      if (i != wxNOT_FOUND) notebook_->SetPageText(i, wxString::FromUTF8(value.get<std::string>()));
    }
  }
  for (auto& entry : std::vector(pages)) entry.second->update_property(s, p, value, batch);
}

bool WorkPanel::Answers(const std::string& method) const { return handlers_.Has(method); }

Json WorkPanel::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  if (handlers_.Call(method, args, answer)) return answer;
  TarnObjectPtr shown = display_object();
  BaseEditor* page = shown ? PageOf(*shown) : nullptr;
  if (page && page->Answers(method)) return page->Message(method, args);
  log::GetLogger("WorkPanel").Debug("Unable to dispatch message: " + method);
  return false;
}

void WorkPanel::SetSavePoint() {
  for (auto& entry : std::vector(pages)) {
    BaseEditor* page = entry.second;
    if (auto* tabbed = dynamic_cast<TabbedEditor*>(page)) {
      for (auto* v : tabbed->views())
        if (v->Answers("SetSavePoint")) v->Message("SetSavePoint");
    } else if (page->Answers("SetSavePoint")) {
      page->Message("SetSavePoint");
    }
  }
}

void WorkPanel::OnCloseOther() {
  wxWindow* current = notebook_->GetCurrentPage();
  for (auto& entry : std::vector(pages))
    if (entry.second != current) ClosePage(entry.second);
}

}  // namespace kestrel
