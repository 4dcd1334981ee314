/*
 * Edits one text property of an object in a text control and keeps control, model and editor bar
 * in step. Construction builds the control, fills the table that answers routed messages and loads
 * the stored text. Typing goes out as a pre-commit, a commit writes the whole text, and updates
 * from the controller come back in, with a blocking flag against echoes. Function lists travel
 * from the control to the bar and are kept here for jumps. Object keywords are built by a worker
 * from a snapshot taken beforehand.
 */
#include "editors/CodeEditor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "core/controller/AppContext.h"
#include "base/Paths.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/UserError.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "core/dialogs/WxHost.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/CodeEditorText.h"
#include "model/object/TarnObject.h"
#include "model/translator/Translator.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("CodeEditor"); }

// Files dropped on the text are pasted at the caret.
class CodeDropTarget : public wxFileDropTarget {
 public:
  explicit CodeDropTarget(CodeEditor* view) : view_(view) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::string> files;
    for (const auto& n : names) files.push_back(n.utf8_string());
    view_->DropFiles(files);
    return true;
  }

 private:
  // Not owned. The control owns this drop target and is itself a child of the view, so the pointer
  // lasts as long as drops can arrive.
  CodeEditor* view_;
};

// Reads a string field without throwing: a value that is not an object, a missing key and a field
// of another type give the fallback.
std::string Str(const Json& j, const char* key, const std::string& fallback = {}) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Accepts whatever Truthy accepts, so a flag need not be a JSON boolean; a missing key counts as
// false.
bool Flag(const Json& j, const char* key) {
  if (!j.is_object()) return false;
  auto it = j.find(key);
  return it != j.end() && Truthy(*it);
}

// The find request of a message: its first argument, else its named values.
// The find request: argument 0, the named "find_message", or the named values.
Json RequestOf(const MessageArgs& a) {
  // A positional object wins over the named forms. When neither is an object, the named values
  // themselves serve as the request, so "find" and "replace" may be passed directly.
  Json first = a.Arg(0);
  if (first.is_object()) return first;
  if (auto it = a.kwargs.find("find_message"); it != a.kwargs.end() && it->is_object()) return *it;
  return a.kwargs;
}

// The project object above `o`.
TarnObjectPtr ProjectOf(TarnObjectPtr o) {
  while (o && o->Kind() != BuiltinKind::Project) o = o->Parent();
  // Null when the chain of parents ended without meeting a project.
  return o;
}

// A widget whose parents reach `object` before the page or the top.
bool IsWidgetOf(const TarnObjectPtr& widget, const TarnObject* object) {
  if (!widget || widget->Kind() != BuiltinKind::Widget) return false;
  // The walk starts at the parent, so a widget is not its own ancestor. The page test comes before
  // the comparison, which means that a page passed as `object` yields false even for widgets
  // inside it.
  for (TarnObjectPtr p = widget->Parent(); p; p = p->Parent()) {
    if (p->Kind() == BuiltinKind::Page || p->Kind() == BuiltinKind::Project) return false;
    if (p.get() == object) return true;
  }
  return false;
}

// Ids and event-property names of the project's objects, copied on the GUI
// thread so that a worker can build the keyword table while the tree
// changes. Each form or code module's part is kept while its subtree and
// the classes are unchanged, and shared by every code view.
struct KeywordSnapshot {
  struct Entry {
    std::string id;
    bool code = false;  // a code module or below: no id keyword
    std::vector<std::string> events;
  };
  using Part = std::shared_ptr<const std::vector<Entry>>;
  // The parts are const and shared, so copying a snapshot copies pointers and a worker can read a
  // part while the cache still holds it.
  std::vector<Part> parts;
};

// The code mark is inherited: once an object is a code module, what lies below it is marked too,
// whatever its own kind.
KeywordSnapshot::Entry Snapped(const TarnObject& object, bool inCode) {
  return {object.Id(), inCode || object.Kind() == BuiltinKind::Code, object.EventProperties()};
}

// Appends the descendants of `root` in depth-first order, but not `root` itself; the caller has to
// add that entry first. The mark is passed by value, so the vector may grow during the recursion
// without harm to it.
void Snap(const TarnObjectPtr& root, bool inCode, std::vector<KeywordSnapshot::Entry>& out) {
  for (const auto& child : root->Children()) {
    out.push_back(Snapped(*child, inCode));
    Snap(child, out.back().code, out);
  }
}

// One cached part and what proves it current. The weak pointer lets a deleted object go, and it
// also tells a new object from an old one that happened to live at the same address.
struct Kept {
  std::weak_ptr<TarnObject> object;
  std::uint64_t revision = 0;
  KeywordSnapshot::Part part;
};

}  // namespace

// The cache behind SnapProject. `tables` is the set of class defaults the parts were made under;
// it is compared by pointer, so a newly made table invalidates the cache even if its contents are
// equal.
struct CodeEditor::KeptParts {
  std::shared_ptr<const std::vector<PaletteClass::PropertyDefault>> tables;
  std::unordered_map<const TarnObject*, Kept> parts;
};

namespace {

KeywordSnapshot SnapProject(const TarnObjectPtr& project,
                            const std::shared_ptr<const std::vector<PaletteClass::PropertyDefault>>& tables,
                            std::shared_ptr<const std::vector<PaletteClass::PropertyDefault>>& keptTables,
                            std::unordered_map<const TarnObject*, Kept>& kept) {
  // The event properties in the entries are taken to depend on the classes, so parts made under
  // other tables cannot be reused.
  if (tables != keptTables) kept.clear();
  keptTables = tables;
  // Built afresh on each call and swapped in at the end, so objects that have left the project
  // drop out of the cache without a separate clean-up.
  std::unordered_map<const TarnObject*, Kept> used;
  KeywordSnapshot out;
  for (const auto& page : project->Children()) {
    // The page's own entry is a part of length one and is made anew on each call. Caching starts
    // one level down, so a change in one form leaves its neighbours' parts usable.
    out.parts.push_back(std::make_shared<const std::vector<KeywordSnapshot::Entry>>(1, Snapped(*page, false)));
    const bool inCode = out.parts.back()->front().code;
    for (const auto& child : page->Children()) {
      const std::uint64_t revision = child->SubtreeRevision();
      auto it = kept.find(child.get());
      Kept k;
      // Three things must hold for reuse: the address is known, the subtree revision is unchanged,
      // and the weak pointer still leads to this very child. The address alone would not do, since
      // it can be given to a new object.
      if (it != kept.end() && it->second.revision == revision && it->second.object.lock() == child) {
        k = std::move(it->second);
      } else {
        auto entries = std::make_shared<std::vector<KeywordSnapshot::Entry>>(1, Snapped(*child, inCode));
        Snap(child, entries->front().code, *entries);
        k = {child, revision, std::move(entries)};
      }
      out.parts.push_back(k.part);
      used[child.get()] = std::move(k);
    }
  }
  kept = std::move(used);
  return out;
}

}  // namespace

