// The File menu's commands and the operations behind them (Save As is in
// SaveAs.cpp, the Project menu in ProjectMenuCommands.cpp).
#include "frame/ProjectCommands.h"

#include <algorithm>
#include <filesystem>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/TempFolders.h"
#include "core/controller/AppContext.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/UserError.h"
#include "core/dialogs/WxHost.h"
#include "frame/CommandsLog.h"
#include "frame/FileCopy.h"
#include "model/generate/Generator.h"
#include "model/project/Persist.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

// Runs a command body; an error escaping it is logged and shown on `parent`.
template <class F>
void Guarded(wxWindow* parent, F&& body) {
  // Calls may nest: an inner one reports its own failure and lets the outer body carry on with its
  // remaining steps.
  try {
    body();
  } catch (...) {
    ReportUserError(parent, std::current_exception());
  }
}

std::optional<std::string> ShowFileDialog(wxWindow* parent, const FileRequest& r) {
  if (r.kind == FileRequest::Folder) {
    wxDirDialog dlg(parent, wxString::FromUTF8(r.message), wxString::FromUTF8(r.folder), wxDD_DEFAULT_STYLE);
    dlg.CentreOnParent();
    // Cancel gives nothing, which callers can tell apart from a chosen path.
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return dlg.GetPath().utf8_string();
  }
  long style = r.kind == FileRequest::Save ? wxFD_SAVE : wxFD_OPEN;
  // The dialog itself asks about replacing an existing file, so callers that set confirmOverwrite
  // need no question of their own.
  if (r.confirmOverwrite) style |= wxFD_OVERWRITE_PROMPT;
  wxFileDialog dlg(parent, wxString::FromUTF8(r.message), wxString::FromUTF8(r.folder), wxString::FromUTF8(r.name),
                   wxString::FromUTF8(r.wildcard), style);
  dlg.CentreOnParent();
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return dlg.GetPath().utf8_string();
}

}  // namespace

std::string TitleBarText(const TarnObjectPtr& project) {
  if (!project) return {};
  // The id shown is that of the project's first child, not of the project object; a project
  // without children shows an empty id.
  const std::string id = project->Children().empty() ? std::string() : project->Children().front()->Id();
  std::string text = Substitute(Translate("Tarn/Kestrel - {project_id} ({project_path})"), "{project_id}", id);
  return Substitute(text, "{project_path}", project->GetText("filename"));
}

std::string ProjectCommands::wildcard() {
  return Translate("Tarn/Kestrel Projects (*.project)|*.project|Tarn/Kestrel Legacy (*.tlx)|*.tlx");
}

ProjectCommands::ProjectCommands(wxFrame* frame, IDEController& controller, std::shared_ptr<Settings> settings)
    : frame_(frame), controller_(controller), settings_(std::move(settings)) {
  // Each seam gets a default here, so handlers work before the main window plugs in its dialogs.
  // Several defaults capture this, so the object has to stay where it is: callbacks in a copy
  // would still act on the original.
  chooseFile = [this](const FileRequest& r) { return ShowFileDialog(frame_, r); };
  newProjectDialog = []() -> std::optional<Json> {
    CommandsLog().Debug("No new-project dialog yet: nothing created");
    return std::nullopt;
  };
  openSampleDialog = []() {
    CommandsLog().Debug("No open-sample dialog yet: nothing opened");
    // With neither path nor size set, the sample handler opens nothing and leaves the stored
    // dialog size alone.
    return SampleChoice{};
  };
  deploy = []() { CommandsLog().Debug("No deploy command yet: deployOnSave does nothing"); };
  closeBuildStatus = []() { CommandsLog().Debug("No build status window yet: nothing to close"); };
  recentChanged = []() { CommandsLog().Debug("Recent projects changed"); };
  terminateElectron = []() { CommandsLog().Debug("No Electron run yet: no child to end"); };
  enableToolBar = [this]() {
    // The tool bar is looked up at each call, so it may be created after this object.
    if (frame_ && frame_->GetToolBar()) frame_->GetToolBar()->Enable(true);
  };
  localDeploy = [this](const std::string& folder) { DefaultLocalDeploy(folder); };
}

