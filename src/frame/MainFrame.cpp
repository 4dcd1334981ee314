#include "frame/MainFrame.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/display.h>
#include <wx/iconbndl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "platform/ChildProcess.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "editors/WorkPanel.h"
#include "frame/AuiTarnDockArt.h"
#include "frame/DockManager.h"
#include "frame/Perspective.h"
#include "frame/ProjectCommands.h"
#include "frame/HelpPanel.h"
#include "frame/ProjectManagerPanel.h"
#include "frame/PropertiesPanel.h"
#include "frame/ToolboxPanel.h"
#include "frame/TarnStatusBar.h"
#include "frame/TarnToolBar.h"

namespace fs = std::filesystem;

namespace kestrel {

wxDEFINE_EVENT(EVT_GALEBUILDER, wxThreadEvent);

namespace {
const log::Logger& Log() { return log::GetLogger("MainFrame"); }

wxString InstallFile(std::initializer_list<const char*> parts) {
  fs::path p = TarnBuild::INSTALL_DIR();
  for (const char* part : parts) p /= part;
  return wxString::FromUTF8(p.string());
}

// The tree control draws its expanders one pixel larger than the theme's
// expander size. At Adwaita's 16 that is 17, a size the icon theme has no
// bitmap for, so GTK loaded its SVG renderer (some 7 MB) just for the
// explorer's arrows. Asked for one pixel less, the tree draws them at the
// theme's own size.
void DrawTreeExpandersAtTheThemesSize() {
#ifdef __WXGTK3__
  static bool done = false;
  if (done) return;
  done = true;
  GtkWidget* probe = gtk_tree_view_new();
  g_object_ref_sink(probe);
  gint size = 0;
  gtk_widget_style_get(probe, "expander-size", &size, nullptr);
  g_object_unref(probe);
  GdkScreen* screen = gdk_screen_get_default();
  if (size < 2 || !screen) return;
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = "treeview { -GtkTreeView-expander-size: " + std::to_string(size - 1) + "; }";
  if (gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr))
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
#endif
}
}  // namespace

MainFrame::MainFrame(wxWindow* parent, IDEController& c, std::shared_ptr<Settings> s, const std::string& projectFile)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1080, 756)),
      controller(c),
      settings(std::move(s)) {
  DrawTreeExpandersAtTheThemesSize();
  projectCommands = std::make_unique<ProjectCommands>(this, controller, settings);
  projectCommands->enableToolBar = [this] {
    EnableToolBar(true);
    MainToolBar->Realize();
  };
  projectCommands->closeBuildStatus = [this] {
    if (_bs) _bs->Close();
    _bs = nullptr;
  };
  QuerySave = [this] { return projectCommands->QuerySave(); };
  OnGaleBuilder = [](wxThreadEvent&) { Log().Debug("OnGaleBuilder: not available yet"); };
  openBrowser = [](const std::string& address) { wxLaunchDefaultBrowser(wxString::FromUTF8(address)); };
  runProgram = [](const std::vector<std::string>& argv) -> int {
    try {
      ChildOptions options;
      options.argv = argv;
      options.pipeStdout = false;
      return ChildProcess::Spawn(options)->Wait();
    } catch (const ChildProcessError& e) {
      Log().Info(e.what());
      return -1;
    }
  };
  handlers_.Add("SetStatusText", [this](const MessageArgs& a) {
    const Json text = a.Arg(0, "");
    const Json field = a.Arg(1, a.kwargs.value("field", Json(0)));
    SetStatusText(text.is_string() ? text.get<std::string>() : text.dump(),
                  field.is_number_integer() ? field.get<int>() : 0);
    return Json();
  });
  InstallCommands();
  projectCommands->InstallInto(commands);
  InstallRules();

  // Menus first, then the bars and the docking manager.
  _init_utils();
  SetMenuBar(Menu);
  SetMinSize(wxSize(640, 380));
  SetClientSize(wxSize(792, 566));
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);

  status = new TarnStatusBar(this);
  SetStatusText(DeployLocation(), 1);
  MainToolBar = new TarnToolBar(this);

  _mgr = std::make_unique<DockManager>();
  _mgr->SetArtProvider(new AuiTarnDockArt(InstallFile({"images", "ui", "closebutton-normal-16x16.png"})));
  _mgr->SetManagedWindow(this);

  const wxString icon = InstallFile({"images", "LauncherIcon57.ico"});
  if (wxFileExists(icon)) {
    SetIcons(wxIconBundle(icon, wxBITMAP_TYPE_ICO));
  } else {
    Log().Warning("Missing image " + icon.utf8_string());
  }

  // Items changed while the toolkit sizes an opening menu leave it too short:
  // the list is rebuilt when it changes, which shows at idle time at the latest.
  projectCommands->recentChanged = [this] { RebuildRecentFiles(); };
  Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
    e.Skip();
    RebuildRecentFiles();
  });
  RebuildRecentFiles();
  // Recent-project items come and go; one handler serves all their ids.
  Bind(wxEVT_MENU, &MainFrame::OnRecentFile, this);
  MenuEnable(MenuFormat, CommandId("Center In Form"), false);

  BuildToolBar();
  controller.SetFrame(this);
  MakeViews();
  _mgr->AddPane(MainToolBar, wxAuiPaneInfo()
                                 .Name(PANE_TOOLBAR)
                                 .Caption("Main application toolbar")
                                 .Top()
                                 .DockFixed()
                                 .CaptionVisible(false)
                                 .PaneBorder(false)
                                 .CloseButton(false)
                                 .MinSize(MainToolBar->GetMinSize()));
  InitPerspective(settings->ide_perspective, settings->ide_windowRect, settings->ide_maximized);

  _mgr->Bind(wxEVT_AUI_PANE_CLOSE, &MainFrame::on_pane_close, this);
  Bind(wxEVT_SIZE, &MainFrame::OnSize, this);
  Bind(wxEVT_MOVE, &MainFrame::OnSize, this);
  // Once the user has the window, its moves are the user's.
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
    e.Skip();
    if (e.GetActive()) CallAfter([this] { placeTries_ = 0; });
  });

  projfile = controller.StartProject(projectFile);
  Bind(wxEVT_IDLE, &MainFrame::OnStart, this);
  Bind(EVT_GALEBUILDER, [this](wxThreadEvent& e) {
    if (OnGaleBuilder) OnGaleBuilder(e);
  });
  Log().Debug("Init Complete");
}

