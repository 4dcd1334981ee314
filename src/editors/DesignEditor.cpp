/*
 * Lets a form be edited visually: the form is generated as a web page, written to a file and
 * loaded, and mouse events on the skin window are matched with the page's map of element
 * rectangles. Each load has its own token, and frames can be shown only once the loader has a map,
 * so showing them is deferred until then. A gesture moves only the frames in `_selectors`; the
 * release turns them into property values, which go to the controller, followed by a commit and a
 * refresh. The context menu is built as data first, and its entries are indexes into lists that
 * the editor keeps until the choice is run.
 */
#include "editors/DesignEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include "base/Paths.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/GeneratorLink.h"
#include "core/controller/IDEController.h"
#include "core/controller/IDEPanel.h"
#include "editors/DesignWebSkin.h"
#include "model/generate/ObjectGenerator.h"
#include "model/host/Host.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("DesignEditor");
  return l;
}

// A map entry as whole pixels (truncated toward zero); none when malformed.
std::optional<design::Rect> EntryRect(const Json& entry) {
  if (!entry.is_array() || entry.size() < 4) return std::nullopt;
  long v[4];
  for (int i = 0; i < 4; ++i) {
    if (!entry[i].is_number()) return std::nullopt;
    v[i] = static_cast<long>(std::trunc(entry[i].get<double>()));
  }
  return design::Rect{v[0], v[1], v[2], v[3]};
}

// The entry's offsets of the drawn box from the element's own values.
design::Rect EntryOffset(const Json& entry) {
  // Numbers 5 to 8 of an entry are optional, and a missing or non-numeric one counts as 0. They
  // are rounded, whereas EntryRect truncates the first four.
  long v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    if (entry.is_array() && entry.size() > static_cast<std::size_t>(4 + i) && entry[4 + i].is_number())
      v[i] = std::lround(entry[4 + i].get<double>());
  return {v[0], v[1], v[2], v[3]};
}

Json RectJson(const design::Rect& r) { return Json::array({r.left, r.top, r.width, r.height}); }

// Indexed by grab handle: 0 is the inside of a frame, and 1 to 8 run clockwise from the top left
// corner, so 2 is the top edge, 4 the right, 6 the bottom and 8 the left. _end_resize relies on
// the same numbering.
const wxStockCursor GRAB_CURSORS[] = {wxCURSOR_HAND,     wxCURSOR_SIZENWSE, wxCURSOR_SIZENS,
                                      wxCURSOR_SIZENESW, wxCURSOR_SIZEWE,   wxCURSOR_SIZENWSE,
                                      wxCURSOR_SIZENS,   wxCURSOR_SIZENESW, wxCURSOR_SIZEWE};

}  // namespace

// ---------------------------------------------------------------- drop target

DesignEditorDropTarget::DesignEditorDropTarget(IDEController* controller)
    : wxDropTarget(new wxTextDataObject), controller_(controller) {}

wxDragResult DesignEditorDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def) {
  // GetData fills the text object from the dragged data, so the text can be read only after it has
  // succeeded.
  if (!GetData()) return wxDragNone;
  auto* text = static_cast<wxTextDataObject*>(GetDataObject());
  Drop(text->GetText().utf8_string(), x, y);
  return def;
}

bool DesignEditorDropTarget::Drop(const std::string& text, long x, long y) {
  if (!controller_) return false;
  // The dragged text is the name looked up in the palette; the drop point becomes the position
  // handed to AddWidget.
  PaletteClassPtr cls = controller_->GetPalette().Find(text);
  // Only components become widgets: a form or project type dropped here is
  // no control of the form.
  if (!cls || cls->Kind() != BuiltinKind::Widget) return false;
  return controller_->AddWidget(cls, x, y) != nullptr;
}

// ---------------------------------------------------------------- construction

DesignEditor::DesignEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* owner)
    : BaseEditor(parent, controller, std::move(selection), {"TarnForm"}, "DesignEditor", owner),
      _loader(*this),
      _wake(this),
      _page_wanted(owner == nullptr) {
  SetBackgroundColour(wxColour(128, 128, 128));
  std::string formSize;
  if (auto project = _controller ? _controller->GetCurrent() : nullptr; project && !project->Children().empty())
    formSize = project->Children().front()->GetText("defaultformsize");
  // An editor without a form still needs a surface and gets a fixed one of 324 by 484.
  auto [w, h] = object_ ? design::SurfaceSize(*object_, formSize) : std::pair<long, long>{324, 484};

  _web = new DesignWebSkin(this, wxPoint(8, 8), wxSize(w, h));
  _drop = new DesignEditorDropTarget(controller);
  // The skin window owns the drop target from here on and deletes it; `_drop` only points to it.
  _web->skin()->SetDropTarget(_drop);
  wxWindow* skin = _web->skin();
  skin->Bind(wxEVT_LEFT_DOWN, &DesignEditor::on_left_down, this);
  skin->Bind(wxEVT_LEFT_UP, &DesignEditor::on_left_up, this);
  skin->Bind(wxEVT_MOTION, &DesignEditor::on_motion, this);
  skin->Bind(wxEVT_RIGHT_DOWN, &DesignEditor::on_right_down, this);
  skin->Bind(wxEVT_LEFT_DCLICK, &DesignEditor::on_left_dclick, this);
  if (_web->web()) _web->web()->Bind(wxEVT_WEBVIEW_LOADED, &DesignEditor::on_webview_load, this);
  Bind(wxEVT_IDLE, &DesignEditor::on_webkit_load_idler, this);
  // The idle step polls while the page loads; idle events come only with
  // other events, so a timer brings them.
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    // The timer stops itself once the loader is no longer bound; on_webview_load starts it again
    // for the next page.
    if (_loader.bound)
      wxWakeUpIdle();
    else
      _wake.Stop();
  });

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(_web, 0, wxALL, 8);
  _SetSizer(column);
  SetScrollRate(10, 10);
  FitInside();

  // These commands share one condition, a frame to work on. The context menu asks the same
  // handlers by name to enable its items.
  for (const char* name :
       {"CanCut", "CanCopy", "CanClear", "CanCenterInForm", "CanHorizCenter", "CanVertCenter", "CanNudge"})
    handlers_.Add(name, [this](const MessageArgs&) -> Json { return HasFrames(); });
  handlers_.Add("CanPaste", [this](const MessageArgs&) -> Json { return !_controller->GetClipboard().empty(); });
  handlers_.Add("CanSelectAll", [](const MessageArgs&) -> Json { return true; });
  handlers_.Add("CanFindReplace", [](const MessageArgs&) -> Json { return true; });
  handlers_.Add("CanRefresh", [](const MessageArgs&) -> Json { return false; });
  handlers_.Add("Zoom", [this](const MessageArgs& a) -> Json {
    Json pct = a.Arg(0);
    if (pct.is_number()) Zoom(static_cast<int>(pct.get<double>()));
    return nullptr;
  });
  // Wraps an action without a result as a message handler that answers null.
  auto command = [this](const char* name, std::function<void()> run) {
    handlers_.Add(name, [run](const MessageArgs&) -> Json { return run(), Json(); });
  };
  command("Cut", [this] {
    // Copy has to come first: it takes the selected widgets while they are still inside the form.
    Copy();
    Clear();
  });
  command("Copy", [this] { Copy(); });
  command("Paste", [this] { Paste(); });
  command("Clear", [this] { Clear(); });
  command("SelectAll", [this] { SelectAll(); });
  command("NudgeLeft", [this] { Nudge("left", -1); });
  command("NudgeRight", [this] { Nudge("left", 1); });
  command("NudgeUp", [this] { Nudge("top", -1); });
  command("NudgeDown", [this] { Nudge("top", 1); });
  command("HorizCenter", [this] { HorizCenter(); });
  command("VertCenter", [this] { VertCenter(); });
  command("CenterInForm", [this] {
    HorizCenter();
    VertCenter();
  });
  handlers_.Add("FindNext", [this](const MessageArgs&) -> Json { return RefuseFind(), Json(true); });
  handlers_.Add("ReplaceAll", [this](const MessageArgs&) -> Json { return RefuseFind(), Json(); });
  BuildComponents();
  // For an editor with an owner this does nothing yet, as `_page_wanted` is still false; Shown
  // loads the page later.
  LoadPage();
}

