// The project lifecycle: a free project name, the new-project layout on disk,
// making a project current, opening one with its remembered tabs, saving it
// with its linked files, and the write test.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include <unistd.h>

#include <wx/frame.h>

#include "base/SafeSave.h"
#include "core/config/TarnConfig.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/TempFolders.h"
#include "core/config/Settings.h"
#include "core/controller/FormSize.h"
#include "core/controller/IDEController.h"
#include "core/controller/ProjectSecrets.h"
#include "core/controller/IDEPanel.h"
#include "model/project/Persist.h"
#include "model/project/ProjectLoader.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

// The static reference is looked up on the first call and reused by the later ones.
const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("IDEController");
  return l;
}

// The size test comes first because the subtraction is unsigned and would wrap for a string
// shorter than `tail`. A string equal to `tail` counts as ending with it.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}


// True when `path` lies inside `folder` (lexically, both absolute).
bool Inside(const fs::path& folder, const fs::path& path) {
  // An empty result means no relative path can be formed, "." means the folder itself, and a
  // leading ".." means outside. With folder /w/Shop.kestrel, /w/Shop.kestrel/js/a.js gives js/a.js
  // and passes, while /w/other gives ../other and fails. Symbolic links are not resolved.
  auto rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

// Says what IsValidFileName refuses: any name the platform takes is
// accepted, blanks and letters beyond ASCII too.
std::string IDEController::InvalidNameText(const std::string& name) {
  // The name is appended after Translate, so the translated text stays the same key whatever was
  // typed.
  return Translate(TarnBuild::WIN ? "Invalid characters in the project filename.  Filenames cannot be empty, \".\" or "
                                    "\"..\", nor contain control characters or any of / \\ < > : \" | ? *: "
                                  : "Invalid characters in the project filename.  Filenames cannot be empty, \".\" or "
                                    "\"..\", nor contain control characters or a slash: ") +
         "\"" + name + "\".";
}

bool IDEController::IsValidFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Read as unsigned, the bytes of a multibyte UTF-8 letter are 128 or more and pass. As signed
  // values they could be negative and fail the test against 32.
  for (unsigned char c : name) {
    if (c < 32 || c == '/' || c == 127) return false;
    // strchr would also find the terminating zero, but a zero byte has already been refused by the
    // test against 32.
    if (TarnBuild::WIN && std::strchr("<>:\"\\|?*", c)) return false;
  }
  return true;
}

// Counts up from `first` until no such file exists and returns the path with its folder. With base
// "App", first 1, and App1.project and App2.project present, the answer ends in App3.project.
// Nothing is created, so the name is not reserved.
std::string IDEController::GetNewProjectName(const std::string& folder, const std::string& base, int first) const {
  for (int n = first;; ++n) {
    fs::path candidate = fs::path(folder) / (base + std::to_string(n) + ".project");
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate.string();
  }
}

// The page is returned detached; the caller adds it to a project. A `properties` that is not an
// object is replaced by an empty one, and the id, title and manifestFile set here win over the
// caller's values for those keys. Throws ProjectError when the toolbox offers no page class.
TarnObjectPtr IDEController::NewPage(const std::string& id, Json properties) const {
  PaletteClassPtr cls = ChooseFromPalette(TarnLoader::PAL_PAGE);
  if (!cls) throw ProjectError("No page class in the toolbox");
  if (!properties.is_object()) properties = Json::object();
  properties["id"] = id;
  properties["title"] = id;
  properties["manifestFile"] = "appcache";
  TarnObjectPtr page = TarnObject::Create(cls);
  for (const auto& item : properties.items()) page->StoreValue(item.key(), item.value());
  return page;
}

// Works as NewPage does, but forces only the id; the other values, such as size and position, come
// from the caller.
TarnObjectPtr IDEController::NewForm(const std::string& id, Json properties) const {
  PaletteClassPtr cls = ChooseFromPalette(TarnLoader::PAL_FORM);
  if (!cls) throw ProjectError("No form class in the toolbox");
  if (!properties.is_object()) properties = Json::object();
  properties["id"] = id;
  TarnObjectPtr form = TarnObject::Create(cls);
  for (const auto& item : properties.items()) form->StoreValue(item.key(), item.value());
  return form;
}