MainFrame::~MainFrame() {
  // The views go with the window: the controller must not reach them after.
  views_.clear();
  controller.ForgetFrame(this);
  if (_mgr) _mgr->UnInit();
}

void MainFrame::MakeViews() {
  ProjectManager = new ProjectManagerPanel(this, &controller);
  AddSidePane(ProjectManager, PANE_EXPLORER, _("Project Explorer"), 0, false);
  views_.push_back(controller.append_panel("proj", ProjectManager));
  Properties = new PropertiesPanel(this, &controller);
  AddSidePane(Properties, PANE_PROPERTIES, _("Properties"), 1, false);
  views_.push_back(controller.append_panel("prop", Properties));
  HelpPanel = new kestrel::HelpPanel(this, &controller);
  AddSidePane(HelpPanel, PANE_HELP, _("Help"), 2, false);
  views_.push_back(controller.append_panel("help", HelpPanel));
  Toolbox = new ToolboxPanel(this, &controller);
  AddSidePane(Toolbox, PANE_TOOLBOX, _("Toolbox"), 0, true);
  views_.push_back(controller.append_panel("tool", Toolbox));
  Work = new WorkPanel(this, &controller);
  _mgr->AddPane(Work, wxAuiPaneInfo().Name(PANE_WORK).CenterPane());
  views_.push_back(controller.append_panel("work", Work));
}

namespace {
// Whether the window server shows the window: a dialog mapped before its
// parent is placed by the window manager as if it had none.
bool OnScreen(wxWindow* w) {
#ifdef __WXGTK__
  GtkWidget* widget = static_cast<GtkWidget*>(w->GetHandle());
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  return window && !(gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN);
#else
  return w->IsShownOnScreen();
#endif
}
}  // namespace

