// The Electron wrapper with a fake npm: real Electron and its packager need
// downloads from outside the registry, which tests never make.
#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "platform/ChildProcess.h"
#include "deploy/ElectronDeploy.h"

namespace fs = std::filesystem;
using namespace kestrel;
using namespace kestrel::test;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// The words in braces are placeholders filled from the page. The one for the dependencies stands
// in quotes here but becomes a JSON object in the finished file.
const char* const kPackage =
    "{\"name\": \"{id}\", \"productName\": \"{title}\", \"version\": \"{version}\", "
    "\"description\": \"{description}\", \"main\": \"electronMain.js\", "
    "\"scripts\": {\"start\": \"electron .\"}, \"dependencies\": \"{dependencies}\"}";

// Reads the bytes as they are. A file that cannot be opened gives an empty string.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A process counts as gone when it has no stat entry or is a zombie, which has ended but was not
// yet waited for. The program name may itself contain brackets, so the state letter is found from
// the last one: in "12 (node) Z 1" the bracket is at 8 and the Z at 10.
bool Gone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// A shop project with one page set up for Electron, and a fake npm in place of the real one. The
// fake takes its behaviour from npm.json and logs each call to npm.log, both found through the
// environment. Calls, Boxes and Reports hand over what has gathered since they were last asked and
// forget it, so each check covers just the latest steps.
class ElectronTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    Make();
    RegisterViews();
    project = NewShop();
    page = project->Children().at(0);
    folder = fs::path(project->GetText("filename")).parent_path();
    page->StoreValue("title", "ShopApp");
    page->StoreValue("version", "1.2.0");
    page->StoreValue("electronPackage", kPackage);
    page->StoreValue("electronMain", "title='{title}';\n{electronDevTools}\n");
    page->StoreValue("electronIcon", "tarn/images/192.png");
    ElectronTools& t = electron.tools;
    t.node = (InstallTree() / "node" / "bin" / "node").string();
    t.npm = (SourceDir() / "tests" / "deploy" / "electron" / "fake-npm.js").string();
    // Need not exist: the tests only look for it in the PATH that npm is given.
    t.binDir = "/installed/node/bin";
    // How long a started app is watched for an early error before it counts as running.
    t.startCheck = 1500ms;
    ::setenv("FAKE_NPM_LOG", (work.path() / "npm.log").c_str(), 1);
    ::setenv("FAKE_NPM_SCRIPT", (work.path() / "npm.json").c_str(), 1);
    Script({});
  }
  void TearDown() override {
    // A started app outlives Deploy, so it is ended before the base takes its part down.
    electron.End();
    ControllerTest::TearDown();
  }
  // Replaces the earlier script completely. A key holds the first words of an npm call, its value
  // what the fake then does. An empty argument arrives as a JSON null, which is written as an
  // empty object.
  void Script(const nlohmann::json& acts) {
    std::ofstream(work.path() / "npm.json") << (acts.is_null() ? std::string("{}") : acts.dump());
  }
  // The npm calls so far, each as its words, and forgets them.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    std::ifstream in(work.path() / "npm.log");
    for (std::string line; std::getline(in, line);) {
      const auto call = nlohmann::json::parse(line);
      std::string words;
      for (const auto& w : call["argv"]) words += (words.empty() ? "" : " ") + w.get<std::string>();
      out.push_back(words);
      // Unlike the log this list is never emptied: index 0 stays the test's first call, and back()
      // is the newest.
      lastCalls.push_back(call);
    }
    // With the log gone, the next Calls starts from nothing; a missing log simply gives an empty
    // list.
    fs::remove(work.path() / "npm.log");
    return out;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : host.boxes) out.push_back(b.text);
    host.boxes.clear();
    return out;
  }
  // Copied before the clear, which empties the hook's own list.
  std::vector<ShownDialog> Reports() {
    auto shown = ModalAnswers::Get().shown;
    ModalAnswers::Get().Clear();
    return shown;
  }

  TarnObjectPtr project, page;
  fs::path folder;
  Electron electron;
  std::vector<nlohmann::json> lastCalls;
};
}  // namespace