// Refusals return before the new project is built, and the open project stays current until
// AddProject near the end. For "/w/Shop" the path becomes /w/Shop.project, the project folder
// /w/Shop.kestrel, and the file finally named in the project /w/Shop.kestrel/Shop.project. A null
// `cls` means the toolbox's own project class.
void IDEController::NewProject(const PaletteClassPtr& cls, const std::string& typed, Json pageProperties) {
  // A name without a project extension would make a file the Open dialog cannot offer.
  std::string path = typed;
  if (!path.empty() && !EndsWith(path, ".project") && !EndsWith(path, ".tlx")) path += ".project";
  path = AbsoluteProjectPath(path);
  const fs::path file(path);
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string base = file.stem().string();
  const std::string fileName = file.filename().string();
  const fs::path projectFolder = folder / (base + ".kestrel");

  std::error_code ec;
  // Looks only at the entries directly in the chosen folder. A project in its own .kestrel
  // subfolder does not block a second one beside it.
  if (fs::is_directory(folder, ec)) {
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (EndsWith(entry.path().filename().string(), ".project")) {
        ShowMessage(Translate("This folder already has a .project file. Choose another folder."));
        return;
      }
    }
  }
  // Stands before the overwrite question, so a refused name can never lead to a folder being
  // deleted.
  if (!IsValidFileName(fileName)) {
    ShowMessage(InvalidNameText(fileName));
    return;
  }
  if (fs::exists(projectFolder, ec)) {
    // Yes deletes the whole folder: only a deliberate Yes may do that, never Enter.
    if (Host()->MessageBox(Translate("Project already exists. Overwrite?"), Translate("Kestrel"),
                           MB_YES_NO | MB_NO_DEFAULT | MB_ICON_QUESTION) != ANSWER_YES)
      return;
    fs::remove_all(projectFolder);
  }
  std::error_code made;
  // Makes the project folder and its certificates subfolder in one call. A folder that already
  // exists is no error here.
  fs::create_directories(projectFolder / "certificates", made);
  if (made) {
    Log().Warning(Fmt("Cannot make the project folder {}: {}", projectFolder.string(), made.message()));
    ShowMessage(Substitute(Substitute(Translate("Cannot make the project folder {folder}: {error}"), "{folder}",
                                      projectFolder.string()),
                           "{error}", made.message()),
                "Kestrel", MB_OK | MB_ICON_ERROR);
    return;
  }
  // The leading slash ties the cache entry to the project's top folder, while .DS_Store is ignored
  // at every depth.
  SafeSave((projectFolder / ".gitignore").string(), ".DS_Store\n/cache\n");

  const std::string projectFile = (projectFolder / fileName).string();
  TarnObjectPtr project = TarnObject::Create(cls ? cls : ChooseFromPalette(TarnLoader::PAL_PROJECT));
  project->StoreValue("filename", projectFile);
  project->StoreValue("version", TarnBuild::PROJECT_VERSION);

  std::string pageId = project->UniqueId(base);
  // An empty id is the sign that the first form of the call found none, so the second form is
  // tried.
  if (pageId.empty()) pageId = project->UniqueId(base, true);
  TarnObjectPtr page = NewPage(pageId, std::move(pageProperties));
  // The cast is unchecked: the class used for the project must create a TarnProject, as the page's
  // must create a TarnPage further down.
  std::static_pointer_cast<TarnProject>(project)->AddPage(page);

  // The first form takes its size and language from the page. A size text containing "xR", such as
  // "600xR", makes the form "static"; "320x480" makes it "absolute".
  const std::string size = page->GetText("defaultformsize");
  auto [width, height] = FormSize(size);
  std::string formId = project->UniqueId("Form1");
  if (formId.empty()) formId = project->UniqueId("Form1", true);
  TarnObjectPtr form = NewForm(formId, Json{{"width", width},
                                            {"height", height},
                                            {"language", page->GetProperty("language")},
                                            {"position", size.find("xR") != std::string::npos ? "static" : "absolute"}});
  std::static_pointer_cast<TarnPage>(page)->AddForm(form);

  AddProject(project);
  // Must follow AddProject, which clears the flag; set earlier, the new project would count as
  // saved.
  _dirty = true;
  // SaveCurrent refuses a project whose `_sample` is true unless told otherwise, so a new one is
  // marked as an ordinary project.
  project->StoreValue("_sample", false);
  set_property({page}, "id", pageId);
  // NewPage made the title equal to the id. Here it becomes the plain base name, which can differ
  // from the id that UniqueId returned.
  set_property({page}, "title", base);
  Message(this, IDECMessages::MSG_REFRESH);
}

