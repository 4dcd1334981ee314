#include "app/Kestrel.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <wx/cmdline.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgout.h>
#include <wx/splash.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/translation.h>

#include "app/Banner.h"
#include "app/Language.h"
#include "app/ToolService.h"
#include "core/controller/AppContext.h"
#include "platform/ChildProcess.h"
#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/TempFolders.h"
#include "core/config/Settings.h"
#include "core/config/TarnConfig.h"
#include "core/controller/IDEController.h"
#include "core/controller/UserError.h"
#include "model/code/LanguageTables.h"
#include "model/project/ProjectLoader.h"
#include "model/project/ProjectPaths.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "core/dialogs/WidgetInspector.h"
#include "core/dialogs/WxHost.h"
#include "net/HotReloadServer.h"
#include "net/LocalServer.h"
#include "deploy/DeployTargets.h"
#include "net/GaleBuilder.h"
#include "deploy/RunTargets.h"
#include "dialogs/DeployDialog.h"
#include "dialogs/About.h"
#include "dialogs/ChatGPTDialog.h"
#include "dialogs/FindDialog.h"
#include "dialogs/NewProjectDialog.h"
#include "dialogs/OpenSampleDialog.h"
#include "dialogs/Preferences.h"
#include "net/UpdateCheck.h"
#include "dialogs/UpdateDialog.h"
#include "frame/MainFrame.h"
#include "frame/ProjectCommands.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Kestrel"); }
std::string InstallPath(std::initializer_list<const char*> parts) {
  fs::path p(TarnBuild::INSTALL_DIR());
  for (const char* part : parts) p /= part;
  return p.string();
}
// A request to end from outside, noted by the signal handler and acted on
// by the main loop, which alone may shut the program down.
std::atomic<int> g_endSignal{0};
extern "C" void OnEndSignal(int sig) {
  g_endSignal = sig;
  ::signal(sig, SIG_DFL);  // a second one ends the program at once
}
void CatchEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}
// Start-up ends here: the step's failure was already reported.
struct StartupAbort {
  int exitCode;
};
}  // namespace

Kestrel* GetKestrel() { return dynamic_cast<Kestrel*>(wxTheApp); }

Kestrel::Kestrel() = default;

Kestrel::~Kestrel() {
  if (!shutDown_) StopChildren();
}

bool Kestrel::OnInit() {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(argv[i].utf8_string());
  return Start(args);
}

