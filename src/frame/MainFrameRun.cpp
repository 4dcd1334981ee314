// The Run menu, the Run button and the deploy-target chooser: choosing a
// target, the deploy flow (confirm, commit, save, run the target, report),
// the run in the desktop browser with hot reload, and the Electron and
// deployment-check commands.
#include <filesystem>

#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>
#ifdef __WXMSW__
#include <wx/msw/registry.h>
#endif

#include "core/controller/AppContext.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/config/SettingsSchema.h"
#include "core/controller/IDEController.h"
#include "core/dialogs/WxHost.h"
#include "net/CheckDeployment.h"
#include "net/HotReloadServer.h"
#include "net/LocalServer.h"
#include "frame/MainFrame.h"
#include "frame/ProjectCommands.h"
#include "model/generate/DeployError.h"
#include "platform/Http.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("MainFrame"); }

// A fresh deploy-server record: every field of the schema's template with its default.
SettingsRecord NewServerRecord() {
  // If the schema cannot be read or lacks a step of the path, the record keeps what was filled so
  // far plus "deploymode", and only a warning is logged.
  SettingsRecord record;
  try {
    const Json schema = Json::parse(SettingsSchemaText());
    // `at` throws for a missing key, which lands in the catch below. The "deploy" section has to
    // be in the last element of the schema for this to find it.
    const Json& templ = schema.back().at("deploy").at("items").at("servers").at("template");
    for (auto it = templ.begin(); it != templ.end(); ++it) {
      const Json def = it.value().value("defaultVal", Json(""));
      // Record values are strings. A text default is taken as it is, any other is stored as its
      // JSON text, so 21 becomes "21" and true becomes "true".
      record[it.key()] = def.is_string() ? def.get<std::string>() : def.dump();
    }
  } catch (const std::exception& e) {
    Log().Warning(std::string("No deploy server template: ") + e.what());
  }
  // Written after the template's fields so that it wins over a default for the same key.
  record["deploymode"] = "";
  return record;
}

// The main window's message boxes speak as the rest of the program.
int Box(wxWindow* parent, const std::string& text, const std::string& caption, long style) {
  return ShowMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), style | wxCENTRE, parent);
}

void LogDeployError(const DeployError& e) {
  Log().Warning(e.source());
  Log().Warning(e.data());
}
}  // namespace

// Fills `commands` and `rules` under the names the Run menu's table uses, and gives the project
// commands their deploy hooks. The target functions are tested when called, not here, so they may
// be set later.
void MainFrame::InstallRunCommands() {
  commands["OnDeployChoice"] = [this](wxCommandEvent&) { OnDeployChoice(); };
  commands["OnToolClickStart"] = [this](wxCommandEvent&) { OnToolClickStart(); };
  commands["OnMenuRunDeployMenu"] = [this](wxCommandEvent&) { OnMenuRunDeployMenu(); };
  commands["OnMenuRunRefreshDeployMenu"] = [this](wxCommandEvent&) { OnMenuRunDeployMenu(true, DEP_SFTP); };
  commands["OnMenuRunStartInDesktopBrowserMenu"] = [this](wxCommandEvent&) { OnMenuRunStartInDesktopBrowserMenu(); };
  // This and the next two entries store the mode before the flow starts, so it stays chosen even
  // if the user then declines the confirmation. The explicit target keeps the chooser out of the
  // decision.
  commands["OnMenuRunDeployGale"] = [this](wxCommandEvent&) {
    SetDeployMode("gale");
    OnMenuRunDeployMenu(false, DEP_GALE);
  };
  commands["OnMenuRunDeploySFTP"] = [this](wxCommandEvent&) {
    SetDeployMode("sftp");
    OnMenuRunDeployMenu(false, DEP_SFTP);
  };
  commands["OnMenuRunDeployLocal"] = [this](wxCommandEvent&) {
    SetDeployMode("local");
    OnMenuRunDeployMenu(false, DEP_LOCAL);
  };
  // Shared by Run and Make. The project test comes before the guard and the save, so without a
  // project nothing is touched.
  auto electron = [this](const char* mode) {
    if (deploying_) return;
    if (!controller.GetCurrent()) {
      Box(this, Translate("No project is open"), "Kestrel", wxOK | wxICON_ERROR);
      return;
    }
    // Holds `deploying_` until the lambda ends, also when an exception leaves it, and keeps other
    // deploys from starting meanwhile.
    auto busy = deploying_.Guard();
    CommitAndSave();
    if (targets.ElectronDeploy)
      targets.ElectronDeploy(mode);
    else
      Log().Info("ElectronDeploy: not available");
  };
  commands["OnMenuRunElectronRun"] = [electron](wxCommandEvent&) { electron("Run"); };
  commands["OnMenuRunElectronMake"] = [electron](wxCommandEvent&) { electron("Make"); };
  commands["OnMenuRunDebuggerMenu"] = [this](wxCommandEvent&) {
    const fs::path page = fs::path(TarnBuild::INSTALL_DIR()) / "docs" / "wiki" / "Using_the_Chrome_Debugger.html";
    openBrowser("file://" + page.string());
  };
  commands["OnMenuRunCheckDeployment"] = [this](wxCommandEvent&) { OnMenuRunCheckDeployment(); };
  // The Save commands deploy through the same flow when deployOnSave is on.
  projectCommands->deploy = [this] { OnMenuRunDeployMenu(); };
  projectCommands->terminateElectron = [this] {
    if (targets.EndElectron) targets.EndElectron();
  };
  rules["CanRefreshDeploy"] = [this](wxUpdateUIEvent& e) { e.Enable(CanRefreshDeploy()); };
}