CodeEditor::CodeEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* embedded)
    : CodeEditor(parent, controller, std::move(selection), embedded, Kind{"script", ""}) {}

// Both kinds of view are built here. While this constructor runs, virtual calls reach this class's
// versions and not those of a derived one, so what differs between the views has to arrive through
// `kind`.
CodeEditor::CodeEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* embedded,
                       Kind kind)
    : BaseEditor(parent, controller, selection, {"TarnForm", "TarnCode", "TarnPage"},
                 kind.property == "script" ? "CodeEditor" : "CSSEditor", embedded),
      property_(kind.property) {
  // Function lists go to `_parent`: the embedding editor, whose bar serves its views, or this view
  // when it stands alone.
  _parent = embedded ? embedded : this;
  translator_ = std::make_unique<Translator>(App().node_port);
  // An empty control language stands for the object's own language; the CSS view names its lexer
  // instead.
  Build(kind.ctrlLanguage.empty() ? Language() : kind.ctrlLanguage);
}

// Child windows are destroyed by the base class after this body has run. By then the token has
// ended and the report's destroy handler returns early, so the controller must be told here that
// the report is going.
CodeEditor::~CodeEditor() {
  life_.End();
  if (_dialog && _controller) _controller->EslintReportGone(_dialog);
}

void CodeEditor::Build(const std::string& ctrlLanguage) {
  ctrl_ = new CodeEditorCtrl(this, *_controller, ctrlLanguage);
  INDENT_SPACES = _controller->GetSettings()->ide_codeIndent;

  // A code module made from a picture shows the picture instead of the text.
  const std::string src = object_ ? object_->GetText("src") : std::string();
  if (property_ == "script" && codetext::IsPreviewImage(src)) {
    TarnObjectPtr project = ProjectOf(object_);
    const std::string file = project ? project->GetText("filename") : std::string();
    // The path of the picture is resolved against the folder of the project file. Without a
    // project or a file name there is no path, and the text stays in view.
    const auto path = file.empty() ? std::nullopt : ConfinedPath(fs::path(file).parent_path().string(), src);
    wxImage picture;
    if (path && fs::exists(*path)) {
      // Silences the toolkit's log while loading: a damaged picture makes IsOk false below and the
      // view falls back to the text, with no message box.
      wxLogNull quiet;
      picture.LoadFile(wxString::FromUTF8(*path));
    }
    if (picture.IsOk()) {
      // The picture takes the place of the text on screen, but the control is merely hidden. It
      // still gets the text, the handlers and the commits that follow.
      image_ = new wxStaticBitmap(this, wxID_ANY, wxBitmap(picture), wxPoint(5, 50));
      ctrl_->Hide();
    }
  }

  // The handlers and the event bindings use ctrl_, so they come after its creation; the bindings
  // come before the text is loaded, so that the function event sent at the end of this method is
  // received.
  InstallHandlers();
  ctrl_->Bind(EVT_FUNCTIONS_MODIFIED, &CodeEditor::OnFunctionsModified, this);
  ctrl_->Bind(EVT_TEXT_MODIFIED, &CodeEditor::OnTextModified, this);
  Bind(wxEVT_CONTEXT_MENU, &CodeEditor::OnContextMenu, this);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(ctrl_, 1, wxEXPAND);
  _SetSizer(sizer);

  if (property_ == "script")
    ctrl_->SetLanguage(Language());
  else
    ctrl_->SetLanguage(ctrlLanguage);

  // The loaded text is no undo step, and every line is spelt and checked.
  const std::string text = Stored();
  // Undo recording is off while the text goes in, and the buffer is emptied afterwards. Otherwise
  // the first Undo could take the user back to an empty editor.
  ctrl_->SetUndoCollection(false);
  ctrl_->SetTextRaw(text.c_str());
  ctrl_->MarkModified(0, ctrl_->GetLength(), 0, text);
  ctrl_->SetUndoCollection(true);
  ctrl_->EmptyUndoBuffer();
  ctrl_->SetSavePoint();
  // Fills the function list for the first time, both here and in the bar, by way of
  // OnFunctionsModified.
  ctrl_->SendFunctionEvent();

  do_select(_selection, display_view());
  // The control takes ownership of the drop target, so it is not deleted here.
  ctrl_->SetDropTarget(new CodeDropTarget(this));
}