// Replaces whatever is open, without saving it: a caller that wants the old project's tabs
// remembered calls StoreTabState first. It then builds the object index for the new project, makes
// it current and selects a first object.
void IDEController::AddProject(const TarnObjectPtr& project) {
  Log().Debug("Adding project...");
  if (auto* work = Work()) work->Reset();
  _projects.clear();
  _dirty = false;
  _meta.clear();

  // A missing or non-numeric version reads as 0 and so counts as old when compared with the
  // present one. SaveCurrent stores the present version.
  Json lv = project->GetProperty("language_version");
  if ((lv.is_number() ? lv.get<long>() : 0) < TarnBuild::LANGUAGE_VERSION) {
    Log().Info("Old language version found - invalidating cached translated code.");
    project->InvalidateCache();
  }

  _projects.push_back(project);
  // The order of this list matters: project at 0, page at 1, then each form or code object
  // followed directly by its children. StoreTabState takes the page from position 1, and the
  // selection below takes position 2.
  auto& index = _meta[project];
  index.push_back(project);
  // Only the first page is indexed; a project without children leaves `page` null and the index
  // with one entry.
  TarnObjectPtr page = project->Children().empty() ? nullptr : project->Children().front();
  if (page) {
    index.push_back(page);
    for (const auto& child : page->Children()) {
      if (child->Class()->DerivesFrom("Form") || child->Class()->DerivesFrom("Code")) {
        index.push_back(child);
        for (const auto& grandchild : child->Children()) index.push_back(grandchild);
      } else {
        // Such an object stays in the project but out of the index, so RestoreTabState cannot find
        // it.
        Log().Warning("Unknown top level object: " + child->Type());
      }
    }
  }

  SetCurrent(project);
  BuildTools({TarnLoader::PAL_WIDGET, TarnLoader::PAL_JQUERY14});
  UpdateTree();
  RegenerateDesign();
  // More than two entries means the page has at least one form or code object, and the first of
  // them is selected. With just project and page the page is selected, and with the project alone
  // nothing is.
  if (index.size() > 2) select({index[2]});
  else if (page) select({page});
}

// Records the open tabs in `settings->tabState`, a JSON object keyed by page id, each value a list
// of [object id, view] pairs. This changes the settings in memory; SaveCurrent writes them out.
void IDEController::StoreTabState() {
  if (!settings || !_current) return;
  auto& index = Index();
  if (index.size() < 2) return;
  // With `false` as third argument a parse error gives a discarded value instead of an exception.
  // That is not an object, so the state starts afresh; otherwise the entries of other pages are
  // kept.
  Json state = Json::parse(settings->tabState, nullptr, false);
  if (!state.is_object()) state = Json::object();
  Json tabs = Json::array();
  auto* work = Work();
  TarnObjectPtr shown = current_object();
  auto viewOf = [&](const TarnObject& o) -> Json {
    auto v = work ? work->view_of(o) : std::nullopt;
    // An unknown view is stored as null, which RestoreTabState reads as "Design".
    return v ? Json(*v) : Json();
  };
  for (const auto& o : open_objects())
    if (o != shown) tabs.push_back(Json::array({o->Id(), viewOf(*o)}));
  // The shown object goes last because RestoreTabState selects the tabs in order, and the last one
  // selected ends up current. With A and B open and A shown, the list is B, then A.
  if (shown) {
    auto v = current_view();
    tabs.push_back(Json::array({shown->Id(), v ? Json(*v) : Json()}));
  }
  state[index[1]->Id()] = tabs;
  settings->tabState = state.dump();
}