// A page that cannot be written is logged here, so the editor can still be constructed or shown.
// The refreshes further down call _refresh_webview directly and let its exceptions pass.
void DesignEditor::LoadPage() {
  try {
    _refresh_webview();
  } catch (const std::exception& e) {
    Log().Error(std::string("An exception has occurred! ") + e.what());
  }
}

// Only the first showing loads the page. Later ones return at once, because from then on the
// broadcasts keep it up to date.
void DesignEditor::Shown() {
  if (_page_wanted) return;
  _page_wanted = true;
  LoadPage();
}

// The timer and the handlers are stopped before the members go, so that no late event reaches the
// loader while the editor is being destroyed.
DesignEditor::~DesignEditor() {
  _wake.Stop();
  Unbind(wxEVT_IDLE, &DesignEditor::on_webkit_load_idler, this);
  if (_web && _web->web()) _web->web()->Unbind(wxEVT_WEBVIEW_LOADED, &DesignEditor::on_webview_load, this);
  // Setting a null drop target makes the skin delete the one it owns, and with it the pointer to
  // the controller.
  if (_web) _web->skin()->SetDropTarget(nullptr);
}

wxWindow* DesignEditor::skin() const { return _web ? _web->skin() : nullptr; }

// ---------------------------------------------------------------- page

void DesignEditor::_refresh_webview() {
  // A form opened on its Code view (as a search does) has its page made when
  // the Design view first shows; until then there is nothing to bring up to date.
  if (!_page_wanted || !object_ || !_controller) return;
  TarnObjectPtr project = _controller->GetCurrent();
  if (!project || project->Children().empty()) return;
  TarnObjectPtr page = project->Children().front();
  ++reloads;
  _controller->enable_wait_cursor();

  auto [w, h] = design::DesignSize(*object_, page->GetText("defaultformsize"));
  const long border = design::WholeNumber(object_->GetProperty("borderWidth")).value_or(0);
  // The token goes into the page as its uuid and to the loader through Started, which ties the two
  // together for this one load.
  const std::string token = design::NewLoadToken();

  ObjectGenerator gen = _controller->DesignObjectGenerator(*project, std::make_shared<LazyServiceTranslator>());
  design::DesignBlockInput in;
  in.form_id = object_->Id();
  in.uuid = token;
  in.grid = _controller->GetSettings() && _controller->GetSettings()->ide_designGrid;
  // The border is taken off once: a design width of 324 with a border of 2 gives a grid 322 wide.
  // A border that is no whole number counts as 0.
  in.grid_width = w - border;
  in.grid_height = h - border;
  in.child_js = gen.ChildJs(*object_);
  const std::string html = design::DesignPageHtml(gen.PageDesignForm(*page, *object_), design::DesignBlock(in));

  std::string folder = project->GetText("_tempdir");
  // A project without a design folder gets one chance: the design is regenerated and the property
  // read again. If it is still empty, no page is loaded.
  if (folder.empty()) {
    _controller->RegenerateDesign();
    folder = project->GetText("_tempdir");
  }
  if (folder.empty()) {
    Log().Warning("No design folder to write the design page into");
    return;
  }
  // An error here is not reported by itself; if the folder is missing, the write below fails and
  // throws.
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The file is named by the form's identifier from the project file.
  _page_file = RequireConfinedPath(folder, object_->Uuid() + ".html");
  {
    // The block closes the file before the web view is told to load it. The flush test also
    // catches a file that could not be opened, since the stream has already failed by then.
    std::ofstream out(_page_file, std::ios::binary | std::ios::trunc);
    out << html;
    if (!out.flush()) throw std::runtime_error("Cannot write the design page " + _page_file);
  }
  const std::string url = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(_page_file))).utf8_string();
  // The token and the address are set before LoadURL, so that the load event, which compares the
  // address and informs the loader, finds the values of this page and not those of the one before.
  _loader.Started(token);
  _page_url = url;
  _web->LoadURL(url);
  // The new page knows nothing of the selection, so the frames are drawn again as soon as its map
  // is there.
  _loader.Defer([this] { _display_selectors(); });
}

std::optional<Json> DesignEditor::_run_script(const std::string& expression) { return _web->Run(expression); }

// For calls whose result is not needed; _run_script is the one that hands a value back.
void DesignEditor::RunCall(const std::string& expression) { _web->RunAsync(expression); }

std::vector<std::string> DesignEditor::_valid_ids() const {
  std::vector<std::string> out;
  if (!object_) return out;
  // The walk includes the form itself, which is no element to be framed or hit and is left out.
  for (const auto& o : TarnLoader::walk_project(object_))
    if (o != object_) out.push_back(o->Id());
  return out;
}

