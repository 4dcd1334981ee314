#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "core/base/ChildProcess.h"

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
        if (at != std::string::npos) runFolder = cmd.substr(cmd.rfind(' ', at) + 1, cmd.find(' ', at) - cmd.rfind(' ', at) - 1);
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
      for (auto deadline = std::chrono::steady_clock::now() + 30s; !Gone(k) && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);
      EXPECT_TRUE(Gone(k)) << "signal " << sig << ": " << CommandLine(k);
    }
    if (sig == SIGKILL && !runFolder.empty()) fs::remove_all(runFolder);
  }
}