// Reopens the tabs by selecting each remembered object in turn. Missing or malformed state leaves
// the selection made by AddProject as it is.
void IDEController::RestoreTabState(const TarnObjectPtr& project) {
  if (!settings || !project || project->Children().empty()) return;
  Json state = Json::parse(settings->tabState, nullptr, false);
  const std::string pageId = project->Children().front()->Id();
  if (!state.is_object() || !state.contains(pageId) || !state[pageId].is_array()) return;
  // This is the current project's index, so `project` must already have gone through AddProject.
  auto& index = Index();
  for (const auto& tab : state[pageId]) {
    if (!tab.is_array() || tab.size() != 2 || !tab[0].is_string()) continue;
    const std::string id = tab[0].get<std::string>();
    const std::string v = tab[1].is_string() ? tab[1].get<std::string>() : "Design";
    // An id that no longer exists in the project matches nothing, and its tab is silently dropped.
    for (const auto& o : index) {
      if (o->Id() == id) {
        select({o}, v);
        break;
      }
    }
  }
}

// Returns null for a refused name or a project that cannot be loaded; the project open before then
// stays current.
TarnObjectPtr IDEController::OpenProject(const std::string& given) {
  // Absolute from here on: a save makes the project's folder the working one.
  const std::string path = AbsoluteProjectPath(given);
  return busy_cursor([&]() -> TarnObjectPtr {
    // Has to happen while the old project is current, since AddProject discards its index.
    if (_current) StoreTabState();
    const std::string name = fs::path(path).filename().string();
    if (!IsValidFileName(name)) {
      ShowMessage(InvalidNameText(name));
      return nullptr;
    }
    TarnObjectPtr project;
    try {
      project = TarnLoader::OpenProject(path, palette, Host());
    } catch (const ProjectError& e) {
      // The user gets the translated text, while the log keeps the English one and the detail from
      // the exception.
      const std::string text = Substitute(Translate("The project at {path} is either missing or corrupt."), "{path}", path);
      Log().Warning(Substitute("The project at {path} is either missing or corrupt.", "{path}", path));
      Log().Info(e.what());
      Host()->MessageBox(text, Translate("Missing/Corrupt Project"), MB_OK | MB_ICON_ERROR);
    }
    if (project) {
      secrets_.Load(*project);
      // Reached only after a successful load, so a missing or corrupt path is not added to the
      // recent files by this call.
      UpdateRecentFiles(path);
      AddProject(project);
    }
    Message(this, IDECMessages::MSG_REFRESH);
    if (project) {
      std::error_code ec;
      const std::string absolute = fs::absolute(path, ec).string();
      const std::string& samples = TarnBuild::SAMPLES_DIR();
      // Every string contains the empty string, so without the first test an empty samples folder
      // would make every project a sample.
      const bool sample = !samples.empty() && absolute.find(samples) != std::string::npos;
      project->StoreValue("_sample", sample);
      if (sample && !project->Children().empty()) {
        project->Children().front()->StoreValue("galeAppId", "");
        project->Children().front()->StoreValue("galeDomain", "");
      }
      RestoreTabState(project);
      bool bs = false, jqm = false;
      // Walks until one type of each suffix has been seen, then stops, so the warning appears at
      // most once per opening.
      for (const auto& o : TarnLoader::walk_project(project)) {
        bs = bs || EndsWith(o->Type(), "_bs");
        jqm = jqm || EndsWith(o->Type(), "_jqm14");
        if (bs && jqm) {
          ShowMessage(Translate(
              "Using Bootstrap (bs) and jQuery Mobile (jqm) controls in the same app will cause appearance issues."));
          break;
        }
      }
    }
    ShowDeployLocation();
    return project;
  });
}