// The first server record doubles as the global entry and holds the mode. No record or no such
// field gives an empty string.
std::string MainFrame::DeployMode() const {
  if (settings->deploy_servers.empty()) return {};
  auto it = settings->deploy_servers.front().find("deploymode");
  return it == settings->deploy_servers.front().end() ? std::string() : it->second;
}

void MainFrame::SetDeployMode(const std::string& mode) {
  // A first choice on an empty list makes the global entry the schema describes.
  if (settings->deploy_servers.empty()) settings->deploy_servers.push_back(NewServerRecord());
  settings->deploy_servers.front()["deploymode"] = mode;
}

// A refresh needs an open project, the stored mode "sftp" and the controller's word that a deploy
// took place since a file was last added.
bool MainFrame::CanRefreshDeploy() const {
  return controller.GetCurrent() && DeployMode() == "sftp" && controller.DeployedSinceFileAdded();
}

void MainFrame::OnDeployChoice() {
  const int choice = deploy_choice->GetSelection();
  ModeFromChooser(choice);
  settings->ide_deployChooser = choice;
  SetStatusText(DeployLocation(), 1);
}

// Choices outside these four, such as refresh or GaleBuilder, leave the stored mode as it was.
void MainFrame::ModeFromChooser(int choice) {
  if (choice == DEP_GALE)
    SetDeployMode("gale");
  else if (choice == DEP_SFTP)
    SetDeployMode("sftp");
  else if (choice == DEP_LOCAL)
    SetDeployMode("local");
  else if (choice == DEP_DESKTOP)
    SetDeployMode("desktop");
}

// The plain and refresh branches pass no target, so OnMenuRunDeployMenu reads the same chooser
// again.
void MainFrame::OnToolClickStart() {
  const int choice = deploy_choice->GetSelection();
  if (choice == DEP_DESKTOP)
    OnMenuRunStartInDesktopBrowserMenu();
  else if (choice == DEP_REFRESH)
    OnMenuRunDeployMenu(true);
  else if (choice == DEP_GALEBUILDER)
    RunCommand("OnMenuRunNativeAppGaleMenu");
  else
    OnMenuRunDeployMenu();
}

// The commit goes first so that the save includes it. Samples are never saved from here. Callers
// hold `deploying_` during this call: a save may itself ask for a deploy through the hook set in
// InstallRunCommands, and that nested request is then turned away.
void MainFrame::CommitAndSave() {
  controller.Message(this, IDECMessages::MSG_COMMIT);
  const TarnObjectPtr project = controller.GetCurrent();
  if (settings->saveOnDeploy && project && !Truthy(project->GetProperty("_sample"))) projectCommands->SaveProject();
}