// Fills the table that BaseEditor::Message looks in. The lambdas capture this view and live in one
// of its members, so they go when it goes. A name added here is also what Answers reports as
// handled.
void CodeEditor::InstallHandlers() {
  // Wraps an action without a result as a handler that returns JSON null.
  auto none = [](auto&& f) {
    return [f](const MessageArgs&) -> Json {
      f();
      return nullptr;
    };
  };
  auto yes = [](const MessageArgs&) -> Json { return true; };
  handlers_.Add("Cut", none([this] { ctrl_->Cut(); }));
  handlers_.Add("Copy", none([this] { ctrl_->Copy(); }));
  handlers_.Add("Paste", none([this] { ctrl_->Paste(); }));
  handlers_.Add("Undo", none([this] { ctrl_->Undo(); }));
  handlers_.Add("Redo", none([this] { ctrl_->Redo(); }));
  handlers_.Add("SelectAll", none([this] { ctrl_->SelectAll(); }));
  handlers_.Add("Clear", none([this] { ctrl_->Clear(); }));
  handlers_.Add("CanPaste", [this](const MessageArgs&) -> Json { return ctrl_->CanPaste(); });
  handlers_.Add("CanUndo", [this](const MessageArgs&) -> Json { return ctrl_->CanUndo(); });
  handlers_.Add("CanRedo", [this](const MessageArgs&) -> Json { return ctrl_->CanRedo(); });
  // Copy and Cut share one test: a selection whose two ends differ.
  auto selected = [this](const MessageArgs&) -> Json { return ctrl_->GetSelectionStart() != ctrl_->GetSelectionEnd(); };
  handlers_.Add("CanCopy", selected);
  handlers_.Add("CanCut", selected);
  for (const char* name : {"CanClear", "CanSelectAll", "CanFindReplace", "CanGotoLine"}) handlers_.Add(name, yes);
  // Commenting by lines is refused when the caret's line lies in a free-form block.
  auto outsideBlock = [this](const MessageArgs&) -> Json { return !ctrl_->InFreeFormBlock(ctrl_->GetCurrentLine()); };
  handlers_.Add("CanBlockComment", outsideBlock);
  handlers_.Add("CanBlockUncomment", outsideBlock);
  handlers_.Add("CanFormatCode", [this](const MessageArgs&) -> Json { return CanFormatCode(); });
  handlers_.Add("GetSelectedText", [this](const MessageArgs&) -> Json {
    return ctrl_->RawRange(ctrl_->GetSelectionStart(), ctrl_->GetSelectionEnd());
  });
  handlers_.Add("GetCurrentPos", [this](const MessageArgs&) -> Json { return ctrl_->GetCurrentPos(); });
  handlers_.Add("GetLength", [this](const MessageArgs&) -> Json { return ctrl_->GetLength(); });
  handlers_.Add("SetSavePoint", none([this] { ctrl_->SetSavePoint(); }));
  handlers_.Add("ZoomIn", none([this] { ctrl_->ZoomIn(); }));
  handlers_.Add("ZoomOut", none([this] { ctrl_->ZoomOut(); }));
  handlers_.Add("GetZoom", [this](const MessageArgs&) -> Json { return ctrl_->GetZoom(); });
  handlers_.Add("SetZoom", [this](const MessageArgs& a) -> Json {
    const Json z = a.Arg(0);
    // A zoom that is not a number is ignored, leaving the present one.
    if (z.is_number()) ctrl_->SetZoom(z.get<int>());
    return nullptr;
  });
  handlers_.Add("GotoLineDialog", none([this] { GotoLineDialog(); }));
  handlers_.Add("GotoTop", none([this] { GotoTop(); }));
  handlers_.Add("GotoBottom", none([this] { GotoBottom(); }));
  handlers_.Add("GotoPos", [this](const MessageArgs& a) -> Json {
    // The position may come as the first argument or as "pos"; a missing or non-numeric one means
    // 0, the top of the text.
    const Json p = a.Arg(0, a.kwargs.value("pos", Json(0)));
    GotoPos(p.is_number() ? p.get<int>() : 0);
    return nullptr;
  });
  handlers_.Add("GotoFunction", [this](const MessageArgs& a) -> Json {
    const Json s = a.Arg(0);
    if (s.is_string()) GotoFunction(s.get<std::string>());
    return nullptr;
  });
  handlers_.Add("FindNext", [this](const MessageArgs& a) -> Json {
    // The start record may come second or as "find_start". An empty object stands for no start,
    // which turns the wrap checks in FindNext off.
    Json start = a.Arg(1, a.kwargs.value("find_start", Json::object()));
    return FindNext(RequestOf(a), start);
  });
  // Replace returns nothing, so the comma supplies an empty answer, while ReplaceAll answers with
  // its count.
  handlers_.Add("Replace", [this](const MessageArgs& a) -> Json { return Replace(RequestOf(a)), Json(); });
  handlers_.Add("ReplaceAll", [this](const MessageArgs& a) -> Json { return ReplaceAll(RequestOf(a)); });
  handlers_.Add("BlockComment", none([this] { BlockComment(); }));
  handlers_.Add("BlockUncomment", none([this] { BlockUncomment(); }));
  handlers_.Add("FormatCode", none([this] { FormatCode(); }));
  handlers_.Add("ViewJavascript", none([this] { ViewJavascript(); }));
  handlers_.Add("RunESLint", none([this] { RunESLint(); }));
  handlers_.Add("Settings", none([this] { Settings(); }));
  handlers_.Add("Restyle", none([this] { Restyle(); }));
}

// ---- model

std::string CodeEditor::Language() const { return object_ ? object_->GetText("language") : std::string(); }

// The model's value, as opposed to Text, which is what the control shows. The two differ while an
// edit has not been committed.
std::string CodeEditor::Stored() const { return object_ ? object_->GetText(property_) : std::string(); }

std::string CodeEditor::Text() const { return ctrl_->RawText(); }

void CodeEditor::SetText(const std::string& text) { ctrl_->SetTextRaw(text.c_str()); }

// Compares the texts themselves instead of asking the control for its save point, so an edit typed
// and then taken back by hand counts as unchanged.
bool CodeEditor::is_dirty() const { return object_ && Stored() != Text(); }

void CodeEditor::do_commit(const OptSelection& selection) {
  if (!object_ || !_controller) return;
  // An absent or empty selection means that no filter applies; otherwise the call concerns this
  // view only if its object is in the selection.
  if (selection && !selection->empty() && !InSelection(*selection, object_.get())) return;
  _controller->set_property({object_}, property_, Text());
}

void CodeEditor::OnClose(wxEvent& event) {
  // Committed before the event is passed on, while the control still holds the text.
  do_commit();
  event.Skip();
}

