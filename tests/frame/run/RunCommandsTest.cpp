/*
 * Drives the Run menu, toolbar button, shortcut keys and deploy chooser of a main window and
 * checks where they lead, what they ask and what they report. The fixture starts a static server
 * and a hot reload server and publishes both through App(). A test then builds its window with
 * MakeRecorded, whose targets just note their name in ran, or with MakeReal, which installs the
 * working targets. Answers to message boxes are queued in ModalAnswers before the command that
 * asks, and Texts returns what was shown.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/uiaction.h>

#include "DeployTestSupport.h"
#include "TestSupport.h"
#include "RunFixture.h"
#include "WxTestSupport.h"
#include "core/controller/AppContext.h"
#include "deploy/DeployTargets.h"
#include "deploy/RunTargets.h"
#include "editors/WorkPanel.h"
#include "frame/ProjectCommands.h"
#include "frame/TarnStatusBar.h"
#include "model/generate/DeployError.h"

namespace fs = std::filesystem;

namespace kestrel::test {

// The base fixture goes first, because the steps below use what it prepares, such as the settings.
void RunTest::SetUp() {
  FrameTest::SetUp();
  statics = std::make_unique<LocalServer>();
  hot = std::make_unique<HotReloadServer>();
  // The port is looked up when asked for, not here: the static server gets its port only when it
  // starts, further down. The lambda holds a plain pointer, so the static server must outlive the
  // hot reload server.
  hot->SetOriginPort([s = statics.get()] { return s->port(); });
  hot->start(2.0);
  statics->firstLineLimit = std::chrono::seconds(120);  // only ends a hung run
  // Port 0 lets the system pick a free one, so tests can run side by side; read the result with
  // port().
  statics->start(0);
  App().local_server = statics.get();
  App().hotreload_server = hot.get();
  settings->deploy_servers.clear();
}

// The window goes first, while both servers still exist. The shared pointers are cleared before
// the servers end, so App() is not left pointing at a dead one. The hot reload server is destroyed
// while the static server object, whose port its callback reads, is merely stopped.
void RunTest::TearDown() {
  FrameTest::TearDown();
  App().local_server = nullptr;
  App().hotreload_server = nullptr;
  statics->stop();
  hot.reset();
}

// Builds a window whose deploy targets do no work but append a word to ran, so a test can see
// which target was reached, how often and in what order.
MainFrame& RunTest::MakeRecorded() {
  const std::string file = SavedProject();
  controller->SetDeployLocation([c = controller.get()] { return deploy_location(*c); });
  MainFrame& f = Make(file);  // opened as the program opens it
  // A reference, so the assignments below change the window's own targets and not a copy.
  DeployTargets& t = f.targets;
  // The desktop run and the local deploy share this target and differ in the path: the desktop run
  // passes one, the local deploy leaves it empty.
  t.LocalDeploy = [this](std::optional<std::string> path, bool, bool, std::optional<int>) {
    ran.push_back(path ? "desktop" : "local");
    const std::string page = controller->GetCurrent()->Children().front()->Id();
    // Returns the address of a page that is not written. For a local deploy it is "local/<page
    // id>/index.html" under the work folder, which the flow then shows to the user.
    return (path ? fs::path(*path) : work.path() / "local").append(page).append("index.html").string();
  };
  t.FtpDeploy = [this](bool refresh) { ran.push_back(refresh ? "ftp+refresh" : "ftp"); };
  t.SftpDeploy = [this](bool refresh) { ran.push_back(refresh ? "sftp+refresh" : "sftp"); };
  // Both fields are read at the time of the call, so a test can change the server or protocol
  // after the window is made.
  t.deploy_server = [this] { return std::make_pair(server, protocol); };
  t.GaleDeploy = [this] { ran.push_back("gale"); };
  // Replaces the handler in the command table, so menu and chooser end here instead of in the real
  // command.
  f.commands["OnMenuRunNativeAppGaleMenu"] = [this](wxCommandEvent&) { ran.push_back("native"); };
  return f;
}

// Opens the project as MakeRecorded does but keeps the working targets, so files really are
// written or sent.
MainFrame& RunTest::MakeReal() {
  const std::string file = SavedProject();
  controller->SetDeployLocation([c = controller.get()] { return deploy_location(*c); });
  MainFrame& f = Make(file);
  InstallDeployTargets(f, *controller);
  return f;
}

// Setting the selection from code raises no event in wxWidgets, so the command is run by hand as a
// user's pick would do.
void RunTest::Choose(int position) {
  frame->deploy_choice->SetSelection(position);
  frame->RunCommand("OnDeployChoice");
}

// Looks at the first entry, the one the chooser writes to; at() throws if that entry has no mode.
std::string RunTest::Mode() const {
  return settings->deploy_servers.empty() ? "<none>" : settings->deploy_servers.front().at("deploymode");
}

namespace {
std::vector<std::string> Texts() {
  std::vector<std::string> out;
  for (const auto& s : ModalAnswers::Get().shown) out.push_back(s.text);
  return out;
}
}  // namespace

// Where each trigger goes from each chooser position and last mode, what it
// asks first, and the last mode it leaves.
TEST_F(RunTest, TriggersByChooserAndLastModeReachTheirTargets) {
  MainFrame& f = MakeRecorded();
  const char* const F5 = "OnMenuRunStartInDesktopBrowserMenu";
  const char* const F6 = "OnMenuRunDeployMenu";
  const char* const F7 = "OnMenuRunRefreshDeployMenu";
  const char* const BUTTON = "OnToolClickStart";
  const std::string gale = "OK to deploy to GaleServer now?";
  const std::string ftp = "OK to deploy to FTP/SFTP now?";
  struct Case {
    int chooser;
    const char* trigger;
    int lastBefore;
    int answer;  // to the confirmation, when there is one
    const char* target;
    std::string confirm;
    int lastAfter;
  };
  // F5 and F7 ignore the chooser: F5 runs on the desktop and leaves the last mode alone, F7
  // refreshes over FTP and leaves DEP_SFTP. From the refresh position the button repeats the last
  // mode, as a refresh after DEP_SFTP but as a plain run after DEP_LOCAL. F6 there makes a full
  // deploy.
  const Case cases[] = {
      {DEP_DESKTOP, BUTTON, -1, 0, "desktop", "", -1},
      {DEP_DESKTOP, F6, -1, 0, "desktop", "", DEP_DESKTOP},
      {DEP_GALE, BUTTON, -1, wxID_OK, "gale", gale, DEP_GALE},
      {DEP_GALE, F6, 3, wxID_CANCEL, "", gale, DEP_GALE},  // cancelled: still the last mode
      {DEP_SFTP, BUTTON, -1, wxID_OK, "ftp", ftp, DEP_SFTP},
      {DEP_LOCAL, F6, -1, 0, "local", "", DEP_LOCAL},
      {DEP_REFRESH, BUTTON, -1, 0, "", "", -1},  // nothing ran yet: nothing happens
      {DEP_REFRESH, F6, -1, 0, "", "", -1},
      {DEP_REFRESH, BUTTON, DEP_SFTP, wxID_OK, "ftp+refresh", ftp, DEP_SFTP},
      {DEP_REFRESH, F6, DEP_SFTP, wxID_OK, "ftp", ftp, DEP_SFTP},  // a full deploy
      {DEP_REFRESH, BUTTON, DEP_LOCAL, 0, "local", "", DEP_LOCAL},
      {DEP_LOCAL, F7, 3, wxID_OK, "ftp+refresh", ftp, DEP_SFTP},
      {DEP_DESKTOP, F7, -1, wxID_CANCEL, "", ftp, DEP_SFTP},
      {DEP_GALEBUILDER, BUTTON, 2, 0, "native", "", 2},
      {DEP_GALEBUILDER, F6, 2, 0, "native", "", DEP_GALEBUILDER},
      {DEP_GALE, F5, 1, 0, "desktop", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.trigger) + " from " + std::to_string(c.chooser) + " after " +
                 std::to_string(c.lastBefore));
    Choose(c.chooser);
    // Set after the choice, so nothing the chooser's command does can disturb the row's starting
    // value.
    DEP_LASTMODE = c.lastBefore;
    ran.clear();
    opened.clear();
    ModalAnswers::Get().Clear();
    // An answer is queued just for rows that expect a question, so none is left over for a later
    // box.
    if (!c.confirm.empty()) ModalAnswers::Get().Push(c.answer);
    // A finished local deploy asks whether to visit the page; No keeps the browser out of it.
    if (std::string(c.target) == "local") ModalAnswers::Get().Push(wxID_NO);  // not now
    f.RunCommand(c.trigger);
    // An empty target means that nothing may run. Comparing the whole list also catches a target
    // that ran twice.
    EXPECT_EQ(ran, *c.target ? std::vector<std::string>{c.target} : std::vector<std::string>{});
    const auto shown = Texts();
    if (c.confirm.empty()) {
      // Other boxes are allowed here, for instance the visit question, but not a confirmation. The
      // text is streamed only on failure, which needs a non-empty list, so front() is not called
      // on an empty one.
      EXPECT_TRUE(shown.empty() || (shown.front() != gale && shown.front() != ftp)) << shown.front();
    } else {
      ASSERT_FALSE(shown.empty()) << "no confirmation";
      EXPECT_EQ(shown.front(), c.confirm);
    }
    EXPECT_EQ(DEP_LASTMODE, c.lastAfter);
    if (std::string(c.target) == "desktop") {
      // The desktop run opens the page through the static server, under the port it was given and
      // the page's id.
      EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:" + std::to_string(statics->port()) + "/" +
                                                 controller->GetCurrent()->Children().front()->Id() + "/"});
    }
  }
}

TEST_F(RunTest, ChoosingATargetStoresItsModeOnAFreshGlobalEntry) {
  MainFrame& f = MakeRecorded();
  ASSERT_TRUE(settings->deploy_servers.empty());
  // The order of the rows matters, as each starts from the mode the one before left. Refresh and
  // the builder position have no mode of their own and must leave "sftp" standing, while the
  // chooser position itself is stored for them too.
  struct Case {
    int position;
    const char* mode;
  } cases[] = {{DEP_SFTP, "sftp"}, {DEP_REFRESH, "sftp"}, {DEP_GALEBUILDER, "sftp"},
               {DEP_GALE, "gale"}, {DEP_LOCAL, "local"},  {DEP_DESKTOP, "desktop"}};
  for (const auto& c : cases) {
    Choose(c.position);
    EXPECT_EQ(Mode(), c.mode) << c.position;
    EXPECT_EQ(settings->ide_deployChooser, c.position);
  }
  // The entry made for the first choice carries the schema's fields.
  ASSERT_EQ(settings->deploy_servers.size(), 1u);
  EXPECT_EQ(settings->deploy_servers[0].at("protocol"), "ftp");
  EXPECT_EQ(settings->deploy_servers[0].at("port"), "21");
  EXPECT_EQ(f.status->Field(1), "Deploy Location: Desktop");

  // The menu items set the mode before the flow runs, also when it is cancelled.
  ModalAnswers::Get().Push(wxID_CANCEL);
  f.RunCommand("OnMenuRunDeploySFTP");
  EXPECT_EQ(Mode(), "sftp");
  ModalAnswers::Get().Push(wxID_NO);
  f.RunCommand("OnMenuRunDeployLocal");
  EXPECT_EQ(Mode(), "local");
  ModalAnswers::Get().Push(wxID_OK);
  f.RunCommand("OnMenuRunDeployGale");
  EXPECT_EQ(Mode(), "gale");
  EXPECT_EQ(ran, (std::vector<std::string>{"local", "gale"}));
}

TEST_F(RunTest, RefreshDeployFollowsTheLastUploadAndAddedCode) {
  MainFrame& f = MakeRecorded();
  Choose(DEP_LOCAL);
  EXPECT_FALSE(f.CanRefreshDeploy());
  Choose(DEP_SFTP);
  EXPECT_TRUE(f.CanRefreshDeploy());  // both times at their start value
  // Marks code as added after the last upload. A refresh would leave that code out, so it is
  // refused until a full deploy.
  controller->NoteFileAdded();
  EXPECT_FALSE(f.CanRefreshDeploy());
  // Stands in for an upload that succeeds: it just records the time, which is what makes a refresh
  // possible again.
  f.targets.FtpDeploy = [this](bool) { controller->NoteDeployed(); };
  ModalAnswers::Get().Push(wxID_OK);
  f.RunCommand("OnMenuRunDeployMenu");
  EXPECT_TRUE(f.CanRefreshDeploy());
  // With no project open there is nothing to refresh, whatever the chooser says.
  controller->SetCurrent(nullptr);
  EXPECT_FALSE(f.CanRefreshDeploy());
}

TEST_F(RunTest, CommitThenSaveUnlessASampleOrTurnedOff) {
  MainFrame& f = MakeRecorded();
  std::vector<std::string> saved;
  const TarnObjectPtr project = controller->GetCurrent();
  const std::string file = project->GetText("filename");
  struct Case {
    bool saveOnDeploy;
    bool sample;
    bool saves;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    settings->saveOnDeploy = c.saveOnDeploy;
    project->StoreValue("_sample", c.sample);
    // Put back for each row, so the save goes to the path that is checked.
    project->StoreValue("filename", file);
    // Removed beforehand, so that finding the file afterwards proves this run saved it.
    fs::remove(file);
    ModalAnswers::Get().Push(wxID_NO);
    // Called directly with its target, so the chooser's position plays no part.
    f.OnMenuRunDeployMenu(false, DEP_LOCAL);
    EXPECT_EQ(fs::exists(file), c.saves) << c.saveOnDeploy << c.sample;
  }
  project->StoreValue("_sample", false);

  // File > Save deploys to the chooser's target when deployOnSave is on.
  settings->saveOnDeploy = true;
  settings->deployOnSave = true;
  Choose(DEP_LOCAL);
  ran.clear();
  ModalAnswers::Get().Push(wxID_NO);
  f.RunCommand("OnMenuFileSaveprojectMenu");
  // Saving deploys and deploying saves, and both settings are on, yet exactly one deploy is
  // expected: the two must not set each other off.
  EXPECT_EQ(ran, std::vector<std::string>{"local"});
}

TEST_F(RunTest, FailuresAndSuccessesAreTold) {
  MainFrame& f = MakeRecorded();
  // No server: nothing uploads.
  server.clear();
  ModalAnswers::Get().Push(wxID_OK);
  f.OnMenuRunDeployMenu(false, DEP_SFTP);
  EXPECT_TRUE(ran.empty());
  // Refused after the confirmation, so the upload target is not called with an empty server name.
  EXPECT_EQ(Texts().back(), "Cannot deploy to undefined server");

  server = "127.0.0.1";
  // The protocol picks the upload target: the same chooser position that ran "ftp" in the table
  // above now runs "sftp".
  protocol = "sftp";
  ModalAnswers::Get().Push(wxID_OK);
  f.OnMenuRunDeployMenu(false, DEP_SFTP);
  EXPECT_EQ(ran, std::vector<std::string>{"sftp"});
  EXPECT_EQ(Texts().back(), "You can now run your app from your server.");

  // The error has two parts. The box joins them as "Connection refused: ('a', 'b')", while the
  // status bar shows the first part alone.
  f.targets.SftpDeploy = [](bool) { throw DeployError("Connection refused", "('a', 'b')"); };
  ModalAnswers::Get().Push(wxID_OK);
  f.OnMenuRunDeployMenu(false, DEP_SFTP);
  EXPECT_EQ(Texts().back(), "Deployment failed - Connection refused: ('a', 'b')");
  EXPECT_EQ(f.status->Field(0), "Connection refused");

  // A relative path is made absolute; Yes opens it as a file address.
  f.targets.LocalDeploy = [](std::optional<std::string>, bool, bool, std::optional<int>) {
    return std::string("out/index.html");
  };
  ModalAnswers::Get().Push(wxID_YES);
  f.OnMenuRunDeployMenu(false, DEP_LOCAL);
  const std::string absolute = fs::current_path().string() + "/out/index.html";
  EXPECT_EQ(Texts().back(), "You can now run your app from " + absolute + "\n\nVisit it now?");
  EXPECT_EQ(ModalAnswers::Get().shown.back().caption, "Successful Deployment");
  EXPECT_EQ(ModalAnswers::Get().shown.back().icon, "question");
  EXPECT_EQ(opened, std::vector<std::string>{"file://" + absolute});
  EXPECT_EQ(f.status->Field(0), "Ready");

  // The desktop run's own failure text.
  f.targets.LocalDeploy = [](std::optional<std::string>, bool, bool, std::optional<int>) -> std::string {
    throw DeployError("Disk full", "('x', 'y')");
  };
  {
    LogCapture capture;
    f.RunCommand("OnMenuRunStartInDesktopBrowserMenu");
  }
  EXPECT_EQ(Texts().back(), "Local deployment failed - Disk full: ('x', 'y')");

  // Hosting failures, told through the window.
  f.ReportGaleError("AuthError", "Invalid login.");
  EXPECT_EQ(Texts().back(), "Please enter your credentials in the GaleServer tab of Preferences.");
  f.ReportGaleError("QuotaError", "Too many apps");
  EXPECT_EQ(Texts().back(), "Deployment galeserver failed - QuotaError: Too many apps");

  // Check Deployment without an address.
  for (int answer : {wxID_CANCEL, wxID_OK}) {
    ModalAnswers::Get().Push(answer);
    f.RunCommand("OnMenuRunCheckDeployment");
    // Two boxes appear in turn, the prompt and then the failure, so the prompt is the last but
    // one.
    EXPECT_EQ(ModalAnswers::Get().shown.at(ModalAnswers::Get().shown.size() - 2).caption, "Check Deployment");
    EXPECT_EQ(Texts().back(), "Deployment check failed:\n\nURL not entered");
  }
}

TEST_F(RunTest, ADeployDoesNotStartInsideAnother) {
  MainFrame& f = MakeRecorded();
  int inner = 0;
  // Calls the flow again from inside a running deploy. If a nested call got through, this target
  // would enter itself again and the count would pass 1.
  f.targets.LocalDeploy = [&](std::optional<std::string>, bool, bool, std::optional<int>) {
    ++inner;
    // What a pumped event could start meanwhile.
    f.OnMenuRunDeployMenu(false, DEP_LOCAL);
    f.RunCommand("OnMenuRunStartInDesktopBrowserMenu");
    f.RunCommand("OnMenuRunElectronRun");
    return (work.path() / "index.html").string();
  };
  f.targets.ElectronDeploy = [&](const std::string&) { ++inner; };
  ModalAnswers::Get().Push(wxID_NO);
  f.OnMenuRunDeployMenu(false, DEP_LOCAL);
  EXPECT_EQ(inner, 1);
  // Afterwards the next one runs.
  f.RunCommand("OnMenuRunElectronRun");
  // The count of 2 shows that the block is lifted once the outer deploy returns, and that it
  // covers the Electron commands as well.
  EXPECT_EQ(inner, 2);
}

TEST_F(RunTest, DesktopRunWithoutStaticServerSaysSo) {
  MainFrame& f = MakeRecorded();
  // Hides the server from the program while the object itself keeps running; TearDown still stops
  // it.
  App().local_server = nullptr;
  f.RunCommand("OnMenuRunStartInDesktopBrowserMenu");
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(opened.empty());
  ASSERT_FALSE(Texts().empty());
  // The message is checked together with the empty lists above: the run stops before the deploy
  // step, not just before the browser.
  EXPECT_EQ(Texts().back(), "The local web server is not running, so the app cannot be started in the browser.");
}

TEST_F(RunTest, ElectronCommandsCommitSaveAndNameTheirMode) {
  MainFrame& f = MakeRecorded();
  std::vector<std::string> modes;
  f.targets.ElectronDeploy = [&](const std::string& mode) { modes.push_back(mode); };
  int ended = 0;
  f.targets.EndElectron = [&] { ++ended; };
  const std::string file = controller->GetCurrent()->GetText("filename");
  // As in the save test, the file has to come back for the save to be proved.
  fs::remove(file);
  f.RunCommand("OnMenuRunElectronRun");
  EXPECT_TRUE(fs::exists(file));
  f.RunCommand("OnMenuRunElectronMake");
  EXPECT_EQ(modes, (std::vector<std::string>{"Run", "Make"}));
  // File > Exit ends the app of the last run.
  f.QuerySave = [] { return true; };
  f.RunCommand("OnMenuFileExitMenu");
  EXPECT_EQ(ended, 1);
  // The exit has closed this window, so the fixture must not touch it again in its teardown. The
  // events pumped next let wxWidgets finish deleting it.
  frame = nullptr;
  PumpEvents(2);
}

// The controller's real targets: a local folder and FTP and SFTP servers on
// the loopback interface, through the Run menu.
TEST_F(RunTest, RealTargetsDeployThroughTheFlow) {
  MainFrame& f = MakeReal();
  const std::string page = controller->GetCurrent()->Children().front()->Id();
  const fs::path out = work.path() / "www-out";
  // One complete entry serves the whole test. Its server is still empty, which does not hinder the
  // local deploy, and the menu commands fill in the mode.
  settings->deploy_servers = {{{"server", ""},
                               {"path", ""},
                               {"userName", "deployer"},
                               {"password", "pw-Test9"},
                               {"key", ""},
                               {"localPath", out.string()},
                               {"port", "21"},
                               {"protocol", "ftp"},
                               {"deploymode", ""}}};
  ModalAnswers::Get().Push(wxID_NO);
  f.RunCommand("OnMenuRunDeployLocal");
  EXPECT_TRUE(fs::is_regular_file(out / page / "index.html"));

  TempDir ftpRoot;
  fs::create_directories(ftpRoot.path() / "www");
  PythonServer ftp("ftp_server.py", {ftpRoot.str(), "deployer", "pw-Test9"});
  // A reference into the list, so the edits below reach the settings at once. It stays valid as
  // long as the list is neither replaced nor grown.
  auto& g = settings->deploy_servers[0];
  g["server"] = "127.0.0.1";
  g["port"] = std::to_string(ftp.port());
  g["path"] = "www";
  ModalAnswers::Get().Push(wxID_OK);
  f.RunCommand("OnMenuRunDeploySFTP");
  EXPECT_TRUE(fs::is_regular_file(ftpRoot.path() / "www" / page / "index.html"));
  EXPECT_EQ(Texts().back(), "You can now run your app from your server.");

  // Refresh Deploy from the chooser repeats it with only the page's files.
  fs::remove(ftpRoot.path() / "www" / page / "index.html");
  Choose(DEP_REFRESH);
  ModalAnswers::Get().Push(wxID_OK);
  f.RunCommand("OnToolClickStart");
  EXPECT_TRUE(fs::is_regular_file(ftpRoot.path() / "www" / page / "index.html"));

  // SFTP reaches the real client, which refuses a server whose key the
  // user's known hosts do not hold (the upload itself is tested beside it).
  TempDir sftpRoot, keys;
  fs::create_directories(sftpRoot.path() / "www");
  PythonServer sftp("sftp_server.py", {sftpRoot.str(), (keys.path() / "hostkey").string(), "deployer", "pw-Test9"}, 2);
  g["port"] = std::to_string(sftp.port());
  // The entry keeps its folder and login; just port and protocol change, so the same chooser
  // position now leads to the SFTP target.
  g["protocol"] = "sftp";
  Choose(DEP_SFTP);
  ModalAnswers::Get().Push(wxID_OK);
  f.RunCommand("OnToolClickStart");
  // The key is checked before anything is sent, so not even the page's folder may appear on the
  // server.
  EXPECT_FALSE(fs::exists(sftpRoot.path() / "www" / page));
  EXPECT_THAT(Texts().back(), ::testing::StartsWith("Deployment failed - The server's host key is unknown."));
  // The failure text is shown on screen, so the password from the settings must not be in it.
  EXPECT_THAT(Texts().back(), ::testing::Not(::testing::HasSubstr("pw-Test9")));
}

// A server that refuses to store the page's index.html (552): the upload
// stops and the user is told, in the message box and the status bar.
TEST_F(RunTest, AnFtpServerThatRefusesAFileIsTold) {
  MainFrame& f = MakeReal();
  const std::string page = controller->GetCurrent()->Children().front()->Id();
  TempDir ftpRoot;
  fs::create_directories(ftpRoot.path() / "www");
  // The last argument names the file this server refuses; other uploads are not affected by it.
  PythonServer ftp("ftp_refusing_server.py", {ftpRoot.str(), "deployer", "pw-Test9", "index.html"});
  settings->deploy_servers = {{{"server", "127.0.0.1"},
                               {"path", "www"},
                               {"userName", "deployer"},
                               {"password", "pw-Test9"},
                               {"key", ""},
                               {"localPath", ""},
                               {"port", std::to_string(ftp.port())},
                               {"protocol", "ftp"},
                               {"deploymode", ""}}};
  Choose(DEP_SFTP);
  // Empties the record of earlier boxes, because the count of two below must cover this run alone.
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_OK);  // "OK to deploy to FTP/SFTP now?"
  ModalAnswers::Get().Push(wxID_OK);
  f.RunCommand("OnToolClickStart");
  // Stops the test if the second box is missing, since the next lines index it.
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_THAT(Texts()[1], ::testing::StartsWith("Deployment failed - 552 Requested file action aborted."));
  // The text ends with the remote path, so the user learns which file was refused and not just the
  // server's reply.
  EXPECT_THAT(Texts()[1], ::testing::EndsWith("/index.html"));
  EXPECT_THAT(f.status->Field(0), ::testing::StartsWith("552 "));
  EXPECT_FALSE(fs::exists(ftpRoot.path() / "www" / page / "index.html"));
}

}  // namespace kestrel::test

namespace kestrel::test {

// The gestures themselves: a click on the Run button and the F6 and F7 keys.
TEST_F(RunTest, ClickAndKeysReachTheFlow) {
  MainFrame& f = MakeRecorded();
  Choose(DEP_LOCAL);
  f.Raise();
  PumpEvents(4);
  wxUIActionSimulator sim;
  // Eight pixels in from the corner, so that the pointer lies on the button and not on its edge.
  sim.MouseMove(f.runButton->GetScreenRect().GetPosition() + wxPoint(8, 8));
  PumpEvents(3);
  // Queued before the press, because the flow asks its question while the click is still being
  // handled.
  ModalAnswers::Get().Push(wxID_NO);
  sim.MouseDown();
  // Events are pumped between press and release so that the button sees two separate steps, as
  // with a real mouse.
  PumpEvents(3);
  sim.MouseUp();
  PumpUntil([&] { return !ran.empty(); });
  EXPECT_EQ(ran, std::vector<std::string>{"local"});

  // Keys go to the focused window, and the click may have moved the focus, so it is set again.
  f.Work->SetFocus();
  PumpEvents(3);
  ModalAnswers::Get().Push(wxID_NO);
  sim.Char(WXK_F6);
  PumpUntil([&] { return ran.size() >= 2; });
  Choose(DEP_SFTP);  // Refresh Deploy waits for an FTP/SFTP target
  PumpEvents(4);
  ModalAnswers::Get().Push(wxID_OK);
  sim.Char(WXK_F7);
  // The list is not cleared between the gestures, so each wait counts one entry more than the
  // last.
  PumpUntil([&] { return ran.size() >= 3; });
  EXPECT_EQ(ran, (std::vector<std::string>{"local", "local", "ftp+refresh"}));
  Screenshot(&f, "run-chooser-and-button");
}

}  // namespace kestrel::test
