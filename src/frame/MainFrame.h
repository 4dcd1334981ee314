// The main window: menu bar, tool bar and status bar panels, and a docking
// manager holding the four side panels and the work panel. It hands itself
// to the controller, registers the five views, opens the first project on
// the first idle event and stores the layout, the recent projects and the
// open tabs when it closes.
//
// Every menu command runs through one table from its handler name to a
// function (`commands`); commands of features built elsewhere start as
// entries that only log, and their owners replace them.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/frame.h>

#include "core/controller/Blocker.h"
#include "core/controller/ControllerProtocol.h"
#include "core/controller/GuiThread.h"
#include "core/controller/IDECMessages.h"
#include "core/controller/MessageTable.h"
#include "core/controller/ViewServices.h"

class wxAuiManager;
class wxAuiManagerEvent;
class wxBitmapButton;
class wxBitmapToggleButton;
class wxChoice;
class wxIdleEvent;
class wxMenu;
class wxMenuBar;
class wxMenuEvent;

namespace kestrel {

class IDEController;
class IDEPanel;
class Settings;
class TarnStatusBar;
class TarnToolBar;
class WorkPanel;
class DockManager;
class ProjectCommands;

// A native build submission's result, posted by its worker thread to the
// main window (wxQueueEvent); handled on the GUI thread by `OnGaleBuilder`.
wxDECLARE_EVENT(EVT_GALEBUILDER, wxThreadEvent);

// Positions of the deploy-target chooser; the tool bar builder numbers the
// ones after the first two.
inline constexpr int DEP_DESKTOP = 0;
inline constexpr int DEP_GALE = 1;
inline int DEP_SFTP = -1;
inline int DEP_LOCAL = -1;
inline int DEP_REFRESH = -1;
inline int DEP_GALEBUILDER = -1;
inline int DEP_LASTMODE = -1;  // the mode the deploy flow last ran, -1 for none

// The deploy operations of the controller, which live above the main window;
// the application fills them. One left empty only logs that it is missing.
struct DeployTargets {
  // Into `localPath` (the deploy settings' folder when none); answers the
  // deployed index.html. Throws DeployError.
  std::function<std::string(std::optional<std::string> localPath, bool projName, bool translate,
                            std::optional<int> hotreloadPort)>
      LocalDeploy;
  std::function<void(bool refresh)> FtpDeploy;
  std::function<void(bool refresh)> SftpDeploy;
  // The effective deploy location's server and protocol.
  std::function<std::pair<std::string, std::string>()> deploy_server;
  // "Run" or "Make".
  std::function<void(const std::string& mode)> ElectronDeploy;
  // Ends the Electron app of the last run, if it still runs.
  std::function<void()> EndElectron;
  // The hosting deploy: sign-in wizard, upload and result dialog. A hosting
  // failure it catches goes to MainFrame::ReportGaleError.
  std::function<void()> GaleDeploy;
};

// x, y, width, height of a window without a stored rectangle.
inline const std::vector<int> DEFAULT_SIZE{50, 50, 1080, 756};

class MainFrame : public wxFrame, public IFrameServices {
 public:
  using Command = std::function<void(wxCommandEvent&)>;
  using UpdateRule = std::function<void(wxUpdateUIEvent&)>;

  MainFrame(wxWindow* parent, IDEController& controller, std::shared_ptr<Settings> settings,
            const std::string& projectFile = {});
  ~MainFrame() override;

  // ---- IFrameServices
  // The start-up project was opened, or the samples offered instead.
  bool StartDone() const { return startDone_; }
  void SetTitleBar(const TarnObjectPtr& project) override;
  Json Message(const std::string& method, const MessageArgs& args) override;
  std::string SavePerspective() override;
  void SetStatusText(const std::string& text, int field = 0) override;
  void SetStatusText(const wxString& text, int number = 0) override;
  void SetStatusText(const char* text, int field = 0) { SetStatusText(std::string(text), field); }
  void toolbox2functions() override;
  void functions2toolbox() override;
  void toolbox2libraries() override;

  // ---- layout
  void InitPerspective(const std::string& layout, std::vector<int> rect, bool maximized);
  void OnMenuViewTogglePane(wxCommandEvent& event);
  void on_toggle_toolbox();
  void on_toggle_explorer();
  void on_toggle_properties();
  void on_toggle_help();
  void on_pane_close(wxAuiManagerEvent& event);
  void EnableToolBar(bool enable = true);
  wxAuiManager& Manager();

  // ---- menus
  static void MenuCheck(wxMenu* menu, int id, bool check);
  static void MenuEnable(wxMenu* menu, int id, bool flag);
  void OnDisplayMenu(wxUpdateUIEvent& event);
  void DisableIfNoProject(wxUpdateUIEvent& event);
  void OnDisplayDesignGrid(wxUpdateUIEvent& event);
  void OnDisplaySizeToGrid(wxUpdateUIEvent& event);
  void OnMenuAction(wxCommandEvent& event);
  void OnSizeToGrid(wxCommandEvent& event);
  // Puts the last ten recent projects into the File menu when the list has
  // changed since they were put there; never while the menu is being opened.
  void RebuildRecentFiles();
  // Runs the command of that handler name as a menu event would.
  void RunCommand(const std::string& handler);
  // The command id of the first item bound to the handler name (0: none).
  int CommandId(const std::string& handler) const;