TEST_F(ElectronTest, RunBuildsTheWrapperFromTheTemplates) {
  // Double quotes would end the JSON string in the template, so they are expected back as single
  // ones.
  page->StoreValue("description", "A \"shop\" app");
  page->StoreValue("title", "Shop\\App");  // no blank, but JSON must escape it
  page->StoreValue("electronDevTools", "mainWindow.webContents.openDevTools();");
  page->StoreValue("EULA", "Use it kindly.");
  std::ofstream(folder / "package.json") << "{\n  \"name\": \"shop\",\n  \"dependencies\": {\"left-pad\": \"^1.3.0\"}\n}\n";
  // Has no line end, so the new entry needs one put before it, or the two names would run
  // together.
  std::ofstream(folder / ".gitignore") << "node_modules";

  electron.Deploy(*controller, "Run");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Reports().empty());
  const fs::path e = folder / "electron";
  const auto package = nlohmann::json::parse(Read(e / "package.json"));
  EXPECT_EQ(package["productName"], "Shop\\App");
  EXPECT_EQ(package["description"], "A 'shop' app");
  EXPECT_EQ(package["version"], "1.2.0");
  EXPECT_EQ(package["name"], page->Id());
  // The project's own dependencies reach the wrapper unchanged.
  EXPECT_EQ(package["dependencies"], nlohmann::json({{"left-pad", "^1.3.0"}}));
  EXPECT_EQ(Read(folder / ".gitignore"), "node_modules\nelectron\n");
  EXPECT_EQ(Read(e / "electronMain.js"), "title='Shop\\App';\nmainWindow.webContents.openDevTools();\n");
  EXPECT_EQ(Read(e / "build" / "license_en.txt"), "Use it kindly.");
  // The project has no such file, so the path leads to the installation's icon.
  EXPECT_EQ(Read(e / "build" / "icon.png"), Read(install.path() / "tarn" / "images" / "192.png"));
  const std::string html = Read(e / "index.html");
  const auto prelude = html.find("<script>\n  const isElectron=true;\n");
  ASSERT_NE(prelude, std::string::npos);
  // The search has a blank after "script", so it skips the prelude's own bare tag and finds the
  // first script with attributes. That has to begin right behind the prelude, whose closing tag
  // and line end are 10 characters, so the prelude runs before any of them.
  EXPECT_EQ(html.find("<script "), html.find("</script>\n", prelude) + 10);
  EXPECT_THAT(html, HasSubstr("  window.$ = window.jQuery = require('./tarn/library/jquery3.js');\n"
                              "  if (typeof module === 'object') {window.module=module; module=undefined;}\n"));
  // The files of the web app have no place in the wrapper.
  EXPECT_FALSE(fs::exists(e / "manifest.json"));
  EXPECT_FALSE(fs::exists(e / "pwa.js"));

  // The order is fixed: a version check, the install, then the start.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"-v", "install",
                                               "run start --prefix electron -- --enable-logging=file "
                                               "--log-file=./electron_debug.log"}));
  // The install runs inside the wrapper's folder; the other two run in the project's folder, and
  // the start names the wrapper with --prefix.
  EXPECT_EQ(lastCalls[0]["cwd"], folder.string());
  EXPECT_EQ(lastCalls[1]["cwd"], e.string());
  EXPECT_EQ(lastCalls[2]["cwd"], folder.string());
  const std::string path = lastCalls[1]["path"];
  // The tail compared is 20 characters long. The tools' folder comes last in the PATH, behind what
  // was there before.
  EXPECT_EQ(path.substr(path.size() - 20), ":/installed/node/bin");
  EXPECT_EQ(frame->Status(0), "Ready");

  // Nothing in the package changed: no second install; a file of the
  // wrapper that is no longer generated stays.
  std::ofstream(e / "mine.js") << "kept";
  electron.Deploy(*controller, "Run");
  // Index 0 is the version check, so a start at index 1 means that the install was left out.
  // Finding the text at position 0 with rfind is a test for how the call begins.
  EXPECT_EQ(Calls().at(1).rfind("run start", 0), 0u);
  EXPECT_EQ(Read(e / "mine.js"), "kept");
  // The second run does not add the entry again.
  EXPECT_EQ(Read(folder / ".gitignore"), "node_modules\nelectron\n");

  // An empty title: the id in the package, nothing in the main script.
  page->StoreValue("title", "");
  electron.Deploy(*controller, "Run");
  EXPECT_EQ(nlohmann::json::parse(Read(e / "package.json"))["productName"], page->Id());
  EXPECT_EQ(Read(e / "electronMain.js").rfind("title='';", 0), 0u);
  // The new product name changed package.json, and that alone brings the install back.
  EXPECT_EQ(Calls().at(1), "install");
}