void CodeEditor::Hide_() {
  // The completion list is a popup of its own and could stay on screen after the page is left.
  if (ctrl_->AutoCompActive()) ctrl_->AutoCompCancel();
}

// Replaces the text with the stored one. With `keepView` the old selection and scroll position are
// put back, cut to the new length: a selection from 80 to 90 in a text that is now 50 long becomes
// a caret at 50.
void CodeEditor::Load(bool keepView) {
  const int from = ctrl_->GetSelectionStart(), to = ctrl_->GetSelectionEnd();
  const int first = ctrl_->GetFirstVisibleLine();
  ctrl_->SetTextRaw(Stored().c_str());
  if (keepView) {
    const int length = ctrl_->GetLength();
    ctrl_->SetSelection(std::min(from, length), std::min(to, length));
    // Set after the selection, because setting a selection may itself scroll the control to show
    // the caret.
    ctrl_->SetFirstVisibleLine(first);
  }
  ctrl_->SendFunctionEvent();
}

void CodeEditor::do_refresh(const OptSelection& selection) {
  if (!object_) return;
  if (selection && !selection->empty() && !InSelection(*selection, object_.get())) return;
  Load(true);
}

void CodeEditor::do_select(const Selection& selection, const std::string&) {
  // Taking over the selection matters for do_pre_commit, which compares incoming selections with
  // this one.
  _selection = selection;  // the displayed object stays the one the view was made for
  StartKeywordWorker();
  // A view behind another tab leaves the focus where the user put it.
  if (ctrl_->IsShownOnScreen()) ctrl_->SetFocus();
}

void CodeEditor::StartKeywordWorker() {
  TarnObjectPtr project = _controller ? _controller->GetCurrent() : nullptr;
  if (!project) return;
  // The classes' tables are made anew after any class attribute changed.
  auto tables = project->Class()->PropertyDefaults();
  const std::uint64_t revision = TarnObject::CodeRevision();
  // Selecting happens often and a rebuild is costly, so nothing starts unless the code revision,
  // the class tables or the project changed. The project is held weakly and compared as an object,
  // so a closed project is neither kept alive nor mistaken for the present one.
  if (revision == keywordsRevision_ && tables == keywordsTables_ && keywordsProject_.lock() == project) return;
  keywordsRevision_ = revision;
  keywordsTables_ = std::move(tables);
  keywordsProject_ = project;
  if (!keptParts_) keptParts_ = std::make_unique<KeptParts>();
  // The tree is read here, before the worker starts; the worker then touches the snapshot alone.
  // The cache must therefore not be used inside the lambda below.
  auto snapshot =
      std::make_shared<KeywordSnapshot>(SnapProject(project, keywordsTables_, keptParts_->tables, keptParts_->parts));
  RunOffGuiThread("keywords", life_.Token(), [snapshot, this]() -> std::function<void()> {
    std::set<std::string> names;
    for (const auto& part : snapshot->parts)
      for (const auto& e : *part) {
        // An object "Button1" with the event property "onclick" gives the names "Button1" and
        // "Button1_onclick". Entries marked as code give the event names but not the bare id. The
        // set drops duplicates.
        if (!e.code) names.insert(e.id);
        for (const auto& ev : e.events) names.insert(e.id + "_" + ev);
      }
    // Made here, not in the view: at 1,000 forms that is a pause the user feels.
    return [this, keywords = CodeEditorCtrl::ObjectKeywordMap(names)]() mutable {
      ctrl_->UpdateObjectKeywords(std::move(keywords));
    };
  });
}

void CodeEditor::do_pre_commit(const Selection& selection, const std::string& property, const Json& value) {
  // Set while OnTextModified is sending: the message may come straight back to the view that sent
  // it, and rewriting the text in the middle of typing would disturb the caret.
  if (_blocking) return;
  if (selection != _selection || property != property_ || !value.is_string()) return;
  // Equal text is left alone, since setting it again would move the caret and add an undo step for
  // nothing.
  if (value.get<std::string>() != Text()) SetText(value.get<std::string>());
}

void CodeEditor::OnTextModified(TextEvent& event) {
  // The guard lasts to the end of this scope and so covers the whole pre_commit call, during which
  // do_pre_commit refuses to act.
  auto scope = _blocking.Guard();
  if (_controller && object_) _controller->pre_commit({object_}, property_, event.text);
}

// Handles two kinds of news. A value that asks for a handler, set on this object or on a widget
// below it, jumps to that function or creates it. After that, changes of this object's language or
// script are taken into the control. An update for several objects at once is ignored.
void CodeEditor::update_property(const Selection& selection, const std::string& property, const Json& value, bool) {
  if (selection.size() != 1 || !object_) return;
  const TarnObjectPtr& o = selection.front();
  if (value.is_string() && codetext::IsHandlerRequest(value.get<std::string>(), o->Id(), property) &&
      (o == object_ || IsWidgetOf(o, object_.get()))) {
    std::string name = value.get<std::string>();
    // Each turn removes one pair of brackets until none is left, so "Button1_onclick()" is looked
    // up as "Button1_onclick".
    for (std::size_t at; (at = name.find("()")) != std::string::npos;) name.erase(at, 2);
    show_function(name);
    // Brings the Code view forward after the caret has been placed.
    if (_controller) _controller->select({object_}, "Code");
    return;
  }
  if (o != object_) return;
  if (property == "language" && value.is_string()) {
    ctrl_->SetLanguage(value.get<std::string>());
    // The bar depends on the object's language as well; an embedded view has no bar of its own to
    // tell.
    if (_editor_bar) _editor_bar->language_changed();
  } else if (property == "script" && Stored() != Text()) {
    // Reached when the script was changed from elsewhere; after this view's own commit the two
    // texts agree and the caret is left alone.
    SetText(Stored());
    ctrl_->SendFunctionEvent();
  }
}

void CodeEditor::Restyle() { ctrl_->Restyle(); }

// ---- functions