bool Kestrel::Start(const std::vector<std::string>& args) {
  shutDown_ = false;
  CatchEndSignals();
  endSignalTimer_ = std::make_unique<wxTimer>();
  endSignalTimer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!g_endSignal) return;
    // In the main loop the loop ends and main shuts down. A modal dialog
    // runs a loop of its own (and the code after it would go on), so there,
    // or when the main loop has not ended a second later, the shut-down
    // runs here and the process ends.
    const bool inMainLoop = GetMainLoop() && wxEventLoopBase::GetActive() == GetMainLoop();
    if (endSignalTicks_++ == 0) {
      Log().Info(Fmt("Signal {}: shutting down", g_endSignal.load()));
      if (inMainLoop) {
        ExitMainLoop();
        return;
      }
    } else if (endSignalTicks_ <= 5 && inMainLoop) {
      return;
    }
    Shutdown();
    std::fflush(nullptr);
    ::_exit(0);
  });
  endSignalTimer_->Start(200);
  try {
    // 1. The toolkit's own messages go to standard error.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxMessageOutput::Set(new wxMessageOutputStderr);
    wxInitAllImageHandlers();

    // 2. Interface language, before the settings exist.
    I18nResult lang = i18n(ReadStoredLanguage(), InstallPath({"locale"}), TarnBuild::GetEnv);

    // 3. Names that place the configuration store and the data folder.
    SetAppName("Kestrel");
    SetAppDisplayName("Kestrel");
    SetVendorName("Tarnsoft");
    SetVendorDisplayName("Tarn");

    // 4. Folders.
    DOCUMENTS_DIR = wxStandardPaths::Get().GetDocumentsDir().utf8_string();
    APPDATA_DIR = wxStandardPaths::Get().GetUserDataDir().utf8_string();
    App().DOCUMENTS_DIR = DOCUMENTS_DIR;
    App().APPDATA_DIR = APPDATA_DIR;

    // 5. The HTTP client trusts the installation's certificate bundle.
    std::string bundle = InstallPath({"cacert.pem"});
    if (fs::exists(bundle)) {
      ::setenv("CURL_CA_BUNDLE", bundle.c_str(), 1);
      ::setenv("SSL_CERT_FILE", bundle.c_str(), 1);
    }

    // 6. Splash window.
    ShowSplash();

    // 7. Logging, and the hook for uncaught errors.
    log::Setup({TarnBuild::LEVEL(), TarnBuild::ANNOYING(), APPDATA_DIR});
    log::SetUncaughtReporter([this](const std::string& details) { ReportUncaught(details); });
    Log().Debug(lang.catalogue ? Fmt("Start-up: catalogue language {}", *lang.catalogue)
                               : std::string("Start-up: no catalogue, texts in English"));

    // 8. Start banner.
    for (const auto& line : StartBanner()) Log().Info(line);
    // What runs killed or cut off from their display left in the temporary
    // folder goes, beside the start.
    if (!leftovers_.joinable())
      leftovers_ = std::jthread([] {
        for (const auto& folder : RemoveLeftTempFolders(SessionTempPrefixes()))
          Log().Debug(Fmt("Removed the folder {} of an earlier run", folder));
      });

    // 9. The widget-inspection tool, on Ctrl+Alt+I, below the release level.
    inspectorHotKey_.reset();
    if (TarnBuild::LEVEL() < TarnBuild::REL) inspectorHotKey_ = std::make_unique<InspectorHotKey>();

    // 10. Settings.
    Log().Debug("Start-up: loading the settings");
    try {
      WxHost host;
      settings = Settings::getInstance(InstallPath({"settings.js"}), &host);
    } catch (const SettingsError& e) {
      CloseSplash();
      WxHost().MessageBox(e.what(), Translate("Kestrel"), MB_OK | MB_ICON_ERROR);
      throw StartupAbort{1};
    }
    App().settings = settings;

    // 11. Locale.
    SetLocale(lang.language);

    // 12.
    CloseSplash();
    ReportUnwritableFolders();

    // 13. Controller.
    Log().Debug("Start-up: making the controller");
    controller = std::make_unique<IDEController>(settings);
    App().controller = controller.get();
    controller->SetDeployLocation([c = controller.get()] { return kestrel::deploy_location(*c); });

    // 14. Command line, before any server starts.
    if (!ParseCommandLine(args)) throw StartupAbort{exitCode_};
    // The servers start and the window is made meanwhile. A name the open
    // refuses is never read.
    if (const std::string start = AbsoluteProjectPath(controller->StartProject(projectFile));
        !start.empty() && IDEController::IsValidFileName(fs::path(start).filename().string()))
      TarnLoader::PrefetchProject(start);

    // 15. Hot-reload server.
    Log().Debug("Start-up: starting the hot-reload server");
    hotreload_server = std::make_unique<HotReloadServer>();
    local_server = std::make_unique<LocalServer>();  // only its paths; it starts below
    // Only pages of the local static server may connect.
    hotreload_server->SetOriginPort([ls = local_server.get()] { return ls->port(); });
    hotreload_server->start(2.0);
    App().hotreload_server = hotreload_server.get();

    // 16 and 17 together: the tool service loads while the local static
    // server starts, and its port is read after the server's. A failing
    // server start ends the service's child with it.
    Log().Debug("Start-up: starting the local server");
    auto pendingService = SpawnToolService(InstallPath({"node", "bin", TarnBuild::WIN ? "node.exe" : "node"}),
                                           InstallPath({"node", "tarnserve.js"}));

    // 16. Local static server.
    local_server->firstLineLimit = staticServerLimit;
    auto [port, folder] = local_server->start(settings->staticPort);
    if (port != settings->staticPort) settings->staticPort = 0;
    App().local_server = local_server.get();

    // 17. Tool service.
    ToolService service = AwaitToolService(std::move(pendingService), toolServiceLimit);
    node = std::move(service.child);
    node_port = service.port;
    App().node_port = node_port;

    // 18. Update check; silent when it fails.
    Log().Debug("Start-up: update check");
    if (settings->updateServer.empty()) {
      Log().Debug("No update server configured; no update check");
    } else {
      try {
        if (new_version_available(settings->updateServer, updateLimits.startupSeconds).newer) {
          UpdateDialog dialog(nullptr, settings->updateServer, settings->helpWiki, updateLimits.dialogSeconds);
          dialog.ShowModal();
        }
      } catch (const VersionError&) {
      }
    }

    // The keyword and call-tip tables, in the interface language now installed.
    InitLanguageTables();

    // 19. Main window.
    Log().Debug("Start-up: opening the main window");
    frame_ = new MainFrame(nullptr, *controller, settings, projectFile);
    // Dialogs of the layers beside the main window join its command table here.
    frame_->commands["OnMenuHelpCheckForUpdates"] = [this](wxCommandEvent&) {
      UpdateDialog dialog(frame_, settings->updateServer, settings->helpWiki, updateLimits.dialogSeconds);
      dialog.CentreOnParent();
      dialog.ShowModal();
      controller->Message(frame_, IDECMessages::MSG_REFRESH);
    };
    frame_->projectCommands->newProjectDialog = [this]() -> std::optional<Json> {
      auto results = RunNewProjectDialog(frame_, *controller);
      if (!results) return std::nullopt;
      return Json(*results);
    };
    frame_->projectCommands->openSampleDialog = [this]() {
      const OpenSampleOutcome outcome = RunOpenSampleDialog(frame_, *controller);
      return SampleChoice{outcome.path, outcome.size};
    };
    frame_->commands["OnMenuHelpAboutMenu"] = [this](wxCommandEvent&) {
      About dialog(frame_, APPDATA_DIR);
      dialog.ShowModal();
      controller->Message(frame_, IDECMessages::MSG_REFRESH);
    };
    // The command keeps the window it showed.
    controller->SetChatDialog([this, shown = std::make_shared<wxWeakRef<ChatGPTDialog>>()] {
      ShowChatGPTDialog(frame_, *controller, *shown);
    });
    frame_->commands["OnMenuToolsPreferencesMenu"] = [this](wxCommandEvent&) {
      if (RunPreferences(frame_, *controller)) controller->ShowDeployLocation();
      controller->Message(frame_, IDECMessages::MSG_REFRESH);
    };
    controller->SetFindDialogMaker([this](IDEController& c) -> IFindDialog* { return new Find(frame_, c); });
    InstallDeployTargets(*frame_, *controller);
    // A code view's Settings command: the preferences on their Code tab.
    controller->SetCodePreferences([this](wxWindow* over) { RunPreferences(over, *controller, true); });
    InstallGaleCommands(*frame_, *controller);
    SetTopWindow(frame_);
    frame_->Show();
    return true;
  } catch (const StartupAbort& abort) {
    exitCode_ = abort.exitCode;
  } catch (...) {
    CloseSplash();
    log::ExceptionLogger(std::current_exception());
    exitCode_ = 1;
  }
  StopChildren();
  return false;
}