// Tells the views that a save has happened and writes no file itself. SaveCurrent calls it after
// the project files are in place.
void IDEController::save(const OptSelection& sel) {
  Broadcast([&](ControllerProtocol& p) { p.do_save(sel); });
}

// Errors are taken as values, not exceptions. A path that is missing, or is not a regular file,
// keeps the default size and time, so two stamps of it still compare equal.
IDEController::FileStamp IDEController::Stamp(const std::string& path) {
  FileStamp stamp{path};
  std::error_code ec;
  const auto status = fs::status(path, ec);
  stamp.exists = !ec && fs::exists(status);
  if (stamp.exists && fs::is_regular_file(status)) {
    stamp.size = fs::file_size(path, ec);
    stamp.time = fs::last_write_time(path, ec);
  }
  return stamp;
}

// Decides whether writing can be skipped. The last save must be of this same object under the same
// name, with both revision counters unmoved and every written file still bearing its stamp. The
// counters are class-wide, so the answer can be false though this project did not change.
bool IDEController::SavedUnchanged(const TarnObject& project, const std::string& fileName) const {
  // `project` is held weakly: once the saved project is gone, lock() gives null and cannot match.
  // An empty file list means no completed save to compare with.
  if (_lastSave.project.lock().get() != &project || _lastSave.fileName != fileName || _lastSave.files.empty() ||
      _lastSave.values != TarnObject::ValueRevision() || _lastSave.attributes != PaletteClass::AttributesRevision())
    return false;
  for (const auto& before : _lastSave.files) {
    const FileStamp now = Stamp(before.path);
    if (now.exists != before.exists || now.size != before.size || now.time != before.time) return false;
  }
  return true;
}