TEST_F(ElectronTest, EarlyStopsAndAMissingIcon) {
  page->StoreValue("title", "Shop App");
  electron.Deploy(*controller, "Run");
  // The check comes before anything is written, and the status keeps the step at which the command
  // stopped.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Title cannot have spaces in it."});
  EXPECT_FALSE(fs::exists(folder / "electron"));
  EXPECT_EQ(frame->Status(0), "Setting up Electron");

  page->StoreValue("title", "ShopApp");
  page->StoreValue("electronIcon", "art/none.png");
  electron.Deploy(*controller, "Run");
  // A missing icon is told but does not stop the command: the wrapper's package.json is there
  // afterwards. The path is given as seen from the project folder.
  EXPECT_EQ(Boxes(), std::vector<std::string>{(folder / "art" / "none.png").string() + " not found."});
  // No package.json of the project: no dependencies.
  EXPECT_EQ(nlohmann::json::parse(Read(folder / "electron" / "package.json"))["dependencies"], nlohmann::json::object());
  // An icon path may not leave the project folder.
  page->StoreValue("electronIcon", "../../../etc/passwd");
  electron.Deploy(*controller, "Run");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_FALSE(fs::exists(folder / "electron" / "build" / "icon.png"));
  // Back to an icon that exists, so the runs below add no icon message to the boxes.
  page->StoreValue("electronIcon", "tarn/images/192.png");

  // A .gitignore that names the folder stays as it is.
  std::ofstream(folder / ".gitignore") << "a\nelectron\nb\n";
  electron.Deploy(*controller, "Run");
  // The name is recognised on a line between others, not just at the end.
  EXPECT_EQ(Read(folder / ".gitignore"), "a\nelectron\nb\n");

  const fs::path sample = fs::path(TarnBuild::SAMPLES_DIR()) / "Demo";
  fs::create_directories(sample);
  // Pointing the project at a file in the samples folder is enough; the file itself is not
  // written.
  project->StoreValue("filename", (sample / "Demo.project").string());
  electron.Deploy(*controller, "Run");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Project is in the Samples folder. Please save to a working directory "
                                              "before running this operation."});
  EXPECT_FALSE(fs::exists(sample / "electron"));
}