void MainFrame::OnStart(wxIdleEvent& event) {
  event.Skip();
  if (started_) return;
  // What the start shows (the samples, a message of the project's opening)
  // is centred on the window and stands above it: wait until the window
  // manager shows the window as it will stay, though never for long. Until
  // the window manager has sized it, the toolkit knows the window at a
  // placeholder size, then at its minimum size; its place is taken back
  // from a window manager that chose another (OnSize). A maximized window is
  // reported maximized before it has its maximized size.
  const wxSize size = GetSize();
  // A maximized window fills most of its display's work area; on the way
  // it is reported maximized at its normal size, even moved to the corner.
  const wxRect area = wxDisplay(this).GetClientArea();
  const bool filling = size.x >= area.width * 9 / 10 && size.y >= area.height * 9 / 10;
  const bool placed =
      OnScreen(this) && (startMaximized_ ? IsMaximized() && size != startRect_.GetSize() && filling &&
                                               size.x >= GetMinSize().x && size.y >= GetMinSize().y
                                         : size == startRect_.GetSize() &&
                                               (GetPosition() == startRect_.GetPosition() || placeTries_ == 0));
  if (IsShown() && !placed) {
    const auto now = std::chrono::steady_clock::now();
    if (!startWait_) startWait_ = now;
    if (now - *startWait_ < std::chrono::seconds(10)) {
      event.RequestMore();
      return;
    }
  }
  if (maximizeOnShow_) {
    maximizeOnShow_ = false;
    Maximize(true);
  }
  started_ = true;
  Unbind(wxEVT_IDLE, &MainFrame::OnStart, this);
  // Not from inside the idle handler: the modal run of a message box would
  // dispatch idle events into the handler table being walked.
  CallAfter([this] { OpenStartProject(); });
}

void MainFrame::OpenStartProject() {
  if (!projfile.empty() && controller.OpenProject(projfile)) {
    EnableToolBar(true);
    MainToolBar->Realize();
    Log().Debug("Start-up project open: " + projfile);
  } else {
    Log().Debug("No start-up project; offering the samples");
    RunCommand("OnMenuFileOpensampleprojectMenu");
  }
  startDone_ = true;
}

void MainFrame::OnClose(wxCloseEvent& event) {
  if (!QuerySave() && event.CanVeto()) {
    event.Veto();
    return;
  }
  settings->ide_maximized = IsMaximized();
  settings->ide_perspective = SavePerspective();
  settings->recentFiles.clear();
  for (const auto& [path, id] : controller.GetRecentFiles()) settings->recentFiles.push_back(path);
  if (controller.GetCurrent()) controller.StoreTabState();
  controller.SetClosing(true);
  event.Skip();  // the toolkit destroys the window; the last one ends the loop
}

void MainFrame::OnSize(wxEvent& event) {
  event.Skip();
#ifdef __WXMAC__
  const int index = wxDisplay::GetFromWindow(this);
  if (index != wxNOT_FOUND) {
    const wxRect area = wxDisplay(index).GetClientArea();
    const wxRect r = GetRect();
    if (r.y < area.y) Move(r.x, area.y);
  }
#endif
  if (IsMaximized() || IsIconized()) return;
  const wxRect r = GetRect();
  // While a window manager maps or maximizes the window, the toolkit reports
  // passing sizes below the minimum: they are no rectangle to restore.
  if (r.width < GetMinSize().x || r.height < GetMinSize().y) return;
  // A window manager may map the window at a place of its own choosing,
  // ignoring the position asked before the window was shown: it goes back.
  if (placeTries_ > 0 && r.GetPosition() != placeWanted_) {
    --placeTries_;
    Move(placeWanted_);
    return;
  }
  if (maximizeOnShow_) {
    // Maximized once shown at its normal rectangle; the sizes it passes
    // through before are no rectangle to restore.
    if (r == startRect_ && OnScreen(this)) {
      maximizeOnShow_ = false;
      Maximize(true);
    }
    return;
  }
  settings->ide_windowRect = {r.x, r.y, r.width, r.height};
}

void MainFrame::SetStatusText(const std::string& text, int field) {
  if (field < 0 || field >= TarnStatusBar::FIELDS || !status) return;
  status->SetField(field, text);
  // Paint and timers only: a menu command must not run inside a deploy.
  if (inStatus_) return;
  inStatus_ = true;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop) loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER);
  inStatus_ = false;
}

void MainFrame::SetStatusText(const wxString& text, int number) { SetStatusText(text.utf8_string(), number); }

Json MainFrame::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  if (handlers_.Call(method, args, answer)) return answer;
  Log().Debug("The main window has no method " + method);
  return nullptr;
}

void MainFrame::SetTitleBar(const TarnObjectPtr& project) { projectCommands->SetTitleBar(project); }

std::string MainFrame::DeployLocation() const { return controller.DeployLocation(); }

}  // namespace kestrel