void ProjectCommands::InstallInto(CommandTable& commands) {
  using Handler = void (ProjectCommands::*)();
  // Names map to member functions so that one loop can wrap them all; these handlers ignore the
  // event. OnOpenRecentFile is added separately because it needs the event's id. The stored
  // lambdas hold this, so the table must not be used after this object is gone. An entry already
  // in the table under the same name is replaced.
  const std::pair<const char*, Handler> handlers[] = {
      {"OnMenuFileNewprojectMenu", &ProjectCommands::OnMenuFileNewprojectMenu},
      {"OnMenuFileOpenNewprojectMenu", &ProjectCommands::OnMenuFileOpenNewprojectMenu},
      {"OnMenuFileOpenprojectMenu", &ProjectCommands::OnMenuFileOpenprojectMenu},
      {"OnMenuFileOpensampleprojectMenu", &ProjectCommands::OnMenuFileOpensampleprojectMenu},
      {"OnMenuFileSaveprojectMenu", &ProjectCommands::OnMenuFileSaveprojectMenu},
      {"OnMenuFileSaveprojectasMenu", &ProjectCommands::OnMenuFileSaveprojectasMenu},
      {"OnMenuFileExportCurrent", &ProjectCommands::OnMenuFileExportCurrent},
      {"OnMenuFileExitMenu", &ProjectCommands::OnMenuFileExitMenu},
      {"OnMenuProjectAddFormMenu", &ProjectCommands::OnMenuProjectAddFormMenu},
      {"OnMenuProjectAddExistingFormMenu", &ProjectCommands::OnMenuProjectAddExistingFormMenu},
      {"OnMenuProjectAddCodeMenu", &ProjectCommands::OnMenuProjectAddCodeMenu},
      {"OnMenuProjectAddExistingCodeMenu", &ProjectCommands::OnMenuProjectAddExistingCodeMenu},
      {"OnMenuProjectOpenProjectCSS", &ProjectCommands::OnMenuProjectOpenProjectCSS},
  };
  for (const auto& [name, handler] : handlers)
    commands[name] = [this, handler = handler](wxCommandEvent&) { (this->*handler)(); };
  commands["OnOpenRecentFile"] = [this](wxCommandEvent& event) { OnOpenRecentFile(event.GetId()); };
}

// ---------------------------------------------------------------- helpers

int ProjectCommands::Ask(const std::string& text, const std::string& caption, long style) {
  // The answer is compared with wxID_ values such as wxID_YES, not with the wxYES style flags
  // passed in.
  return RunMessageBox(frame_, wxString::FromUTF8(text), wxString::FromUTF8(caption), style | wxCENTRE);
}

void ProjectCommands::Tell(const std::string& text) { Ask(text, Translate("Kestrel"), wxOK); }

void ProjectCommands::Report(const std::exception_ptr& error) { ReportUserError(frame_, error); }

std::optional<std::string> ProjectCommands::Choose(const FileRequest& request) {
  // Cancel, an empty path and an unset chooseFile all come out as nothing, so callers test one
  // condition.
  auto chosen = chooseFile ? chooseFile(request) : std::nullopt;
  if (!chosen || chosen->empty()) return std::nullopt;
  // A confirmed choice makes its folder the current one, as the dialogs'
  // change-directory style does.
  std::error_code ec;
  // For a file the folder is its parent: /p/demo.project gives /p. A bare file name has no parent
  // and leaves the current folder alone. A failed change is ignored through ec, and the choice
  // still stands.
  const fs::path folder = request.kind == FileRequest::Folder ? fs::path(*chosen) : fs::path(*chosen).parent_path();
  if (!folder.empty()) fs::current_path(folder, ec);
  return chosen;
}

void ProjectCommands::Commit() { controller_.Message(this, IDECMessages::MSG_COMMIT); }
void ProjectCommands::Refresh() { controller_.Message(this, IDECMessages::MSG_REFRESH); }

