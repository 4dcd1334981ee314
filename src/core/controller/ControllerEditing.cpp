// The editing operations: each change is applied to the model, the index,
// the delete queue and the unsaved flag, the design folder is regenerated
// when the design pages change, and then the change is broadcast.
#if defined(__GLIBC__)
#include <execinfo.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include <wx/frame.h>
#include <wx/utils.h>

#include "core/controller/AppContext.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/FormReferences.h"
#include "core/controller/FormSize.h"
#include "core/controller/IDEController.h"
#include "core/controller/UserError.h"
#include "core/controller/IDEPanel.h"
#include "model/generate/Generator.h"
#include "platform/Http.h"
#include "model/project/Persist.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

// The reference is bound on the first call and reused afterwards, so no logger is looked up during
// static initialisation.
const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("IDEController");
  return l;
}

// Kinds whose property changes set the unsaved flag directly in set_property; a change to a widget
// does not set it there.
bool IsContainerKind(BuiltinKind k) {
  return k == BuiltinKind::Project || k == BuiltinKind::Page || k == BuiltinKind::Form || k == BuiltinKind::Code;
}

// Gives what follows the first underscore: "Button_bs4" gives "bs4". A type without an underscore
// comes back whole, so callers compare the result with a list of known suffixes before relying on
// it.
std::string Framework(const std::string& type) {
  auto pos = type.find('_');
  return pos == std::string::npos ? type : type.substr(pos + 1);
}

// One line per frame, at most 32, for the log entry delete_ writes when asked to delete nothing;
// empty where glibc's backtrace is not available.
std::string CallStack() {
#if defined(__GLIBC__)
  void* frames[32];
  int n = backtrace(frames, 32);
  char** names = backtrace_symbols(frames, n);
  std::string out;
  // backtrace_symbols answers null when it has no memory; the loop then adds nothing, and freeing
  // null is harmless.
  for (int i = 0; names && i < n; ++i) out += std::string("\n  ") + names[i];
  // The strings lie in the same block as the array, so this one free releases them all; freeing
  // single names would corrupt the heap.
  std::free(names);
  return out;
#else
  return {};
#endif
}

}  // namespace

// The flat object list of the open project, by reference, so callers edit it in place. Asking for
// a project that has no list yet creates an empty one. Without a project it hands out a spare
// list, emptied on each call, so that nothing written to it lasts.
std::vector<TarnObjectPtr>& IDEController::Index() {
  if (!_current) {
    noIndex_.clear();
    return noIndex_;
  }
  return _meta[_current];
}

// The page is the second entry of the index, after the project. Code that inserts into or reorders
// the index must keep these two at the front, since AddForm and AddCode find their parent here.
TarnObjectPtr IDEController::Page() {
  auto& index = Index();
  return index.size() > 1 ? index[1] : nullptr;
}

// Only the caption is translated here; text must arrive translated. A style of 0 stands for a
// plain OK box.
void IDEController::ShowMessage(const std::string& text, const std::string& caption, int style) {
  Host()->MessageBox(text, Translate(caption), style ? style : MB_OK);
}

// Has the installed generator make the design folder, then records the folder and the list of
// files it was made for. RegenerateDesignAfterEdit compares against both to decide whether a later
// edit can keep the folder.
void IDEController::RegenerateDesign() {
  if (!_current) return;
  if (!design_generator) {
    Log().Debug("No design generator installed; design folder not regenerated");
    return;
  }
  // Forgotten before the attempt: if the generator gives no folder or throws, the empty name makes
  // the next edit generate again instead of keeping a folder that does not match.
  _designFolder.clear();
  if (auto folder = design_generator(*this)) {
    _current->StoreValue("_tempdir", *folder);
    _designFolder = *folder;
    _designFiles = DesignFiles();
  }
}

