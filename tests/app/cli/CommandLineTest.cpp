/*
 * Runs the installed program once per row of a table, through a shell, and compares its exit code,
 * standard output and error output with that row. Each run has its own TempDir, which serves as
 * HOME and holds the error output until it is read back.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "TestSupport.h"

using namespace kestrel::test;

namespace {

struct Outcome {
  int rc = -1;
  std::string out, err;
};

// The program with no display in its environment.
Outcome Kestrel(const std::string& args) {
  TempDir dir;
  std::string errFile = (dir.path() / "err").string();
  // The shell splits args, so "-h some.project" arrives as two arguments and "" as none. A run
  // that hangs is ended by timeout with code 124, which matches no row.
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + dir.str() + " timeout 120 " +
                    (InstallTree() / "kestrel").string() + " " + args + " 2>" + errFile;
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = ::pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Must be read before returning, while dir still exists, and after pclose has waited for the
  // writer to end.
  r.err = ReadFile(errFile);
  return r;
}

}  // namespace

TEST(CommandLineWithoutDisplay, HelpBadOptionsAndTheMissingDisplay) {
  struct Case {
    const char* args;
    int rc;
    const char* onOut;  // expected on standard output ("" for nothing)
    const char* onErr;
  } cases[] = {
      {"--help", 0, "--ftp-active", ""},
      {"-h some.project", 0, "Usage:", ""},
      {"--bogus", 2, "", "Unknown long option 'bogus'"},
      {"-x", 2, "", "Unknown option 'x'"},
      {"a.project b.project", 2, "", "Unexpected parameter 'b.project'"},
      {"", 1, "", "DISPLAY"},
      {"--ftp-active a.project", 1, "", "DISPLAY"},
  };
  for (const auto& c : cases) {
    Outcome r = Kestrel(c.args);
    EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.err;
    if (*c.onOut) {
      EXPECT_NE(r.out.find(c.onOut), std::string::npos) << c.args << ": " << r.out;
    }
    if (!*c.onOut) {
      EXPECT_EQ(r.out, "") << c.args;
    }
    // Unlike onOut, an empty onErr checks nothing, so --help may still write warnings there.
    if (*c.onErr) {
      EXPECT_NE(r.err.find(c.onErr), std::string::npos) << c.args << ": " << r.err;
    }
    if (c.rc == 2) {
      EXPECT_NE(r.err.find("Usage: kestrel "), std::string::npos) << c.args;
    }
  }
}
