// The built program as a user starts it: a fresh HOME, openbox on a display
// larger than the window, a project whose opening shows a message. The
// windows are read from the window manager (its client list, bottom to top)
// and answered with real keys.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <wx/bitmap.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "MenuInput.h"
#include "ScreenWindows.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "platform/ChildProcess.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace kestrel::test {
namespace {

const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new WindowManager);

// Polls what the screen shows until `done`; the bound only ends a hung run.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 120s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

void SaveScreen(const std::string& name) {
  int w = 0, h = 0;
  wxDisplaySize(&w, &h);
  SaveScreenArea(wxRect(0, 0, w, h), name);
}

void Press(int key) {
  wxUIActionSimulator sim;
  sim.Char(key);
}

// A project as a user has it on disk.
const char* const kPage = R"({
  "!type": "Project",
  "children": [{
    "!type": "Page", "id": "Shop", "title": "Shop", "language": "BASIC", "firstform": "Form1",
    "children": [
      {"!type": "Form", "id": "Form1", "language": "BASIC", "children": [CHILDREN]}
      EXTRA
    ]
  }],
  "filename": "",
  "version": VERSION
})";

std::string ProjectText(const std::string& children, const std::string& extra, int version) {
  std::string s = kPage;
  s.replace(s.find("CHILDREN"), 8, children);
  s.replace(s.find("EXTRA"), 5, extra);
  s.replace(s.find("VERSION"), 7, std::to_string(version));
  return s;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowManager::up) GTEST_SKIP() << "no window manager (openbox) on this machine";
    ASSERT_TRUE(screen.ok());
  }
  // The program on `project` (none: the first start), with its own HOME.
  void Start(const fs::path& home, const std::string& project = {}) {
    ChildOptions o;
    o.argv = {(InstallTree() / "kestrel").string()};
    if (!project.empty()) o.argv.push_back(project);
    o.pipeStdout = false;
    o.env = {{"HOME", (home / "home").string()},
             {"XDG_CONFIG_HOME", (home / "config").string()},
             {"XDG_DATA_HOME", (home / "data").string()},
             {"XDG_CACHE_HOME", (home / "cache").string()}};
    for (const char* dir : {"home", "config", "data", "cache"}) fs::create_directories(home / dir);
    program = ChildProcess::Spawn(o);
  }
  std::vector<ShownWindow> Windows() { return screen.WindowsOf(program->pid()); }
  // The main window, and the window above it titled `title`.
  struct Pair {
    ShownWindow main, box;
  };
  // `normal`: the main window's normal size, which a window the window
  // manager already calls maximized may still have for a moment.
  Pair WaitForBoxOver(const std::string& title, std::optional<wxSize> normal = {}) {
    Pair p;
    EXPECT_TRUE(WaitFor([&] {
      const auto shown = Windows();
      p = {};
      for (const auto& w : shown) (w.title == title ? p.box : p.main) = w;
      // Shown, focused, and no longer moved or sized by the window manager.
      if (!p.box.id || !p.main.id || screen.Active() != p.box.id) return false;
      if (normal && p.main.maximized && p.main.rect.GetSize() == *normal) return false;
      std::this_thread::sleep_for(200ms);
      const auto again = Windows();
      if (again.size() != shown.size()) return false;
      for (size_t i = 0; i < again.size(); ++i)
        if (again[i].id != shown[i].id || again[i].rect != shown[i].rect || again[i].maximized != shown[i].maximized)
          return false;
      return true;
    })) << "no window \""
        << title << "\" came";
    return p;
  }
  // The box alone with the main window, on top of it and centred on it.
  void ExpectAloneOnTopCentred(const Pair& p, const std::string& what) {
    const auto shown = Windows();
    std::string titles;
    for (const auto& w : shown) titles += "\"" + w.title + "\" ";
    EXPECT_EQ(shown.size(), 2u) << what << ": the windows shown are " << titles;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().id, p.box.id) << what << ": the box is not on top; " << titles;
    const wxPoint mid = p.box.rect.GetPosition() + p.box.rect.GetSize() / 2;
    const wxPoint theirs = p.main.rect.GetPosition() + p.main.rect.GetSize() / 2;
    EXPECT_LE(std::abs(mid.x - theirs.x), 40)
        << what << ": box at " << p.box.rect.x << "," << p.box.rect.y << " " << p.box.rect.width << "x"
        << p.box.rect.height << ", window at " << p.main.rect.x << "," << p.main.rect.y << " " << p.main.rect.width
        << "x" << p.main.rect.height;
    EXPECT_LE(std::abs(mid.y - theirs.y), 40) << what << ": box at " << p.box.rect.x << "," << p.box.rect.y
                                              << ", window at " << p.main.rect.x << "," << p.main.rect.y;
  }
  // The main window alone and answering: it takes the focus, and Alt+F4 on
  // it ends the program normally.
  void ExpectUsableThenQuit(const std::string& what) {
    ASSERT_TRUE(WaitFor([&] {
      const auto shown = Windows();
      return shown.size() == 1 && screen.Active() == shown[0].id;
    })) << what
        << ": the main window is not alone and active";
    wxUIActionSimulator sim;
    sim.Char(WXK_F4, wxMOD_ALT);
    ASSERT_TRUE(WaitFor([&] { return !program->Running(); })) << what << ": the program did not end";
    EXPECT_EQ(program->Wait(), 0) << what;
  }

  ScreenWindows screen;
  std::unique_ptr<ChildProcess> program;
};