std::set<std::string> DesignEditor::ValidIds() const {
  auto ids = _valid_ids();
  return {ids.begin(), ids.end()};
}

void DesignEditor::WaitCursor(bool on) {
  if (on)
    _controller->enable_wait_cursor();
  else
    _controller->disable_wait_cursor();
}

void DesignEditor::on_webview_load(wxWebViewEvent& event) {
  std::string title = _web->GetCurrentTitle();
  // The web view may report the title only after the load: our own page's
  // address stands for it then.
  if (title.empty() && !_page_url.empty() && event.GetURL().utf8_string() == _page_url) title = _page_url;
  _loader.Loaded(title);
  // While the loader stays bound, a tick every 30 milliseconds wakes the idle handling, which
  // polls through _loader.Idle.
  if (_loader.bound && !_wake.IsRunning()) _wake.Start(30);
  event.Skip();
}

void DesignEditor::on_webkit_load_idler(wxIdleEvent& event) {
  event.Skip();
  if (!_loader.bound) return;
  _loader.Idle();
}

// ---------------------------------------------------------------- broadcasts

bool DesignEditor::Concerns(const OptSelection& selection) const {
  // A missing or empty selection says nothing about what changed, so it is taken to concern this
  // form.
  if (!selection || selection->empty()) return true;
  for (const auto& o : *selection)
    if (o && object_ && (o == object_ || object_->is_child(*o))) return true;
  return false;
}

void DesignEditor::do_refresh(const OptSelection& selection) {
  if (!Concerns(selection)) return;
  // The old rectangles may not hold after the change, so the map is dropped before the reload and
  // not used for frames in between.
  _loader.map.reset();
  _refresh_webview();
}

void DesignEditor::do_append(const Selection& selection, bool batch) {
  if (!Concerns(selection)) return;
  _dirty = true;
  _loader.map.reset();
  // In a batch the map is dropped but the page stays as it is; the reload is left to a later
  // refresh.
  if (!batch) _refresh_webview();
}

void DesignEditor::do_delete(const Selection& selection) {
  bool concerns = Concerns(selection);
  for (const auto& o : selection) {
    // The deleted objects are no longer inside the form; their parents are.
    TarnObjectPtr parent = o ? o->Parent() : nullptr;
    if (parent && object_ && (parent == object_ || object_->is_child(*parent))) concerns = true;
  }
  if (!concerns) return;
  _dirty = true;
  _loader.map.reset();
  _refresh_webview();
}

// Works in two steps: a new size of the selected form first resizes the surface, then the page is
// reloaded if the change can show on it. For objects outside the form only backgroundimage, rtl
// and theme count, and a change of "script" does not reload.
void DesignEditor::update_property(const Selection& selection, const std::string& property, const Json& value,
                                   bool batch) {
  if (!object_) return;
  const bool formSelected = InSelection(selection, object_.get());
  if (formSelected &&
      (property == "designWidth" || property == "designHeight" || property == "width" || property == "height")) {
    const bool width = property == "designWidth" || property == "width";
    Json v = value;
    // A size of 0 stands for "no design size of its own", and the form's real width or height is
    // used in its place.
    if (v.is_number() && v.get<double>() == 0) v = object_->GetProperty(width ? "width" : "height");
    auto whole = v.is_number_integer() || v.is_number_float() ? design::WholeNumber(v) : std::nullopt;
    if (!whole) return;
    wxSize min = _web->GetMinSize();
    // The surface is 4 pixels larger than the value, so a width of 320 asks for 324. Only the side
    // that changed is touched.
    const int want = static_cast<int>(*whole + 4);
    if ((width ? min.x : min.y) != want) {
      if (width)
        min.x = want;
      else
        min.y = want;
      _web->SetSurfaceSize(min);
      Layout();
      FitInside();
    }
  }
  bool inForm = false;
  for (const auto& o : selection)
    if (o && (o == object_ || object_->is_child(*o))) inForm = true;
  if (!(inForm || property == "backgroundimage" || property == "rtl" || property == "theme")) return;
  if (property == "script") return;
  // A value such as "Btn1_onclick()" or "Btn1.onclick()" for the property onclick of Btn1 only
  // connects a handler. It changes nothing in the look of the page, so there is no reload. The id
  // compared is that of the first selected object.
  if (!selection.empty() && selection.front() && value.is_string()) {
    const std::string id = selection.front()->Id();
    const std::string v = value.get<std::string>();
    if (v == id + "_" + property + "()" || v == id + "." + property + "()") return;
  }
  // A grid's scrolling decides whether it can be resized. The answer is kept per object and
  // overrides the class attribute in _display_selectors; only the text "true" switches it on.
  if (property == "scrolling")
    for (const auto& o : selection)
      if (o && o->Type() == "Grid") _resizable[o.get()] = value.is_string() && value.get<std::string>() == "true";
  _dirty = true;
  _loader.map.reset();
  if (!batch) _refresh_webview();
}

// ---------------------------------------------------------------- selection

Selection DesignEditor::SelectedWidgets() const {
  // The form itself, objects that are no widgets and widgets of other forms drop out. Copy, Clear,
  // Nudge and Center work on this list and do nothing when it is empty.
  Selection out;
  for (const auto& o : _selection)
    if (o && o->Kind() == BuiltinKind::Widget && object_ && object_->is_child(*o)) out.push_back(o);
  return out;
}

bool DesignEditor::HasFrames() const {
  // While the page loads, the frames of the selection are still to come.
  return !_selectors.empty() || (!_loader.MapReady() && !SelectedWidgets().empty());
}

bool DesignEditor::Locked() const { return object_ && Truthy(object_->GetProperty("locked")); }

void DesignEditor::do_select(const Selection& selection, const std::string& view) {
  if (view != "Design") return;
  // The frames always show the last selection received, so a deferred
  // showing needs only to run; it holds no objects of its own.
  _selection = selection;
  if (!_loader.MapReady()) {
    _loader.Defer([this] { _display_selectors(); });
    return;
  }
  _display_selectors();
}

