// The command table of the main window: the help, tools and view commands,
// and the entries of features built elsewhere, which only log until their
// owners replace them. The File and Project commands come from
// ProjectCommands.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/UserError.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "core/dialogs/WxHost.h"
#include "editors/WorkPanel.h"
#include "frame/GitRemote.h"
#include "frame/MainFrame.h"
#include "model/generate/Generator.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
// Fills the two tables that the menus work from: `commands` with lambdas that forward to a member
// function or open a page, and `rules` with checks that enable or grey an item. The constructor
// runs both installers before it builds the menu bar. Help pages take one of two paths, a document
// below the install folder or a base address from the settings joined with a path, and both end in
// `openBrowser`. The GitHub commands start from the folder of the current project and do nothing
// when no project is open.
const log::Logger& Log() { return log::GetLogger("MainFrame"); }

// Outside web tools; not the product's own services.
constexpr const char* BOOTSTRAP3_CUSTOMIZER = "https://getbootstrap.com/docs/3.4/customize/";
constexpr const char* BOOTSTRAP4_BUILDER = "https://bootstrap.build/";
constexpr const char* THEMEROLLER = "https://themeroller.jquerymobile.com/index.php";

}  // namespace

void MainFrame::InstallCommands() {
  // The run and deploy entries go in first, so an assignment below with the same name would
  // replace one of them.
  InstallRunCommands();

  commands["OnMenuAction"] = [this](wxCommandEvent& e) { OnMenuAction(e); };
  commands["OnMenuViewTogglePane"] = [this](wxCommandEvent& e) { OnMenuViewTogglePane(e); };
  commands["OnSizeToGrid"] = [this](wxCommandEvent& e) { OnSizeToGrid(e); };
  // An empty layout makes InitPerspective take the default one, and `false` also brings a
  // maximized window back to its normal size.
  commands["OnMenuViewResetPanels"] = [this](wxCommandEvent&) { InitPerspective({}, DEFAULT_SIZE, false); };
  commands["OnCloseOther"] = [this](wxCommandEvent&) {
    if (Work) Work->OnCloseOther();
  };
  commands["OnMenuViewDesignGrid"] = [this](wxCommandEvent&) { OnMenuViewDesignGrid(); };
  commands["OnViewESLint"] = [this](wxCommandEvent&) { OnViewESLint(); };

  // Installed documents.
  commands["OnMenuHelpReadmeMenu"] = [this](wxCommandEvent&) { OpenInstalled({"docs", "Readme.htm"}); };
  commands["OnMenuHelpLanguageReferenceMenuOffline"] = [this](wxCommandEvent&) {
    OpenInstalled({"docs", "wiki", "Language_reference.html"});
  };
  commands["OnMenuHelpTarnsoftXHandbookMenuOffline"] = [this](wxCommandEvent&) {
    OpenInstalled({"docs", "wiki", "Handbook.html"});
  };
  commands["OnMenuHelpTechnotesMenu"] = [this](wxCommandEvent&) { OpenInstalled({"docs", "wiki", "Tech_Notes.html"}); };
  commands["OnMenuHelpTutorialsMenu"] = [this](wxCommandEvent&) { OpenInstalled({"docs", "wiki", "Tutorials.html"}); };
  // Online pages, from the address settings; an empty one is named to the user.
  auto online = [this](const std::string& key, const std::string& path) {
    // The setting is read when the item is chosen, so a changed address works without a restart. A
    // value that is missing or no string counts as empty.
    const Json value = settings->Get(key);
    const std::string base = value.is_string() ? value.get<std::string>() : std::string();
    if (base.empty())
      ShowMessageBox(wxString::FromUTF8(EmptyAddressMessage(key)), "Kestrel", wxOK | wxICON_INFORMATION, this);
    // Also reached after the message about an empty address; OpenOnline then logs it and returns
    // without starting a browser.
    OpenOnline(base, path);
  };
  // `online` is captured by copy because the local variable is gone once InstallCommands returns,
  // while the command stays in the table.
  commands["OnMenuHelpLanguageReferenceMenu"] = [online](wxCommandEvent&) {
    online("helpWiki", "/Category:Language_Reference");
  };
  commands["OnMenuHelpTarnsoftXHandbookMenu"] = [online](wxCommandEvent&) { online("helpWiki", "/Handbook"); };
  commands["OnMenuHelpWiki"] = [online](wxCommandEvent&) { online("helpWiki", ""); };
  commands["OnMenuHelpWebBoard"] = [online](wxCommandEvent&) { online("helpForum", ""); };
  commands["OnMenuHelpTarnsoftBlog"] = [online](wxCommandEvent&) { online("helpBlog", ""); };
  commands["OnMenuHelpTarnsoftWebsiteMenu"] = [online](wxCommandEvent&) { online("helpWebsite", "/app"); };
  // The language is looked up at each click, not when the table is filled.
  commands["OnMenuHelpVideosMenu"] = [this, online](wxCommandEvent&) {
    online(settings->language == "ar" ? "helpVideosArabic" : "helpVideos", "");
  };

  commands["OnMenuToolsBootstrapTheme"] = [this](wxCommandEvent&) { openBrowser(BOOTSTRAP3_CUSTOMIZER); };
  commands["OnMenuToolsBootstrapTheme4"] = [this](wxCommandEvent&) { openBrowser(BOOTSTRAP4_BUILDER); };
  commands["OnMenuToolsThemeRoller"] = [this](wxCommandEvent&) { openBrowser(THEMEROLLER); };
  commands["basic2js"] = [this](wxCommandEvent&) {
    if (controller.GetCurrent()) controller.generator().basic2js();
  };
  commands["OnMenuToolsGitHubDesktop"] = [this](wxCommandEvent&) { OnMenuToolsGitHubDesktop(); };
  commands["OnMenuToolsGitHubWebsite"] = [this](wxCommandEvent&) { OnMenuToolsGitHubWebsite(); };
}