// Builds a generator that shares one cache of form output across calls, so repeated questions
// about required files need not start from nothing. The generator holds a raw pointer to that
// cache and must not outlive the controller. A project without a file name gets an empty folder.
ObjectGenerator IDEController::DesignObjectGenerator(const TarnObject& project, std::shared_ptr<ICodeTranslator> translator) {
  if (!designReqFiles_) designReqFiles_ = std::make_unique<FormOutputCache>();
  // Pruned before the generator is given the cache, so each new generator starts from the pruned
  // state.
  designReqFiles_->Prune();
  const std::string filename = project.GetText("filename");
  ObjectGenerator gen(std::move(translator), Host(), filename.empty() ? std::string() : ProjectFolder(filename));
  gen.UseReqFilesCache(designReqFiles_.get());
  return gen;
}

// Library files come first, then the project's own required files that are not yet among them. The
// order matters, because RegenerateDesignAfterEdit compares whole lists: the same names in another
// order count as a change.
std::vector<std::string> IDEController::DesignFiles() {
  std::vector<std::string> names = generator().GetLibraryRequiredFiles();
  try {
    for (auto& n : DesignObjectGenerator(*_current, nullptr).ReqFiles(*_current))
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  } catch (const std::exception& e) {
    // The next generation reports it; until then the folder is made each time.
    Log().Debug(Fmt("Required files not known: {}", e.what()));
    names.push_back(std::string(1, '\0'));
  }
  return names;
}

// Spares the cost of a new design folder when widgets alone changed and the required files are the
// same. A form, page or code object in the selection, or a null entry, forces generation; an empty
// selection counts as widgets only.
void IDEController::RegenerateDesignAfterEdit(const Selection& changed) {
  if (!_current) return;
  const bool widgetsOnly = std::all_of(changed.begin(), changed.end(), [](const TarnObjectPtr& o) {
    return o && o->Kind() == BuiltinKind::Widget;
  });
  // The folder is kept only if one was made, the project still points to it and the file list is
  // unchanged. The cheap tests stand first, so DesignFiles runs only when they pass.
  if (widgetsOnly && !_designFolder.empty() && _current->GetText("_tempdir") == _designFolder &&
      DesignFiles() == _designFiles) {
    Log().Debug("Design folder kept: the files it holds are still the ones required");
    return;
  }
  RegenerateDesign();
}

void IDEController::UpdateTree() {
  if (auto* tree = Tree()) tree->Update_(_meta);
}

// Puts the object's external files on the delete queue; nothing is deleted here. It must run while
// the object still has the id and parent its files were written under, so callers queue before
// they rename or detach.
void IDEController::QueueExternals(const TarnObject& object) {
  if (!_current) return;
  const std::string folder = ProjectFolder(_current->GetText("filename"));
  try {
    // The file names come from persisting the object and reading the externals this yields; the
    // persisted result is otherwise dropped. If that throws, the failure is logged and the edit
    // goes on, leaving the remaining files unqueued.
    for (const auto& external : _persist(object).externals) {
      // Only files inside the project folder are ever queued for deletion.
      auto path = ConfinedProjectPath(folder, JoinParts(external.parts));
      std::error_code ec;
      // Files that do not exist are left out, as with an object that was never saved.
      if (path && fs::exists(*path, ec)) _delqueue.push_back(*path);
    }
  } catch (const std::exception& e) {
    Log().Warning(Fmt("Cannot name the external files of {}: {}", object.DebugText(), e.what()));
  }
}

// Shows the position of the first selected object if it is a widget. Otherwise the field is
// cleared or left as it is, as the caller asks: select clears it, set_property does not.
void IDEController::ShowWidgetPosition(const Selection& sel, bool clearOtherwise) {
  if (!sel.empty() && sel.front() && sel.front()->Kind() == BuiltinKind::Widget)
    SetStatusText(Fmt("x, y: {}, {}", sel.front()->GetText("left"), sel.front()->GetText("top")), 2);
  else if (clearOtherwise)
    SetStatusText("", 2);
}

// ---------------------------------------------------------------- select