TEST_F(ElectronTest, AFailedInstallIsReportedAndEndsIt) {
  // The silence limit applies to every npm call, "-v" too, and counts from
  // the start: it must leave a loaded machine time to start Node.js, yet end
  // the silent install long before the fake would end it by itself.
  const int stay = 300;
  struct Case {
    const char* name;
    // What the fake does when it is asked to install.
    nlohmann::json act;
    std::chrono::milliseconds stall;
    // Text that the report has to contain for this failure.
    const char* told;
  } cases[] = {
      {"npm says so", {{"out", "npm error code E404\nnpm error 404 Not Found\n"}, {"exit", 1}}, 5min, "npm error code E404"},
      {"exit status only", {{"out", "lifecycle script failed\n"}, {"exit", 2}}, 5min, "lifecycle script failed"},
      {"silent too long", {{"out", "fetching\n"}, {"stay", stay}}, 15s, "without output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a wrapper, so nothing left by the case before can spare it the
    // install.
    fs::remove_all(folder / "electron");
    electron.tools.stall = c.stall;
    Script({{"install", c.act}});
    // The fake would stay for 300 seconds and the bound is half of that. A run ended by the 15
    // second limit stays well below 150 even on a slow machine, while one that waited for the fake
    // could not.
    const auto start = std::chrono::steady_clock::now();
    electron.Deploy(*controller, "Run");
    // Ended by the program, not by the fake's own end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(stay / 2));
    const auto shown = Reports();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "subprocess exception");
    // A report opens with the npm command, followed by its output.
    EXPECT_EQ(shown[0].text.rfind("subprocess install\n", 0), 0u);
    EXPECT_THAT(shown[0].text, HasSubstr(c.told));
    EXPECT_EQ(frame->Status(0), "");
    // The main script is written only after an install that worked.
    EXPECT_FALSE(fs::exists(folder / "electron" / "electronMain.js"));
    EXPECT_EQ(Calls().size(), 2u);  // no start
  }
}

// The real npm against a registry on 127.0.0.1 that refuses connections: the
// install fails and says why, and the next command installs again instead of
// starting a wrapper without its modules; once an install completes, the
// next command starts at once.
TEST_F(ElectronTest, AnInstallThatFailedRunsAgainAtTheNextCommand) {
  // Binding to port 0 makes the system pick a free port, and getsockname tells which one. Closing
  // the socket then leaves a port that refuses connections.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const std::string registry = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
  ::close(probe);  // nothing listens there
  // npm takes its settings from variables of this form, and the child inherits them. No retries
  // makes the first refusal final, and the separate cache and user settings keep this machine's
  // own from changing the result.
  const std::vector<std::pair<const char*, std::string>> npmEnv = {
      {"npm_config_registry", registry},       {"npm_config_fetch_retries", "0"},
      {"npm_config_cache", (work.path() / "npm-cache").string()}, {"npm_config_audit", "false"},
      {"npm_config_fund", "false"},            {"npm_config_update_notifier", "false"},
      {"npm_config_userconfig", (work.path() / "npmrc").string()}};
  for (const auto& [name, value] : npmEnv) ::setenv(name, value.c_str(), 1);
  std::ofstream(folder / "package.json") << "{\"name\": \"shop\", \"dependencies\": {\"left-pad\": \"1.3.0\"}}\n";
  electron.tools.npm = (InstallTree() / "node" / "node_modules" / "npm" / "bin" / "npm-cli.js").string();
  // Long enough that the refused connection ends the install, not the silence limit.
  electron.tools.stall = 5min;
  // At the second attempt the generated package.json is the same as before, so only the failed
  // install can be the reason to install again.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    electron.Deploy(*controller, "Run");
    const auto shown = Reports();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("subprocess install\n", 0), 0u) << shown[0].text;
    EXPECT_THAT(shown[0].text, HasSubstr("ECONNREFUSED"));
    EXPECT_THAT(shown[0].text, HasSubstr(registry.substr(0, registry.size() - 1)));
    // This text would mean that the wrapper was started without its modules.
    EXPECT_THAT(shown[0].text, Not(HasSubstr("electron: not found")));
    EXPECT_FALSE(fs::exists(folder / "electron" / "electronMain.js"));
  }
  // The environment belongs to the whole process, so these would otherwise reach later tests.
  for (const auto& [name, value] : npmEnv) ::unsetenv(name);

  electron.tools.npm = (SourceDir() / "tests" / "deploy" / "electron" / "fake-npm.js").string();
  // Drops anything logged so far, so that the index below counts from the next command.
  Calls();
  electron.Deploy(*controller, "Run");
  EXPECT_TRUE(Reports().empty());
  // No install has completed yet, so this command still has to run one.
  EXPECT_EQ(Calls().at(1), "install");
  electron.Deploy(*controller, "Run");
  EXPECT_EQ(Calls().at(1).rfind("run start", 0), 0u) << "the completed install is not run again";
}

