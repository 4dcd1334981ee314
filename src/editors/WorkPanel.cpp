/*
 * Keeps one notebook page for each open object, followed by a "+" page that offers the form
 * palette. The pages list ties objects to their editors and is searched by pointer, while tab
 * positions are looked up in the notebook when needed, since tabs can be dragged. The controller
 * opens or raises a page through do_select; a click by the user runs through OnPageChanging and
 * OnPageChange, which report it to the controller. The _blocking guard keeps the two directions
 * apart: page events raised while it is held are ignored. An editor must leave the pages list when
 * its window is destroyed, because the list holds bare pointers.
 */
#include "editors/WorkPanel.h"

#include <algorithm>
#include <filesystem>

#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/sizer.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/controller/IDEController.h"
#include "editors/AuiTarnTabArt.h"
#include "editors/CodeEditor.h"
#include "editors/EditorImages.h"
#include "editors/TabbedEditor.h"

namespace kestrel {

namespace {

const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("WorkPanel");
  return l;
}

// The notebook, with access to its page order: "+" is kept last both in the
// tab row and in the page list after a drag.
class WorkNotebook : public wxAuiNotebook {
 public:
  WorkNotebook(wxWindow* parent, long style)
      : wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style) {}

  // The notebook keeps its pages in two places, the overall list m_tabs and the list of each tab
  // row, so the move is made in both. Either part is skipped when the page is already last there.
  void MoveToEnd(wxWindow* page) {
    if (GetPageCount() == 0) return;
    const size_t last = GetPageCount() - 1;
    if (m_tabs.GetIdxFromWindow(page) != static_cast<int>(last)) {
      // The current page is kept by index: it follows its window.
      wxWindow* current = GetCurrentPage();
      // With pages "+", A, B and B current at index 2, the move gives A, B, "+". B is then at
      // index 1, so m_curPage is looked up again; left at 2 it would mean "+".
      m_tabs.MovePage(page, last);
      if (current) m_curPage = m_tabs.GetIdxFromWindow(current);
    }
    wxAuiTabCtrl* ctrl = nullptr;
    int idx = 0;
    if (FindTab(page, &ctrl, &idx) && ctrl && idx != static_cast<int>(ctrl->GetPageCount()) - 1) {
      ctrl->MovePage(page, ctrl->GetPageCount() - 1);
      ctrl->Refresh();
    }
  }

  // The tab's picture, drawn with the next paint; the toolkit's own setter
  // repaints the tab row at once, each time a tab is selected.
  void SetTabBitmap(size_t index, const wxBitmap& bitmap) {
    if (index >= m_tabs.GetPageCount()) return;
    wxAuiNotebookPage& info = m_tabs.GetPage(index);
    info.bitmap = bitmap;
    // A picture of another size can change the height the tab row needs.
    UpdateTabCtrlHeight();
    wxAuiTabCtrl* ctrl = nullptr;
    int idx = 0;
    if (FindTab(info.window, &ctrl, &idx) && ctrl) {
      // The tab row holds its own copy of the page's data and draws from that; m_tabs alone would
      // leave the old picture on screen.
      ctrl->GetPage(idx).bitmap = bitmap;
      ctrl->Refresh();
    }
  }
};

wxFont SelectedTabFont() {
  if constexpr (TarnBuild::MAC) return wxFont(15, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT);
  return wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

}  // namespace

WorkPanel::WorkPanel(wxWindow* parent, IDEController* controller)
    : IDEPanel(parent, controller, {}, {"TarnForm", "TarnCode", "TarnPage"}, wxSize(200, 100), "WorkPanel") {
  SetClientSize(200, 100);
  nb = new WorkNotebook(this, wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                  wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxAUI_NB_MIDDLE_CLICK_CLOSE | wxBORDER_NONE);
  nb->SetArtProvider(new AuiTarnTabArt());
  nb->SetSelectedFont(SelectedTabFont());
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(nb, 1, wxEXPAND);
  SetSizer(sizer);
  nb->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &WorkPanel::OnCloseEditor, this);
  nb->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGING, &WorkPanel::OnPageChanging, this);
  nb->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &WorkPanel::OnPageChange, this);
  nb->Bind(wxEVT_AUINOTEBOOK_END_DRAG, &WorkPanel::OnEndDrag, this);

  // These names are handled by the panel itself, before the shown editor is asked. The comma form
  // runs the void method and then answers a null value.
  handlers_.Add("do_commit", [this](const MessageArgs&) -> Json { return do_commit(), Json(); });
  handlers_.Add("SetSavePoint", [this](const MessageArgs&) -> Json { return SetSavePoint(), Json(); });
  handlers_.Add("Refresh", [this](const MessageArgs&) -> Json { return wxWindow::Refresh(), Json(); });
  handlers_.Add("OnCloseOther", [this](const MessageArgs&) -> Json { return OnCloseOther(), Json(); });
  // Every open code and CSS view, not only the one shown.
  handlers_.Add("Restyle", [this](const MessageArgs&) -> Json {
    // Loops that call into editors run over a copy of the list, here and below, because a call
    // that opens or closes a page would invalidate iterators into pages.
    for (auto& entry : std::vector(pages)) {
      auto* tabbed = dynamic_cast<TabbedEditor*>(entry.second);
      // An editor without tabs is treated as a list of one view, so the same cast sorts out the
      // code views in both cases.
      for (BaseEditor* view : tabbed ? tabbed->views() : std::vector<BaseEditor*>{entry.second})
        if (auto* code = dynamic_cast<CodeEditor*>(view)) code->Restyle();
    }
    return nullptr;
  });

  watch_setting("ide_designGrid", [this](const Json& value) { display_design_grid(value); });
}