// Builds the frames anew from `_selection` and the element map, then sends the page the framed ids
// with their resize flags. Nothing is carried over from the old frames, so it can be run as often
// as needed; without a map it leaves them alone.
void DesignEditor::_display_selectors() {
  if (!_loader.MapReady()) return;
  _selectors.clear();
  const bool locked = Locked();
  const wxSize bounds = _web->SurfaceSize();
  Json pairs = Json::array();
  for (const auto& o : _selection) {
    if (!o || o->Kind() != BuiltinKind::Widget) continue;
    // The class gives the default, the value kept by update_property overrides it, and a locked
    // form has the last word.
    bool resizable = Truthy(o->GetClassAttribute("_resizable"));
    if (auto it = _resizable.find(o.get()); it != _resizable.end()) resizable = it->second;
    if (locked) resizable = false;
    auto entry = _loader.map->find(o->Id());
    std::optional<design::Rect> rect;
    if (entry != _loader.map->end()) rect = EntryRect(*entry);
    // A widget without a usable map entry gets no frame, but the rest of the selection is still
    // shown.
    if (!rect) {
      Log().Error("Error during _display_selectors " + o->DebugText());
      continue;
    }
    // The selector sends its scripts through this editor, so neither it nor a copy of it may
    // outlive the editor.
    _selectors.emplace_back(o, design::Selector([this](const std::string& s) { RunCall(s); }, o->Id(), *rect, bounds.x,
                                                bounds.y, resizable));
    _selectors.back().second.css_offset = EntryOffset(*entry);
    pairs.push_back(Json::array({o->Id(), resizable}));
  }
  RunCall("Tarn.designEditor.select(" + design::JsValue(pairs) + ")");
  // While the button is down, the position lines and the target mark belong to the running
  // gesture; on_left_up removes them.
  if (!_left_down) {
    RunCall("Tarn.designEditor.removePosLines()");
    RunCall("Tarn.designEditor.removeTarget()");
  }
}

// Walks the form's objects from last to first and remembers the first one under the point. The
// walk still goes on, because a widget that is already selected wins over it, so a press inside a
// selection does not lose it to another widget. Null means that no widget was hit or that no map
// could be had.
TarnObjectPtr DesignEditor::_hit_widget(const wxPoint& point) {
  if (!_loader.MapReady()) {
    Log().Warning("Hit test without an element map; reading it from the page");
    std::optional<Json> read = _run_script("Tarn.designEditor.map");
    if (read && read->is_object())
      _loader.map = *read;
    else
      Log().Warning("The page gave no element map");
  }
  if (!_loader.MapReady()) {
    Log().Warning("Bypassing _hit_widget due to uninitialized _map.");
    return nullptr;
  }
  std::vector<TarnObjectPtr> objects = TarnLoader::walk_project(object_);
  TarnObjectPtr candidate;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    const TarnObjectPtr& o = *it;
    if (o == object_) continue;
    auto entry = _loader.map->find(o->Id());
    if (entry == _loader.map->end()) continue;
    auto rect = EntryRect(*entry);
    if (!rect) continue;
    // The first four values are written back as whole pixels. Everything behind them is copied
    // too, because EntryOffset reads the offsets from there.
    Json whole = RectJson(*rect);
    for (std::size_t i = 4; i < entry->size(); ++i) whole.push_back((*entry)[i]);
    *entry = whole;
    // A framed widget is tested by its frame, which moves with the pointer during a drag while the
    // map still holds the old place.
    design::Rect area = *rect;
    for (const auto& [w, sel] : _selectors)
      if (w == o) area = sel.frame;
    if (!area.Contains(point.x, point.y)) continue;
    if (InSelection(_selection, o.get())) return o;
    if (!candidate) candidate = o;
  }
  return candidate;
}

// A negative handle gives the arrow. Others are capped at 8, the last entry of the cursor table.
void DesignEditor::SetCursorFor(int handle) {
  if (handle < 0)
    skin()->SetCursor(wxCursor(wxCURSOR_ARROW));
  else
    skin()->SetCursor(wxCursor(GRAB_CURSORS[std::min(handle, 8)]));
}

// Sets `_grab`, by which on_motion chooses between dragging and resizing. Only a single frame
// offers its resize handles; with any other number of frames `_grab` is 0, so a drag moves them
// all together.
void DesignEditor::_get_grab_handle(const wxPoint& point) {
  if (_selectors.size() == 1) {
    _grab = _selectors.front().second.get_grab_handle(point.x, point.y);
    if (!Locked()) SetCursorFor(_grab);
    return;
  }
  _grab = 0;
  bool inside = false;
  for (const auto& [w, sel] : _selectors)
    if (sel.frame.Contains(point.x, point.y)) inside = true;
  skin()->SetCursor(wxCursor(inside && !Locked() ? wxCURSOR_HAND : wxCURSOR_ARROW));
}

// ---------------------------------------------------------------- gestures

void DesignEditor::on_left_down(wxMouseEvent& event) {
  event.Skip();
  // Mouse positions are compared with the map without any scaling, so gestures run only at 100
  // percent. The comparison is exact, and 100 / 100.0 gives exactly 1.0.
  if (_zoom != 1.0) return;
  _left_down = true;
  _pt = event.GetPosition();
  TarnObjectPtr hit = _hit_widget(_pt);
  if (hit && !InSelection(_selection, hit.get())) {
    Selection chosen{hit};
    // Until the button is released, this press can only drag: the point may well lie on a resize
    // handle of the frame that is about to appear.
    _block_resize = true;
    // With Ctrl the widget joins the selection, unless the form itself is selected; then it
    // replaces the form like a plain press.
    if (event.ControlDown() && !InSelection(_selection, object_.get())) {
      chosen = _selection;
      chosen.push_back(hit);
    }
    _controller->select(chosen);
    _get_grab_handle(_pt);
  } else if (hit) {
    Json rect = Json::array();
    // A hit is found only with a map, so the map can be read here without a test.
    if (auto entry = _loader.map->find(hit->Id()); entry != _loader.map->end())
      if (auto r = EntryRect(*entry)) rect = RectJson(*r);
    RunCall("Tarn.designEditor.createPosLines(" + design::JsString(hit->Id()) + ", " + design::JsValue(rect) + ")");
  } else if (_loader.map) {
    // A press beside every widget selects the form. Without a map a miss proves nothing, and the
    // selection is left as it was.
    _controller->select({object_});
  }
}

void DesignEditor::on_motion(wxMouseEvent& event) {
  event.Skip();
  if (_zoom != 1.0 || _selectors.empty()) return;
  const wxPoint point = event.GetPosition();
  // Both signs of a pressed button must agree: a press begun elsewhere never set `_left_down`, and
  // a release this window did not see leaves it set with the button up.
  if (!event.LeftIsDown() || !_left_down) {
    _get_grab_handle(point);
  } else if (_grab == 0 || _block_resize) {
    _drag(point);
  } else {
    _resize(point);
  }
}