// A negative `mode` means "take the chooser's selection". `refresh` only reaches the FTP/SFTP
// upload; the other targets ignore it.
void MainFrame::OnMenuRunDeployMenu(bool refresh, int mode) {
  if (deploying_) {
    Log().Info("A deploy is running; the new one does not start");
    return;
  }
  if (mode < 0) mode = deploy_choice->GetSelection();
  // Refresh is no target of its own: it repeats the last one. If none is recorded, the value is
  // negative and the call ends quietly.
  if (mode == DEP_REFRESH) {
    mode = DEP_LASTMODE;
    if (mode < 0) return;
  }
  // Recorded before the question below, so a declined deploy also counts as the last target.
  DEP_LASTMODE = mode;
  // Only the two targets that send the app to a server ask first.
  if (mode == DEP_GALE || mode == DEP_SFTP) {
    const std::string modename = mode == DEP_GALE ? Translate(" to GaleServer") : Translate(" to FTP/SFTP");
    if (Box(this, Substitute(Translate("OK to deploy{modename} now?"), "{modename}", modename), "Kestrel",
            wxOK | wxCANCEL) != wxOK)
      return;
  }
  // An optional, so that the guard can be dropped before the method ends.
  std::optional<Blocker::Scope> busy(deploying_.Guard());
  SetStatusText(DeployLocation(), 1);
  CommitAndSave();
  // Both commit and save once more themselves.
  if (mode == DEP_DESKTOP || mode == DEP_GALEBUILDER) {
    // OnMenuRunStartInDesktopBrowserMenu refuses to start while `deploying_` is set, so the guard
    // has to go before the hand-over.
    busy.reset();
    if (mode == DEP_DESKTOP)
      OnMenuRunStartInDesktopBrowserMenu();
    else
      RunCommand("OnMenuRunNativeAppGaleMenu");
    return;
  }
  std::optional<std::string> index;
  bool uploaded = false;
  try {
    if (mode == DEP_LOCAL) {
      if (!targets.LocalDeploy) {
        Log().Info("LocalDeploy: not available");
        return;
      }
      std::string path = targets.LocalDeploy(std::nullopt, true, true, std::nullopt);
      // A leading "/" or a colon as second character, as in "C:", marks an absolute path. Anything
      // else is put under the current directory: "out/index.html" in "/home/me" becomes
      // "/home/me/out/index.html". LaunchBrowser needs the full path to form a file address.
      if (!(path.rfind("/", 0) == 0 || (path.size() > 1 && path[1] == ':')))
        path = fs::current_path().string() + "/" + path;
      index = path;
    } else if (mode == DEP_GALE) {
      if (!targets.GaleDeploy) {
        Log().Info("GaleDeploy: not available");
        return;
      }
      targets.GaleDeploy();
      return;  // the hosting deploy shows its own result
    } else {
      // A missing `deploy_server` function yields empty strings and so ends in the same message as
      // an undefined server.
      const auto [server, protocol] =
          targets.deploy_server ? targets.deploy_server() : std::pair<std::string, std::string>();
      if (server.empty()) {
        Box(this, Translate("Cannot deploy to undefined server"), "Kestrel", wxOK);
        return;
      }
      // Every protocol other than "sftp" goes to the FTP function.
      auto& deploy = protocol == "sftp" ? targets.SftpDeploy : targets.FtpDeploy;
      if (!deploy) {
        Log().Info("FtpDeploy/SftpDeploy: not available");
        return;
      }
      deploy(refresh);
      uploaded = true;
    }
  } catch (const DeployError& e) {
    LogDeployError(e);
    SetStatusText(e.source(), 0);
    Box(this,
        Substitute(Substitute(Translate("Deployment failed - {exception}: {data}"), "{exception}", e.source()),
                   "{data}", e.data()),
        "Kestrel", wxOK);
    return;
  }
  // Set only by the local deploy, whose result can be opened directly. An upload gets a plain
  // notice instead.
  if (index) {
    const int answer =
        Box(this, Substitute(Translate("You can now run your app from {url}\n\nVisit it now?"), "{url}", *index),
            Translate("Successful Deployment"), wxYES_NO | wxICON_QUESTION | wxCENTRE);
    if (answer == wxYES) {
      SetStatusText(Translate("Launching browser"), 0);
      LaunchBrowser(*index, true);
      SetStatusText(Translate("Ready"), 0);
    }
  } else if (uploaded) {
    Box(this, Translate("You can now run your app from your server."), "Kestrel", wxOK);
  }
}

void MainFrame::ReportGaleError(const std::string& errorType, const std::string& message) {
  Log().Warning(errorType + ": " + message);
  // The comparison is exact, so this text has to match the server's message to the letter for the
  // credentials hint to appear.
  if (message == "Invalid login.")
    Box(this, Translate("Please enter your credentials in the GaleServer tab of Preferences."), "Kestrel", wxOK);
  else
    Box(this,
        Substitute(
            Substitute(Translate("Deployment galeserver failed - {exception}: {data}"), "{exception}", errorType),
            "{data}", message),
        "Kestrel", wxOK);
}