// Compares object identity, not ids, so a page is still found after its object was renamed.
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
  return shown ? view_of(*shown) : std::nullopt;
}

// No value means that the object has no open page.
std::optional<std::string> WorkPanel::view_of(const TarnObject& object) const {
  BaseEditor* page = PageOf(object);
  return page ? std::optional<std::string>(page->display_view()) : std::nullopt;
}

std::optional<double> WorkPanel::design_zoom(const TarnObject& object) const {
  BaseEditor* page = PageOf(object);
  return page ? page->DesignZoom() : std::nullopt;
}

int WorkPanel::IndexOf(const wxWindow* page) const {
  for (size_t i = 0; i < nb->GetPageCount(); ++i)
    if (nb->GetPage(i) == page) return static_cast<int>(i);
  return wxNOT_FOUND;
}

// Null for an index out of range, for "+", and for a page already taken off the list while its
// window still exists. Callers rely on this to skip tabs that are not editors.
BaseEditor* WorkPanel::EditorAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= nb->GetPageCount()) return nullptr;
  wxWindow* window = nb->GetPage(index);
  for (const auto& [object, page] : pages)
    if (page == window) return page;
  return nullptr;
}

wxBitmap WorkPanel::_GetImage(const TarnObject& object, bool selected) {
  const std::string key = object.Class()->GetText(selected ? "_art_selected" : "_art");
  // Cached under the file or art name, so classes with the same picture share one bitmap. A failed
  // load is cached as well, and a file changed on disk is not read again.
  auto found = images_.find(key);
  if (found != images_.end()) return found->second;
  // A file at its own size, else the art provider's picture of that name.
  std::error_code ec;
  wxBitmap bitmap = std::filesystem::is_regular_file(key, ec)
                        ? ImageFile(key)
                        : wxArtProvider::GetBitmap(wxString::FromUTF8(key), wxART_OTHER, wxSize(16, 16));
  images_[key] = bitmap;
  return bitmap;
}

void WorkPanel::SetTabImage(int index, bool selected) {
  BaseEditor* page = EditorAt(index);
  TarnObjectPtr shown = page ? page->display_object() : nullptr;
  // Does nothing for "+" or for wxNOT_FOUND, as EditorAt gives null for both.
  if (shown && index >= 0) static_cast<WorkNotebook*>(nb)->SetTabBitmap(index, _GetImage(*shown, selected));
}

void WorkPanel::Reset() {
  // Page events during the teardown must not select anything in the controller.
  auto scope = _blocking.Guard();
  nb->DeleteAllPages();
  // The "+" panel was a page too and went with the others; null here, it is made anew with the
  // next first page.
  plus_ = nullptr;
  pages.clear();
  _selection.clear();
}

BaseEditor* WorkPanel::MakePage(const TarnObjectPtr& key, const Selection& selection, const std::string& view) {
  BaseEditor* page = nullptr;
  switch (key->Kind()) {
    case BuiltinKind::Form:
      page = new FormEditor(nb, _controller, selection);
      break;
    case BuiltinKind::Page:
      page = new PageEditor(nb, _controller, selection);
      break;
    default:
      page = new CodeEditor(nb, _controller, selection);
      break;
  }
  _selection = {page->display_object()};
  // The view asked for shows from the start: a form opened on its Code view
  // never lays out or maps its design view.
  if (auto* tabbed = dynamic_cast<TabbedEditor*>(page)) {
    // This guard belongs to the new editor, not to the panel: it keeps the switch of view from
    // being reported as a choice of the user.
    auto quiet = tabbed->blocking().Guard();
    tabbed->ShowTab(view);
  }
  auto scope = _blocking.Guard();
  // The tab losing the selection gets its plain picture here, because OnPageChange, which does
  // this for a click, ignores events under the guard.
  if (nb->GetSelection() != wxNOT_FOUND) SetTabImage(nb->GetSelection(), false);
  if (nb->GetPageCount() == 0) {
    plus_ = new wxPanel(nb);
    nb->AddPage(plus_, "+");
  }
  // Inserted just before "+": with A, B, "+" the count is 3, so the new page goes to index 2 and
  // "+" moves to 3. The picture is passed along because SetTabImage cannot find the page until it
  // is in pages.
  nb->InsertPage(nb->GetPageCount() - 1, page, wxString::FromUTF8(key->Id()), true, _GetImage(*key, true));
  pages.emplace_back(key, page);
  return page;
}