void DesignEditor::_drag(const wxPoint& point) {
  if (Locked()) {
    _controller->Host()->MessageBox(Translate("Form locked!"), Translate("Kestrel"), MB_OK);
    return;
  }
  const wxPoint delta = point - _pt;
  // Nothing moves until the pointer is more than the threshold away on one axis. `_pt` stays at
  // the press point until then, so the first move makes up the whole distance; after that each
  // call moves by the step since the last one.
  if (!_dragging) {
    if (std::abs(delta.x) <= design::DRAG_THRESHOLD && std::abs(delta.y) <= design::DRAG_THRESHOLD) return;
    _dragging = true;
    skin()->SetCursor(wxCursor(wxCURSOR_HAND));
  }
  for (auto& [w, sel] : _selectors) sel.move(delta.x, delta.y);
  TarnObjectPtr hit = _hit_widget(point);
  // The page marks a container as the target only if it is not itself one of the framed widgets.
  bool framed = false;
  for (const auto& [w, sel] : _selectors)
    if (w == hit) framed = true;
  if (hit && !framed && Truthy(hit->GetClassAttribute("_is_container")))
    RunCall("Tarn.designEditor.target(" + design::JsString(hit->Id()) + ")");
  else
    RunCall("Tarn.designEditor.removeTarget()");
  _pt = point;
}

void DesignEditor::_resize(const wxPoint& point) {
  const wxPoint delta = point - _pt;
  if (!_resizing) {
    // Only the axes that the handle changes are tested, so an edge ignores movement along itself,
    // and a corner starts once both axes are past the threshold.
    if (design::ChangesWidth(_grab) && std::abs(delta.x) <= design::DRAG_THRESHOLD) return;
    if (design::ChangesHeight(_grab) && std::abs(delta.y) <= design::DRAG_THRESHOLD) return;
    _resizing = true;
  }
  for (auto& [w, sel] : _selectors) sel.resize(delta.x, delta.y, _grab);
  _pt = point;
}

void DesignEditor::on_left_up(wxMouseEvent& event) {
  event.Skip();
  if (_zoom != 1.0) return;
  _left_down = false;
  // The last motion may not have come before the release: the gesture ends
  // where the button went up.
  const wxPoint at = event.GetPosition();
  // The missing last step is made before the gesture is ended, because _end_drag and _end_resize
  // take their values from the frames.
  if (_dragging && at != _pt) _drag(at);
  if (_resizing && at != _pt) _resize(at);
  if (_dragging) _end_drag(at);
  if (_resizing) _end_resize(at);
  _block_resize = false;
  RunCall("Tarn.designEditor.removePosLines()");
  RunCall("Tarn.designEditor.removeTarget()");
}

// Keeps the kind of the stored value. A widget whose width is a percent text gets 80 pixels on a
// form 320 wide stored as a percent text for 80 of 320, a quarter. Other values are stored as a
// number of pixels, as is any value when the form gives no base or a base of 0.
Json DesignEditor::Stored(const TarnObject& widget, const std::string& property, long value) const {
  if (design::IsPercent(widget.GetProperty(property))) {
    const bool across = property == "left" || property == "width";
    // A form whose own size is no whole number (say "100%") gives no base.
    auto dimension = design::WholeNumber(object_->GetProperty(across ? "width" : "height"));
    if (dimension && *dimension != 0) return design::PercentText(static_cast<double>(value), *dimension);
  }
  return value;
}

void DesignEditor::_end_drag(const wxPoint& point) {
  const long step = _controller->GetSettings() ? _controller->GetSettings()->ide_sizeToGrid : 1;
  TarnObjectPtr target = _hit_widget(point);
  bool framed = false;
  for (const auto& [w, sel] : _selectors)
    if (w == target) framed = true;
  bool into = false;
  if (target && !framed && Truthy(target->GetClassAttribute("_is_container"))) {
    bool holdsContainers = false;
    for (const auto& c : target->Children())
      if (Truthy(c->GetClassAttribute("_is_container"))) holdsContainers = true;
    // A container without further containers inside leaves no doubt about the goal and takes the
    // widgets in the loop below.
    if (!holdsContainers) {
      into = true;
    } else {
      // Which of the nested containers is meant; a choice moves the framed
      // widgets and drops the frames, so the loop below has none left.
      _container_menu(target);
    }
  }
  // A copy is walked, because the controller calls in the loop may come back to this editor and
  // rebuild `_selectors`.
  auto frames = _selectors;
  for (auto& [w, sel] : frames) {
    // The frame shows the drawn box, so the offset has to come off before snapping to get back to
    // the property: a box at 57 with an offset of 2 means a left of 55.
    const long left = _snap(sel.element_rect.left - sel.css_offset.left, step);
    const long top = _snap(sel.element_rect.top - sel.css_offset.top, step);
    TarnObjectPtr parent = w->Parent();
    const std::string position = parent ? parent->GetText("position") : std::string();
    // Widgets in a parent positioned static or relative keep their left and top; a parent without
    // a position text does not count as one of these.
    if (position != "static" && position != "relative") {
      _controller->set_property({w}, "left", Stored(*w, "left", left), true);
      _controller->set_property({w}, "top", Stored(*w, "top", top), true);
    }
    // This comes after the positions, as on_add_child sets left and top to "auto". A widget that
    // already lies somewhere inside the target is not moved.
    if (into && !target->is_child(*w)) on_add_child(w, target);
  }
  _controller->_commit();
  _controller->refresh(std::nullopt, false);
  _get_grab_handle(point);
  _dirty = true;
  _dragging = false;
}

void DesignEditor::_end_resize(const wxPoint& point) {
  const long step = _controller->GetSettings() ? _controller->GetSettings()->ide_sizeToGrid : 1;
  auto s = [step](long v) { return design::Snap(v, step); };
  auto frames = _selectors;
  for (auto& [w, sel] : frames) {
    const design::Rect& e = sel.element_rect;
    const design::Rect& off = sel.css_offset;
    // The values as properties: all four sides lose their offset, since the frame was drawn around
    // the box and not around the stored size.
    const design::Rect r{e.left - off.left, e.top - off.top, e.width - off.width, e.height - off.height};
    const int g = _grab;
    // The init-capture is needed because `w` is a structured binding, which a lambda cannot
    // capture by name before C++20.
    auto set = [&, &w = w](const char* property, long value) {
      _controller->set_property({w}, property, Stored(*w, property, value), true);
    };
    if (design::ChangesHeight(g)) set("height", s(r.height));
    if (design::ChangesWidth(g)) set("width", s(r.width));
    // The handles along the top edge move the top as well. Height has already been set above, and
    // the later value is the one that stays, so the order matters; the left edge below does the
    // same with width.
    if (g == 1 || g == 2 || g == 3) {
      set("top", s(r.top));
      // Kept as the stored files have it: a top-edge resize stores 2 pixels less.
      set("height", s(s(r.height) - 2));
    }
    if (g == 1 || g == 7 || g == 8) {
      set("left", s(r.left));
      set("width", s(s(r.width) - 2));
    }
  }
  // One commit and one refresh at the end cover all the properties set by the gesture.
  _controller->_commit();
  _controller->refresh(std::nullopt, false);
  _get_grab_handle(point);
  _dirty = true;
  _resizing = false;
}