TEST_F(ElectronTest, StartErrorsAreShownAndARunningAppIsEndedByTheNextRun) {
  const std::string start = "run start";
  Script({{start, {{"err", "Error: Cannot find module 'electron'\n"}, {"exit", 1}}}});
  // Watched until it ends, however slowly Node.js starts here.
  electron.tools.startCheck = 120s;
  electron.Deploy(*controller, "Run");
  auto shown = Reports();
  ASSERT_EQ(shown.size(), 1u);
  // What the app writes to its error output is reported under a heading of its own.
  EXPECT_EQ(shown[0].text, "subprocess electron run error\nError: Cannot find module 'electron'\n");
  // An app that ended during the watch is not kept as the running one.
  EXPECT_EQ(electron.Active(), nullptr);

  // One that keeps running and floods both pipes with 10 MB: still running
  // when the watch ends.
  electron.tools.startCheck = 1500ms;
  const fs::path flooded = work.path() / "flooded";
  // 10 << 20 is 10,485,760 bytes, far more than a pipe holds by default. If nobody read the
  // output, the app would block in the middle of writing.
  Script({{start, {{"flood", 10 << 20}, {"flooded", flooded.string()}, {"stay", 60}}}});
  {
    LogCapture capture;
    electron.Deploy(*controller, "Run");
    EXPECT_TRUE(capture.Contains("No startup error"));
  }
  EXPECT_TRUE(Reports().empty());
  ChildProcess* first = electron.Active();
  ASSERT_NE(first, nullptr);
  // The number is kept because the next run replaces the process object.
  const int firstPid = first->pid();
  // The whole flood is read while the program goes on: nothing waits for a reader.
  for (auto until = std::chrono::steady_clock::now() + 120s;
       !fs::exists(flooded) && std::chrono::steady_clock::now() < until;)  // a hung run only
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(fs::exists(flooded));
  // Still there after the flood, so the next run has a live app to end.
  EXPECT_FALSE(Gone(firstPid));
  electron.Deploy(*controller, "Run");
  // The earlier app has ended by the time the command returns, so two never run side by side.
  EXPECT_TRUE(Gone(firstPid));
  ASSERT_NE(electron.Active(), nullptr);
  const int second = electron.Active()->pid();
  EXPECT_NE(second, firstPid);
  // A process whose session id equals its own pid leads that session, apart from the one the tests
  // run in.
  EXPECT_EQ(::getsid(second), second);  // its own session
  electron.End();
  EXPECT_TRUE(Gone(second));
}

TEST_F(ElectronTest, MakePacksThenBuildsTheInstaller) {
  Script({{"run pack", {{"out", "npm error pack failed\n"}, {"exit", 1}}}});
  electron.Deploy(*controller, "Make");
  auto calls = Calls();
  // Only the last two calls matter here; the version check and the install come before them.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"run pack --prefix electron", "run dist --prefix electron"}));
  EXPECT_EQ(lastCalls.back()["cwd"], folder.string());
  ASSERT_EQ(Reports().size(), 1u);  // pack's failure; dist still ran
  // The file name in the message is put together from the title and the version, ShopApp and
  // 1.2.0.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Installer successfully created. It is in electron/dist/ShopApp-1.2.0.exe."
                                              "\n\nIf it is not there, check for errors using View Log in the About "
                                              "screen"});
  EXPECT_EQ(frame->Status(0), "Ready");

  // A failing dist that prints no "npm error" is no success.
  Script({{"run dist", {{"out", "build failed\n"}, {"exit", 1}}}});
  electron.Deploy(*controller, "Make");
  // The exit status alone is enough to hold back the success message.
  EXPECT_TRUE(Boxes().empty());
  const auto shown = Reports();
  ASSERT_EQ(shown.size(), 1u);
  // The new script no longer makes the packing fail, so the single report is about the installer.
  EXPECT_EQ(shown[0].text, "subprocess run dist --prefix electron\nbuild failed\n");
}