void WorkPanel::do_select(const Selection& selection, const std::string& view) {
  _selection = selection;
  TarnObjectPtr key = display_object();
  // Nothing to show (an empty selection, the project): the pages stay as they are.
  if (!key) return;
  BaseEditor* page = PageOf(*key);
  if (page) {
    // SetSelection raises the same events as a click; the guard stops OnPageChange from selecting
    // in the controller again. It ends with this block, before the page's own do_select.
    auto scope = _blocking.Guard();
    const int current = nb->GetSelection(), index = IndexOf(page);
    if (current != index) {
      if (current != wxNOT_FOUND) SetTabImage(current, false);
      nb->SetSelection(index);
    }
    SetTabImage(index, true);
  } else {
    page = MakePage(key, selection, view);
  }
  page->do_select(selection, view);
}

// Keeps "+" from becoming the active page: choosing it is vetoed and acts as a button instead.
// Changes made by the panel itself under the guard pass without a check.
void WorkPanel::OnPageChanging(wxAuiNotebookEvent& event) {
  // The tab row's own click events pass through here to the notebook.
  if (event.GetEventObject() != nb) {
    event.Skip();
    return;
  }
  if (_blocking) return;
  const int index = event.GetSelection();
  const int last = static_cast<int>(nb->GetPageCount()) - 1;
  if (index == last && index >= 0 && nb->GetPage(index) == plus_) {
    if (_tab_closing) {
      // A close fell onto "+": the editor before it takes the place.
      _tab_closing = false;
      // After closing B in A, B, "+" the pages are A, "+" and last is 1, so A at index 0 is
      // selected. No guard is held, so OnPageChange runs for A and tells the controller.
      if (last > 0) nb->SetSelection(last - 1);
    } else if (_controller) {
      // A null class, when nothing was chosen, adds no form.
      if (PaletteClassPtr cls = _controller->ChooseFromPalette(TarnLoader::PAL_FORM)) _controller->AddForm(cls);
    }
    event.Veto();
  }
  // An ordinary change ends the closing state; a flag left set would make the next click on "+"
  // jump to an editor instead of opening the palette.
  _tab_closing = false;
}

void WorkPanel::OnPageChange(wxAuiNotebookEvent& event) {
  if (event.GetEventObject() != nb) {
    event.Skip();
    return;
  }
  if (_blocking) return;
  if (nb->GetPageCount() == 0) {
    _selection.clear();
    return;
  }
  // No editor at the old index, as when there was no selection before, means nothing to hide.
  if (BaseEditor* before = EditorAt(event.GetOldSelection())) {
    before->Hide_();
    SetTabImage(event.GetOldSelection(), false);
  }
  BaseEditor* page = EditorAt(event.GetSelection());
  if (!page) return;
  SetTabImage(event.GetSelection(), true);
  TarnObjectPtr shown = page->display_object();
  _selection = {shown};
  // The controller's select may come back to this panel's do_select; under the guard a page switch
  // made there is not taken for another click.
  auto scope = _blocking.Guard();
  if (!_controller) return;
  _controller->select({shown}, page->display_view());
  // An edit of the project CSS reaches the design pages on the next tab change.
  if (_controller->ProjectCssModified()) _controller->refresh();
}

void WorkPanel::OnCloseEditor(wxAuiNotebookEvent& event) {
  // The index is checked against the page count before GetPage, which expects a valid one.
  wxWindow* window = event.GetSelection() >= 0 && static_cast<size_t>(event.GetSelection()) < nb->GetPageCount()
                         ? nb->GetPage(event.GetSelection())
                         : nullptr;
  BaseEditor* page = EditorAt(event.GetSelection());
  // "+" is no editor and never closes; nor does the last editor.
  if (!page || window == plus_ || pages.size() <= 1) {
    event.Veto();
    return;
  }
  // Taken off the list before the window goes, so no later broadcast or lookup reaches the closed
  // editor. The notebook destroys the window itself once the allowed event returns.
  pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const auto& e) { return e.second == page; }), pages.end());
  page->OnClose(event);
  // Set before the notebook picks the next page, so that OnPageChanging can tell a fall onto "+"
  // from a click on it.
  _tab_closing = true;
  event.Allow();
}

