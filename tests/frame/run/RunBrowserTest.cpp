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
#include "core/base/ChildProcess.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace kestrel::test {
namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits while the GUI loop runs (the opener runs asynchronously).
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpEvents(1);
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class RunBrowserTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fs::create_directories(bin.path());
    record = work.path() / "opened.txt";
    const fs::path opener = bin.path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << record.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    ::setenv("PATH", (bin.str() + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    RunTest::TearDown();
  }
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
  f.openBrowser = [](const std::string& a) { wxLaunchDefaultBrowser(wxString::FromUTF8(a)); };
  const TarnObjectPtr page = controller->GetCurrent()->Children().front();
  TarnObjectPtr form;
  for (const auto& child : page->Children())
    if (child->Kind() == BuiltinKind::Form) form = child;
  ASSERT_TRUE(form);
  const TarnObjectPtr label = controller->AddWidget(controller->palette.Find("Label"), 0, 0, false, form);
  ASSERT_TRUE(label);
  controller->set_property({label}, "value", "Hello first");

  PressF5(f);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(record) && !ReadAll(record).empty(); })) << "no browser opened";
  const std::string address = "http://127.0.0.1:" + std::to_string(statics->port()) + "/" + page->Id() + "/";
  EXPECT_EQ(ReadAll(record), address + "\n");
  Screenshot(&f, "run-desktop-browser");

  ChildOptions o;
  o.argv = {(InstallTree() / "node" / "bin" / "node").string(),
            (SourceDir() / "tests" / "frame" / "run" / "run-page.js").string(), address};
  o.pipeStdin = true;
  auto browser = ChildProcess::Spawn(o);
  EXPECT_THAT(browser->RequireLine(60s, "the page"), HasSubstr("load 1 Hello first"));
  ASSERT_TRUE(WaitFor([&] { return hot->clients() == 1; }));

  controller->set_property({label}, "value", "Hello again");
  PressF5(f);
  EXPECT_THAT(browser->RequireLine(60s, "the page"), HasSubstr("load 2 Hello again"));
  PumpEvents(4);
  EXPECT_EQ(ReadAll(record), address + "\n");  // no second browser
  browser->WriteStdin("exit\n");
  browser->CloseStdin();
  EXPECT_EQ(browser->WaitFor(30s).value_or(-1), 0);
}

}  // namespace
}  // namespace kestrel::test