  // ---- the seams: replaced by the features that own them
  std::map<std::string, Command> commands;    // handler name -> command
  std::map<std::string, UpdateRule> rules;    // own update-UI rules by name
  // True when the caller may go on and close or replace the project.
  std::function<bool()> QuerySave;
  // The native build result (EVT_GALEBUILDER).
  std::function<void(wxThreadEvent&)> OnGaleBuilder;
  // What a worker's result checks before it reaches the window.
  WindowLife life;
  // Opens an address in the system browser.
  std::function<void(const std::string& address)> openBrowser;
  // Runs a program with its arguments (no shell) and answers its exit
  // status, -1 when it cannot be started.
  std::function<int(const std::vector<std::string>& argv)> runProgram;

  // ---- run and deploy
  DeployTargets targets;
  // The deploy flow: `mode` below 0 is the chooser's position.
  void OnMenuRunDeployMenu(bool refresh = false, int mode = -1);
  void OnMenuRunStartInDesktopBrowserMenu();
  void OnToolClickStart();
  void OnDeployChoice();
  void OnMenuRunCheckDeployment();
  // Chrome or Safari where the system names them, else the system opener
  // (a local file as a "file://" address).
  void LaunchBrowser(const std::string& address, bool localFile = false);
  // The messages of a failed hosting deploy.
  void ReportGaleError(const std::string& errorType, const std::string& message);
  bool CanRefreshDeploy() const;

  // ---- state
  IDEController& controller;
  // The File and Project menu commands, installed into `commands`.
  std::unique_ptr<ProjectCommands> projectCommands;
  std::shared_ptr<Settings> settings;
  wxWindow* _bs = nullptr;  // the open build-status window
  TarnStatusBar* status = nullptr;
  TarnToolBar* MainToolBar = nullptr;
  wxBitmapButton* runButton = nullptr;
  wxChoice* deploy_choice = nullptr;
  wxBitmapToggleButton* _toolbox_toggle = nullptr;
  wxBitmapToggleButton* _explorer_toggle = nullptr;
  wxBitmapToggleButton* _properties_toggle = nullptr;
  wxBitmapToggleButton* _help_toggle = nullptr;
  IDEPanel* ProjectManager = nullptr;
  IDEPanel* Properties = nullptr;
  IDEPanel* HelpPanel = nullptr;
  IDEPanel* Toolbox = nullptr;
  WorkPanel* Work = nullptr;
  std::map<int, std::string> panes;  // View item id -> pane name
  std::string projfile;

  wxMenuBar* Menu = nullptr;
  wxMenu* MenuFile = nullptr;
  wxMenu* MenuEdit = nullptr;
  wxMenu* MenuView = nullptr;
  wxMenu* MenuProject = nullptr;
  wxMenu* MenuFormat = nullptr;
  wxMenu* MenuRun = nullptr;
  wxMenu* MenuTools = nullptr;
  wxMenu* MenuHelp = nullptr;
  // Command id -> (capability message, command message).
  std::map<int, std::pair<IDECMessage, IDECMessage>> menu_map;

 private:
  struct ItemDef;
  void _init_utils();
  void AppendItems(wxMenu* menu, const std::vector<ItemDef>& items);
  void InstallCommands();
  void InstallRules();
  void MakeViews();
  void BuildToolBar();
  void AddSidePane(wxWindow* window, const char* name, const wxString& caption, int position, bool left);
  void ForcePaneAbilities();
  void Recaption(const wxString& caption);
  void Toggle(const char* pane, int& setting, wxBitmapToggleButton* toggle);
  void SyncToggles();
  void CheckViewItems();
  void OnStart(wxIdleEvent& event);
  void OpenStartProject();
  void OnClose(wxCloseEvent& event);
  void OnSize(wxEvent& event);
  void OnRecentFile(wxCommandEvent& event);
  std::string DeployLocation() const;

  // Help, tools and view commands.
  void OpenInstalled(const std::vector<std::string>& parts);
  void OpenOnline(const std::string& base, const std::string& path);
  void OnMenuToolsGitHubDesktop();
  void OnMenuToolsGitHubWebsite();
  void OnMenuViewDesignGrid();
  void OnViewESLint();
  void InstallRunCommands();
  void SetDeployMode(const std::string& mode);
  // The deploy mode that the chooser's entry stands for; the other entries leave it.
  void ModeFromChooser(int choice);
  std::string DeployMode() const;
  void CommitAndSave();
  Blocker deploying_;  // a deploy cannot start inside another

  std::unique_ptr<DockManager> _mgr;
  MessageTable handlers_;
  std::map<std::string, int> handlerIds_;
  std::map<int, std::string> itemHandler_;
  std::map<int, int> itemRule_;
  bool inStatus_ = false;
  bool started_ = false;
  bool startDone_ = false;
  std::optional<std::chrono::steady_clock::time_point> startWait_;
  std::vector<std::pair<std::string, int>> shownRecent_;  // what the File menu lists
  // Where the restored window belongs until a window manager has placed it.
  wxPoint placeWanted_;
  int placeTries_ = 0;
  // The five docked views on the controller's broadcast list.
  std::vector<ViewRegistration> views_;
  bool startMaximized_ = false;
  bool maximizeOnShow_ = false;
  wxRect startRect_;  // the rectangle the window was given at its start
};

}  // namespace kestrel
