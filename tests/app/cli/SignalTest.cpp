#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "platform/ChildProcess.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::set<int> ChildrenOf(int pid) {
  std::set<int> out;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "children");
    for (int c; in >> c;) out.insert(c);
  }
  return out;
}

bool Gone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

std::string CommandLine(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  for (char& c : s)
    if (c == '\0') c = ' ';
  return s;
}

}  // namespace

// Ended from outside, the program takes its children with it: in order on
// SIGTERM (the static server's run folder removed too), and even when it is
// killed outright.
TEST(ProgramEnd, NoChildOutlivesTheProgram) {
  ASSERT_TRUE(std::getenv("DISPLAY"));
  for (int sig : {SIGTERM, SIGKILL}) {
    ChildOptions o;
    o.argv = {(InstallTree() / "kestrel").string()};
    o.pipeStdout = false;
    o.endWithParent = true;
    auto program = ChildProcess::Spawn(o);
    // Started when both servers run: the tool service, and the static server
    // on its run folder (a child only shows its command line once it has
    // started its program, and the folder is made before it).
    std::set<int> kids;
    std::string runFolder;
    for (auto deadline = std::chrono::steady_clock::now() + 120s;
         std::chrono::steady_clock::now() < deadline && program->Running(); std::this_thread::sleep_for(100ms)) {
      kids = ChildrenOf(program->pid());
      int servers = 0;
      runFolder.clear();
      for (int k : kids) {
        const std::string cmd = CommandLine(k);
        servers += cmd.find("tarnserve.js") != std::string::npos ? 1 : 0;
        auto at = cmd.find("kestrel-run-");
        if (at != std::string::npos)
          runFolder = cmd.substr(cmd.rfind(' ', at) + 1, cmd.find(' ', at) - cmd.rfind(' ', at) - 1);
      }
      if (servers == 1 && !runFolder.empty() && kids.size() >= 2) break;
    }
    ASSERT_GE(kids.size(), 2u) << "the program did not start its servers";
    ::kill(program->pid(), sig);
    auto status = program->WaitFor(60s);
    ASSERT_TRUE(status) << "the program did not end on signal " << sig;
    if (sig == SIGTERM) {
      EXPECT_EQ(*status, 0);
      EXPECT_FALSE(runFolder.empty());
      EXPECT_FALSE(fs::exists(runFolder)) << runFolder;
    }
    for (int k : kids) {
      for (auto deadline = std::chrono::steady_clock::now() + 30s;
           !Gone(k) && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);
      EXPECT_TRUE(Gone(k)) << "signal " << sig << ": " << CommandLine(k);
    }
    if (sig == SIGKILL && !runFolder.empty()) fs::remove_all(runFolder);
  }
}

namespace {
// Whether a window of that title is shown on the test's display.
bool WindowShown(const std::string& title) {
  FILE* p = ::popen("xwininfo -root -tree 2>/dev/null", "r");
  if (!p) return false;
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out.find("\"" + title + "\"") != std::string::npos;
}
}  // namespace

// A modal dialog runs a loop of its own: SIGTERM with the first start's
// sample chooser open still ends the program, its children and its run folder.
TEST(ProgramEnd, SigtermEndsTheProgramWithAModalDialogOpen) {
  ASSERT_TRUE(std::getenv("DISPLAY"));
  ChildOptions o;
  o.argv = {(InstallTree() / "kestrel").string()};
  o.pipeStdout = false;
  o.endWithParent = true;
  auto program = ChildProcess::Spawn(o);
  bool shown = false;
  for (auto deadline = std::chrono::steady_clock::now() + 90s;
       !shown && std::chrono::steady_clock::now() < deadline && program->Running(); std::this_thread::sleep_for(200ms))
    shown = WindowShown("Choose a Sample");
  ASSERT_TRUE(shown) << "the sample chooser did not open";
  const std::set<int> kids = ChildrenOf(program->pid());
  ASSERT_GE(kids.size(), 2u);
  std::string runFolder;
  for (int k : kids) {
    std::string cmd = CommandLine(k);
    auto at = cmd.find("kestrel-run-");
    if (at != std::string::npos)
      runFolder = cmd.substr(cmd.rfind(' ', at) + 1, cmd.find(' ', at) - cmd.rfind(' ', at) - 1);
  }
  ASSERT_FALSE(runFolder.empty());
  ::kill(program->pid(), SIGTERM);
  auto status = program->WaitFor(30s);
  ASSERT_TRUE(status) << "the program did not end with the dialog open";
  EXPECT_EQ(*status, 0);
  EXPECT_FALSE(fs::exists(runFolder)) << runFolder;
  for (int k : kids) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         !Gone(k) && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(Gone(k)) << CommandLine(k);
  }
}

namespace {
// The program on a copy of HelloWorld in `work`, with `tmp` as its
// temporary folder.
ChildOptions OnHelloWorld(const TempDir& work, const TempDir& tmp) {
  fs::copy(SourceDir() / "data/samples/Basics/HelloWorld", work.path() / "HelloWorld", fs::copy_options::recursive);
  ChildOptions o;
  o.argv = {(InstallTree() / "kestrel").string(), (work.path() / "HelloWorld/HelloWorld.project").string()};
  o.pipeStdout = false;
  o.endWithParent = true;
  o.env = {{"TMPDIR", tmp.str()}};
  return o;
}
}  // namespace