// Settings are saved first, then the project, then queued files are deleted, and the views are
// told last. `sample` permits saving a project marked as a sample. Throws ProjectError when there
// is no current project or it may not be saved under its name.
TarnObjectPtr IDEController::SaveCurrent(bool sample) {
  return busy_cursor([&]() -> TarnObjectPtr {
    if (settings) {
      if (frame) settings->ide_maximized = frame->IsMaximized();
      // The cast gives null both for a null frame and for one without these services; the stored
      // perspective is then left alone.
      if (auto* services = dynamic_cast<IFrameServices*>(frame)) settings->ide_perspective = services->SavePerspective();
      settings->recentFiles.clear();
      for (const auto& entry : recentFiles) settings->recentFiles.push_back(entry.first);
      if (_current) StoreTabState();
      // A failure here is reported but does not stop the project from being saved.
      if (!settings->SaveSettings()) {
        Log().Warning("The settings could not all be saved");
        // Told once a session: typed passwords the keyring refused, or a settings file that cannot be written.
        if (!_settingsFailureTold && Host()) {
          _settingsFailureTold = true;
          Host()->MessageBox(Substitute(Translate("Some settings could not be saved. Either the system's keyring, "
                                                  "which keeps the passwords, is missing or locked, or the settings "
                                                  "file {path} cannot be written."),
                                        "{path}", TarnConfig::StoreFile()),
                             Translate("Kestrel"), MB_OK | MB_ICON_WARNING);
        }
      }
    }
    // Runs before the file name and the revision counters are read, so values it changes belong to
    // this save.
    _commit();
    if (TarnBuild::LEVEL() == TarnBuild::DEV) sample = true;
    if (!_current) throw ProjectError(Translate("No file name"));
    TarnObjectPtr project = _current;
    const std::string fileName = project->GetText("filename");
    // Everything that can fail comes before do_save, so that a failed save
    // leaves the views' unsaved flags set.
    if (fileName.empty() || (Truthy(project->GetProperty("_sample")) && !sample))
      throw ProjectError(project->DebugText(), Translate("No file name"));

    // Both values are stored before SavedUnchanged looks at the counters, so a change made here is
    // not skipped.
    project->StoreValue("language_version", TarnBuild::LANGUAGE_VERSION);
    project->StoreValue("_sample", false);
    // Made absolute now, because the working folder changes at the end of this function.
    const fs::path folder = fs::absolute(ProjectFolder(fileName));

    // A waiting deletion forces a full save even when no value has changed.
    bool unchanged = _delqueue.empty() && SavedUnchanged(*project, fileName);
    // Forgotten before writing starts: if Save throws, the record stays empty and the next attempt
    // writes everything.
    if (!unchanged) _lastSave = {};
    std::vector<std::string> files;
    {
      // The braces matter: `secrets` must go out of scope before the revision counter is read
      // below. The id is noted first because setting up `secrets` can give the project a new one,
      // which has to reach the project file.
      const std::string secretsId = ProjectSecretsId(*project);
      ProjectSecretsForSave secrets(secrets_, *project, Host());  // the passwords go to the credential store
      if (ProjectSecretsId(*project) != secretsId) unchanged = false;  // a new id is saved
      if (!unchanged) files = Save(*project, fileName);  // one transaction with the linked files; restores `filename` itself
    }
    // The passwords are back as they were: the values are those saved.
    if (!unchanged) {
      _lastSave.project = project;
      _lastSave.fileName = fileName;
      // Stamped after the save has finished, so the stamps describe the files as written.
      for (const auto& file : files) _lastSave.files.push_back(Stamp(file));
    }
    // Updated even when nothing was written, since taking the passwords out and putting them back
    // can move the counter. With the old number the next save would look changed.
    _lastSave.values = TarnObject::ValueRevision();
    _lastSave.attributes = PaletteClass::AttributesRevision();

    // The queued files of deleted or renamed objects go once the new project
    // file is in place, last queued first; a name the save has just written
    // again stays. Nothing outside the project folder is touched.
    std::set<std::string> written;
    if (!_delqueue.empty())
      for (const auto& external : _persist(*project).externals)
        if (auto p = ConfinedProjectPath(folder.string(), JoinParts(external.parts))) written.insert(*p);
    for (auto it = _delqueue.rbegin(); it != _delqueue.rend(); ++it) {
      const fs::path queued = fs::absolute(*it);
      // `written` holds absolute paths as text, so the queued path is compared in the same form.
      if (!Inside(folder, queued) || written.count(queued.string())) continue;
      std::error_code ec;
      if (fs::exists(queued, ec)) fs::remove(queued, ec);
      // Only the direct parent is considered, and only when empty and below the project folder.
      // After js/a.js goes, an empty js goes too, but never the project folder itself. Removal
      // errors are ignored and do not fail the save.
      const fs::path parent = queued.parent_path();
      if (parent != folder && Inside(folder, parent) && fs::is_directory(parent, ec) && fs::is_empty(parent, ec))
        fs::remove(parent, ec);
    }
    _delqueue.clear();

    save();
    _dirty = false;
    std::error_code ec;
    // From here on relative paths are resolved against the project folder; a failure to change to
    // it is ignored.
    fs::current_path(folder, ec);
    return project;
  });
}

// Tests the file and its folder separately, and the second test runs even if the first failed, so
// the log names both. The user sees one message at most.
bool IDEController::CanWrite(const std::string& path, const std::string& message) {
  bool ok = true;
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  // Append mode leaves existing content alone but creates a missing file, which is removed again
  // below.
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fclose(f);
    if (!existed) fs::remove(path, ec);
  } else {
    Log().Warning("Project file not writable.");
    Log().Info(std::strerror(errno));
    ok = false;
  }
  fs::path folder = fs::path(path).parent_path();
  // A bare file name has no parent path; the folder to test is then the working one.
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ".kestrel-write-XXXXXX").string();
  // After the call `pattern` names the file that was made, which is why it can be passed to
  // remove.
  if (MakeTempFile(pattern)) {
    fs::remove(pattern, ec);
  } else {
    Log().Warning("Project folder not writable.");
    Log().Info(std::strerror(errno));
    ok = false;
  }
  if (!ok)
    Host()->MessageBox(message.empty() ? Translate("Cannot open a project in a read-only location.") : message,
                       Translate("Read-Only File(s)"), MB_OK | MB_ICON_ERROR);
  return ok;
}

}  // namespace kestrel