void Kestrel::ReportUnwritableFolders() {
  std::vector<std::string> lines;
  for (const std::string& folder : {APPDATA_DIR, fs::path(TarnConfig::StoreFile()).parent_path().string()}) {
    if (folder.empty()) continue;
    std::string problem = FolderWriteProblem(folder);
    if (problem.empty()) continue;
    Log().Warning(Fmt("Cannot write in {}: {}", folder, problem));
    std::string line = folder + " (" + problem + ")";
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
  }
  if (lines.empty()) return;
  std::string text = Translate("Kestrel cannot write in these folders, so settings and logs will not be kept:");
  for (const auto& line : lines) text += "\n" + line;
  WxHost().MessageBox(text, Translate("Kestrel"), MB_OK | MB_ICON_WARNING);
}

void Kestrel::ShowSplash() {
  wxString path = wxString::FromUTF8(InstallPath({"images", "splash.png"}));
  wxBitmap bitmap;
  if (!fs::exists(path.utf8_string()) || !bitmap.LoadFile(path, wxBITMAP_TYPE_PNG)) {
    Log().Warning("No splash image at " + path.utf8_string());
    return;
  }
  splash_ = new wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 0, nullptr, wxID_ANY,
                               wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxSTAY_ON_TOP);
  splash_->Update();
  ProcessPendingEvents();
  wxYield();
}