void ProjectCommands::AfterOpen() {
  // Asks the controller for its current project instead of relying on what the open call returned,
  // so the tool bar stays as it was when there is none.
  if (controller_.GetCurrent() && enableToolBar) enableToolBar();
}

void ProjectCommands::CloseBuildStatus() {
  if (closeBuildStatus) closeBuildStatus();
}

void ProjectCommands::RecentChanged() {
  if (recentChanged) recentChanged();
}

// ---------------------------------------------------------------- supporting operations

bool ProjectCommands::QuerySave() {
  // An unchanged project can be replaced without a question.
  if (!controller_.dirty()) return true;
  switch (Ask(Translate("You are about to close the current project.  Would you like to save your changes?"),
              Translate("Save Changes?"), wxYES_NO | wxCANCEL | wxICON_QUESTION)) {
    case wxID_YES:
      Commit();
      try {
        SaveProject();
      } catch (...) {
        Report(std::current_exception());
      }
      return true;
    case wxID_NO:
      return true;
    default:
      // Cancel lands here, and callers must then return before they change anything.
      return false;
  }
}

void ProjectCommands::SaveProject(bool sample) {
  TarnObjectPtr project;
  try {
    // A ProjectError turns the save into a Save As; any other exception passes to the caller,
    // which reports it.
    project = controller_.SaveCurrent(sample);
  } catch (const ProjectError&) {
    // The title, recent list and save point below are skipped on this path, so SaveProjectAs has
    // to see to whatever of these it needs.
    SaveProjectAs(controller_.GetCurrent());
    return;
  }
  SetTitleBar(project);
  UpdateRecentFiles(project->GetText("filename"));
  // Sent last, so the save point is only set once SaveCurrent has returned without an error.
  controller_.Message(this, IDECMessages::MSG_SETSAVEPOINT);
}

void ProjectCommands::SetTitleBar(const TarnObjectPtr& project) {
  if (frame_ && project) frame_->SetTitle(wxString::FromUTF8(TitleBarText(project)));
}

void ProjectCommands::UpdateRecentFiles(const std::string& newfile) {
  // The entry keeps its command id while its path stays in the list.
  controller_.UpdateRecentFiles(newfile);
  RecentChanged();
}

std::string ProjectCommands::browse_dir() const {
  // Starts in the current project's folder, unless the project has no file name yet, its path
  // cannot be made absolute, or it lies under the samples folder. In those cases, and with no
  // project open, the documents folder is used.
  if (TarnObjectPtr project = controller_.GetCurrent()) {
    const std::string fileName = project->GetText("filename");
    if (!fileName.empty()) {
      std::error_code ec;
      const std::string folder = fs::absolute(fs::path(fileName), ec).parent_path().string();
      const std::string& samples = TarnBuild::SAMPLES_DIR();
      // The empty test matters: find with an empty string matches at 0, which would rule out every
      // folder.
      if (!ec && (samples.empty() || folder.find(samples) == std::string::npos)) return folder;
    }
  }
  return App().DOCUMENTS_DIR;
}

// ---------------------------------------------------------------- File menu

void ProjectCommands::OnMenuFileNewprojectMenu() {
  Guarded(frame_, [&] {
    // Refusing here leaves the build status window and the current project untouched. The open
    // handlers begin with the same two steps in the same order.
    if (!QuerySave()) return;
    CloseBuildStatus();
    std::optional<Json> results = newProjectDialog ? newProjectDialog() : std::nullopt;
    if (results && results->is_object()) {
      const std::string size = results->value("form_size", std::string());
      const auto start = size.find_first_not_of(' ');
      // Keeps only the first word of the size: " 480x320 (Tablet)" has start 1 and the next space
      // at 8, so 7 characters give "480x320". Without a later space, find returns npos and substr
      // simply takes the rest.
      const std::string first = start == std::string::npos ? std::string() : size.substr(start, size.find(' ', start) - start);
      Json properties = Json::object();
      properties["language"] = results->value("language", Json());
      properties["defaultformsize"] = first;
      // Guarded on its own, so a failed creation is reported and the tool bar check and Refresh
      // below still run.
      Guarded(frame_, [&] {
        controller_.NewProject(controller_.ChooseFromPalette(TarnLoader::PAL_PROJECT),
                               results->value("project_file", std::string()), properties);
      });
      AfterOpen();
    }
    Refresh();
  });
}

