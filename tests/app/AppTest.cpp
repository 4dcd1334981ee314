/*
 * Starts the Kestrel application inside the test process on a temporary installation and checks
 * its start-up order, error reports, dialogs, language choice and shutdown. AppStart's SetUp
 * builds the installation and replaces the build constants, settings file and credential store. A
 * case then writes its service script or settings, calls Start, and reads the outcome from
 * TheApp(), the captured log and ModalAnswers. The application object outlives a single Start, so
 * a case that starts it successfully several times closes the window, pumps events and calls
 * Shutdown in between. The command-line cases run the built program as a child process instead.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <wx/intl.h>
#include <wx/treectrl.h>
#include <wx/translation.h>

#include "TestSupport.h"
#include "WxTestSupport.h"
#include "app/Kestrel.h"
#include "app/Language.h"
#include "platform/ChildProcess.h"
#include "base/TarnBuild.h"
#include "core/config/CredentialStore.h"
#include "core/config/Settings.h"
#include "core/config/TarnConfig.h"
#include "core/controller/IDEController.h"
#include "core/dialogs/WidgetInspector.h"
#include "net/LocalServer.h"
#include "net/UpdateCheck.h"
#include "frame/MainFrame.h"
#include "../dialogs/common/NodeFake.h"

namespace fs = std::filesystem;
using namespace kestrel;
using test::ModalAnswers;

// Gives the test support a Kestrel rather than a plain wxApp, so that the cases can drive Start
// and Shutdown on the application itself.
wxApp* kestrel::test::CreateTestApp() { return new Kestrel; }

namespace {

Kestrel& TheApp() { return *GetKestrel(); }

// A listening loopback socket: keeps a port taken while it lives.
struct TakenPort {
  TakenPort() {
    // The address below leaves the port at 0, so bind lets the system pick a free one and
    // getsockname reads back which it was.
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 1);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~TakenPort() { Release(); }
  // May be called more than once: the -1 keeps the destructor from closing a descriptor number
  // that has been given out again. `port` keeps its value, so a case can ask for the port just
  // freed.
  void Release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd = -1, port = 0;
};

// Prints a port wrapped in blanks and a CR LF, to exercise the trimming; the timer then keeps the
// process alive as a service would be.
const char* SERVICE_OK = "process.stdout.write('  54321\\r\\n'); setInterval(() => {}, 1000);\n";

// An installation of its own: the real Node.js and static server, a fake tool
// service, the splash image and the catalogues; the settings in a file.
class AppStart : public ::testing::Test {
 protected:
  // Everything Start reads has to be in place here or be written by the case before it calls
  // Start.
  void SetUp() override {
    fs::create_directories(install.path() / "node" / "bin");
    fs::create_symlink(test::InstallTree() / "node" / "bin" / "node", install.path() / "node" / "bin" / "node");
    fs::create_symlink(test::DataDir() / "node" / "local-server.js", install.path() / "node" / "local-server.js");
    fs::create_symlink(test::InstallTree() / "images", install.path() / "images");
    fs::create_symlink(test::InstallTree() / "locale", install.path() / "locale");
    install.Write("kestrel.install", "x");
    install.Write("cacert.pem", "certificates");
    // The default script; a case that needs another overwrites the file before Start.
    Service(SERVICE_OK);
    BuildConstants c;
    c.LEVEL = 7;
    c.FROZEN = true;
    c.INSTALL_DIR = install.str();
    c.SAMPLES_DIR = install.str() + "/samples";
    // From here on the installation folder is the temporary one, at build level 7 unless a case
    // changes it.
    TarnBuild::OverrideForTest(c);
    store = (home.path() / "Kestrel.conf").string();
    TarnConfig::SetStoreFile(store);
    // Credentials stay in memory, so a run does not touch the user's own store.
    TarnConfig::SetCredentialStore(credentials);
    ::unsetenv("LANGUAGE");
    wxTranslations::Set(nullptr);  // each start chooses its language afresh
    // The program's own start limits, with room for a loaded machine.
    TheApp().toolServiceLimit = std::chrono::seconds(120);
    TheApp().staticServerLimit = std::chrono::seconds(120);
    TheApp().updateLimits = {};
  }
  // Also runs after a case that stopped at a failed ASSERT, or that has shut down already, hence
  // the check for a window. The window goes first and the events are pumped so that its pending
  // deletion happens before Shutdown; the overrides shared by the process are reset last.
  void TearDown() override {
    if (auto* top = TheApp().GetTopWindow()) top->Close(true);
    test::PumpEvents();
    TheApp().Shutdown();
    TarnConfig::SetStoreFile("");
    TarnConfig::SetCredentialStore(nullptr);
    ::unsetenv("LANGUAGE");
  }
  void Service(const std::string& script) { install.Write("node/tarnserve.js", script); }
  // Writes the same file that `store` names, replacing its whole content.
  void Store(const std::string& ini) { home.Write("Kestrel.conf", "version=4\n" + ini); }
  // Reads through a new TarnConfig, so it shows what the file holds and not what the running
  // program has in `settings`.
  int StoredStaticPort() { return TarnConfig(store, credentials).ReadInt("staticPort"); }

  test::TempDir install, home;
  std::string store;
  std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
};

// Index of the first line that contains the text. A missing line fails the test but does not stop
// it; the result is then one past the last index.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  ADD_FAILURE() << "no log line with: " << text;
  return lines.size();
}

// Signal 0 delivers nothing and only asks whether the pid exists. A child that has ended but was
// not reaped still counts as alive, so a false result also shows that it was reaped.
bool Alive(int pid) { return ::kill(pid, 0) == 0; }

}  // namespace

// Follows one complete run: the state after Start, the order of the log lines, then what Shutdown
// leaves behind.
TEST_F(AppStart, StepsRunInOrderAndShutDownEndsEverything) {
  test::LogCapture capture;
  ASSERT_TRUE(TheApp().Start({"kestrel", "--ftp-active", "shop.project"}));
  auto& app = TheApp();
  EXPECT_FALSE(capture.Contains("No splash image"));  // the built splash loads
  EXPECT_TRUE(app.controller->FtpActive());
  EXPECT_EQ(app.projectFile, (fs::current_path() / "shop.project").string());  // made absolute where it enters
  EXPECT_EQ(app.node_port, 54321);                                             // blanks and the carriage return trimmed
  ASSERT_NE(app.local_server, nullptr);
  EXPECT_GT(app.local_server->port(), 0);
  // The server got a real port, yet the setting stays 0: a port picked freely is not written back
  // as the user's choice.
  EXPECT_EQ(app.settings->staticPort, 0);
  EXPECT_NE(app.GetTopWindow(), nullptr);
  EXPECT_NE(dynamic_cast<MainFrame*>(app.GetTopWindow()), nullptr);
  EXPECT_EQ(app.GetTopWindow()->GetLabel(), "");  // no title before a project is current
  EXPECT_EQ(app.GetAppName(), "Kestrel");
  EXPECT_EQ(app.GetVendorName(), "Tarnsoft");
  EXPECT_EQ(app.GetVendorDisplayName(), "Tarn");
  std::string bundle = install.str() + "/cacert.pem";
  EXPECT_STREQ(std::getenv("CURL_CA_BUNDLE"), bundle.c_str());
  EXPECT_STREQ(std::getenv("SSL_CERT_FILE"), bundle.c_str());

  auto lines = capture.lines();
  size_t order[] = {IndexOf(lines, "* Welcome to Tarn/Kestrel 9.5.3"),
                    IndexOf(lines, "loading the settings"),
                    IndexOf(lines, "locale language"),
                    IndexOf(lines, "making the controller"),
                    IndexOf(lines, "reading the command line"),
                    IndexOf(lines, "hot-reload server"),
                    IndexOf(lines, "starting the local server"),
                    IndexOf(lines, "Starting node..."),
                    IndexOf(lines, "Node started on port: 54321"),
                    IndexOf(lines, "update check"),
                    IndexOf(lines, "opening the main window")};
  // Compares neighbours, so the 11 entries need 10 comparisons; the index in the message tells
  // which pair is out of order.
  for (size_t i = 0; i + 1 < std::size(order); ++i) EXPECT_LT(order[i], order[i + 1]) << i;
  EXPECT_TRUE(capture.Contains("* Frozen: True"));
  EXPECT_TRUE(capture.Contains("* Native OpenSSL"));
  EXPECT_TRUE(capture.Contains("* SFTP-client libssh 0."));  // the library the deploy links

  // The folder and the pid are copied while both servers run, because the checks after Shutdown
  // still need them.
  std::string folder = app.local_server->folder();
  int nodePid = app.node->pid();
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(Alive(nodePid));

  app.GetTopWindow()->Close(true);
  test::PumpEvents();
  EXPECT_TRUE(app.controller->IsClosing());
  app.Shutdown();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(Alive(nodePid));
  // The earlier copy of the log was taken before the shutdown lines were written.
  lines = capture.lines();
  EXPECT_LT(IndexOf(lines, "local server stopped"), IndexOf(lines, "tool service ended"));
  EXPECT_LT(IndexOf(lines, "tool service ended"), IndexOf(lines, "settings saved"));
}

// A stored port survives only if the static server could use it. In the "taken port" case the
// server gets another port, the setting drops to 0 while the program runs, and the file follows
// after Shutdown.
TEST_F(AppStart, StaticPortKeptOnlyWhenTheServerGotIt) {
  struct Case {
    const char* name;
    bool storedPort;  // else 0
    bool taken;
    bool kept;
  } cases[] = {{"free port", true, false, true}, {"taken port", true, true, false}, {"any port", false, false, true}};
  for (const auto& c : cases) {
    // Opened in each case to learn a port number that the system considers free; unless the case
    // wants it taken, it is given back before Start.
    TakenPort port;
    if (!c.taken) port.Release();
    int stored = c.storedPort ? port.port : 0;
    Store("staticPort=" + std::to_string(stored) + "\n");
    ASSERT_TRUE(TheApp().Start({"kestrel"})) << c.name;
    int served = TheApp().local_server->port();
    // For "any port" the stored value is 0, so both branches expect 0.
    EXPECT_EQ(TheApp().settings->staticPort, c.kept ? stored : 0) << c.name;
    if (c.storedPort && !c.taken) {
      EXPECT_EQ(served, stored) << c.name;
    }
    if (c.taken) {
      EXPECT_NE(served, stored) << c.name;
    }
    EXPECT_EQ(StoredStaticPort(), stored) << "unchanged until saved: " << c.name;
    // The next case calls Start on the same application object, so this run has to be ended
    // completely, which also saves the settings checked below.
    TheApp().GetTopWindow()->Close(true);
    test::PumpEvents();
    TheApp().Shutdown();
    EXPECT_EQ(StoredStaticPort(), c.kept ? stored : 0) << c.name;
  }
}

// The script "12x" shows that the line must be a number as a whole, not just begin with digits.
// That case runs at level 10, where the failure is logged but no dialog appears.
TEST_F(AppStart, ToolServiceFailureEndsStartAndStopsTheStaticServer) {
  struct Case {
    const char* name;
    const char* script;
    int level;
    bool dialog;
  } cases[] = {
      {"not a port", "console.log('ready'); setInterval(() => {}, 1000);", 7, true},
      {"no output", "process.exit(0);", 7, true},
      {"not a port at release level", "console.log('12x'); setInterval(() => {}, 1000);", 10, false},
  };
  for (const auto& c : cases) {
    // The list of shown dialogs grows across cases; without this the count below would include
    // earlier ones.
    ModalAnswers::Get().Clear();
    BuildConstants b = TarnBuild::Current();
    b.LEVEL = c.level;
    TarnBuild::OverrideForTest(b);
    Service(c.script);
    test::LogCapture capture;
    EXPECT_FALSE(TheApp().Start({"kestrel"})) << c.name;
    EXPECT_TRUE(capture.Contains("root - ERROR - An exception has occurred!")) << c.name;
    EXPECT_EQ(TheApp().GetTopWindow(), nullptr) << c.name;
    // The static server object is still there but stopped, whereas `node` was never set or has
    // been cleared.
    EXPECT_FALSE(TheApp().local_server->running()) << c.name;
    EXPECT_EQ(TheApp().node, nullptr) << c.name;
    // ASSERT, because shown[0] is read next and must exist.
    ASSERT_EQ(ModalAnswers::Get().shown.size(), c.dialog ? 1u : 0u) << c.name;
    if (c.dialog) {
      EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "An unexpected error has occurred.");
      EXPECT_NE(ModalAnswers::Get().shown[0].text.find("contact support with the details.\n\n"), std::string::npos);
    }
  }
}

TEST_F(AppStart, SilentToolServiceHitsTheTimeLimit) {
  // Stays alive without writing, so that neither a line nor the end of output can finish the wait
  // before the limit does.
  Service("setInterval(() => {}, 1000);");
  TheApp().toolServiceLimit = std::chrono::milliseconds(500);
  test::LogCapture capture;
  EXPECT_FALSE(TheApp().Start({"kestrel"}));
  TheApp().toolServiceLimit = std::chrono::seconds(30);
  EXPECT_TRUE(capture.Contains("wrote no line within 500 ms"));
}

// Level 10 is included because a failed start shows no dialog there, while an error from the main
// loop must.
TEST_F(AppStart, ErrorsEscapingTheMainLoopAreLoggedAndShownAtEveryLevel) {
  for (int level : {5, 10}) {
    ModalAnswers::Get().Clear();
    BuildConstants b = TarnBuild::Current();
    b.LEVEL = level;
    TarnBuild::OverrideForTest(b);
    test::LogCapture capture;
    bool goesOn = false;
    try {
      throw std::logic_error("menu command failed");
    } catch (...) {
      // Called inside the handler, where the exception is still the current one and its type and
      // text can be found.
      goesOn = TheApp().OnExceptionInMainLoop();
    }
    EXPECT_TRUE(goesOn);
    EXPECT_TRUE(capture.Contains("std::logic_error: menu command failed"));
    EXPECT_EQ(ModalAnswers::Get().shown.size(), 1u) << level;
  }
}

// Runs the same key press at a level below release and at release, with a full start and shutdown
// for each.
TEST_F(AppStart, WidgetInspectorOnCtrlAltIOnlyBelowRelease) {
  for (int level : {TarnBuild::TEST, TarnBuild::REL}) {
    BuildConstants b = TarnBuild::Current();
    b.LEVEL = level;
    TarnBuild::OverrideForTest(b);
    ASSERT_TRUE(TheApp().Start({"kestrel"})) << level;
    wxWindow* main = TheApp().GetTopWindow();
    ASSERT_NE(main, nullptr);
    // The key event is built by hand and given straight to the main window's handler, so no real
    // keyboard focus is needed.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'I';
    key.SetControlDown(true);
    key.SetAltDown(true);
    key.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(key);
    test::PumpEvents();
    auto* inspector = WidgetInspector::Current();
    if (level < TarnBuild::REL) {
      ASSERT_NE(inspector, nullptr);
      wxTreeCtrl* tree = inspector->tree;
      // Holds the tree's place between GetFirstChild and GetNextChild, so both must get the same
      // variable.
      wxTreeItemIdValue cookie;
      bool listed = false;
      for (auto c = tree->GetFirstChild(tree->GetRootItem(), cookie); c.IsOk();
           c = tree->GetNextChild(tree->GetRootItem(), cookie)) {
        std::string text = tree->GetItemText(c).utf8_string();
        listed |= text.find("kestrel::MainFrame") != std::string::npos;
      }
      EXPECT_TRUE(listed) << "the main window is a top-level entry";
    } else {
      EXPECT_EQ(inspector, nullptr) << "not registered at the release level";
    }
    main->Close(true);
    test::PumpEvents();
    EXPECT_EQ(WidgetInspector::Current(), nullptr) << "closes with the main window";
    TheApp().Shutdown();
  }
}

// Counts dialogs as they come: one from the update check during Start, a second from the About
// command.
TEST_F(AppStart, UpdateCheckAboutBoxAndAssistantAreReachedFromTheRunningProgram) {
  test::NodeFake updates((test::SourceDir() / "tests/dialogs/update/fake-update.js").string());
  Store("updateServer=" + updates.base + "/newer\n");
  test::ModalAnswers::Get().Clear();
  ASSERT_TRUE(TheApp().Start({"kestrel"}));
  // A reference, so dialogs shown later appear in it without fetching it again.
  auto& shown = test::ModalAnswers::Get().shown;
  // A newer version: the dialog opened before the main window.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Check for Updates");

  auto* main = dynamic_cast<MainFrame*>(TheApp().GetTopWindow());
  ASSERT_NE(main, nullptr);
  wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);  // Help > About
  about.SetEventObject(main);
  main->GetEventHandler()->ProcessEvent(about);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].caption, "About Tarn/Kestrel");

  // One assistant window at a time; a closed one is replaced by a new one.
  auto assistants = [&] {
    std::vector<wxWindow*> found;
    // Looks at visible windows only, so one that was closed but not yet deleted is not counted.
    for (wxWindow* w : main->GetChildren())
      if (w->GetLabel() == "ChatGPT" && w->IsShown()) found.push_back(w);
    return found;
  };
  // Two calls in a row must leave a single window.
  TheApp().controller->ChatGPTDialog();
  TheApp().controller->ChatGPTDialog();
  test::PumpEvents();
  auto first = assistants();
  ASSERT_EQ(first.size(), 1u);
  first[0]->Close();
  test::PumpEvents();
  EXPECT_TRUE(assistants().empty());
  TheApp().controller->ChatGPTDialog();
  test::PumpEvents();
  EXPECT_EQ(assistants().size(), 1u);
}

// A server that takes the connection and never answers holds the start-up
// only for the start-up's own limit (the menu's is far longer here).
TEST_F(AppStart, AnUpdateServerThatNeverAnswersHoldsTheStartOnlyBriefly) {
  // Checks the program's default limits, which SetUp restored, before the next step replaces them.
  EXPECT_LE(TheApp().updateLimits.startupSeconds, 5);
  EXPECT_LT(TheApp().updateLimits.dialogSeconds, 60);
  // Far apart on purpose: a start that waited for the 600 seconds would miss the 120 second bound
  // below, while the 1 second limit leaves ample room on a slow machine.
  TheApp().updateLimits = {1, 600};
  test::NodeFake updates((test::SourceDir() / "tests/dialogs/update/fake-update.js").string());
  Store("updateServer=" + updates.base + "/hang\n");
  test::ModalAnswers::Get().Clear();
  test::LogCapture capture;
  const auto start = std::chrono::steady_clock::now();
  const bool started = TheApp().Start({"kestrel"});
  ASSERT_TRUE(started);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));  // a hung run only
  EXPECT_TRUE(capture.Contains("Could not retrieve version information"));
  EXPECT_TRUE(test::ModalAnswers::Get().shown.empty());
  EXPECT_NE(dynamic_cast<MainFrame*>(TheApp().GetTopWindow()), nullptr);
}

TEST_F(AppStart, EditFindOpensTheOneFindDialogOverTheMainWindow) {
  ASSERT_TRUE(TheApp().Start({"kestrel"}));
  auto* main = dynamic_cast<MainFrame*>(TheApp().GetTopWindow());
  ASSERT_NE(main, nullptr);
  auto& controller = *TheApp().controller;
  // The message is sent twice to show that the second one reuses the dialog.
  for (int i = 0; i < 2; ++i) controller.Message(main, IDECMessages::MSG_FIND_REPLACE);
  test::PumpEvents();
  auto* find = dynamic_cast<wxWindow*>(controller.GetFindDialog());
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->GetParent(), main);
  EXPECT_TRUE(find->IsShown());
  int dialogs = 0;
  // Each matching label adds 1, so a second dialog under the main window would give 2.
  for (wxWindow* w : main->GetChildren()) dialogs += w->GetLabel() == "Find and Replace";
  EXPECT_EQ(dialogs, 1);
}

TEST_F(AppStart, StoredLanguageChoosesCatalogueAndLocale) {
  // Must be written before Start, since the language is chosen during it.
  Store("language=fr_CA\n");
  EXPECT_EQ(ReadStoredLanguage(), "fr_CA");
  ASSERT_TRUE(TheApp().Start({"kestrel"}));
  EXPECT_STREQ(std::getenv("LANGUAGE"), "fr_CA");
  // Checked through wxWidgets and through Translate, since the program's texts can take either
  // way.
  EXPECT_EQ(wxGetTranslation("Copy to Clipboard"), wxString::FromUTF8("Copier dans le presse-papiers"));
  EXPECT_EQ(Translate("Please wait..."), "Veuillez patienter...");
}

// The folder holds a French catalogue only. "fr_CA" therefore falls back to "fr", and in the third
// case LC_ALL's German hides LANG's French, so nothing is found.
TEST(Language, CatalogueFromStoredSettingEnvironmentOrNothing) {
  test::TempDir locale;
  locale.Write("fr/LC_MESSAGES/kestrel.mo", test::ReadFile(test::InstallTree() / "locale/fr/LC_MESSAGES/kestrel.mo"));
  struct Case {
    std::string stored;
    std::map<std::string, std::string> env;
    std::optional<std::string> catalogue;
  } cases[] = {
      {"fr_CA", {{"LANG", "de_DE.UTF-8"}}, "fr"},
      {"", {{"LANGUAGE", ""}, {"LANG", "fr_BE.UTF-8"}}, "fr"},  // an empty variable counts as unset
      {"", {{"LC_ALL", "de_DE"}, {"LANG", "fr_FR"}}, std::nullopt},
      {"", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    ::unsetenv("LANGUAGE");
    // Feeds the case's variables to i18n, so the LANG or LC_ALL of the machine running the test
    // has no influence. LANGUAGE is set in the real environment by i18n and is therefore cleared
    // before each case.
    auto env = [&](const std::string& k) -> std::optional<std::string> {
      auto it = c.env.find(k);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    auto r = i18n(c.stored, locale.str(), env);
    EXPECT_EQ(r.catalogue, c.catalogue) << c.stored;
    EXPECT_EQ(r.language, wxLANGUAGE_DEFAULT);
    if (!c.stored.empty()) {
      EXPECT_STREQ(std::getenv("LANGUAGE"), c.stored.c_str());
    }
  }
  ::unsetenv("LANGUAGE");
}

// The region is dropped from the result: "fr_CA" gives plain French, and Austrian German from the
// system gives plain German.
TEST(Language, LocaleFromSettingOrSystem) {
  struct Case {
    std::string setting;
    int system;
    int expected;
  } cases[] = {
      {"fr_CA", wxLANGUAGE_ENGLISH_US, wxLANGUAGE_FRENCH},
      {"de", wxLANGUAGE_ENGLISH_US, wxLANGUAGE_GERMAN},
      {"", wxLANGUAGE_GERMAN_AUSTRIAN, wxLANGUAGE_GERMAN},  // the system's language, reduced
      {"", wxLANGUAGE_ENGLISH_US, wxLANGUAGE_ENGLISH},
      {"xx_YY", wxLANGUAGE_ENGLISH_US, wxLANGUAGE_ENGLISH},  // unknown: the system's
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseLocaleLanguage(wxLANGUAGE_DEFAULT, c.setting, c.system), c.expected) << c.setting;
  // A three-letter language is not cut to two letters.
  if (const wxLanguageInfo* ast = wxLocale::FindLanguageInfo("ast")) {
    // Cut to two letters, the name would be "as", a different language.
    EXPECT_EQ(ChooseLocaleLanguage(wxLANGUAGE_DEFAULT, "ast_ES", wxLANGUAGE_ENGLISH_US), ast->Language);
  }
}

// Runs the built program as a process of its own, because the exit status and both output streams
// are what is being checked.
TEST(CommandLine, BadOptionsExitWithStatusTwoBeforeAnyServer) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* stderrText;
  } cases[] = {
      {{"--bogus"}, 2, "Unknown long option 'bogus'"},
      {{"one.project", "two.project"}, 2, "Unexpected parameter"},
      {{"--help"}, 0, "use active FTP as opposed to passive"},
  };
  for (const auto& c : cases) {
    ChildOptions o;
    o.argv = {(test::InstallTree() / "kestrel").string()};
    o.argv.insert(o.argv.end(), c.args.begin(), c.args.end());
    o.pipeStdout = true;
    o.pipeStderr = true;
    o.env = {{"KESTREL_LEVEL", "0"}};
    auto child = ChildProcess::Spawn(o);
    // Both pipes are read to their end before Wait; a child blocked on a full pipe would never
    // exit.
    std::string out = child->ReadAll();
    std::string err = child->ReadAllStderr();
    EXPECT_EQ(child->Wait(), c.status) << c.args[0];
    // The two streams are joined because this check does not care which one carries the text; the
    // log lines below are looked for in standard error alone.
    EXPECT_NE((out + err).find(c.stderrText), std::string::npos) << out << err;
    EXPECT_NE((out + err).find("Usage: kestrel"), std::string::npos) << out << err;
    EXPECT_EQ(err.find("starting the local server"), std::string::npos) << err;
    // Decided before the toolkit and the start-up steps, so that it works without a display.
    EXPECT_EQ(err.find("Start-up:"), std::string::npos) << err;
  }
}

namespace {

// A HOME that takes no files: the user is told once which folders fail.
TEST_F(AppStart, AnUnwritableSettingsFolderIsToldAtStart) {
  // A plain file in the folder's place makes creating it fail for any user, root included, which
  // permission bits would not.
  install.Write("blocker", "a file where a folder should be");
  // Replaces the store file chosen by SetUp, so it has to come before Start.
  TarnConfig::SetStoreFile((install.path() / "blocker" / "Kestrel.conf").string());
  ModalAnswers::Get().Clear();
  ASSERT_TRUE(TheApp().Start({"kestrel"}));
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].kind, "message");
  EXPECT_NE(ModalAnswers::Get().shown[0].text.find((install.path() / "blocker").string()), std::string::npos);
  EXPECT_NE(ModalAnswers::Get().shown[0].text.find("settings and logs will not be kept"), std::string::npos);
}

}  // namespace