void IDEController::select(const Selection& sel, const std::string& v) {
  // A repeated request ends here. This also stops the loop that would arise if a view answered
  // do_select by selecting the same objects in the same view again.
  if (SameSelection(sel, selection) && view && *view == v) {
    Log().Warning("Ignoring duplicate selection request.");
    return;
  }
  // Stored before the broadcast, so that a view asking the controller during do_select already
  // sees the new selection.
  selection = sel;
  view = v;
  Log().Debug("Broadcasting do_select: " + SelectionText(selection));
  // The views get a copy: a handler that calls select again replaces the member, and a reference
  // to it would change under the views still to be told.
  const Selection broadcast = selection;
  Broadcast([&](ControllerProtocol& p) { p.do_select(broadcast, v); });
  ShowWidgetPosition(broadcast, true);
}

// Matches anywhere in the name, so a longer property name containing "ChangeForm" or "firstform"
// counts too. The match is case-sensitive.
bool NamesAForm(const std::string& property) {
  return property.find("ChangeForm") != std::string::npos || property.find("firstform") != std::string::npos;
}

// Writes one value to every selected object, regenerates the design if the property affects it,
// tells the views, and after a form's rename repeats itself for the properties that held the old
// id. Null entries are skipped; an empty selection does nothing.
void IDEController::set_property(const Selection& sel, const std::string& property, const Json& value, bool batch) {
  if (sel.empty()) return;
  // A renamed form stays the one that other properties name, whichever view renamed it.
  std::string renamed;
  // The old id must be taken before the loop below overwrites it. Only a single form given a
  // different id counts as a rename; otherwise the name stays empty and no references are
  // followed.
  if (property == "id" && value.is_string() && sel.size() == 1 && sel.front() &&
      sel.front()->Kind() == BuiltinKind::Form && sel.front()->Id() != value.get<std::string>())
    renamed = sel.front()->Id();
  for (const auto& object : sel) {
    if (!object) continue;
    // Queued before the new id is set, so that the files named after the old id are the ones
    // found.
    if (property == "id") QueueExternals(*object);
    // Compared before the write; afterwards the values would always be equal. Setting a
    // container's property to the value it already has leaves the project unmodified.
    if (IsContainerKind(object->Kind()) &&
        (!object->HasProperty(property) || object->GetProperty(property) != value))
      _dirty = true;
    object->SetProperty(property, value);
  }
  static const std::set<std::string> regenerating = {"src",   "backgroundimage", "pathTo_jqWidgets", "pathTo_bootstrap",
                                                     "image", "theme",           "rtl",              "BootstrapTheme"};
  // For "manifest" the last selected object decides; the properties in the list above regenerate
  // whatever the kind of object.
  if ((property == "manifest" && sel.back() && sel.back()->Kind() == BuiltinKind::Page) ||
      regenerating.count(property))
    RegenerateDesign();
  ShowWidgetPosition(sel, false);
  Broadcast([&](ControllerProtocol& p) { p.update_property(sel, property, value, batch); });
  if (renamed.empty()) return;
  // Matches are collected first and changed afterwards, because writing a property while its
  // object's values are being iterated could invalidate the iteration.
  std::vector<std::pair<TarnObjectPtr, std::string>> naming;
  std::function<void(const TarnObjectPtr&)> walk = [&](const TarnObjectPtr& object) {
    if (!object) return;
    // Names starting with an underscore are passed over, and the value must equal the old id
    // entirely. If "Form1" becomes "Main", a "firstform" of "Form1" is found, but one of "Form10"
    // is not.
    for (const auto& [name, held] : object->Values().items())
      if (!name.empty() && name[0] != '_' && NamesAForm(name) && held.is_string() && held.get<std::string>() == renamed)
        naming.emplace_back(object, name);
    for (const auto& child : object->Children()) walk(child);
  };
  walk(_current);
  // Going through set_property tells the views of each correction. It goes no deeper than this one
  // level, since these properties are not "id" and so start no rename of their own.
  for (const auto& [object, name] : naming) set_property({object}, name, value, batch);
}