void CodeEditor::OnFunctionsModified(FunctionEvent& event) {
  FunctionList list;
  for (const auto& f : event.functionList) list.push_back({f.name, f.signature, f.line});
  // The bar's owner gets names, signatures and lines, while this view keeps the signatures in
  // order and a map to their lines. When one signature occurs twice, the map holds the later line.
  _parent->update_function_list(std::move(list));
  functionList_.clear();
  functionLocations_.clear();
  for (const auto& f : event.functionList) {
    functionList_.push_back(f.signature);
    functionLocations_[f.signature] = f.line;
  }
}

void CodeEditor::GotoFunction(const std::string& signature) {
  auto it = functionLocations_.find(signature);
  // A signature that is no longer in the text is ignored; the bar's list can be older than the
  // latest edit.
  if (it == functionLocations_.end()) return;
  ctrl_->GotoPos(ctrl_->PositionFromLine(it->second));
  ScrollToCaret();
}

void CodeEditor::show_function(const std::string& name, const std::vector<std::string>& parameters) {
  // Asks for a new function list first, because the loop below reads functionList_, and lines
  // recorded before the latest edits could point at the wrong place.
  ctrl_->SendFunctionEvent();
  for (const auto& signature : functionList_) {
    if (!codetext::SignatureMatches(name, signature)) continue;
    ctrl_->GotoPos(ctrl_->PositionFromLine(functionLocations_[signature]));
    ScrollToCaret();
    return;
  }
  TarnObjectPtr project = _controller ? _controller->GetCurrent() : nullptr;
  // The first child of the project supplies the page id from which StubName works out the name of
  // the new function.
  const std::string pageId = project && !project->Children().empty() ? project->Children().front()->Id() : "";
  const std::string language = Language();
  ctrl_->AppendTextRaw(codetext::HandlerStub(codetext::StubName(name, pageId, language), parameters, language).c_str());
  // Places the caret on the third line from the end, inside the stub just added: with 20 lines
  // that is index 17. The lower bound of 0 covers a text of fewer than three lines. If HandlerStub
  // changes its number of closing lines, this 3 has to follow.
  const int line = std::max(0, ctrl_->GetLineCount() - 3);
  ctrl_->GotoPos(ctrl_->GetLineEndPosition(line));
  ScrollToCaret();
}

// ---- navigation

void CodeEditor::ScrollToCaret() {
  // The first visible line is counted in display lines, which differ from document lines once text
  // is folded or wrapped, hence the conversion.
  ctrl_->SetFirstVisibleLine(ctrl_->VisibleFromDocLine(ctrl_->GetCurrentLine()));
  ctrl_->SetFocus();
}

void CodeEditor::GotoTop() {
  ctrl_->GotoLine(0);
  ScrollToCaret();
}

void CodeEditor::GotoBottom() {
  ctrl_->GotoLine(ctrl_->GetLineCount() - 1);
  ScrollToCaret();
}

void CodeEditor::GotoPos(int position) {
  ctrl_->GotoPos(position);
  ScrollToCaret();
}

// Takes a line index counted from 0, unlike GotoLineEntry, which reads what a user typed and
// counts from 1.
void CodeEditor::GotoLine(int line) {
  ctrl_->GotoLine(line);
  ScrollToCaret();
}

void CodeEditor::GotoLineDialog() {
  wxTextEntryDialog dialog(this, _("Line:"), _("Go To"));
  dialog.CentreOnParent();
  if (dialog.ShowModal() == wxID_OK) GotoLineEntry(dialog.GetValue().utf8_string());
  // Runs after Cancel too, which gives the focus back to the text once the dialog has closed.
  ScrollToCaret();
}

void CodeEditor::GotoLineEntry(const std::string& entry) {
  if (auto number = codetext::ParseLineNumber(entry)) {
    // The typed number counts from 1 and the control from 0, so "12" goes to index 11. The clamp
    // is done on a long before the cast, so a huge entry cannot overflow the int.
    ctrl_->GotoLine(static_cast<int>(std::clamp<long>(*number - 1, 0, ctrl_->GetLineCount())));
  } else {
    ShowMessageBox(_("Line numbers must be positive integers."), _("Invalid Line Number"), wxOK | wxICON_ERROR, this);
  }
  ScrollToCaret();
}

// ---- find