void WorkPanel::OnEndDrag(wxAuiNotebookEvent& event) {
  // The notebook finishes the move first.
  event.Skip();
  // Runs from the event loop after the current event is done, when the dragged tab has its final
  // place.
  CallAfter([this] { KeepPlusLast(); });
}

void WorkPanel::KeepPlusLast() {
  // The cast holds because the constructor creates nb as a WorkNotebook.
  if (plus_) static_cast<WorkNotebook*>(nb)->MoveToEnd(plus_);
}

// Removes a page on the program's behalf, without a close event that could be vetoed and without
// OnCloseEditor's rule about the last editor.
void WorkPanel::DeletePage(BaseEditor* page) {
  auto scope = _blocking.Guard();
  pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const auto& e) { return e.second == page; }), pages.end());
  const int index = IndexOf(page);
  if (index != wxNOT_FOUND) nb->DeletePage(index);
  // The notebook may have fallen onto "+", which is never the active tab.
  const int current = nb->GetSelection();
  if (current != wxNOT_FOUND && nb->GetPage(current) == plus_ && current > 0) nb->SetSelection(current - 1);
  // OnPageChange was silenced by the guard, so the tab that is active now gets its selected
  // picture here.
  if (nb->GetSelection() != wxNOT_FOUND) SetTabImage(nb->GetSelection(), true);
}

void WorkPanel::OnCloseOther() {
  wxWindow* current = nb->GetCurrentPage();
  // The copy is essential: DeletePage erases from pages on each round.
  for (auto& [object, page] : std::vector(pages)) {
    if (page == current) continue;
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, nb->GetId());
    // The index is looked up afresh each time, since every deletion shifts the tabs after it. The
    // event is built like one from the notebook, so the editors' OnClose has the same fields to
    // read.
    close.SetSelection(IndexOf(page));
    close.SetEventObject(nb);
    page->OnClose(close);
    DeletePage(page);
  }
}

void WorkPanel::display_design_grid(const Json&) {
  // The new value is not passed on; every page is refreshed without a selection.
  for (auto& entry : std::vector(pages)) entry.second->do_refresh(std::nullopt);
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
  // Only objects with a page of their own close one. Deleting a form removes its tab, while
  // deleting an object without a page ends with the broadcast above. The broadcast comes first,
  // while the editors still exist.
  for (const auto& object : s)
    if (BaseEditor* page = object ? PageOf(*object) : nullptr) DeletePage(page);
}

void WorkPanel::do_refresh(const OptSelection& s) {
  for (auto& entry : std::vector(pages)) entry.second->do_refresh(s);
}

void WorkPanel::do_save(const OptSelection& s) {
  _dirty = false;
  for (auto& entry : std::vector(pages)) entry.second->do_save(s);
}

bool WorkPanel::is_dirty() const {
  bool dirty = false;
  for (const auto& entry : pages) dirty = entry.second->is_dirty() || dirty;  // every page is asked
  return dirty;
}

void WorkPanel::update_property(const Selection& s, const std::string& p, const Json& value, bool batch) {
  for (auto& [object, page] : std::vector(pages)) {
    // The tab caption is the object's id, so renaming Form1 to Main must also change the tab text.
    // A value that is not text leaves the caption alone.
    if (p == "id" && value.is_string() && InSelection(s, object.get())) {
      const int index = IndexOf(page);
      if (index != wxNOT_FOUND) nb->SetPageText(index, wxString::FromUTF8(value.get<std::string>()));
    }
    page->update_property(s, p, value, batch);
  }
}

// Covers the panel's own names only, not those that Message would hand to the shown page.
bool WorkPanel::Answers(const std::string& method) const { return handlers_.Has(method); }

Json WorkPanel::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  if (handlers_.Call(method, args, answer)) return answer;
  TarnObjectPtr shown = display_object();
  BaseEditor* page = shown ? PageOf(*shown) : nullptr;
  // Asked first whether it knows the name, so that a null answer from a page that handled the call
  // differs from the false below, which means that nobody took it.
  if (page && page->Answers(method)) return page->Message(method, args);
  Log().Debug("Unable to dispatch message: " + method);
  return false;
}

void WorkPanel::SetSavePoint() {
  // A tabbed page answers through the view it shows; a design view has none.
  for (auto& entry : std::vector(pages))
    if (entry.second->Answers("SetSavePoint")) entry.second->Message("SetSavePoint");
}

}  // namespace kestrel