// Attaches the objects to the container, by default the object on show, then broadcasts and
// selects them. It does not touch the index: AddWidgetObject enters its widget there before
// calling. With batch set, the design folder is not regenerated here.
void IDEController::append(const Selection& sel, bool batch, TarnObjectPtr container) {
  if (!container) container = GetCurrentWork();
  if (!container) {
    Log().Warning("append: nothing to append to");
    return;
  }
  const std::string position = container->GetText("position");
  for (const auto& object : sel) {
    // In a container laid out by flow, fixed coordinates give way to "auto", replacing even a
    // position the caller has just set.
    if (position == "static" || position == "relative") {
      object->SetProperty("top", "auto");
      object->SetProperty("left", "auto");
    }
    container->append_child(object);
  }
  if (!batch) RegenerateDesignAfterEdit(sel);
  Log().Debug(Fmt("Broadcasting do_append: {} batch={}", SelectionText(sel), batch ? "True" : "False"));
  Broadcast([&](ControllerProtocol& p) { p.do_append(sel, batch); });
  select(sel);
}

// Drops what may not be deleted, then for each object selects its parent, clears the index, queues
// its files and detaches it. The lock tested is that of the object on show, not of each selected
// object's own form.
void IDEController::delete_(const Selection& requested) {
  Selection sel = requested;
  TarnObjectPtr shown = GetCurrentWork();
  if (shown && Truthy(shown->GetProperty("locked"))) {
    ShowMessage(Translate("Form locked!"));
    return;
  }
  // The project and its page are never deleted: nothing would remain to hold
  // the forms, and the page's parent link is the project file itself.
  const auto before = sel.size();
  sel.erase(std::remove_if(sel.begin(), sel.end(),
                           [](const TarnObjectPtr& o) {
                             return !o || o->Kind() == BuiltinKind::Project || o->Kind() == BuiltinKind::Page;
                           }),
            sel.end());
  if (sel.size() != before) {
    Log().Warning("Refusing to delete the project or its page");
    if (sel.empty()) return;
  }
  if (sel.empty()) {
    Log().Warning("Something just tried to delete the world!  Logging stack:" + CallStack());
    return;
  }
  for (const auto& object : sel) {
    TarnObjectPtr parent = object->Parent();
    // Selected before the removal, so that the views have moved off the object while it still
    // exists in the model.
    if (parent) select({parent}, "Design");
    DeleteObject(object);
    // Must precede delete_child: persisting the object may need its place in the project.
    QueueExternals(*object);
    if (parent) {
      try {
        // A parent that does not hold the object throws; this is logged, and the remaining objects
        // are still deleted.
        parent->delete_child(*object);
      } catch (const std::invalid_argument& e) {
        Log().Warning(e.what());
      }
    }
  }
  RegenerateDesignAfterEdit(sel);
  Log().Debug("Broadcasting do_delete: " + SelectionText(sel));
  Broadcast([&](ControllerProtocol& p) { p.do_delete(sel); });
  _dirty = true;
}

// Takes the object and all its descendants out of the index only; the model's parent link is cut
// by delete_. With Button1 inside Panel1, deleting Panel1 removes its entry, then finds Button1 by
// its parent and removes that too.
void IDEController::DeleteObject(const TarnObjectPtr& object) {
  Log().Debug("Deleting: " + object->DebugText());
  auto& index = Index();
  index.erase(std::remove(index.begin(), index.end(), object), index.end());
  // The children are gathered before recursing, as each call erases from the same index and would
  // invalidate a running iteration. The copied pointers also keep them alive until their turn.
  std::vector<TarnObjectPtr> below;
  for (const auto& entry : index)
    if (entry->Parent() == object) below.push_back(entry);
  for (const auto& entry : below) DeleteObject(entry);
}

// ---------------------------------------------------------------- adding