void DesignEditor::on_add_child(const TarnObjectPtr& child, const TarnObjectPtr& parent) {
  // Putting a widget beneath itself would close a circle in the tree, and walks such as the one in
  // _hit_widget would not end.
  if (!child || !parent || child == parent || child->is_child(*parent)) {
    Log().Warning("Refusing to move a widget into itself or into one of its own widgets");
    return;
  }
  _controller->set_property({child}, "left", "auto", true);
  _controller->set_property({child}, "top", "auto", true);
  // The widget leaves its old parent before it joins the new one, so it never stands in two child
  // lists. A refusal by the old parent is logged and the move goes on. The `child` argument must
  // not refer into that parent's own list, which shrinks here.
  if (TarnObjectPtr old = child->Parent()) {
    try {
      old->delete_child(*child);
    } catch (const std::invalid_argument& e) {
      Log().Warning(e.what());
    }
  }
  parent->append_child(child);
  _controller->MarkDirty();
  _controller->_commit();
  _controller->UpdateTree();
  _controller->refresh(std::nullopt, false);
}

void DesignEditor::on_right_down(wxMouseEvent& event) {
  if (_zoom != 1.0) return;
  // A right press selects just as a left press does, so that the menu is about the widget under
  // the pointer.
  on_left_down(event);
  _context_menu(!_selectors.empty(), event.GetPosition());
  RunCall("Tarn.designEditor.removePosLines()");
  RunCall("Tarn.designEditor.removeTarget()");
}

void DesignEditor::on_left_dclick(wxMouseEvent& event) {
  event.Skip();
  if (_zoom != 1.0 || !object_) return;
  // The selection is noted now, because the select below replaces it with the form.
  const bool formSelected = InSelection(_selection, object_.get());
  const TarnObjectPtr first = _selection.empty() ? nullptr : _selection.front();
  _controller->Message(this, IDECMessages::MSG_COMMIT);
  _controller->select({object_}, "Code");
  _controller->Message(this, IDECMessages::MSG_GOTO_TOP);
  if (!formSelected && first) {
    const std::string script = object_->GetText("script");
    // Looks for the first handler of the widget in the script, such as "Function Btn1_onclick",
    // whichever event it serves. If there is none, the view stays at the top, where the message
    // before has put it.
    const auto at = script.find("Function " + first->Id() + "_on");
    if (at != std::string::npos) _controller->Message(this, IDECMessages::MSG_GOTO_POS, MessageArgs(Json::array({at})));
  }
}

// ---------------------------------------------------------------- commands

// ---------------------------------------------------------------- commands

void DesignEditor::CommitAndReload() {
  _controller->_commit();
  _controller->refresh(std::nullopt, false);
}

void DesignEditor::Copy() {
  Selection widgets = SelectedWidgets();
  // The objects themselves, shared: a later delete leaves them alive here.
  if (!widgets.empty()) _controller->CopyToClipboard(widgets);
}

void DesignEditor::Clear() {
  Selection widgets = SelectedWidgets();
  if (!widgets.empty()) _controller->delete_(widgets);
}

void DesignEditor::SelectAll() {
  if (object_ && !object_->Children().empty())
    _controller->select(Selection(object_->Children().begin(), object_->Children().end()));
}

namespace {

// A copy of an object of the same class with every stored property; events
// emptied on the top object only; children's ids made free in the project.
TarnObjectPtr CopyOf(const TarnObject& source, const TarnObject& project, bool top) {
  TarnObjectPtr copy = TarnObject::Create(source.Class());
  for (const auto& item : source.Values().items()) {
    if (item.key().empty() || item.key()[0] == '_') continue;
    copy->StoreValue(item.key(), top && source.IsEventProperty(item.key()) ? Json("") : item.value());
  }
  // The loop above met only stored values; this one also empties the events that the class knows
  // and the source never stored.
  if (top)
    for (const auto& name : source.Class()->PropertyNames())
      if (source.IsEventProperty(name)) copy->StoreValue(name, "");
  if (!top) {
    // An empty answer from UniqueId is taken as "in use": a child "Btn1" then tries "Btn1Copy",
    // and if that is refused too, asks again with the extra argument. The top object keeps its id
    // here.
    const std::string id = source.Id();
    if (!id.empty() && project.UniqueId(id).empty())
      copy->StoreValue("id", !project.UniqueId(id + "Copy").empty() ? project.UniqueId(id + "Copy")
                                                                    : project.UniqueId(id + "Copy", true));
  }
  for (const auto& child : source.Children()) copy->append_child(CopyOf(*child, project, false));
  return copy;
}

// AddWidget sets only positions that are given: a number other than 0 or a
// text.
bool Given(const Json& v) { return v.is_string() ? !v.get_ref<const std::string&>().empty() : Truthy(v); }

}  // namespace

void DesignEditor::Paste() {
  TarnObjectPtr project = _controller->GetCurrent();
  if (!project || !object_) return;
  const std::vector<TarnObjectPtr> clipboard = _controller->GetClipboard();
  Selection added;
  for (const auto& widget : clipboard) {
    if (!widget) continue;
    Json left = widget->GetProperty("left"), top = widget->GetProperty("top");
    // A copy next to its original moves by 10 so as not to cover it: a left of "20" becomes "30",
    // while "auto" stays. A widget whose parent is not this form keeps its place.
    if (widget->Parent() == object_) {
      left = design::Shifted(left, 10);
      top = design::Shifted(top, 10);
    }
    TarnObjectPtr copy = CopyOf(*widget, *project, true);
    copy->StoreValue("left", widget->GetProperty("left"));
    copy->StoreValue("top", widget->GetProperty("top"));
    // The unshifted values stored above remain where the new one is 0 or an empty text.
    if (Given(left)) copy->StoreValue("left", left);
    if (Given(top)) copy->StoreValue("top", top);
    // AddWidget may give nothing back; only widgets really made are selected at the end.
    if (TarnObjectPtr made = _controller->AddWidget(copy, 0, 0, true, object_)) added.push_back(made);
  }
  _controller->UpdateTree();
  _controller->RegenerateDesignAfterEdit(added);
  _refresh_webview();
  if (!added.empty()) _controller->select(added);
}