// Deploys into the local server's folder, then either reloads pages already connected or opens a
// browser. The project is committed and saved before the server is checked, so that happens even
// if the run cannot go on.
void MainFrame::OnMenuRunStartInDesktopBrowserMenu() {
  if (deploying_) {
    Log().Info("A deploy is running; the desktop run does not start");
    return;
  }
  auto busy = deploying_.Guard();
  SetDeployMode("desktop");
  SetStatusText(DeployLocation(), 1);
  CommitAndSave();
  SetStatusText(Translate("Deploying your project locally."), 0);
  LocalServer* server = App().local_server;
  HotReloadServer* hot = App().hotreload_server;
  if (!server || !server->running() || server->port() <= 0) {
    // Nowhere to serve the page from: say so rather than deploy beside the program.
    Log().Warning("Desktop run without a local server");
    SetStatusText(Translate("Ready"), 0);
    Box(this, Translate("The local web server is not running, so the app cannot be started in the browser."), "Kestrel",
        wxOK);
    return;
  }
  if (!targets.LocalDeploy) {
    Log().Info("LocalDeploy: not available");
    return;
  }
  std::string index;
  try {
    // Without a hot reload server on a valid port the deploy gets no port at all, rather than 0.
    const std::optional<int> port = hot && hot->port() > 0 ? std::optional<int>(hot->port()) : std::nullopt;
    index = targets.LocalDeploy(server->folder(), true, true, port);
  } catch (const DeployError& e) {
    Box(this,
        Substitute(Substitute(Translate("Local deployment failed - {exception}: {data}"), "{exception}", e.source()),
                   "{data}", e.data()),
        "Kestrel", wxOK);
    // Has to stay inside the catch block, where std::current_exception still refers to this error.
    log::ExceptionLogger(std::current_exception());
    return;
  }
  // A connected client means a page is already open, so it is reloaded and no further tab is
  // opened.
  if (hot && hot->clients() > 0) {
    hot->reload();
    return;
  }
  // Turns the deployed file's folder into a URL path. With the server folder "/srv/www",
  // "/srv/www/app/index.html" gives "app" and the page "/app/", while an index directly in the
  // folder gives "." and the page stays "/". generic_string keeps forward slashes on Windows.
  const fs::path rel = fs::path(index).parent_path().lexically_relative(fs::path(server->folder()));
  std::string page = "/";
  if (!rel.empty() && rel != ".") page += rel.generic_string() + "/";
  SetStatusText(Translate("Launching browser"), 0);
  LaunchBrowser(Fmt("http://127.0.0.1:{}{}", server->port(), page));
  SetStatusText(Translate("Ready"), 0);
}

void MainFrame::LaunchBrowser(const std::string& address, bool localFile) {
  std::string chrome, safari;
#ifdef __WXMSW__
  // Windows keeps a program's full path in the unnamed value of its App Paths key. A missing key
  // or value is logged and gives an empty path, which skips that browser.
  auto appPath = [](const wchar_t* key, const char* missing) {
    wxRegKey reg(wxRegKey::HKLM, wxString(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + key);
    wxString value;
    if (!reg.Exists() || !reg.QueryValue(wxString(), value)) {
      Log().Info(missing);
      return std::string();
    }
    return value.utf8_string();
  };
  chrome = appPath(L"chrome.exe", "Could not find chrome.exe.");
  safari = appPath(L"Safari.exe", "Could not find Safari.exe.");
#endif
  // Selects the overload of is_regular_file that reports errors here instead of throwing, so an
  // unreadable path just counts as absent.
  std::error_code ec;
  auto start = [](std::vector<std::string> argv) {
    // Owns the converted strings while `raw` points into them. It is filled completely first,
    // because growing it later could move the strings and leave those pointers dangling.
    std::vector<wxString> args;
    for (const auto& a : argv) args.push_back(wxString::FromUTF8(a));
    std::vector<const wchar_t*> raw;
    for (const auto& a : args) raw.push_back(a.wc_str());
    // wxExecute finds the end of the argument array by this null.
    raw.push_back(nullptr);
    wxExecute(const_cast<wchar_t**>(raw.data()), wxEXEC_ASYNC);
  };
  if (!chrome.empty() && fs::is_regular_file(chrome, ec)) {
    start({chrome, "--auto-open-devtools-for-tabs", address});
  } else if (!safari.empty() && fs::is_regular_file(safari, ec)) {
    start({safari, address});
  } else {
    openBrowser(localFile ? "file://" + address : address);
  }
}

void MainFrame::OnMenuRunCheckDeployment() {
  wxTextEntryDialog dialog(this, _("Please enter the URL of the deployment to check:"), _("Check Deployment"),
                           "http://");
  bool ok = false;
  std::string detail = Translate("URL not entered");
  if (dialog.ShowModal() == wxID_OK && dialog.GetValue() != "http://") {
    try {
      std::tie(ok, detail) = check_deployment(dialog.GetValue().utf8_string());
    } catch (const HttpError& e) {
      // An unreachable server is a failed check, not an unexpected error.
      ok = false;
      detail = e.what();
    }
  }
  if (ok)
    Box(this, Translate("Deployment checked successfully."), "Kestrel", wxOK);
  else
    Box(this, Substitute(Translate("Deployment check failed:\n\n{detail}"), "{detail}", detail), "Kestrel", wxOK);
}

}  // namespace kestrel