TarnObjectPtr IDEController::AddWidget(const PaletteClassPtr& cls, long left, long top, bool batch,
                                       TarnObjectPtr container) {
  if (!cls || !_current) return nullptr;
  std::string name = cls->GetText("_displayname");
  if (name.empty()) name = cls->Name();
  TarnObjectPtr widget = TarnObject::Create(cls);
  // The id comes from the display name, or from the class name if there is none.
  widget->SetProperty("id", _current->UniqueId(name, true));
  return AddWidgetObject(widget, left, top, batch, std::move(container));
}

// Adds an existing object, such as a copy, changing its id only as far as needed: first the id
// itself, then the id with "Copy" added, where an empty answer from UniqueId means try the next.
// The last call passes true to obtain an id in any case.
TarnObjectPtr IDEController::AddWidget(const TarnObjectPtr& copy, long left, long top, bool batch,
                                       TarnObjectPtr container) {
  if (!copy || !_current) return nullptr;
  std::string id = copy->Id();
  if (id.empty()) id = copy->Class()->GetText("_displayname", copy->Type());
  if (!_current->UniqueId(id).empty()) {
    copy->SetProperty("id", _current->UniqueId(id));
  } else if (!_current->UniqueId(id + "Copy").empty()) {
    copy->SetProperty("id", _current->UniqueId(id + "Copy"));
  } else {
    copy->SetProperty("id", _current->UniqueId(id + "Copy", true));
  }
  return AddWidgetObject(copy, left, top, batch, std::move(container));
}

// The common end of both AddWidget forms. All refusals (no container, locked, zoomed) come before
// the widget or index is changed, so a null answer leaves the project as it was.
TarnObjectPtr IDEController::AddWidgetObject(TarnObjectPtr widget, long left, long top, bool batch,
                                             TarnObjectPtr container) {
  if (!container) container = GetCurrentWork();
  if (!container) {
    Log().Warning("AddWidget: no form to add to");
    return nullptr;
  }
  if (Truthy(container->GetProperty("locked"))) {
    ShowMessage(Translate("Form locked!"));
    return nullptr;
  }
  if (TarnObjectPtr shown = GetCurrentWork(); shown && Work()) {
    // An unknown zoom does not prevent adding; only a known factor other than 1.0 does.
    auto zoom = Work()->design_zoom(*shown);
    if (zoom && *zoom != 1.0) {
      ShowMessage(Translate("Cannot add to a zoomed form!"));
      return nullptr;
    }
  }
  // Zero means "not given": the widget keeps its own coordinate, so a position of exactly 0 cannot
  // be requested this way.
  if (top != 0) widget->SetProperty("top", top);
  if (left != 0) widget->SetProperty("left", left);
  AddToIndexAfterChildren(widget, container);

  static const std::set<std::string> frameworks = {"bs", "bs4", "bs5", "jqm14"};
  const std::string mine = Framework(widget->Type());
  // Types of no listed framework are never checked. Adding a "Button_bs4" to a project holding a
  // "Button_jqm14" warns once, naming the first clash, and the widget is added all the same.
  if (frameworks.count(mine)) {
    // The first object in walk order of another framework.
    const TarnObject* object = TarnLoader::find_class_in_walk(*_current, [&](const TarnObject& o) {
      const std::string theirs = Framework(o.Type());
      return frameworks.count(theirs) && theirs != mine;
    });
    if (object) {
      std::string text = Translate("Warning: Mixing frameworks will cause appearance issues. {widget} vs {object}");
      text = Substitute(Substitute(text, "{widget}", widget->Type()), "{object}", object->Type());
      ShowMessage(text, "Kestrel", MB_OK | MB_ICON_WARNING);
    }
  }
  append({widget}, batch, container);
  return widget;
}

// Keeps a container's children together in the index. With Form1, A, B, Form2, a widget for Form1
// goes in before Form2. The run ends at the first entry with another parent; a container not in
// the index puts the widget at the end.
void IDEController::AddToIndexAfterChildren(const TarnObjectPtr& widget, const TarnObjectPtr& container) {
  auto& index = Index();
  auto it = std::find(index.begin(), index.end(), container);
  if (it == index.end()) {
    index.push_back(widget);
    return;
  }
  ++it;
  while (it != index.end() && (*it)->Parent() == container) ++it;
  index.insert(it, widget);
}