// The packaged wrapper of a real sample, built from the real installation,
// runs: its page loads in Chromium with Electron's page globals, every file
// it names is in the package, and the sample's button works.
class PackagedWrapper : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The override has to be in place before the controller is made and the tools are read, as
    // both may depend on the installation folder. Only that folder differs from the current
    // constants.
    BuildConstants c = TarnBuild::Current();
    c.INSTALL_DIR = InstallTree().string();
    TarnBuild::OverrideForTest(c);
    Make();
    RegisterViews();
    electron.tools = InstalledElectronTools();  // of the installation just set
    ElectronTools& t = electron.tools;
    // Of the installed tools, node and npm are set here; npm is the fake, so no packages are
    // downloaded.
    t.node = (InstallTree() / "node" / "bin" / "node").string();
    t.npm = (SourceDir() / "tests" / "deploy" / "electron" / "fake-npm.js").string();
    ::setenv("FAKE_NPM_LOG", (work.path() / "npm.log").c_str(), 1);
    ::setenv("FAKE_NPM_SCRIPT", (work.path() / "npm.json").c_str(), 1);
    std::ofstream(work.path() / "npm.json") << "{}";
  }
  void TearDown() override {
    electron.End();
    ControllerTest::TearDown();
  }
  Electron electron;
};

TEST_F(PackagedWrapper, TheTipCalculatorRunsInItsWrapper) {
  const fs::path folder = work.path() / "TipCalculator";
  // Works on a copy, because the command writes its electron folder beside the project file.
  fs::copy(DataDir() / "samples" / "jQuery Mobile" / "TipCalculator", folder, fs::copy_options::recursive);
  ASSERT_NE(controller->OpenProject((folder / "TipCalculator.project").string()), nullptr);
  electron.Deploy(*controller, "Run");
  std::vector<std::string> boxes;
  for (const auto& b : host.boxes) boxes.push_back(b.text);
  // Prints the boxes themselves on failure, since their text tells what went wrong.
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(ModalAnswers::Get().shown.empty());
  const fs::path e = folder / "electron";
  // No icon of its own: the installation's default.
  EXPECT_EQ(Read(e / "build" / "icon.png"), Read(InstallTree() / "tarn" / "images" / "512.png"));
  // The wrapper holds the library under a shorter name than the installation does, but with the
  // same content.
  EXPECT_EQ(Read(e / "tarn" / "library" / "jquery3.js"),
            Read(InstallTree() / "tarn" / "library" / "jquery" / "jquery.min.js"));
  if (fs::exists(InstallTree() / "tarn" / "library" / "notices" / "jquery.txt"))  // written once the program links
    EXPECT_THAT(Read(e / "ThirdPartyNotices.txt"), HasSubstr("jquery"));

  ChildOptions o;
  // Runs a script with the installation's Node.js and gives it the finished wrapper folder.
  o.argv = {(InstallTree() / "node" / "bin" / "node").string(),
            (SourceDir() / "tests" / "deploy" / "electron" / "wrapper-page.js").string(), e.string()};
  o.mergeStderr = true;
  auto page = ChildProcess::Spawn(o);
  // All output is read before the wait, so the child cannot block on a full pipe while this side
  // waits for its end.
  const std::string said = page->ReadAll();
  EXPECT_EQ(page->Wait(), 0) << said;
  EXPECT_THAT(said, HasSubstr("ok"));
}
