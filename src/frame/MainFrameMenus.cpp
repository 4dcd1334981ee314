// The menu bar of the main window, built from tables, and the routing of its
// commands and update-UI rules.
#include <wx/menu.h>

#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/UserError.h"
#include "frame/MainFrame.h"
#include "frame/Perspective.h"
#include "model/host/Host.h"

namespace kestrel {

namespace {
// Selects the update-UI handling that AppendItems binds for a row. ALWAYS binds none, so the item
// keeps its state. PROJECT follows the open project and is tested again on a click. CAPABILITY
// asks the controller through the row's first message. OWN calls a named entry of `rules`.
enum Rule { ALWAYS, PROJECT, CAPABILITY, OWN };
// Must stay distinct from 0, which asks for an id of the menu's block, and from the stock ids used
// in the tables.
constexpr int SEPARATOR = -2;

// Ids are fixed per menu block, so every window of the process shares them.
int ItemIdFor(int menu, int item) { return wxID_HIGHEST + 1000 + menu * 100 + item; }

// A recent-project label: "&" is no mnemonic, a tab no accelerator.
wxString RecentLabel(const std::string& path) {
  wxString label = wxString::FromUTF8(path);
  label.Replace("\t", "");
  // Turns "/work/R&D/app" into "/work/R&&D/app", which the menu draws with a single "&".
  label.Replace("&", "&&");
  return label;
}
}  // namespace

// One table row. The strings are plain pointers to literals and the messages are held by address,
// so a row owns nothing. A row with `capability` set must have `command` set too, because
// AppendItems dereferences both together.
struct MainFrame::ItemDef {
  int id;             // SEPARATOR, a stock id, or 0 for an id of the block
  const char* label;  // empty: the stock label
  const char* accel;
  wxItemKind kind;
  const char* handler;  // name in `commands`
  int rule;
  const char* own = "";  // name in `rules` for OWN
  const IDECMessage* capability = nullptr;
  const IDECMessage* command = nullptr;
};

// Describes each menu as a table, numbers the rows, hands them to AppendItems and hangs the
// finished menus on the bar. Handlers and rules are given by name only and looked up when an event
// arrives, so they may be registered before or after this runs. Moving a row changes the ids
// behind it in the same menu, and some code below relies on row positions.
void MainFrame::_init_utils() {
  using namespace IDECMessages;
  using D = ItemDef;
  const D sep{SEPARATOR, "", "", wxITEM_NORMAL, "", ALWAYS};
  const wxItemKind N = wxITEM_NORMAL, C = wxITEM_CHECK;
  // Makes a row whose enabled state comes from asking `can` and whose click sends `run`, both
  // through OnMenuAction and OnDisplayMenu. It keeps the addresses of its arguments, so pass
  // lasting message objects and not temporaries.
  auto cap = [&](const char* label, const char* accel, const IDECMessage& can, const IDECMessage& run) {
    return D{0, label, accel, N, "OnMenuAction", CAPABILITY, "", &can, &run};
  };

  // RebuildRecentFiles inserts at the fixed position 8 of this menu. Adding or removing one of the
  // first eight entries, separators included, shifts where the recent projects land.
  const std::vector<D> file = {
      {0, wxTRANSLATE("&New Project"), "Ctrl-N", N, "OnMenuFileNewprojectMenu", ALWAYS},
      {0, wxTRANSLATE("&Open Project..."), "Ctrl-O", N, "OnMenuFileOpenNewprojectMenu", ALWAYS},
      {0, wxTRANSLATE("Open Older &Project..."), "Ctrl-P", N, "OnMenuFileOpenprojectMenu", ALWAYS},
      {0, wxTRANSLATE("Open Sa&mple Project..."), "", N, "OnMenuFileOpensampleprojectMenu", ALWAYS},
      sep,
      {0, wxTRANSLATE("&Save Project"), "Ctrl-S", N, "OnMenuFileSaveprojectMenu", PROJECT},
      {0, wxTRANSLATE("Save Project &As..."), "", N, "OnMenuFileSaveprojectasMenu", PROJECT},
      {0, wxTRANSLATE("&Export Current Form/Code..."), "", N, "OnMenuFileExportCurrent", PROJECT},
      sep,
      sep,
      {wxID_EXIT, "", "", N, "OnMenuFileExitMenu", ALWAYS},
  };
  const std::vector<D> edit = {
      cap(wxTRANSLATE("&Undo"), "Ctrl+Z", MSG_CAN_UNDO, MSG_UNDO),
      cap(wxTRANSLATE("&Redo"), "Ctrl+Shift+Z", MSG_CAN_REDO, MSG_REDO),
      sep,
      cap(wxTRANSLATE("Cu&t"), "Ctrl+X", MSG_CAN_CUT, MSG_CUT),
      cap(wxTRANSLATE("&Copy"), "Ctrl+C", MSG_CAN_COPY, MSG_COPY),
      cap(wxTRANSLATE("&Paste"), "Ctrl+V", MSG_CAN_PASTE, MSG_PASTE),
      cap(wxTRANSLATE("&Delete"), "", MSG_CAN_CLEAR, MSG_CLEAR),
      cap(wxTRANSLATE("Select &All"), "Ctrl+A", MSG_CAN_SELECT_ALL, MSG_SELECT_ALL),
      sep,
      cap(wxTRANSLATE("&Find/Replace..."), "Ctrl+F", MSG_CAN_FIND_REPLACE, MSG_FIND_REPLACE),
      cap(wxTRANSLATE("Find &Next"), "F3", MSG_CAN_FIND_NEXT, MSG_FIND_NEXT),
      cap(wxTRANSLATE("&Go To Line..."), "", MSG_CAN_GOTO_LINE, MSG_GOTO_LINE),
      sep,
      cap(wxTRANSLATE("Format Code"), "", MSG_CAN_FORMAT_CODE, MSG_FORMAT_CODE),
      cap(wxTRANSLATE("Block Comment"), "", MSG_CAN_BLOCK_COMMENT, MSG_BLOCK_COMMENT),
      cap(wxTRANSLATE("Block Uncomment"), "", MSG_CAN_BLOCK_UNCOMMENT, MSG_BLOCK_UNCOMMENT),
  };
  // The first six rows are the panes and must stay first and in this order, since the loop at the
  // end of this method pairs them with `paneOf` by index. They share one handler, which can tell
  // them apart by the event's id.
  const std::vector<D> view = {
      {0, wxTRANSLATE("Project &Explorer"), "", C, "OnMenuViewTogglePane", ALWAYS},
      {0, wxTRANSLATE("&Properties Window"), "", C, "OnMenuViewTogglePane", ALWAYS},
      {0, wxTRANSLATE("&Toolbar"), "", C, "OnMenuViewTogglePane", ALWAYS},
      {0, wxTRANSLATE("Tool&box"), "", C, "OnMenuViewTogglePane", ALWAYS},
      {0, wxTRANSLATE("&Help"), "", C, "OnMenuViewTogglePane", ALWAYS},
      {0, wxTRANSLATE("&Status Bar"), "", C, "OnMenuViewTogglePane", ALWAYS},
      {0, wxTRANSLATE("Design &Grid"), "", C, "OnMenuViewDesignGrid", OWN, "OnDisplayDesignGrid"},
      sep,
      {0, wxTRANSLATE("Reset &IDE Panels"), "", N, "OnMenuViewResetPanels", ALWAYS},
      {0, wxTRANSLATE("Close Other Tabs"), "", N, "OnCloseOther", ALWAYS},
      {0, wxTRANSLATE("GaleBuilder Status"), "", N, "OnViewGaleBuilderStatus", ALWAYS},
      {0, wxTRANSLATE("ESLint"), "", N, "OnViewESLint", ALWAYS},
      sep,
      {wxID_REFRESH, "", "", N, "OnMenuAction", CAPABILITY, "", &MSG_CAN_REFRESH, &MSG_REFRESH},
  };
  const std::vector<D> project = {
      {0, wxTRANSLATE("Add &Form"), "", N, "OnMenuProjectAddFormMenu", PROJECT},
      {0, wxTRANSLATE("Add &Existing Form..."), "", N, "OnMenuProjectAddExistingFormMenu", PROJECT},
      {0, wxTRANSLATE("Add New &Code File"), "", N, "OnMenuProjectAddCodeMenu", PROJECT},
      {0, wxTRANSLATE("Add E&xisting Code File..."), "", N, "OnMenuProjectAddExistingCodeMenu", PROJECT},
      sep,
      {0, wxTRANSLATE("Open Project CSS"), "", N, "OnMenuProjectOpenProjectCSS", PROJECT},
  };
  // The four nudges share one capability, so they are enabled together, while each sends its own
  // command. The leading blanks of the two centering rows only indent them on screen; AppendItems
  // strips them from the lookup name.
  const std::vector<D> format = {
      {0, wxTRANSLATE("&Size To Grid"), "", C, "OnSizeToGrid", OWN, "OnDisplaySizeToGrid"},
      cap(wxTRANSLATE("Center In Form"), "", MSG_CAN_CENTER, MSG_CENTER),
      cap(wxTRANSLATE("    &Horizontally"), "", MSG_CAN_HORIZ_CENTER, MSG_HORIZ_CENTER),
      cap(wxTRANSLATE("    &Vertically"), "", MSG_CAN_VERT_CENTER, MSG_VERT_CENTER),
      sep,
      cap(wxTRANSLATE("Nudge &Left"), "Alt-Left", MSG_CAN_NUDGE, MSG_NUDGE_LEFT),
      cap(wxTRANSLATE("Nudge &Right"), "Alt-Right", MSG_CAN_NUDGE, MSG_NUDGE_RIGHT),
      cap(wxTRANSLATE("Nudge &Up"), "Alt-Up", MSG_CAN_NUDGE, MSG_NUDGE_UP),
      cap(wxTRANSLATE("Nudge &Down"), "Alt-Down", MSG_CAN_NUDGE, MSG_NUDGE_DOWN),
  };
  // The names after OWN are keys of `rules`. "CanRefreshDeploy" is entered by InstallRunCommands.
  // While a name has no entry, the update event changes nothing.
  const std::vector<D> run = {
      {0, wxTRANSLATE("&Deploy"), "F6", N, "OnMenuRunDeployMenu", PROJECT},
      {0, wxTRANSLATE("&Refresh Deploy"), "F7", N, "OnMenuRunRefreshDeployMenu", OWN, "CanRefreshDeploy"},
      sep,
      {0, wxTRANSLATE("&Start in Desktop Browser"), "F5", N, "OnMenuRunStartInDesktopBrowserMenu", PROJECT},
      sep,
      {0, wxTRANSLATE("Deploy to GaleServer"), "", N, "OnMenuRunDeployGale", ALWAYS},
      {0, wxTRANSLATE("Manage Your GaleServer App"), "", N, "OnMenuRunManageGaleApp", OWN, "CanManageGaleApp"},
      {0, wxTRANSLATE("Sign-up/Sign-in to GaleServer"), "", N, "OnMenuRunGaleDashboard", ALWAYS},
      sep,
      {0, wxTRANSLATE("Deploy to FTP/SFTP Server"), "", N, "OnMenuRunDeploySFTP", ALWAYS},
      {0, wxTRANSLATE("Deploy to Local Folder"), "", N, "OnMenuRunDeployLocal", ALWAYS},
      sep,
      {0, wxTRANSLATE("Make Native App with &GaleBuilder"), "", N, "OnMenuRunNativeAppGaleMenu", PROJECT},
      {0, wxTRANSLATE("Get GaleBuilder Build Status"), "", N, "OnMenuRunGaleBuilderStatusMenu", OWN,
       "CanGetGaleBuilderStatus"},
      {0, wxTRANSLATE("Get Signing Certificates using GaleSigner"), "", N, "OnMenuRunGaleSignerMenu", ALWAYS},
      sep,
      {0, wxTRANSLATE("Run Desktop App using Electron"), "", N, "OnMenuRunElectronRun", ALWAYS},
      {0, wxTRANSLATE("Make Desktop App for Distribution using Electron"), "", N, "OnMenuRunElectronMake", ALWAYS},
      sep,
      {0, wxTRANSLATE("How to use Debuggers"), "", N, "OnMenuRunDebuggerMenu", PROJECT},
      {0, wxTRANSLATE("Check Deployment"), "", N, "OnMenuRunCheckDeployment", ALWAYS},
  };
  // A stock id with an empty label lets wxWidgets supply the text, and on macOS it also lets
  // wxWidgets move the item to the application menu.
  const std::vector<D> tools = {
      {wxID_PREFERENCES, "", "", N, "OnMenuToolsPreferencesMenu", PROJECT},
      {0, wxTRANSLATE("Bootstrap 3 Theme Customizer..."), "", N, "OnMenuToolsBootstrapTheme", ALWAYS},
      {0, wxTRANSLATE("Bootstrap 4 Theme Customizer..."), "", N, "OnMenuToolsBootstrapTheme4", ALWAYS},
      {0, wxTRANSLATE("&jQuery Mobile ThemeRoller..."), "", N, "OnMenuToolsThemeRoller", ALWAYS},
      {0, wxTRANSLATE("Convert App to JavaScript"), "", N, "basic2js", ALWAYS},
      {0, wxTRANSLATE("Open GitHub Desktop"), "", N, "OnMenuToolsGitHubDesktop", PROJECT},
      {0, wxTRANSLATE("Open GitHub Website"), "", N, "OnMenuToolsGitHubWebsite", PROJECT},
  };
  const std::vector<D> help = {
      {0, wxTRANSLATE("&ReadMe"), "", N, "OnMenuHelpReadmeMenu", ALWAYS},
      {0, wxTRANSLATE("&Language Reference"), "", N, "OnMenuHelpLanguageReferenceMenu", ALWAYS},
      {0, wxTRANSLATE("&Handbook"), "", N, "OnMenuHelpTarnsoftXHandbookMenu", ALWAYS},
      {0, wxTRANSLATE("Wiki"), "", N, "OnMenuHelpWiki", ALWAYS},
      sep,
      {0, wxTRANSLATE("&Language Reference Offline"), "", N, "OnMenuHelpLanguageReferenceMenuOffline", ALWAYS},
      {0, wxTRANSLATE("&Handbook Offline"), "", N, "OnMenuHelpTarnsoftXHandbookMenuOffline", ALWAYS},
      sep,
      {0, wxTRANSLATE("Web Board"), "", N, "OnMenuHelpWebBoard", ALWAYS},
      {0, wxTRANSLATE("&Blog"), "", N, "OnMenuHelpTarnsoftBlog", ALWAYS},
      {0, wxTRANSLATE("&Website"), "", N, "OnMenuHelpTarnsoftWebsiteMenu", ALWAYS},
      {0, wxTRANSLATE("Tech &Notes"), "", N, "OnMenuHelpTechnotesMenu", ALWAYS},
      {0, wxTRANSLATE("&Tutorials"), "", N, "OnMenuHelpTutorialsMenu", ALWAYS},
      {0, wxTRANSLATE("&Videos"), "", N, "OnMenuHelpVideosMenu", ALWAYS},
      sep,
      {0, wxTRANSLATE("Check for &Updates..."), "", N, "OnMenuHelpCheckForUpdates", ALWAYS},
      {wxID_ABOUT, wxTRANSLATE("&About Tarn/Kestrel"), "", N, "OnMenuHelpAboutMenu", ALWAYS},
  };

  Menu = new wxMenuBar();
  // The three arrays below run in parallel, and the index is also the menu number inside the item
  // ids. Reordering them renumbers every moved menu; View has to remain at index 2 for the pane
  // code further down.
  wxMenu** menus[] = {&MenuFile, &MenuEdit, &MenuView, &MenuProject, &MenuFormat, &MenuRun, &MenuTools, &MenuHelp};
  const std::vector<D>* tables[] = {&file, &edit, &view, &project, &format, &run, &tools, &help};
  // wxTRANSLATE only marks a literal for the message catalog and leaves it in English. The
  // translation itself happens when wxGetTranslation is called on it, here for titles and in
  // AppendItems for labels.
  const char* titles[] = {wxTRANSLATE("&File"),   wxTRANSLATE("&Edit"), wxTRANSLATE("&View"),  wxTRANSLATE("&Project"),
                          wxTRANSLATE("F&ormat"), wxTRANSLATE("&Run"),  wxTRANSLATE("&Tools"), wxTRANSLATE("&Help")};
  for (int m = 0; m < 8; ++m) {
    *menus[m] = new wxMenu();
    // Counts only the rows that need a block id, so separators and stock ids use up no number. In
    // Format, menu 4, "Nudge Left" is the fifth such row and gets wxID_HIGHEST + 1000 + 400 + 4. A
    // menu may hold at most 100 of these rows before its ids run into the next block.
    int n = 0;
    // Works on a copy because the tables are const and the ids are filled in here.
    std::vector<D> items = *tables[m];
    for (auto& item : items)
      if (item.id == 0) item.id = ItemIdFor(m, n++);
    AppendItems(*menus[m], items);
  }
  for (int m = 0; m < 8; ++m) Menu->Append(*menus[m], wxGetTranslation(titles[m]));

  // The View menu's pane items and their panes.
  const char* paneOf[] = {PANE_EXPLORER, PANE_PROPERTIES, PANE_TOOLBAR, PANE_TOOLBOX, PANE_HELP, PANE_STATUSBAR};
  // Index i means the same pane in `paneOf` and in the View table. Check items start unchecked, so
  // each is ticked here.
  for (int i = 0; i < 6; ++i) {
    panes[ItemIdFor(2, i)] = paneOf[i];
    MenuCheck(MenuView, ItemIdFor(2, i), true);
  }
}

namespace {
// Runs a user command (menu item, accelerator, tool bar button); an error
// escaping it is logged, the status bar is reset and the user is told.
void RunGuarded(MainFrame& frame, const MainFrame::Command& command, wxCommandEvent& event) {
  // Catches whatever type is thrown, so that no exception travels on into the wxWidgets event
  // dispatch that called the handler.
  try {
    command(event);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    LogUserError(error);
    // The status bar would keep the step that failed ("Converting Form1's code ...").
    frame.SetStatusText(Translate("Ready"), 0);
    ShowUserError(&frame, error);
  }
}
}  // namespace

// Creates the items in order and registers each under its id: the handler name, the rule, the
// lookup names for CommandId, the click binding and, where the rule needs one, the update-UI
// binding. Ids must already be filled in; a row still at 0 would be bound under that id.
void MainFrame::AppendItems(wxMenu* menu, const std::vector<ItemDef>& items) {
  for (const auto& item : items) {
    if (item.id == SEPARATOR) {
      menu->AppendSeparator();
      continue;
    }
    // Stays empty for a stock item without a label, which makes wxWidgets use its own text. An
    // accelerator follows a tab, as in "&Save Project\tCtrl-S", and is ignored when the row has no
    // label.
    wxString text;
    if (*item.label) {
      text = wxGetTranslation(item.label);
      if (*item.accel) text += "\t" + wxString(item.accel);
    }
    wxMenuItem* added = menu->Append(item.id, text, wxString(), item.kind);
    const std::string handler = item.handler;
    // Looked up by the English label, whatever the language shown.
    const wxString english = *item.label ? wxString::FromUTF8(item.label) : added->GetItemLabel();
    // Drops the mnemonic, any accelerator and leading blanks: "    &Horizontally" becomes
    // "Horizontally". An ellipsis stays, so a lookup needs "Find/Replace..." in full.
    const std::string plain = wxMenuItem::GetLabelText(english).Trim(false).utf8_string();
    // emplace does not overwrite, so when several rows share a handler or a label the first one
    // keeps the name. "OnMenuAction" therefore stands for the id of Undo, the first row that uses
    // it.
    handlerIds_.emplace(handler, item.id);
    handlerIds_.emplace(plain, item.id);
    itemHandler_[item.id] = handler;
    itemRule_[item.id] = item.rule;
    // The lambda captures the id and finds the command at click time, so replacing an entry of
    // `commands` later takes effect without rebuilding the menu. A name that is absent or holds an
    // empty function makes the click do nothing.
    Bind(
        wxEVT_MENU,
        [this, id = item.id](wxCommandEvent& e) {
          const std::string& name = itemHandler_[id];
          if (itemRule_[id] == PROJECT && !controller.GetCurrent()) return;  // a stale state may let it fire
          auto it = commands.find(name);
          if (it != commands.end() && it->second) RunGuarded(*this, it->second, e);
        },
        item.id);
    // Copies both messages, the question first and the command second. OnDisplayMenu reads the
    // first, OnMenuAction reads both.
    if (item.capability) menu_map[item.id] = {*item.capability, *item.command};
    switch (item.rule) {
      case PROJECT:
        Bind(wxEVT_UPDATE_UI, &MainFrame::DisableIfNoProject, this, item.id);
        break;
      case CAPABILITY:
        Bind(wxEVT_UPDATE_UI, &MainFrame::OnDisplayMenu, this, item.id);
        break;
      case OWN:
        // The rule's name is copied into the lambda and resolved on each update event, as with the
        // commands.
        Bind(
            wxEVT_UPDATE_UI,
            [this, rule = std::string(item.own)](wxUpdateUIEvent& e) {
              auto it = rules.find(rule);
              if (it != rules.end() && it->second) it->second(e);
            },
            item.id);
        break;
      default:
        break;
    }
  }
}

// Accepts a handler name or the plain English label: "OnMenuFileSaveprojectMenu" and "Save
// Project" give the same id. An unknown name gives 0.
int MainFrame::CommandId(const std::string& name) const {
  auto it = handlerIds_.find(name);
  return it == handlerIds_.end() ? 0 : it->second;
}

// Runs a command by handler name without a click; labels do not work here, since `commands` is
// searched directly. The event carries the item's id, or 0 if no item uses the name. The PROJECT
// test of the click path is not applied, so the command has to cope with no project being open.
void MainFrame::RunCommand(const std::string& handler) {
  auto it = commands.find(handler);
  if (it == commands.end() || !it->second) return;
  wxCommandEvent e(wxEVT_MENU, CommandId(handler));
  e.SetEventObject(this);
  RunGuarded(*this, it->second, e);
}

// Searches the menu's direct items only, not submenus. A null menu or an unknown id is ignored.
void MainFrame::MenuCheck(wxMenu* menu, int id, bool check) {
  if (!menu) return;
  for (wxMenuItem* item : menu->GetMenuItems())
    if (item->GetId() == id) {
      // wxWidgets does not allow Check on an ordinary item, hence the test.
      if (item->IsCheckable()) item->Check(check);
      return;
    }
}

void MainFrame::MenuEnable(wxMenu* menu, int id, bool flag) {
  if (!menu) return;
  for (wxMenuItem* item : menu->GetMenuItems())
    if (item->GetId() == id) {
      item->Enable(flag);
      return;
    }
}

void MainFrame::DisableIfNoProject(wxUpdateUIEvent& event) { event.Enable(controller.GetCurrent() != nullptr); }

// Runs on every update-UI event of a capability item, so the controller's answer should be cheap
// to compute. While accelerators are disabled the item is greyed without asking.
void MainFrame::OnDisplayMenu(wxUpdateUIEvent& event) {
  auto it = menu_map.find(event.GetId());
  if (controller.accelerators_disabled() || it == menu_map.end()) {
    event.Enable(false);
    return;
  }
  event.Enable(Truthy(controller.Message(this, it->second.first)));
}

void MainFrame::OnDisplayDesignGrid(wxUpdateUIEvent& event) { event.Check(settings->ide_designGrid); }

// A size of 1 stands for "off", so any other value shows the tick. OnSizeToGrid writes 8 or 1 to
// match.
void MainFrame::OnDisplaySizeToGrid(wxUpdateUIEvent& event) {
  event.Enable(true);
  event.Check(settings->ide_sizeToGrid != 1);
}

// Shared by all capability rows; the event's id selects the message pair.
void MainFrame::OnMenuAction(wxCommandEvent& event) {
  auto it = menu_map.find(event.GetId());
  if (it == menu_map.end()) return;
  // The item may be stale when an accelerator fires: ask again.
  if (controller.accelerators_disabled() || !Truthy(controller.Message(this, it->second.first))) return;
  // Sent after the check and before the command, so whatever the receivers commit is in place when
  // the command reaches them.
  controller.Message(this, IDECMessages::MSG_COMMIT);
  controller.Message(this, it->second.second);
}

void MainFrame::OnSizeToGrid(wxCommandEvent& event) { settings->ide_sizeToGrid = event.IsChecked() ? 8 : 1; }

// Brings the File menu in line with the controller's list, showing at most its last ten entries.
void MainFrame::RebuildRecentFiles() {
  const auto& recent = controller.GetRecentFiles();
  // With 13 entries this is 3, so entries 3 to 12 are shown; with ten or fewer it is 0.
  const std::size_t first = recent.size() > 10 ? recent.size() - 10 : 0;
  const std::vector<std::pair<std::string, int>> wanted(recent.begin() + static_cast<std::ptrdiff_t>(first),
                                                        recent.end());
  // Paths and ids are both compared, so an unchanged list costs no menu work.
  if (wanted == shownRecent_) return;
  for (const auto& [path, id] : shownRecent_)
    if (wxMenuItem* item = MenuFile->FindChildItem(id)) MenuFile->Destroy(item);
  // Also clears items that carry a current id but are not in `shownRecent_`, so the inserts below
  // cannot produce two items with one id. Items already destroyed are simply not found.
  for (const auto& [path, id] : recent)
    if (wxMenuItem* item = MenuFile->FindChildItem(id)) MenuFile->Destroy(item);
  // Each insert at the same position pushes the earlier ones down, so the last entry of the list
  // ends up on top.
  for (const auto& [path, id] : wanted) MenuFile->Insert(8, id, RecentLabel(path));
  shownRecent_ = wanted;
}

// Searches the controller's whole list rather than the ten shown, and passes the original event
// on, so the command can find the project by its id.
void MainFrame::OnRecentFile(wxCommandEvent& event) {
  for (const auto& [path, id] : controller.GetRecentFiles())
    if (id == event.GetId()) {
      auto it = commands.find("OnOpenRecentFile");
      if (it != commands.end() && it->second) RunGuarded(*this, it->second, event);
      return;
    }
  // The id belongs to no recent project, so other handlers get their chance at the event.
  event.Skip();
}

}  // namespace kestrel