// Adds either a given form, as when one is pasted or imported, or a new one made from the class.
// The model and index are complete before the tree, the refresh and the selection, since the views
// read them.
TarnObjectPtr IDEController::AddForm(const PaletteClassPtr& cls, TarnObjectPtr form) {
  auto page = std::dynamic_pointer_cast<TarnPage>(Page());
  if (!page) return nullptr;
  const std::string size = page->GetText("defaultformsize");
  if (form) {
    // Ids already used in the project are replaced throughout the given form, its descendants
    // included; free ones stay, so that references to them still hold.
    const auto taken = GetObjIds();
    for (const auto& object : TarnLoader::walk_project(form)) {
      const std::string id = object->Id();
      if (!id.empty() && taken.count(id)) object->SetProperty("id", _current->UniqueId(id, true));
    }
  } else {
    if (!cls) return nullptr;
    auto [width, height] = FormSize(size);
    form = TarnObject::Create(cls);
    form->SetProperty("id", _current->UniqueId("Form", true));
    form->SetProperty("width", width);
    form->SetProperty("height", height);
    form->SetProperty("language", page->GetProperty("language"));
  }
  // A default size containing "xR" makes the form static, whether new or given; append then sets
  // "auto" coordinates for what is placed on it.
  if (size.find("xR") != std::string::npos) form->SetProperty("position", "static");
  // Looks at the stored value, not GetProperty, so a form that has no language of its own takes
  // the page's, while one that has keeps it.
  if (const Json* language = form->StoredValue("language"); !language || language->is_null())
    form->SetProperty("language", page->GetProperty("language"));
  page->AddForm(form);
  auto& index = Index();
  index.push_back(form);
  for (const auto& child : form->Children()) index.push_back(child);
  _dirty = true;
  UpdateTree();
  refresh();
  select({form});
  return form;
}

// Creates a code object under the page. An id in use is replaced by a unique one, and an empty one
// starts as "CodeFile".
TarnObjectPtr IDEController::AddCode(const PaletteClassPtr& cls, std::string id, const std::string& script,
                                     const std::string& src) {
  auto page = std::dynamic_pointer_cast<TarnPage>(Page());
  if (!page || !cls) return nullptr;
  if (id.empty()) id = "CodeFile";
  if (GetObjIds().count(id)) id = _current->UniqueId(id, true);
  TarnObjectPtr code = TarnObject::Create(cls);
  code->SetProperty("id", id);
  code->SetProperty("language", page->GetProperty("language"));
  if (!script.empty()) code->SetProperty("script", script);
  if (!src.empty()) {
    code->SetProperty("src", src);
    std::string lower = src;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // With a source file, its name decides the language in place of the page's. The test finds the
    // text anywhere in the lower-cased name: "Lib.MIN.js" gives JavaScript, while "data.json" is
    // kept out of that case and ends as "Other".
    std::string language = "Other";
    if (lower.find(".bas") != std::string::npos || lower.find(".cod") != std::string::npos)
      language = "BASIC";
    else if (lower.find(".js") != std::string::npos && lower.find(".json") == std::string::npos)
      language = "JavaScript";
    else if (lower.find(".php") != std::string::npos)
      language = "PHP";
    code->SetProperty("language", language);
  }
  page->AddForm(code);
  Index().push_back(code);
  _dirty = true;
  UpdateTree();
  select({code});
  NoteFileAdded();
  return code;
}

// ---------------------------------------------------------------- libraries

void IDEController::AddLibrary(const std::string& name) {
  if (!_current) return;
  Json libraries = _current->GetProperty("libraries");
  // A missing or malformed value is replaced by a new list; a library already listed changes
  // nothing, not even the unsaved flag.
  if (!libraries.is_array()) libraries = Json::array();
  for (const auto& l : libraries)
    if (l == name) return;
  libraries.push_back(name);
  _current->SetProperty("libraries", libraries);
  _dirty = true;
}