bool CodeEditor::FindNext(const Json& request, Json& start) {
  // Finds and selects the next match in the requested direction. `start` describes where the
  // search began and is changed in place when the search comes round to that point again. An empty
  // search text finds nothing.
  const wxString find = wxString::FromUTF8(Str(request, "find"));
  if (find.empty()) return false;
  int flags = 0;
  if (Flag(request, "whole_word")) flags |= wxSTC_FIND_WHOLEWORD;
  if (Flag(request, "match_case")) flags |= wxSTC_FIND_MATCHCASE;
  // Downwards is the default; a "dir" equal to 0 turns the search upwards.
  const bool down = !request.is_object() || request.value("dir", Json(1)) != Json(0);
  // The start's object travels as an id (or its uuid).
  const std::string startObj = start.is_object() && start.contains("obj") && start["obj"].is_string()
                                   ? start["obj"].get<std::string>()
                                   : std::string();
  // The wrap tests below apply only when the search began in this very object; in another object a
  // position from `start` would mean nothing.
  const bool here =
      object_ && !startObj.empty() && (startObj == object_->Id() || startObj == object_->GetText("_uuid"));
  const int pos = start.is_object() && start.value("pos", Json(0)).is_number() ? start["pos"].get<int>() : 0;
  const bool wrap = Flag(start, "wrap");
  const int caret = ctrl_->GetCurrentPos();

  // Ends a search that has come full circle: tells the user unless "quiet" is set, puts the caret
  // back at the starting point, clears "wrap" so the next search runs freely, and informs the
  // controller. It returns true although no new match is selected, so a caller must not take true
  // to mean that there is a selection.
  auto passedStart = [&] {
    if (!Flag(request, "quiet"))
      ShowMessageBox(_("Find passed the start of the search."), _("Find Wrapped"), wxOK | wxICON_INFORMATION, this);
    ctrl_->GotoPos(pos);
    start["wrap"] = false;
    if (_controller) _controller->find_passed_start();
    return true;
  };

  int found = -1, foundEnd = -1;
  if (down) {
    // After a wrap the caret is above the starting point. With a start at 100 and the caret at 40,
    // a next match at 70 is still new, but one at 120, or none, means the circle is closed. The
    // search begins one past the caret, because a match just found has its caret at its own start.
    if (here && caret <= pos && wrap) {
      const int at = ctrl_->FindText(std::min(caret + 1, ctrl_->GetLength()), ctrl_->GetLength(), find, flags);
      if (at < 0 || at >= pos) return passedStart();
    }
    // From the end of the selection (which clears it) to the end of the text.
    const int anchor = ctrl_->GetSelectionEnd();
    ctrl_->GotoPos(anchor);
    found = ctrl_->FindText(anchor, ctrl_->GetLength(), find, flags, &foundEnd);
  } else {
    // The mirror image of the case above: going up after a wrap the caret is below the start, and
    // a match at or above the start closes the circle.
    if (here && caret >= pos && wrap) {
      const int at = ctrl_->FindText(caret, 0, find, flags);
      if (at < 0 || at <= pos) return passedStart();
    }
    // The nearest match that ends at or before the selection's start.
    const int anchor = ctrl_->GetSelectionStart();
    ctrl_->GotoPos(anchor);
    // A start greater than the end makes the control search backwards.
    found = ctrl_->FindText(anchor, 0, find, flags, &foundEnd);
  }
  if (found >= 0) {
    // Selected with the caret at the start of the match (the toolkit's
    // SetSelection orders its ends).
    ctrl_->SetCurrentPos(found);
    // With the anchor at the end of the match the whole match is selected, so the next search down
    // continues from its end and the next search up from its beginning.
    ctrl_->SetAnchor(foundEnd);
    ctrl_->SetFirstVisibleLine(ctrl_->VisibleFromDocLine(ctrl_->GetCurrentLine()));
  }
  return found >= 0;
}

void CodeEditor::Replace(const Json& request) {
  // Replaces whatever is selected and does not compare it with the search text, so a FindNext
  // normally comes first. With nothing selected it does nothing, where the control would otherwise
  // insert the text at the caret.
  if (ctrl_->GetSelectionStart() == ctrl_->GetSelectionEnd()) return;
  const std::string with = Str(request, "replace");
  ctrl_->ReplaceSelectionRaw(with.c_str());
}

int CodeEditor::ReplaceAll(const Json& request) {
  const std::string find = Str(request, "find");
  const std::string with = Str(request, "replace");
  // An empty search text could match at the same place for ever, so it is refused before the loop.
  if (find.empty()) return 0;
  int flags = 0;
  if (Flag(request, "whole_word")) flags |= wxSTC_FIND_WHOLEWORD;
  if (Flag(request, "match_case")) flags |= wxSTC_FIND_MATCHCASE;
  ctrl_->SetSearchFlags(flags);
  int count = 0;
  int from = 0;
  // Groups the replacements, so that one Undo takes them back together.
  ctrl_->BeginUndoAction();
  while (true) {
    ctrl_->SetTargetStart(from);
    // Set anew on each turn, because a replacement changes the length of the text and a search
    // narrows the target to its match.
    ctrl_->SetTargetEnd(ctrl_->GetLength());
    if (ctrl_->SearchInTarget(wxString::FromUTF8(find)) < 0) break;
    ++count;
    const int replaced = ctrl_->ReplaceTargetRaw(with.data(), static_cast<int>(with.size()));
    (void)replaced;
    // Continues behind the inserted text. Replacing "a" with "aa" would otherwise find its own
    // result again and not end.
    from = ctrl_->GetTargetEnd();
  }
  ctrl_->EndUndoAction();
  return count;
}

// ---- block commands

std::pair<int, int> CodeEditor::LinesConcerned(bool wholeWithoutSelection) {
  const int from = ctrl_->GetSelectionStart(), to = ctrl_->GetSelectionEnd();
  if (from == to) {
    if (wholeWithoutSelection) return {0, ctrl_->GetLength()};
    const int line = ctrl_->LineFromPosition(from);
    return {ctrl_->PositionFromLine(line), ctrl_->GetLineEndPosition(line)};
  }
  const int first = ctrl_->LineFromPosition(from);
  const int last =
      std::max(first, ctrl_->LineFromPosition(to - 1));  // a selection ending at a line start leaves that line
  return {ctrl_->PositionFromLine(first), ctrl_->GetLineEndPosition(last)};
}

void CodeEditor::ReplaceLines(const std::function<std::string(const std::string&)>& change) {
  const auto [start, end] = LinesConcerned(false);
  const std::string before = ctrl_->RawRange(start, end);
  const std::string after = change(before);
  // An unchanged block is not written back, so it leaves no undo step and sends no change event.
  if (after == before) return;
  ctrl_->SetTargetStart(start);
  ctrl_->SetTargetEnd(end);
  // The lengths are in bytes and the text goes in raw, so start and end, which are byte positions
  // as well, stay correct for non-ASCII text.
  ctrl_->ReplaceTargetRaw(after.data(), static_cast<int>(after.size()));
}

void CodeEditor::BlockComment() {
  const std::string marker = codetext::CommentMarker(Language());
  ReplaceLines([&](const std::string& t) { return codetext::CommentLines(t, marker); });
}

void CodeEditor::BlockUncomment() {
  const std::string marker = codetext::CommentMarker(Language());
  ReplaceLines([&](const std::string& t) { return codetext::UncommentLines(t, marker); });
}

// ---- formatting, JavaScript, ESLint

bool CodeEditor::CanFormatCode() const {
  const std::string language = Language();
  return language == "BASIC" || language == "JavaScript";
}

