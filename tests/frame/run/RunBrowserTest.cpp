// The desktop run end to end: F5 hands the address to the system's opener
// (a fake xdg-open first on PATH), headless Chromium shows the label, and a
// change with F5 again reloads that page without opening another.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <wx/uiaction.h>
#include <wx/utils.h>

#include "RunFixture.h"
#include "WxTestSupport.h"
#include "platform/ChildProcess.h"
#include "core/controller/AppContext.h"
#include "base/TarnLog.h"
#include "editors/WorkPanel.h"
#include "frame/TarnStatusBar.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace kestrel::test {
namespace {

// A file that cannot be opened gives an empty string, because the stream iterator is then at its
// end from the start.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits while the GUI loop runs (the opener runs asynchronously).
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
  // The steady clock keeps the limit independent of changes to the system time. The condition is
  // tested before the clock, so it gets at least one try.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpEvents(1);
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Puts a shell script named xdg-open in front of the real one on PATH. The script appends its
// arguments to a record file, so the number of lines there is the number of times a browser was
// asked for.
class RunBrowserTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fs::create_directories(bin.path());
    record = work.path() / "opened.txt";
    const fs::path opener = bin.path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << record.string() << "'\n";
    // Without the execute bit the search along PATH would pass over the script and could reach the
    // real opener.
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied to a string at once, since the pointer from getenv may no longer be valid after the
    // setenv that follows.
    oldPath = path ? path : "";
    ::setenv("PATH", (bin.str() + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    RunTest::TearDown();
  }
  // Sends a real key stroke, which goes to whatever window has the focus. The frame is therefore
  // raised and its work panel focused first, with events pumped between the steps so that both
  // take effect before the key.
  void PressF5(MainFrame& f) {
    f.Raise();
    PumpEvents(3);
    f.Work->SetFocus();
    PumpEvents(3);
    wxUIActionSimulator sim;
    sim.Char(WXK_F5);
    PumpEvents(4);
  }
  TempDir bin;
  fs::path record;
  std::string oldPath;
};

TEST_F(RunBrowserTest, F5OpensThePageOnceThenReloadsIt) {
  MainFrame& f = MakeReal();
  // The library's own launcher looks up xdg-open on PATH and so runs the recording script.
  f.openBrowser = [](const std::string& a) { wxLaunchDefaultBrowser(wxString::FromUTF8(a)); };
  const TarnObjectPtr page = controller->GetCurrent()->Children().front();
  TarnObjectPtr form;
  for (const auto& child : page->Children())
    if (child->Kind() == BuiltinKind::Form) form = child;
  ASSERT_TRUE(form);
  const TarnObjectPtr label = controller->AddWidget(controller->GetPalette().Find("Label"), 0, 0, false, form);
  ASSERT_TRUE(label);
  controller->set_property({label}, "value", "Hello first");

  PressF5(f);
  // The shell creates the file when it sets up the redirection, before printf has written, so
  // existence alone would be too early a sign.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(record) && !ReadAll(record).empty(); })) << "no browser opened";
  const std::string address = "http://127.0.0.1:" + std::to_string(statics->port()) + "/" + page->Id() + "/";
  EXPECT_EQ(ReadAll(record), address + "\n");
  Screenshot(&f, "run-desktop-browser");

  ChildOptions o;
  o.argv = {(InstallTree() / "node" / "bin" / "node").string(),
            (SourceDir() / "tests" / "frame" / "run" / "run-page.js").string(), address};
  // The page script is told to quit through its standard input further down, so the pipe has to be
  // asked for at the start.
  o.pipeStdin = true;
  auto browser = ChildProcess::Spawn(o);
  EXPECT_THAT(browser->RequireLine(60s, "the page"), HasSubstr("load 1 Hello first"));
  // A reload can reach only a page that is already connected, so the second F5 has to wait for the
  // one client.
  ASSERT_TRUE(WaitFor([&] { return hot->clients() == 1; }));

  controller->set_property({label}, "value", "Hello again");
  PressF5(f);
  // The count of 2 shows that the same page loaded again, and the new text that it fetched the
  // changed project.
  EXPECT_THAT(browser->RequireLine(60s, "the page"), HasSubstr("load 2 Hello again"));
  PumpEvents(4);
  EXPECT_EQ(ReadAll(record), address + "\n");  // no second browser
  browser->WriteStdin("exit\n");
  browser->CloseStdin();
  // A timeout yields no value and becomes -1, so a hanging script fails here just as a bad exit
  // code does.
  EXPECT_EQ(browser->WaitFor(30s).value_or(-1), 0);
}

// F5 on a form whose code does not translate, and on a project that cannot
// be saved first: a message box says what failed, the status bar is reset and
// no browser opens.
TEST_F(RunBrowserTest, F5ThatFailsSaysWhyAndResetsTheStatusBar) {
  ToolServiceChild service;
  const int oldPort = App().node_port;
  // Translation requests go to the service started for this test; the old port is put back at the
  // end.
  App().node_port = service.port();
  MainFrame& f = MakeReal();
  const TarnObjectPtr page = controller->GetCurrent()->Children().front();
  TarnObjectPtr form;
  for (const auto& child : page->Children())
    if (child->Kind() == BuiltinKind::Form) form = child;
  ASSERT_TRUE(form);
  controller->set_property({form}, "language", "BASIC");
  // The stray "*" stands on the second line of the script, which is the line the expected message
  // names.
  controller->set_property({form}, "script", "Sub Main()\n  y = (1 + * 2\nEnd Sub\n");

  // Reads the list afresh at each call, so it can be used again after the answers are cleared.
  const auto texts = [] {
    std::vector<std::string> out;
    for (const auto& s : ModalAnswers::Get().shown) out.push_back(s.text);
    return out;
  };
  ModalAnswers::Get().Clear();
  // Queued before the key is pressed, because the box opens while the run is still being handled.
  ModalAnswers::Get().Push(wxID_OK);
  {
    LogCapture logs(log::Level::Error);
    PressF5(f);
    ASSERT_TRUE(WaitFor([&] { return !ModalAnswers::Get().shown.empty(); })) << "nothing was shown";
    EXPECT_TRUE(logs.Contains("An exception has occurred!"));
  }
  EXPECT_EQ(texts(),
            std::vector<std::string>{form->Id() + ": An unexpected error occurred while translating.  Your code may "
                                                  "contain a syntax error.\n\nLine 2: Expected a value but found '*'"});
  EXPECT_TRUE(ModalAnswers::Get().shown[0].answered);
  EXPECT_EQ(f.status->Field(0), "Ready");
  Screenshot(&f, "run-untranslatable-code");

  // Mended code, but a project file that cannot be written: the save before the run says so.
  controller->set_property({form}, "script", "Sub Main()\n  y = 1\nEnd Sub\n");
  // Nobody can create folders under /proc, not even root, so the save fails whoever runs the test.
  controller->GetCurrent()->StoreValue("filename", "/proc/NoWay.kestrel/NoWay.project");
  settings->saveOnDeploy = true;
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_OK);
  PressF5(f);
  ASSERT_TRUE(WaitFor([&] { return !ModalAnswers::Get().shown.empty(); })) << "nothing was shown";
  EXPECT_THAT(texts().at(0), HasSubstr("/proc/NoWay.kestrel"));
  EXPECT_EQ(f.status->Field(0), "Ready");
  PumpEvents(4);
  // The events pumped just before give a late opener the chance to show itself. The record belongs
  // to this test alone, so its absence covers both failed runs.
  EXPECT_FALSE(fs::exists(record)) << "no browser for a failed run";
  App().node_port = oldPort;
}

}  // namespace
}  // namespace kestrel::test