void ProjectCommands::OnMenuFileOpenNewprojectMenu() {
  Guarded(frame_, [&] {
    if (!QuerySave()) return;
    CloseBuildStatus();
    FileRequest request{FileRequest::Folder, Translate("Choose a file"), browse_dir()};
    if (auto chosen = Choose(request)) {
      fs::path folder(*chosen);
      // A path with a trailing separator has no file name part; its parent is the same folder
      // without the separator, which the next step needs for the name.
      if (!folder.has_filename()) folder = folder.parent_path();
      // The project file is expected to carry the folder's name: /p/demo.kestrel leads to
      // /p/demo.kestrel/demo.project.
      const fs::path candidate = folder / Substitute(folder.filename().string(), ".kestrel", ".project");
      std::error_code ec;
      // Through ec, a missing or unreadable candidate counts as not a file and ends in the message
      // instead of an exception.
      if (fs::is_regular_file(candidate, ec)) {
        controller_.OpenProject(candidate.string());
        AfterOpen();
      } else {
        Tell(Translate("Not a project directory!"));
      }
    }
    Refresh();
  });
}

void ProjectCommands::OnMenuFileOpenprojectMenu() {
  Guarded(frame_, [&] {
    if (!QuerySave()) return;
    CloseBuildStatus();
    FileRequest request{FileRequest::Open, Translate("Choose a file"), browse_dir(), "", wildcard()};
    if (auto chosen = Choose(request)) {
      // An exception from the open goes to Guarded and skips the Refresh below; a cancelled dialog
      // does not.
      controller_.OpenProject(*chosen);
      AfterOpen();
    }
    Refresh();
  });
}

void ProjectCommands::OnMenuFileOpensampleprojectMenu() {
  Guarded(frame_, [&] {
    if (!QuerySave()) return;
    CloseBuildStatus();
    SampleChoice choice;
    try {
      if (openSampleDialog) choice = openSampleDialog();
    } catch (const OpenSampleDialogError&) {
      Report(std::current_exception());  // an empty catalogue: logged and said
      return;
    }
    if (choice.path) {
      if (TarnObjectPtr project = controller_.OpenProject(*choice.path)) {
        // Marks the project as opened from a sample, before AfterOpen runs.
        project->StoreValue("_sample", true);
        AfterOpen();
      }
    }
    // Independent of the path, so the dialog's size is remembered even when no sample was picked.
    if (choice.size && settings_)
      settings_->ide_openSampleDialog_windowSize = {choice.size->first, choice.size->second};
    Refresh();
  });
}

void ProjectCommands::SaveThenDeploy(const std::function<void()>& save) {
  Guarded(frame_, [&] {
    // Stands outside the inner try: if the commit throws, neither the save nor the deploy runs. An
    // error in the save itself is caught below, so the deploy step is still reached.
    Commit();
    try {
      save();
    } catch (...) {
      Report(std::current_exception());
    }
    // Whatever the save did.
    if (settings_ && settings_->deployOnSave && deploy) deploy();
  });
}

void ProjectCommands::OnMenuFileSaveprojectMenu() {
  SaveThenDeploy([this] { SaveProject(); });
}

void ProjectCommands::OnMenuFileSaveprojectasMenu() {
  // Called without a project, so SaveProjectAs takes the current one.
  SaveThenDeploy([this] { SaveProjectAs(); });
}