void CodeEditor::FormatCode() {
  const std::string language = Language();
  if (language == "BASIC") {
    ctrl_->format_code();
  } else if (language == "JavaScript") {
    const Json answer = translator_->prettier(Text(), Json{{"tabWidth", INDENT_SPACES}});
    const Json error = answer.value("error", Json());
    // A failed run reports itself in "error", usually because of a mistake in the user's code. It
    // is shown in the status bar, and the text is left as it was.
    if (error.is_object() && !error.empty()) {
      if (_controller) _controller->SetStatusText(Str(error, "name") + " " + Str(error, "message"), 0);
      return;
    }
    // If the answer holds no "code" string, the present text is used, so the editor is not
    // emptied.
    const std::string code = Str(answer, "code", Text());
    // Clearing and inserting belong to one undo step; a single Undo returns the code as it was
    // before formatting.
    ctrl_->BeginUndoAction();
    ctrl_->SetTextRaw(code.c_str());
    ctrl_->EndUndoAction();
    ctrl_->GotoPos(0);
  }
}

void CodeEditor::ViewJavascript() {
  // Passing true means that the whole text is taken when nothing is selected; otherwise the
  // selected lines are taken in full, since a part of a line may not translate.
  const auto [start, end] = LinesConcerned(true);
  std::string code = ctrl_->RawRange(start, end);
  if (Language() == "BASIC") {
    try {
      code = translator_->translate(code, std::nullopt, std::nullopt, _controller->GetCurrent(), true,
                                    Json{{"tabWidth", _controller->GetSettings()->ide_codeIndent}});
    } catch (...) {
      // Translation errors are the user's to mend, so they are shown and the dialog is not opened.
      ReportUserError(this, std::current_exception());  // the translator says why
      return;
    }
  }
  ClipboardMessageDialog dialog(this, wxString::FromUTF8(code), _("JavaScript"));
  dialog.CentreOnParent();
  dialog.ShowModal();
}

ClipboardMessageDialog* CodeEditor::report() const { return _dialog; }

// Shows a report in a window that does not block the editor. With `reuse` an open window gets the
// new text and a closed one is replaced; without it a new window is made, and the caller has to
// deal with an earlier one first, as RunESLint does.
void CodeEditor::ShowReport(const std::string& text, bool reuse) {
  if (reuse && _dialog && _dialog->IsShown()) {
    _dialog->text->SetValue(wxString::FromUTF8(text));
    return;
  }
  if (reuse && _dialog) _dialog->Destroy();  // closed: a new one takes its place
  auto* dialog = new ClipboardMessageDialog(this, wxString::FromUTF8(text), _("ESLint"));
  // The window goes with this view; nobody keeps a pointer to it after.
  std::weak_ptr<const void> alive = life_.Token();
  dialog->Bind(wxEVT_DESTROY, [this, dialog, alive](wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events of the dialog's child controls travel up to this handler as well, so other
    // windows are sorted out. The token is tested before a member is touched, because the view
    // itself may already be going.
    if (e.GetWindow() != dialog || alive.expired()) return;
    // A replaced dialog can be destroyed after its successor has been stored; the comparison keeps
    // the pointer to the new one intact.
    if (_dialog == dialog) _dialog = nullptr;
    if (_controller) _controller->EslintReportGone(dialog);
  });
  dialog->CentreOnParent();
  dialog->Show();
  _dialog = dialog;
}

void CodeEditor::RunESLint() {
  TarnObjectPtr project = _controller ? _controller->GetCurrent() : nullptr;
  // The custom rules are kept on the project's first child; without a project or a child the
  // default of an empty text is used.
  const std::string rules =
      project && !project->Children().empty() ? project->Children().front()->GetText("eslintRules") : "";
  std::string problem;
  const std::optional<Json> config = codetext::EslintConfig(rules, &problem);
  // Stops before the linter is called, and shows the parser's message so that the user can correct
  // the rules.
  if (!config) {
    ShowMessageBox(_("Your custom ESLint rules are not valid JSON.") + "\n\n" + wxString::FromUTF8(problem),
                   _("Bad ESLint Rules"), wxOK | wxICON_EXCLAMATION, this);
    return;
  }
  std::string report;
  try {
    report = translator_->eslint(Text(), *config);
  } catch (...) {
    ReportUserError(this, std::current_exception());
    return;
  }
  if (report.empty()) report = _("Hooray! No problems found.").utf8_string();
  // Another view's report (or this one's) gives way to the new one.
  _controller->CloseEslintReport();
  // Cuts a very long report to its first 10000 characters before it goes into the text control.
  report = codetext::FirstChars(report, 10000);
  ShowReport(report, false);
  // Follows ShowReport, which sets _dialog. The controller remembers the window so that a later
  // run, from this view or another, can close it.
  _controller->KeepEslintReport(_dialog);
}

void CodeEditor::Settings() {
  if (_controller->CodePreferences())
    _controller->CodePreferences()(this);
  else
    Log().Info("No preferences dialog installed");
  _controller->ShowDeployLocation();
  _controller->Message(this, IDECMessages::MSG_REFRESH);
  // Read again because the preferences dialog may have changed the indent, which is copied into
  // this view when it is built.
  INDENT_SPACES = _controller->GetSettings()->ide_codeIndent;
}

void CodeEditor::_open_function() {
  // Noted before the search moves the caret; it is what enables the menu's Return entry and tells
  // it where to go.
  _previous = ctrl_->GetCurrentLine();
  const std::string name = ctrl_->RawRange(ctrl_->GetSelectionStart(), ctrl_->GetSelectionEnd());
  Json answer;
  if (!_controller->Handlers().Call("open_function_def", MessageArgs(Json::array({name})), answer))
    Log().Info("No function search installed");
}

// ---- context menu