void IDEController::RemoveLibrary(const std::string& name) {
  if (!_current) return;
  Json libraries = _current->GetProperty("libraries");
  if (!libraries.is_array()) return;
  Json kept = Json::array();
  for (const auto& l : libraries)
    if (l != name) kept.push_back(l);
  // Equal sizes mean the name was not listed, so the project is not marked as changed.
  if (kept.size() == libraries.size()) return;
  _current->SetProperty("libraries", kept);
  _dirty = true;
}

// Returns only the project's libraries that the palette data also knows, in the project's order.
// Unknown names stay stored in the project but are not reported.
std::vector<std::string> IDEController::GetLibraries() const {
  std::vector<std::string> out;
  if (!_current) return out;
  Json libraries = _current->GetProperty("libraries");
  auto known = metapalette.find("libraries");
  if (!libraries.is_array() || known == metapalette.end() || !known->is_object()) return out;
  for (const auto& l : libraries)
    if (l.is_string() && known->contains(l.get<std::string>())) out.push_back(l.get<std::string>());
  return out;
}

// ---------------------------------------------------------------- others

void IDEController::Modify(const void* source, const std::string& action, const TarnObjectPtr& object) {
  // Accepts requests from the project panel or the work panel alone. The sender is compared by
  // address, so it must be passed as the same pointer type as the member; a pointer to another
  // base class could hold a different address.
  if (!object || !source || (source != static_cast<const void*>(_proj) && source != static_cast<const void*>(_work)))
    return;
  if (action != "moveup" && action != "movedn") {
    Log().Warning("Invalid modify from PMP");
    return;
  }
  TarnObjectPtr parent = object->Parent();
  if (!parent) return;
  const auto& siblings = parent->Children();
  auto it = std::find(siblings.begin(), siblings.end(), object);
  if (it == siblings.end()) return;
  // The first child does not go up nor the last one down (no wrapping round).
  if (action == "moveup" && it == siblings.begin()) return;
  if (action == "movedn" && std::next(it) == siblings.end()) return;
  parent->reorder_child(*object, action == "moveup" ? -1 : 1);
  if (auto* tree = Tree()) tree->Modify(action, object);
  select({object});
  _dirty = true;
}

// The folder is regenerated before the broadcast, so views that reload find the new files.
void IDEController::refresh(const OptSelection& sel, bool redeploy) {
  _project_css_modified = false;
  if (redeploy) RegenerateDesign();
  Broadcast([&](ControllerProtocol& p) { p.do_refresh(sel); });
}

// The views are told even if the setting is unknown or no settings are loaded; only storing it
// depends on those.
void IDEController::change_setting(const std::string& setting, const Json& value) {
  if (settings && !settings->Set(setting, value)) Log().Warning("Unknown setting: " + setting);
  Log().Debug(Fmt("Broadcasting update_setting: {}={}", setting, value.dump()));
  Broadcast([&](ControllerProtocol& p) { p.update_setting(setting, value); });
}

void IDEController::_commit(const OptSelection& sel) {
  Log().Debug("Broadcasting do_commit: " + SelectionText(sel));
  Broadcast([&](ControllerProtocol& p) { p.do_commit(sel); });
}

bool IDEController::dirty() const {
  bool any = _dirty;
  for (ControllerProtocol* p : std::vector<ControllerProtocol*>(_panels))
    if (p->is_dirty()) any = true;  // every view is asked, every time
  return any;
}

TarnObjectPtr IDEController::GetCurrentWork() const { return _work ? _work->display_object() : nullptr; }

std::optional<std::string> IDEController::current_view() const {
  auto* work = Work();
  return work ? work->display_view() : std::nullopt;
}

std::vector<TarnObjectPtr> IDEController::open_objects() const {
  auto* work = Work();
  return work ? work->objects() : std::vector<TarnObjectPtr>{};
}