// The session's design and run folders go at the end: with a project open
// (its form in the design view), nothing is left in the temporary folder.
TEST(ProgramEnd, NothingIsLeftInTheTemporaryFolder) {
  ASSERT_TRUE(std::getenv("DISPLAY"));
  TempDir tmp, work;
  const ChildOptions o = OnHelloWorld(work, tmp);
  auto program = ChildProcess::Spawn(o);
  auto has = [&](const std::string& prefix) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tmp.path(), ec))
      if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
  };
  bool designed = false;
  for (auto deadline = std::chrono::steady_clock::now() + 90s;
       !designed && std::chrono::steady_clock::now() < deadline && program->Running();
       std::this_thread::sleep_for(200ms))
    designed = has("kestrel-design-") && has("kestrel-run-");
  ASSERT_TRUE(designed) << "no design folder was made";
  ::kill(program->pid(), SIGTERM);
  auto status = program->WaitFor(30s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tmp.path())) left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

// A run killed outright leaves its folders; the next start removes them, and
// only them: nothing of another user, of a running process, a link, a file
// or a folder named otherwise.
TEST(ProgramEnd, TheNextStartRemovesWhatAKilledRunLeft) {
  ASSERT_TRUE(std::getenv("DISPLAY"));
  TempDir tmp, work, elsewhere;
  const ChildOptions o = OnHelloWorld(work, tmp);
  auto entries = [&](const std::string& prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tmp.path(), ec))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
    return out;
  };
  auto killed = ChildProcess::Spawn(o);
  const std::string pid = std::to_string(killed->pid());
  bool designed = false;
  for (auto deadline = std::chrono::steady_clock::now() + 90s;
       !designed && std::chrono::steady_clock::now() < deadline && killed->Running();
       std::this_thread::sleep_for(200ms))
    designed = !entries("kestrel-design-" + pid + "-").empty() && !entries("kestrel-run-" + pid + "-").empty();
  ASSERT_TRUE(designed) << "no design and run folders of the run's own";
  ::kill(killed->pid(), SIGKILL);
  ASSERT_TRUE(killed->WaitFor(60s));
  std::vector<std::string> left = entries("kestrel-design-" + pid + "-");
  for (const auto& f : entries("kestrel-run-" + pid + "-")) left.push_back(f);
  ASSERT_GE(left.size(), 2u);

  // Beside them, what must stay.
  const std::string self = std::to_string(::getpid());
  const std::vector<std::string> kept = {
      "kestrel-run-" + self + "-Aa1Bb2",    // a running process's
      "kestrel-run-Cc3Dd4",                 // named without a process
      "kestrel-run-" + pid + "-link00",     // a link to a folder
      "kestrel-design-" + pid + "-file00",  // a file
      "kestrel-db-" + pid + "-other0",      // another user's
      "kestrel-runs-" + pid + "-Ee5Ff6",    // another name
      "kestrel-run-" + pid + "-held00",     // held by a process of another pid namespace
  };
  for (const auto& name : kept) {
    const fs::path p = tmp.path() / name;
    if (name.find("-link00") != std::string::npos) {
      elsewhere.Write("keep.txt", "kept");
      fs::create_directory_symlink(elsewhere.path(), p);
    } else if (name.find("-file00") != std::string::npos) {
      std::ofstream(p) << "a file";
    } else {
      fs::create_directories(p / "inside");
      std::ofstream(p / "inside/x.txt") << "x";
    }
  }
  // The lock a live folder's owner holds, whatever its process id means here.
  const int held = ::open((tmp.path() / kept.back()).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_SH), 0);
  const bool otherUser = ::geteuid() == 0 && ::chown((tmp.path() / kept[4]).c_str(), 65534, 65534) == 0;

  auto next = ChildProcess::Spawn(o);
  bool removed = false;
  for (auto deadline = std::chrono::steady_clock::now() + 90s;
       !removed && std::chrono::steady_clock::now() < deadline && next->Running(); std::this_thread::sleep_for(200ms)) {
    removed = true;
    for (const auto& f : left) removed = removed && !fs::exists(f);
  }
  EXPECT_TRUE(removed) << ::testing::PrintToString(left);
  ::kill(next->pid(), SIGTERM);
  ASSERT_TRUE(next->WaitFor(30s));
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i == 4 && !otherUser) continue;
    EXPECT_TRUE(fs::exists(fs::symlink_status(tmp.path() / kept[i]))) << kept[i];
  }
  EXPECT_EQ(ReadFile(elsewhere.path() / "keep.txt"), "kept");
  EXPECT_TRUE(fs::exists(tmp.path() / kept[0] / "inside/x.txt"));
  EXPECT_TRUE(fs::exists(tmp.path() / kept.back() / "inside/x.txt"));
  ::close(held);
}