std::vector<std::pair<std::string, bool>> CodeEditor::ContextMenuEntries() {
  const bool hasSelection = ctrl_->GetSelectionStart() != ctrl_->GetSelectionEnd();
  std::vector<std::pair<std::string, bool>> e;
  if (object_ && object_->Kind() == BuiltinKind::Form && property_ == "script") {
    e.push_back({_("View Design").utf8_string(), true});
    e.push_back({"-", true});
  }
  auto add = [&](const wxString& label, const char* accel, bool enabled) {
    wxString text = label;
    if (accel) text += "\t" + wxString(accel);
    e.push_back({text.utf8_string(), enabled});
  };
  add(_("&Undo"), "Ctrl+Z", ctrl_->CanUndo());
  add(_("&Redo"), "Ctrl+Shift+Z", ctrl_->CanRedo());
  e.push_back({"-", true});
  add(_("Cu&t"), "Ctrl+X", hasSelection);
  add(_("&Copy"), "Ctrl+C", hasSelection);
  add(_("&Paste"), "Ctrl+V", ctrl_->CanPaste());
  add(_("&Delete"), nullptr, true);
  add(_("Select &All"), "Ctrl+A", true);
  e.push_back({"-", true});
  add(_("&Find/Replace..."), "Ctrl+F", true);
  add(_("&Go To Line..."), nullptr, true);
  add(_("Go to function definition"), nullptr, hasSelection);
  add(_("Return"), nullptr, _previous.has_value());
  e.push_back({"-", true});
  add(_("Format Code"), nullptr, CanFormatCode());
  add(_("Block Comment"), nullptr, true);
  add(_("Block Uncomment"), nullptr, true);
  e.push_back({"-", true});
  add(_("View JavaScript"), nullptr, true);
  add(_("Open Wiki Page"), nullptr, hasSelection);
  e.push_back({"-", true});
  add(_("Settings"), nullptr, true);
  // This entry comes last, so that when it is missing the final action is simply left over and the
  // earlier pairs stay right.
  if (Language() == "JavaScript") {
    e.push_back({"-", true});
    add(_("Check syntax using ESLint"), nullptr, true);
  }
  return e;
}

void CodeEditor::OnContextMenu(wxContextMenuEvent& event) {
  // The actions in the order of the entries (separators have none).
  const bool form = object_ && object_->Kind() == BuiltinKind::Form && property_ == "script";
  std::vector<std::function<void()>> actions;
  // Must be present under the same condition as "View Design" in ContextMenuEntries; otherwise
  // each action would belong to the neighbouring entry.
  if (form) actions.push_back([this] { _controller->select({object_}, "Design"); });
  actions.push_back([this] { ctrl_->Undo(); });
  actions.push_back([this] { ctrl_->Redo(); });
  actions.push_back([this] { ctrl_->Cut(); });
  actions.push_back([this] { ctrl_->Copy(); });
  actions.push_back([this] { ctrl_->Paste(); });
  actions.push_back([this] { ctrl_->Clear(); });
  actions.push_back([this] { ctrl_->SelectAll(); });
  actions.push_back([this] { _controller->Message(this, IDECMessages::MSG_FIND_REPLACE); });
  actions.push_back([this] { GotoLineDialog(); });
  actions.push_back([this] { _open_function(); });
  actions.push_back([this] {
    if (_previous) ctrl_->GotoLine(*_previous);
  });
  actions.push_back([this] { FormatCode(); });
  actions.push_back([this] { BlockComment(); });
  actions.push_back([this] { BlockUncomment(); });
  actions.push_back([this] { ViewJavascript(); });
  actions.push_back(
      [this] { _controller->open_wiki_page(ctrl_->RawRange(ctrl_->GetSelectionStart(), ctrl_->GetSelectionEnd())); });
  actions.push_back([this] { Settings(); });
  actions.push_back([this] { RunESLint(); });

  wxMenu menu;
  std::map<int, std::function<void()>> byId;
  // Counts the entries that are not separators and so walks through the actions in step with the
  // labels.
  std::size_t next = 0;
  for (const auto& [label, enabled] : ContextMenuEntries()) {
    if (label == "-") {
      menu.AppendSeparator();
      continue;
    }
    // Identities are made once per view, at the first opening.
    auto [it, made] = menuIds_.try_emplace(label, 0);
    if (made) it->second = wxWindow::NewControlId();
    menu.Append(it->second, wxString::FromUTF8(label))->Enable(enabled);
    if (next < actions.size()) byId[it->second] = actions[next++];
  }
  // The map is captured by reference. That holds because PopupMenu returns only after the menu has
  // closed, while both locals still exist.
  menu.Bind(wxEVT_MENU, [&byId](wxCommandEvent& e) {
    auto it = byId.find(e.GetId());
    if (it != byId.end()) it->second();
  });
  wxPoint at = event.GetPosition();
  // A menu opened from the keyboard carries no position; the default is passed on unchanged, as
  // converting it would give a meaningless point.
  at = at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at);
  PopupMenu(&menu, at);
}

// ---- file drop

void CodeEditor::DropFiles(const std::vector<std::string>& files) {
  std::string text;
  // The files are read in full before the clipboard or the text is touched, so one unreadable file
  // means that nothing is pasted. Files that IsDroppableText refuses are skipped without a
  // message.
  try {
    for (const auto& file : files) {
      if (!codetext::IsDroppableText(file)) continue;
      std::ifstream in(fs::u8path(file), std::ios::binary);
      if (!in) throw std::runtime_error(wxString::Format(_("Cannot read %s"), wxString::FromUTF8(file)).utf8_string());
      std::ostringstream content;
      content << in.rdbuf();
      const std::string piece = content.str();
      // The conversion gives an empty string for bytes that are not valid UTF-8. The first test
      // lets a file that really is empty pass.
      if (!piece.empty() && wxString::FromUTF8(piece).empty())
        throw std::runtime_error(wxString::Format(_("%s is not UTF-8 text"), wxString::FromUTF8(file)).utf8_string());
      text += piece;
    }
  } catch (...) {
    ReportUserError(this, std::current_exception());  // which file, and why
    return;
  }
  // Gives up quietly if the clipboard is in use. The dropped text replaces what the user had
  // copied, since it reaches the editor through an ordinary paste.
  if (wxTheClipboard->IsOpened() || !wxTheClipboard->Open()) return;
  wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  // Closed before the paste, because the control has to open the clipboard itself.
  wxTheClipboard->Close();
  if (!text.empty()) ctrl_->Paste();
}

}  // namespace kestrel