// Each widget is shifted from its own value and in its own unit: a nudge by 1 moves "50%" to 51
// percent and 50 to 51 pixels, and leaves "auto" alone.
void DesignEditor::Nudge(const std::string& property, int amount) {
  Selection widgets = SelectedWidgets();
  if (widgets.empty()) return;
  for (const auto& w : widgets)
    _controller->set_property({w}, property, design::Shifted(w->GetProperty(property), amount), true);
  CommitAndReload();
}

void DesignEditor::Center(const std::string& property) {
  Selection widgets = SelectedWidgets();
  if (widgets.empty()) return;
  const wxSize surface = _web->SurfaceSize();
  // "left" goes with the width of surface and widget, any other property with their heights. The
  // new value is a decimal text of pixels, even where a percent text stood before.
  const bool across = property == "left";
  for (const auto& w : widgets)
    _controller->set_property(
        {w}, property, design::Centred(across ? surface.x : surface.y, w->GetProperty(across ? "width" : "height")),
        true);
  CommitAndReload();
}

void DesignEditor::HorizCenter() { Center("left"); }
void DesignEditor::VertCenter() { Center("top"); }

void DesignEditor::RefuseFind() {
  _controller->Host()->MessageBox(Translate("You cannot use find and replace on forms."),
                                  Translate("Find/Replace Error"), MB_OK | MB_ICON_ERROR);
}

void DesignEditor::Zoom(int percent) {
  for (const auto& script : design::ZoomScripts(percent)) RunCall(script);
  // Kept as a factor, so 150 gives 1.5 and a design size of 324 by 484 becomes a surface of 486 by
  // 726. Any factor other than 1.0 also switches the mouse gestures off.
  _zoom = percent / 100.0;
  std::pair<long, long> size{0, 0};
  if (TarnObjectPtr project = _controller->GetCurrent(); project && !project->Children().empty() && object_)
    size = design::DesignSize(*object_, project->Children().front()->GetText("defaultformsize"));
  _web->SetSurfaceSize(wxSize(static_cast<int>(size.first * _zoom), static_cast<int>(size.second * _zoom)));
  Layout();
  FitInside();
}

// ---------------------------------------------------------------- context menu

void DesignEditor::BuildComponents() {
  if (!_controller) return;
  auto categories = _controller->GetMetapalette().find("categories");
  if (categories == _controller->GetMetapalette().end() || !categories->is_array()) return;
  for (const auto& category : *categories) {
    const std::string name = category.is_object() ? category.value("name", std::string()) : std::string();
    bool any = false;
    for (const auto& tools : _controller->GetTools()) {
      if (tools.name != name) continue;
      for (const auto& [type, image] : tools.entries) {
        PaletteClassPtr cls = _controller->GetPalette().Find(type);
        if (!cls) continue;
        _components.push_back({name, cls, cls->GetText("_displayname", type), image});
        any = true;
      }
    }
    // A category without a known component leaves a placeholder without a class, so that it still
    // appears in the menu, as an empty submenu. The order built here is the order in which menu
    // entries are counted.
    if (!any) _components.push_back({name, nullptr, {}, -1});
  }
}

// Refills the lists that RunMenuItem later reads by index, so they must not change between
// building the menu and running the choice.
std::vector<design::MenuItem> DesignEditor::_context_menu_model(bool frameMode, const wxPoint& point) {
  _context_pos = point;
  _events.clear();
  _children_to_add.clear();
  _children_to_remove.clear();
  _children_to_select.clear();
  // Events are those of the widget when exactly one is framed, and those of the form in every
  // other case.
  _event_subject = frameMode && _selectors.size() == 1 ? _selectors.front().first : object_;
  const std::string separator = object_->GetText("language") == "JavaScript" ? "." : "_";
  if (_event_subject) _events = design::EventEntries(*_event_subject, separator);
  if (_selection.size() == 1 && _selection.front() && Truthy(_selection.front()->GetClassAttribute("_is_container"))) {
    const TarnObjectPtr container = _selection.front();
    // Everything inside the container is offered for removal, at any depth, while for adding only
    // direct children of the form are, without the container itself and those that hold it.
    for (const auto& child : container->Children())
      for (auto& entry : design::BuildContainerList(child, true)) _children_to_remove.push_back(entry);
    for (const auto& child : object_->Children())
      if (child != container && design::CanMoveInto(*child, *container))
        _children_to_add.emplace_back(child->Id(), child);
    _children_to_select = _children_to_remove;
  }
  design::MenuInput in;
  for (const auto& c : _components) {
    // Neighbours of the same category share one submenu; this relies on BuildComponents storing a
    // category's components one after the other.
    if (in.categories.empty() || in.categories.back().name != c.category) in.categories.push_back({c.category, {}});
    if (c.cls) in.categories.back().components.push_back({c.cls->Name(), c.label});
  }
  for (const auto& e : _events) in.events.push_back(e.label);
  for (const auto& [label, o] : _children_to_add) in.children_to_add.push_back(label);
  for (const auto& [label, o] : _children_to_remove) in.children_to_remove.push_back(label);
  for (const auto& [label, o] : _children_to_select) in.children_to_select.push_back(label);
  in.can = [this](const std::string& name) { return Truthy(Message(name)); };
  in.locked = Locked();
  return design::BuildContextMenu(in);
}

namespace {

// Copies the model into a real menu, going down into submenus. Only items that can be chosen get
// an id and an entry in `ids`; the ids are reserved here and have to be given back by the owner of
// the map.
void Fill(wxMenu& menu, const std::vector<design::MenuItem>& items, std::map<int, design::MenuItem>& ids,
          const std::function<wxBitmap(const std::string&)>& icon) {
  for (const auto& item : items) {
    const wxString label = wxString::FromUTF8(item.label);
    switch (item.kind) {
      case design::MenuItem::Kind::Separator:
        menu.AppendSeparator();
        break;
      case design::MenuItem::Kind::Submenu: {
        // The parent menu takes over the submenu and deletes it.
        auto* sub = new wxMenu;
        Fill(*sub, item.items, ids, icon);
        wxMenuItem* m = menu.AppendSubMenu(sub, label);
        m->Enable(item.enabled);
        break;
      }
      case design::MenuItem::Kind::Check: {
        const int id = wxWindow::NewControlId();
        ids[id] = item;
        wxMenuItem* m = menu.AppendCheckItem(id, label);
        m->Check(item.checked);
        m->Enable(item.enabled);
        break;
      }
      case design::MenuItem::Kind::Item: {
        const int id = wxWindow::NewControlId();
        ids[id] = item;
        auto* m = new wxMenuItem(&menu, id, label);
        // The bitmap is set before the item is appended, because on some platforms wxWidgets does
        // not show one that is set later.
        if (!item.icon_type.empty()) {
          wxBitmap b = icon(item.icon_type);
          if (b.IsOk()) m->SetBitmap(b);
        }
        menu.Append(m);
        m->Enable(item.enabled);
        break;
      }
    }
  }
}

}  // namespace