void MainFrame::InstallRules() {
  rules["OnDisplayDesignGrid"] = [this](wxUpdateUIEvent& e) { OnDisplayDesignGrid(e); };
  rules["OnDisplaySizeToGrid"] = [this](wxUpdateUIEvent& e) { OnDisplaySizeToGrid(e); };
  rules["CanManageGaleApp"] = [this](wxUpdateUIEvent& e) {
    // The order of the tests matters: the project must exist before its children are read, and the
    // list must not be empty before `front()` is taken. The app id is that of the first child.
    const TarnObjectPtr project = controller.GetCurrent();
    bool enable = project && !settings->gale_email.empty() && !project->Children().empty() &&
                  !project->Children().front()->GetText("galeAppId").empty();
    e.Enable(enable);
  };
  rules["CanGetGaleBuilderStatus"] = [this](wxUpdateUIEvent& e) { e.Enable(controller.GetCurrent() != nullptr); };
}

void MainFrame::OpenInstalled(const std::vector<std::string>& parts) {
  fs::path p = TarnBuild::INSTALL_DIR();
  for (const auto& part : parts) p /= part;
  // A missing document is only logged; the user sees no message and no browser opens.
  if (!fs::exists(p)) {
    Log().Warning("Missing installed document " + p.string());
    return;
  }
  openBrowser(wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(p.string()))).utf8_string());
}

void MainFrame::OpenOnline(const std::string& base, const std::string& path) {
  if (base.empty()) {
    Log().Info("No address is set for this page" + (path.empty() ? std::string() : " (" + path + ")"));
    return;
  }
  // Trailing slashes go only when a path follows, since the paths passed in begin with their own:
  // "wiki//" and "/Handbook" give "wiki/Handbook". With an empty path the base is opened exactly
  // as it was set.
  std::string address = base;
  while (!path.empty() && !address.empty() && address.back() == '/') address.pop_back();
  openBrowser(address + path);
}

void MainFrame::OnMenuToolsGitHubDesktop() {
  const TarnObjectPtr project = controller.GetCurrent();
  if (!project) return;
  // Made absolute first, because a bare file name has an empty parent path and no folder would be
  // passed on.
  const std::string folder = fs::absolute(fs::path(project->GetText("filename"))).parent_path().string();
  // `runProgram` waits for the program and answers -1 when it cannot be started, so a missing
  // command and a failing one lead to the same message.
  if (runProgram({"github", folder}) != 0)
    ShowMessageBox(_("Please verify GitHub Desktop is installed. Also, have you done 'Install Command Line Tool' from "
                     "Github Desktop?"),
                   "Kestrel", wxOK, this);
}

void MainFrame::OnMenuToolsGitHubWebsite() {
  const TarnObjectPtr project = controller.GetCurrent();
  if (!project) return;
  const fs::path config = fs::absolute(fs::path(project->GetText("filename"))).parent_path() / ".git" / "config";
  // Also false when `.git` is a file instead of a folder, as in a linked worktree; the user then
  // gets the same message as without git.
  if (!fs::is_regular_file(config)) {
    ShowMessageBox(_("Cannot find git config for project. Is this project set up for GitHub?"), "Kestrel", wxOK, this);
    return;
  }
  std::ifstream in(config, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Empty when the config names no url for the remote "origin"; that case is logged without a
  // message box.
  const auto url = OriginUrl(text.str());
  if (!url) {
    Log().Error("No url of remote \"origin\" in " + config.string());
    return;
  }
  const std::string address = RemoteWebAddress(*url);
  // The remote's text comes from the project's own config, so the converted address is checked
  // once more and anything that is no web address stays out of the browser.
  if (!IsWebAddress(address)) {
    Log().Warning("The project's remote is no web address; not opened: " + address);
    return;
  }
  openBrowser(address);
}

// Goes through the controller instead of writing the setting here; the new value is the opposite
// of the stored one.
void MainFrame::OnMenuViewDesignGrid() { controller.change_setting("ide_designGrid", !settings->ide_designGrid); }

void MainFrame::OnViewESLint() {
  // Replaces an open report with a new dialog holding the same text, centred on the screen.
  // Without a visible report nothing happens.
  ClipboardMessageDialog* old = controller.EslintReport();
  if (!old || !old->IsShown()) return;
  // Copied before the old dialog is destroyed, as its text control goes with it.
  const wxString text = old->text ? old->text->GetValue() : wxString();
  old->Close();
  old->Destroy();
  auto* fresh = new ClipboardMessageDialog(this, text, "ESLint");
  fresh->CentreOnScreen();
  // Hands the new dialog to the controller in place of the destroyed one, so that the next call
  // does not find a dead pointer.
  controller.KeepEslintReport(fresh);
  fresh->Show();
}

}  // namespace kestrel