void Kestrel::CloseSplash() {
  if (!splash_) return;
  splash_->Destroy();
  splash_ = nullptr;
}

void Kestrel::SetLocale(int fromI18n) {
  int lang = ChooseLocaleLanguage(fromI18n, settings->language, wxLocale::GetSystemLanguage());
  Log().Debug(Fmt("Start-up: locale language {}", wxLocale::GetLanguageCanonicalName(lang).utf8_string()));
  locale_ = std::make_unique<wxLocale>();
  {
    wxLogNull quiet;  // a locale the system lacks is no reason to stop
    locale_->Init(lang, wxLOCALE_DONT_LOAD_DEFAULT);
  }
  LetGettextFollowLanguage();  // a system without the language's locale still gets GTK's texts in it
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8((fs::current_path() / "localewx").string()));
  if (auto* t = wxTranslations::Get()) t->AddStdCatalog();
}

bool Kestrel::ParseCommandLine(const std::vector<std::string>& args) {
  Log().Debug("Start-up: reading the command line");
  std::vector<wxString> store;
  for (const auto& a : args) store.push_back(wxString::FromUTF8(a));
  std::vector<wxChar*> raw;
  for (auto& s : store) raw.push_back(const_cast<wxChar*>(s.wc_str()));
  wxCmdLineParser parser(static_cast<int>(raw.size()), raw.data());
  parser.AddSwitch("h", "help", _("show this help message and exit"), wxCMD_LINE_OPTION_HELP);
  parser.AddSwitch("", "ftp-active", _("use active FTP as opposed to passive"));
  parser.AddParam("projfile.project", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
  parser.SetSwitchChars("-");
  switch (parser.Parse(true)) {
    case 0:
      break;
    case -1:
      exitCode_ = 0;
      return false;  // help: the usage was printed
    default:
      exitCode_ = 2;
      return false;  // the usage and the error went to stderr
  }
  controller->UseActiveFtp(parser.Found("ftp-active"));
  // Against the folder the program was started in, before anything changes it.
  if (parser.GetParamCount() > 0) projectFile = AbsoluteProjectPath(parser.GetParam(0).utf8_string());
  return true;
}

void Kestrel::StopChildren() {
  if (local_server) {
    local_server->stop();
    Log().Debug("Shut-down: local server stopped");
  }
  if (node) {
    node->Kill();
    node.reset();
    Log().Debug("Shut-down: tool service ended");
  }
}

void Kestrel::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  if (endSignalTimer_) endSignalTimer_->Stop();
  inspectorHotKey_.reset();
  GaleBuilderThread::CancelAll();
  StopChildren();
  if (controller) controller->RemoveSessionFolders();
  if (leftovers_.joinable()) leftovers_.join();
  if (settings) {
    if (!settings->SaveSettings()) Log().Error("The settings could not be saved completely");
    Log().Debug("Shut-down: settings saved");
  }
}

void Kestrel::ReportUncaught(const std::string& details) {
  if (TarnBuild::LEVEL() >= TarnBuild::REL) return;
  wxString message = wxString::FromUTF8(
      Translate("An unexpected error has occurred.  You may want to save your work and restart Kestrel.  If this "
                "error persists, you may want to contact support with the details.") +
      "\n\n" + details);
  ClipboardMessageDialog dialog(nullptr, message, wxString::FromUTF8(Translate("An unexpected error has occurred.")));
  dialog.ShowModal();
}

bool Kestrel::OnExceptionInMainLoop() {
  const std::exception_ptr error = std::current_exception();
  log::ExceptionLogger(error);  // below the release level this shows the details
  // A user command that failed is never silent: at the release level the user
  // gets the error's own text.
  if (TarnBuild::LEVEL() >= TarnBuild::REL) ShowUserError(GetTopWindow(), error);
  return true;  // the event loop goes on
}

void Kestrel::OnUnhandledException() { log::ExceptionLogger(std::current_exception()); }

void Kestrel::MacOpenFile(const wxString&) {}  // only the command line's project opens at start

void Kestrel::MacReopenApp() {
  if (auto* top = GetTopWindow()) top->Raise();
}

}  // namespace kestrel