DesignEditorPopupMenu::DesignEditorPopupMenu(DesignEditor& editor, const std::vector<design::MenuItem>& model) {
  Fill(*this, model, ids, [&editor](const std::string& type) {
    // An unknown type, a component without an image or a missing image list ends in an empty
    // bitmap, and Fill then leaves the icon out.
    for (const auto& c : editor._components)
      if (c.cls && c.cls->Name() == type && c.image >= 0 && editor.controller()->GetToolImages())
        return editor.controller()->GetToolImages()->GetBitmap(c.image);
    return wxBitmap();
  });
}

DesignEditorPopupMenu::~DesignEditorPopupMenu() {
  for (const auto& [id, item] : ids) wxWindow::UnreserveControlId(id);
}

void DesignEditor::_context_menu(bool frameMode, const wxPoint& point) {
  DesignEditorPopupMenu menu(*this, _context_menu_model(frameMode, point));
  const int chosen = GetPopupMenuSelectionFromUser(menu, ScreenToClient(wxGetMousePosition()));
  web()->Repaint();
  // A menu closed without a choice returns an id that is not in the map, so nothing runs. The menu
  // object lives until the end of the function, which keeps the chosen item valid while it runs.
  auto item = menu.ids.find(chosen);
  if (item != menu.ids.end()) RunMenuItem(item->second);
}

void DesignEditor::RunMenuItem(const design::MenuItem& item) {
  const std::string& c = item.command;
  // Items outside the entry lists carry -1, which becomes 0 here because it would wrap to a huge
  // index. Each branch still checks the range of its own list.
  const auto at = static_cast<std::size_t>(item.entry < 0 ? 0 : item.entry);
  if (c == "on_view_code") {
    _controller->select({object_}, "Code");
  } else if (c == "on_add_component") {
    // Entries count every component, those of "Settings" included.
    std::vector<const ComponentEntry*> all;
    // Placeholders without a class are passed over, as BuildContextMenu gave them no number
    // either.
    for (const auto& e : _components)
      if (e.cls) all.push_back(&e);
    if (at < all.size()) {
      const long left = _context_pos ? _context_pos->x : 0, top = _context_pos ? _context_pos->y : 0;
      _controller->AddWidget(all[at]->cls, left, top);
    }
  } else if (c == "on_goto_event") {
    if (at < _events.size() && _event_subject) {
      // Copied out of the members first, so that the calls below do not depend on lists that the
      // next menu refills.
      const auto entry = _events[at];
      const TarnObjectPtr subject = _event_subject;
      // Gives a value such as "Btn1_onclick()", the form for which update_property does not reload
      // the page.
      _controller->set_property({subject}, entry.property, entry.handler + "()");
      _controller->select({subject}, "Code");
    }
  } else if (c == "on_add_child") {
    if (at < _children_to_add.size() && !_selection.empty())
      on_add_child(_children_to_add[at].second, _selection.front());
  } else if (c == "on_remove_child") {
    if (at < _children_to_remove.size()) on_remove_child(_children_to_remove[at].second);
  } else if (c == "on_select_child") {
    if (at < _children_to_select.size()) _controller->select({_children_to_select[at].second});
  } else if (c == "toggle_lock") {
    toggle_lock();
  } else {
    // The remaining commands, such as "Cut" or "NudgeLeft", are names of handlers registered in
    // the constructor.
    Message(c);
  }
}

void DesignEditor::toggle_lock() { _controller->set_property({object_}, "locked", !Locked()); }

// Takes the child out of the selected container, however deep it lies, and appends it to the form
// itself. If the search does not find it, nothing is changed or committed.
void DesignEditor::on_remove_child(const TarnObjectPtr& child) {
  if (!child || _selection.empty() || !_selection.front()) return;
  const TarnObjectPtr container = _selection.front();
  std::function<bool(const TarnObjectPtr&)> remove = [&](const TarnObjectPtr& at) {
    for (const auto& c : at->Children())
      if (c == child) {
        // Returns right after the deletion, because the list being walked has changed. The
        // caller's pointer keeps the child alive while it has no parent.
        at->delete_child(*child);
        return true;
      }
    for (const auto& c : at->Children())
      if (remove(c)) return true;
    return false;
  };
  if (!remove(container)) return;
  object_->append_child(child);
  _controller->MarkDirty();
  _controller->_commit();
  _controller->UpdateTree();
  _controller->refresh(std::nullopt, false);
}

void DesignEditor::_container_menu(const TarnObjectPtr& target) {
  // The target is the first row of the list, so it can be chosen as well as the containers inside
  // it.
  const auto list = design::BuildContainerList(target);
  wxMenu menu;
  std::map<int, TarnObjectPtr> ids;
  for (const auto& [label, o] : list) {
    const int id = wxWindow::NewControlId();
    ids[id] = o;
    menu.Append(id, wxString::FromUTF8(label));
  }
  const int chosen = GetPopupMenuSelectionFromUser(menu, ScreenToClient(wxGetMousePosition()));
  web()->Repaint();
  TarnObjectPtr container;
  // The loop does not stop at the chosen id, since every reserved id has to be given back.
  for (const auto& [id, o] : ids) {
    if (id == chosen) container = o;
    wxWindow::UnreserveControlId(id);
  }
  // After a cancelled menu the frames are still there, and _end_drag stores the new positions as
  // for a plain move.
  if (container) on_container_menu(container);
}

void DesignEditor::on_container_menu(const TarnObjectPtr& container) {
  auto frames = _selectors;
  for (const auto& [w, sel] : frames) on_add_child(w, container);
  // Without frames _end_drag has nothing left to store; otherwise it would overwrite the "auto"
  // positions just set by on_add_child.
  _selectors.clear();
}

}  // namespace kestrel
