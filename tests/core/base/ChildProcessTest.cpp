/*
 * Runs short shell scripts as child processes to check line reading, time limits, the end of the
 * output, exit statuses, termination and the spawn options. The tests need a /bin/sh and use real
 * time, so their limits leave room for a slow machine.
 */
#include <gtest/gtest.h>

#include "core/base/ChildProcess.h"

using namespace kestrel;
using namespace std::chrono_literals;

namespace {
std::unique_ptr<ChildProcess> Shell(const std::string& script) {
  return ChildProcess::Spawn({{"/bin/sh", "-c", script}});
}
}  // namespace

TEST(ChildProcess, FirstLineTrimmedOfItsLineEnd) {
  // The doubled backslashes leave the escapes to printf. ReadLine drops the \r\n but keeps the
  // leading spaces, and ReadAll returns what is left, line end included.
  auto c = Shell("printf '  54321\\r\\nrest\\n'");
  EXPECT_EQ(c->ReadLine(5s), "  54321");
  EXPECT_EQ(c->ReadAll(), "rest\n");
  EXPECT_EQ(c->Wait(), 0);
}

TEST(ChildProcess, SilenceAndEndOfOutputAreTellApart) {
  // With exec the sleep replaces the shell, so Terminate reaches it directly and no grandchild
  // stays behind.
  auto silent = Shell("exec sleep 30");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(silent->ReadLine(200ms), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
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
  EXPECT_EQ(ended->ReadLine(5s), std::nullopt);
  // ReadLine answers nullopt here as it did for the silent child; only StdoutEnded tells the two
  // apart.
  EXPECT_TRUE(ended->StdoutEnded());
  EXPECT_THROW(ended->RequireLine(5s, "x"), ChildProcessError);
  EXPECT_EQ(ended->Wait(), 3);
}

TEST(ChildProcess, MissingProgramAndSignals) {
  EXPECT_THROW(ChildProcess::Spawn({{"/nonexistent/program"}}), ChildProcessError);
  // As a group, so the shell's sleeping child goes too.
  auto c = ChildProcess::Spawn({{"/bin/sh", "-c", "trap '' TERM; echo ready; sleep 30"}, "", true, false, false, true});
  // Waiting for "ready" makes sure the trap is set before the signal comes; otherwise SIGTERM
  // could end the shell early.
  ASSERT_EQ(c->ReadLine(5s), "ready");
  c->Terminate(200ms);  // ignores SIGTERM: killed after the grace time
  // A death by signal is reported as 128 plus its number, here 137 for SIGKILL.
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
