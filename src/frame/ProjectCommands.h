// The commands of the File and Project menus: creating, opening, saving,
// saving under a new name and exporting projects, the recent-projects list,
// leaving the program, and adding forms and code files. The main window owns
// one and calls a handler per menu item; the model work is the controller's.
//
// Dialogs of neighbouring features and the file choosers are std::function
// members, so the main window can plug the real dialogs in and tests can
// answer them.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "model/object/TarnObject.h"

class wxFrame;
class wxCommandEvent;

namespace kestrel {

class IDEController;
class Settings;

// The window title for a project: "Tarn/Kestrel - {project_id} ({project_path})".
std::string TitleBarText(const TarnObjectPtr& project);

// One file or folder choice.
struct FileRequest {
  enum Kind { Open, Save, Folder };
  Kind kind = Open;
  std::string message;  // the dialog's message or title
  std::string folder;   // where it starts
  std::string name{};   // proposed file name
  std::string wildcard{};
  bool confirmOverwrite = false;
};

// The answer of the open-sample dialog: the chosen sample's project file, and
// the dialog's size when it was shown.
struct SampleChoice {
  std::optional<std::string> path;
  std::optional<std::pair<int, int>> size;
};

class ProjectCommands {
 public:
  ProjectCommands(wxFrame* frame, IDEController& controller, std::shared_ptr<Settings> settings);

  // Puts every File and Project menu handler into a table of handler names
  // (the main window's command table); the recent items take the event's id.
  using CommandTable = std::map<std::string, std::function<void(wxCommandEvent&)>>;
  void InstallInto(CommandTable& commands);

  // ---- File menu
  void OnMenuFileNewprojectMenu();
  void OnMenuFileOpenNewprojectMenu();
  void OnMenuFileOpenprojectMenu();
  void OnMenuFileOpensampleprojectMenu();
  void OnMenuFileSaveprojectMenu();
  void OnMenuFileSaveprojectasMenu();
  void OnMenuFileExportCurrent();
  void OnMenuFileExitMenu();
  // A recent-project item; `id` is the item's command id.
  void OnOpenRecentFile(int id);

  // ---- Project menu
  void OnMenuProjectAddFormMenu();
  void OnMenuProjectAddExistingFormMenu();
  void OnMenuProjectAddCodeMenu();
  void OnMenuProjectAddExistingCodeMenu();
  void OnMenuProjectOpenProjectCSS();

  // ---- supporting operations
  // True when the caller may close or replace the current project.
  bool QuerySave();
  void SaveProject(bool sample = false);
  // The current project when `proj` is null.
  void SaveProjectAs(TarnObjectPtr proj = nullptr);
  void SetTitleBar(const TarnObjectPtr& project);
  void UpdateRecentFiles(const std::string& newfile);
  // The start folder of the file dialogs.
  std::string browse_dir() const;
  // The project filter of the open and save-as dialogs.
  static std::string wildcard();

  // ---- seams
  // Shows a file or folder dialog; the chosen path, or nothing on Cancel.
  std::function<std::optional<std::string>(const FileRequest&)> chooseFile;
  // The new-project dialog: its results ("project_file", "language",
  // "form_size") on OK, nothing on Cancel.
  std::function<std::optional<Json>()> newProjectDialog;
  // The open-sample dialog; may throw OpenSampleDialogError.
  std::function<SampleChoice()> openSampleDialog;
  // The Run menu's deploy command (for the setting deployOnSave).
  std::function<void()> deploy;
  // Closes the build status window when one is open.
  std::function<void()> closeBuildStatus;
  // The recent list changed (the main window rebuilds its menu items).
  std::function<void()> recentChanged;
  // Asks a running Electron child to end.
  std::function<void()> terminateElectron;
  // Enables the tool bar once a project is open.
  std::function<void()> enableToolBar;
  // Generates the application into `folder` (no page subfolder, BASIC not translated).
  std::function<void(const std::string& folder)> localDeploy;

 private:
  int Ask(const std::string& text, const std::string& caption, long style);
  void Tell(const std::string& text);
  // A failure the user should learn of beyond the unexpected-error log.
  void Report(const std::exception_ptr& error);
  std::optional<std::string> Choose(const FileRequest& request);
  void Commit();
  // Commit, `save`, then the deploy command when deployOnSave is on.
  void SaveThenDeploy(const std::function<void()>& save);
  void Refresh();
  void AfterOpen();
  void CloseBuildStatus();
  void RecentChanged();
  bool AskReplace(const std::string& path, bool folder);
  bool CopyManifest(const TarnObject& page, const std::string& oldFolder, const std::string& newFolder);
  void DefaultLocalDeploy(const std::string& folder);

  wxFrame* frame_;
  IDEController& controller_;
  std::shared_ptr<Settings> settings_;
};

}  // namespace kestrel