// Every message that opening the start-up project shows comes alone (no
// toolkit assertion beside it), above the window and centred on it, and the
// window answers once it is answered.
TEST_F(StartupTest, AMessageOfTheStartUpProjectComesAloneOnTopAndCentred) {
  struct Case {
    std::string name;
    std::string project;  // the project file's text
    std::string box;      // the title of the message shown
    int answer;           // the key that answers it
    std::string then;     // the title of the dialog that follows, if any
  } cases[] = {
      {"old-version", ProjectText(R"({"!type": "Button", "id": "Button1", "value": "Go"})", "", 3),
       "Backup Your Project", WXK_ESCAPE, ""},
      {"missing-child", ProjectText("", R"(, {"!type": "External", "file": "Gone.json"})", 10), "Kestrel", WXK_RETURN,
       ""},
      {"damaged", ProjectText("", "", 10).substr(0, 120), "Missing/Corrupt Project", WXK_RETURN, "Choose a Sample"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const fs::path folder = root.path() / "Shop";
    fs::create_directories(folder);
    const fs::path file = folder / "Shop.project";
    std::ofstream(file) << c.project;
    Start(root.path() / "user", file.string());

    const Pair shown = WaitForBoxOver(c.box);
    SaveScreen("startup-" + c.name);
    ExpectAloneOnTopCentred(shown, c.name);
    Press(c.answer);
    if (!c.then.empty()) {
      const Pair next = WaitForBoxOver(c.then);
      SaveScreen("startup-" + c.name + "-then");
      ExpectAloneOnTopCentred(next, c.name + ", then");
      Press(WXK_ESCAPE);
    } else {
      EXPECT_TRUE(WaitFor([&] {
        const auto w = Windows();
        return w.size() == 1 && w[0].title.find("Shop") != std::string::npos;
      })) << "the project did not open";
    }
    ExpectUsableThenQuit(c.name);
  }
}

// The first start offers the samples centred on the window, and a window
// closed maximized comes back maximized, then gives back the rectangle the
// user had made when it is un-maximized.
TEST_F(StartupTest, TheWindowComesBackAsTheUserLeftIt) {
  TempDir root;
  const fs::path user = root.path() / "user";
  Start(user);
  const Pair first = WaitForBoxOver("Choose a Sample");
  SaveScreen("startup-first-start-samples");
  ExpectAloneOnTopCentred(first, "first start");
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return Windows().size() == 1; }));

  const unsigned long main = Windows()[0].id;
  const wxRect mine(200, 150, 1000, 700);
  screen.MoveResize(main, mine);
  ASSERT_TRUE(WaitFor([&] { return Windows()[0].rect == mine; }))
      << Windows()[0].rect.x << "," << Windows()[0].rect.y << " " << Windows()[0].rect.width << "x"
      << Windows()[0].rect.height;
  screen.Maximize(main, true);
  ASSERT_TRUE(WaitFor([&] { return Windows()[0].maximized; }));
  ExpectUsableThenQuit("maximized");

  Start(user);
  const Pair again = WaitForBoxOver("Choose a Sample", mine.GetSize());
  EXPECT_TRUE(again.main.maximized);
  ExpectAloneOnTopCentred(again, "maximized start");
  SaveScreen("startup-maximized-samples");
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return Windows().size() == 1; }));
  screen.Maximize(Windows()[0].id, false);
  EXPECT_TRUE(WaitFor(
      [&] {
        const auto w = Windows();
        return w.size() == 1 && !w[0].maximized && w[0].rect == mine;
      },
      60s))
      << Windows()[0].rect.x << "," << Windows()[0].rect.y << " " << Windows()[0].rect.width << "x"
      << Windows()[0].rect.height;
  SaveScreen("startup-unmaximized");
  ExpectUsableThenQuit("un-maximized");
}

}  // namespace
}  // namespace kestrel::test