void ProjectCommands::OnMenuFileExportCurrent() {
  Guarded(frame_, [&] {
    Commit();
    TarnObjectPtr object = controller_.GetCurrentWork();
    // Only forms and code files can be exported; for anything else the command ends quietly,
    // without a dialog or a Refresh.
    if (!object || (object->Kind() != BuiltinKind::Form && object->Kind() != BuiltinKind::Code)) return;
    // The object's id stands in when ExportFileName has no name to offer.
    const std::string name = ExportFileName(*object).value_or(object->Id());
    FileRequest request{FileRequest::Save, Translate("Export Current Form/Code..."), browse_dir(), name,
                        Translate("All Files (*.*)|*.*"), true};
    if (auto chosen = Choose(request)) {
      // Checked after the dialog's overwrite question and before any writing; the text is handed
      // over for the controller to use when the target cannot be written.
      if (controller_.CanWrite(*chosen, Substitute(Translate("Cannot write to {filename}"), "{filename}", *chosen)))
        try {
          ExportObject(*object, *chosen);
        } catch (...) {
          Report(std::current_exception());
        }
    }
    Refresh();
  });
}

void ProjectCommands::OnMenuFileExitMenu() {
  // The child ends before the save question, so a cancelled close keeps it ended.
  if (terminateElectron) Guarded(frame_, [&] { terminateElectron(); });
  // Close only sends a close event, which a handler may veto, so the window can still be open
  // afterwards. It runs even if ending the child threw, because that call has its own guard.
  if (frame_) frame_->Close();
}

void ProjectCommands::OnOpenRecentFile(int id) {
  Guarded(frame_, [&] {
    if (!QuerySave()) return;
    // The list is keyed by path, so the command id has to be searched for. An id that is no longer
    // listed does nothing.
    auto it = std::find_if(controller_.GetRecentFiles().begin(), controller_.GetRecentFiles().end(),
                           [&](const auto& e) { return e.second == id; });
    if (it == controller_.GetRecentFiles().end()) return;
    // Copied because the calls below can change the list, and the iterator with it.
    const std::string path = it->first;
    // A null result drops the entry from the menu and the list. An exception goes to Guarded
    // instead and leaves the entry in place.
    if (controller_.OpenProject(path)) {
      AfterOpen();
      Refresh();
      return;
    }
    if (wxMenuBar* bar = frame_ ? frame_->GetMenuBar() : nullptr) {
      wxMenu* menu = nullptr;
      // FindItem also fills in the menu that holds the item, which may be a submenu; Destroy has
      // to be called on that owner.
      if (wxMenuItem* item = bar->FindItem(id, &menu); item && menu) menu->Destroy(item);
    }
    controller_.RemoveRecentFile(path);
    RecentChanged();
  });
}

// ---------------------------------------------------------------- default seams

void ProjectCommands::DefaultLocalDeploy(const std::string& folder) {
  // A folder of its own: the generator's run folder may be the one a local
  // server is serving, and stays as it is.
  Generator& generator = controller_.generator();
  // Remembered because the generator writes to whatever last_deppath names; it is put back on
  // success and on failure alike.
  const std::string runFolder = generator.last_deppath();
  std::string pattern = (fs::temp_directory_path() / "kestrel-saveas-XXXXXX").string();
  if (!MakeTempFolder(pattern)) throw std::runtime_error("Cannot make a temporary folder for the application");
  // Read only after MakeTempFolder, which turns the pattern into the name of the folder it made.
  const fs::path temp(pattern);
  generator.set_last_deppath(temp.string());
  std::optional<std::string> out;
  try {
    DeployFlags flags;
    flags.translate = false;
    out = generator.Deploy(flags);
  } catch (...) {
    // Restores the run folder and removes the half-built output before passing the error on; the
    // target folder has not been touched at this point.
    generator.set_last_deppath(runFolder);
    std::error_code ec;
    fs::remove_all(temp, ec);
    throw;
  }
  generator.set_last_deppath(runFolder);
  std::error_code ec;
  // When Deploy yields no output folder, the target keeps its old contents.
  if (out) {
    // Old offline manifests go before the copy, so afterwards the target holds one only if the new
    // output brought it.
    for (const char* old : {"OfflineApp.manifest", "OfflineApp.appcache"}) fs::remove(fs::path(folder) / old, ec);
    CopyTree(*out, folder);
  }
  // Clean-up errors are ignored through ec, since the copy is already done.
  fs::remove_all(temp, ec);
}

}  // namespace kestrel