std::vector<TarnObjectPtr> IDEController::code_objects() const {
  std::vector<TarnObjectPtr> out;
  if (!_current) return out;
  // Uses find because this method is const, and operator[] would add an empty list. The result
  // keeps the index order and leaves out the project and widgets.
  auto it = _meta.find(_current);
  if (it == _meta.end()) return out;
  for (const auto& o : it->second) {
    auto k = o->Kind();
    if (k == BuiltinKind::Page || k == BuiltinKind::Form || k == BuiltinKind::Code) out.push_back(o);
  }
  return out;
}

// Answers whether the object is in the current project's index by returning it, or null if it is
// not.
TarnObjectPtr IDEController::GetInfo(const TarnObjectPtr& object) const {
  if (!_current || !object) return nullptr;
  auto it = _meta.find(_current);
  if (it == _meta.end()) return nullptr;
  return std::find(it->second.begin(), it->second.end(), object) != it->second.end() ? object : nullptr;
}

// Collects the ids of everything below the root, by default the project, adding to the set passed
// in. The root's own id is not included, and code objects are skipped along with what lies below
// them.
std::set<std::string> IDEController::GetObjIds(TarnObjectPtr root, std::set<std::string> ids) const {
  if (!root) root = _current;
  if (!root) return ids;
  for (const auto& child : root->Children()) {
    if (child->Kind() == BuiltinKind::Code) continue;
    ids.insert(child->Id());
    ids = GetObjIds(child, std::move(ids));
  }
  return ids;
}

// Joins id and event name: "Button1" with the event "onclick" gives "Button1_onclick". Unlike
// GetObjIds, it visits code objects too.
std::set<std::string> IDEController::GetObjEventIds(TarnObjectPtr root, std::set<std::string> ids) const {
  if (!root) root = _current;
  if (!root) return ids;
  for (const auto& child : root->Children()) {
    for (const auto& name : child->EventProperties()) ids.insert(child->Id() + "_" + name);
    ids = GetObjEventIds(child, std::move(ids));
  }
  return ids;
}

PaletteClassPtr IDEController::ChooseFromPalette(int level) const {
  auto classes = palette.OfLevel(level);
  if (classes.empty()) return nullptr;
  if (classes.size() > 1) throw std::logic_error("No dialog built yet");
  return classes.front();
}

// Prefers a local page whose file name without ".html" equals the term, ignoring case:
// "Button.html" answers "button". Otherwise it builds a search address, or returns an empty string
// if no wiki is set.
std::string IDEController::get_wiki_page(const std::string& term) const {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const fs::path wiki = fs::path(TarnBuild::INSTALL_DIR()) / "docs" / "wiki";
  std::error_code ec;
  if (fs::is_directory(wiki, ec)) {
    const std::string wanted = lower(term);
    for (const auto& entry : fs::directory_iterator(wiki, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".html") == std::string::npos) continue;
      std::string key = lower(name);
      for (auto p = key.find(".html"); p != std::string::npos; p = key.find(".html")) key.erase(p, 5);
      if (key == wanted) return "file://" + fs::absolute(entry.path()).string();
    }
  }
  // The term goes into the address percent-encoded, so that it cannot add
  // parameters or change the address.
  const std::string base = settings ? settings->helpWiki : std::string();
  // Without a wiki address there is no page: a bare path is no address.
  if (base.empty()) return {};
  return base + "/index.php?search=" + UrlEncode(term);
}

void IDEController::open_wiki_page(const std::string& term) const {
  // One address handed to the system browser: no shell sees it.
  const std::string page = get_wiki_page(term);
  if (!page.empty())
    wxLaunchDefaultBrowser(wxString::FromUTF8(page));
  else  // the host is made on first use, hence the cast
    const_cast<IDEController*>(this)->Host()->MessageBox(EmptyAddressMessage("helpWiki"), Translate("Kestrel"),
                                                         MB_OK | MB_ICON_INFORMATION);
}

void IDEController::ChatGPTDialog() {
  if (chat_dialog) chat_dialog();
  else Log().Debug("No assistant dialog installed");
}

}  // namespace kestrel
