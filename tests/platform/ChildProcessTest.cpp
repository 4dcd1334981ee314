#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport.h"
#include "platform/ChildProcess.h"

using namespace kestrel;
using namespace std::chrono_literals;

namespace {
std::unique_ptr<ChildProcess> Shell(const std::string& script) {
  return ChildProcess::Spawn({{"/bin/sh", "-c", script}});
}
}  // namespace

TEST(ChildProcess, FirstLineTrimmedOfItsLineEnd) {
  auto c = Shell("printf '  54321\\r\\nrest\\n'");
  EXPECT_EQ(c->ReadLine(60s), "  54321");
  EXPECT_EQ(c->ReadAll(), "rest\n");
  EXPECT_EQ(c->Wait(), 0);
}

TEST(ChildProcess, SilenceAndEndOfOutputAreTellApart) {
  // Its own limit ends the read, not the child's end.
  auto silent = Shell("exec sleep 120");
  EXPECT_EQ(silent->ReadLine(200ms), std::nullopt);
  EXPECT_TRUE(silent->Running());
  EXPECT_FALSE(silent->StdoutEnded());
  try {
    silent->RequireLine(100ms, "the tool service");
    FAIL();
  } catch (const ChildProcessError& e) {
    EXPECT_NE(std::string(e.what()).find("wrote no line within 100 ms"), std::string::npos) << e.what();
  }
  silent->Terminate(500ms);
  EXPECT_FALSE(silent->Running());

  // A partial line and then the end: no line, and the caller learns it ended.
  auto ended = Shell("printf 'partial'; exit 3");
  EXPECT_EQ(ended->ReadLine(60s), std::nullopt);
  EXPECT_TRUE(ended->StdoutEnded());
  EXPECT_THROW(ended->RequireLine(5s, "x"), ChildProcessError);
  EXPECT_EQ(ended->Wait(), 3);
}

TEST(ChildProcess, MissingProgramAndSignals) {
  EXPECT_THROW(ChildProcess::Spawn({{"/nonexistent/program"}}), ChildProcessError);
  // As a group, so the shell's sleeping child goes too.
  auto c = ChildProcess::Spawn({{"/bin/sh", "-c", "trap '' TERM; echo ready; sleep 30"}, "", true, false, false, true});
  ASSERT_EQ(c->ReadLine(60s), "ready");
  c->Terminate(200ms);  // ignores SIGTERM: killed after the grace time
  EXPECT_EQ(c->Wait(), 128 + 9);
}

TEST(ChildProcess, EnvironmentAndWorkingFolder) {
  ChildOptions o;
  o.argv = {"/bin/sh", "-c", "echo \"$KESTREL_X\"; pwd"};
  o.env = {{"KESTREL_X", "value"}};
  o.cwd = "/";
  auto c = ChildProcess::Spawn(o);
  EXPECT_EQ(c->ReadAll(), "value\n/\n");
}

namespace {
// Whether the process is gone (or a zombie waiting for its new parent).
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}
}  // namespace

// A child ends with the program however the program ends, here killed
// outright; one started without that choice outlives it.
TEST(ChildProcess, ChildrenEndWithTheProgram) {
  for (bool endWithParent : {true, false}) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      ChildOptions o;
      o.argv = {"sleep", "30"};
      o.pipeStdout = false;
      o.endWithParent = endWithParent;
      auto child = ChildProcess::Spawn(o);
      pid_t pid = child->pid();
      ssize_t w = ::write(report[1], &pid, sizeof pid);
      (void)w;
      ::raise(SIGKILL);  // no destructor, no shut-down
    }
    ::close(report[1]);
    pid_t child = -1;
    ASSERT_EQ(::read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    ::close(report[0]);
    ::waitpid(program, nullptr, 0);
    auto deadline = std::chrono::steady_clock::now() + (endWithParent ? 60s : 300ms);
    while (!Gone(child) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Gone(child), endWithParent);
    if (!endWithParent) ::kill(child, SIGKILL);
  }
}

TEST(ChildProcess, NewSessionLeadsItsGroupAndEndsAsAGroup) {
  ChildOptions o;
  o.argv = {"/bin/sh", "-c", "sleep 30 & echo $!; wait"};
  o.newSession = true;
  auto c = ChildProcess::Spawn(o);
  const pid_t grandchild = std::stoi(c->RequireLine(60s, "the shell"));
  EXPECT_EQ(::getsid(c->pid()), c->pid());
  EXPECT_EQ(::getpgid(grandchild), c->pid());
  c->Terminate(2s);
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!Gone(grandchild) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(Gone(grandchild));
}

TEST(ChildProcess, MergedOutputAndBothPipesDrained) {
  ChildOptions merged;
  merged.argv = {"/bin/sh", "-c", "echo out; echo err >&2; exit 3"};
  merged.mergeStderr = true;
  auto m = ChildProcess::Spawn(merged);
  std::string text;
  while (m->ReadSome(text, 60s)) {
  }
  EXPECT_EQ(text, "out\nerr\n");
  EXPECT_EQ(m->Wait(), 3);

  // 10 MB on each pipe: the child ends though nobody reads; the start of
  // standard error is kept.
  ChildOptions o;
  o.argv = {"/bin/sh", "-c", "echo first >&2; head -c 10000000 /dev/zero; head -c 10000000 /dev/zero >&2"};
  o.pipeStderr = true;
  auto c = ChildProcess::Spawn(o);
  c->DrainInBackground(6);
  EXPECT_EQ(c->WaitFor(60s), 0);
  EXPECT_EQ(c->DrainedStderr(5s), "first\n");
}

TEST(ChildProcess, AReleasedChildOutlivesItsObject) {
  pid_t pid = -1;
  test::TempDir dir;
  const auto go = dir.path() / "go", alive = dir.path() / "alive";
  {
    ChildOptions o;
    // Goes on only once its object has gone, and says so in a file.
    o.argv = {"/bin/sh", "-c",
              "echo up; while [ ! -e '" + go.string() + "' ]; do sleep 0.02; done; echo > '" + alive.string() +
                  "'; exec sleep 30"};
    o.pipeStderr = true;
    o.newSession = true;
    auto c = ChildProcess::Spawn(o);
    pid = c->pid();
    EXPECT_EQ(c->ReadLine(60s), "up");
    c->DrainInBackground();
    c->Release();
  }  // neither ends the child nor waits for its output
  std::ofstream(go.string()).close();
  const auto deadline = std::chrono::steady_clock::now() + 60s;  // a hung run only
  while (!std::filesystem::exists(alive) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(std::filesystem::exists(alive));
  EXPECT_FALSE(Gone(pid));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}
