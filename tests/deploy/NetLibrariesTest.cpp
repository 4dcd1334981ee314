// On Linux libcurl and libssh are opened on first use. A child run of this
// executable, whose library path finds unusable ones first, shows what a
// request and a connection report then.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "TestSupport.h"
#include "core/base/ChildProcess.h"
#include "deploy/net/SftpClient.h"
#include "model/net/Http.h"

namespace fs = std::filesystem;
using namespace kestrel;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
const char* CHILD = "KESTREL_TEST_UNUSABLE_NET_LIBRARIES";

// The child's report; it must have run its test and ended normally.
std::string RunChild(const fs::path& libs) {
  std::string path = libs.string();
  if (const char* old = std::getenv("LD_LIBRARY_PATH"); old && *old) path += std::string(":") + old;
  ChildOptions o;
  o.argv = {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=UnusableNetLibrariesChild.*"};
  o.env = {{"LD_LIBRARY_PATH", path}, {CHILD, "1"}};
  o.mergeStderr = true;
  auto child = ChildProcess::Spawn(o);
  std::string out = child->ReadAll();
  EXPECT_EQ(child->Wait(), 0) << out;
  EXPECT_THAT(out, HasSubstr("[       OK ] UnusableNetLibrariesChild.")) << out;
  return out;
}
}  // namespace

TEST(UnusableNetLibrariesChild, ReportsEachUse) {
  if (!std::getenv(CHILD)) GTEST_SKIP() << "run by the UnusableNetLibraries tests";
  // Twice: the second use must fail the same way, not find a half-filled table.
  for (int i = 1; i <= 2; ++i) {
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(test::RefusedPort()) + "/";
    try {
      HttpSend(r);
      std::cout << "http " << i << ": answered\n";
    } catch (const HttpError& e) {
      std::cout << "http " << i << ": " << e.what() << "\n";
    }
    SftpOptions o;
    o.host = "127.0.0.1";
    o.port = test::RefusedPort();
    o.user = "deployer";
    o.password = "pw";
    auto sftp = MakeSftpClient();
    try {
      sftp->Connect(o);
      std::cout << "sftp " << i << ": connected\n";
    } catch (const SftpError& e) {
      std::cout << "sftp " << i << ": " << e.what() << "\n";
    }
    EXPECT_THROW(sftp->List("."), SftpError);
  }
}

TEST(UnusableNetLibraries, AFileThatIsNoLibraryFailsEachUseWithTheReason) {
  test::TempDir libs;
  const std::string curl = libs.Write("libcurl.so.4", "not a library").string();
  const std::string ssh = libs.Write("libssh.so.4", "not a library").string();
  std::string out = RunChild(libs.path());
  for (const char* i : {"1", "2"}) {
    EXPECT_THAT(out,
                HasSubstr(std::string("http ") + i + ": Could not load the network library libcurl.so.4: " + curl));
    EXPECT_THAT(out, HasSubstr(std::string("sftp ") + i + ": Could not load the SSH library libssh.so.4: " + ssh));
  }
}

TEST(UnusableNetLibraries, ALibraryWithoutTheFunctionsFailsEachUseWithTheMissingOne) {
  // The C library stands in: it loads, and has none of the functions.
  Dl_info libc{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&::getpid), &libc), 0);
  ASSERT_THAT(std::string(libc.dli_fname), HasSubstr("libc.so"));
  test::TempDir libs;
  fs::create_symlink(libc.dli_fname, libs.path() / "libcurl.so.4");
  fs::create_symlink(libc.dli_fname, libs.path() / "libssh.so.4");
  std::string out = RunChild(libs.path());
  for (const char* i : {"1", "2"}) {
    EXPECT_THAT(out, HasSubstr(std::string("http ") + i + ": Could not load the network library libcurl.so.4: "));
    EXPECT_THAT(out, HasSubstr(std::string("sftp ") + i + ": Could not load the SSH library libssh.so.4: "));
  }
  EXPECT_THAT(out, HasSubstr("undefined symbol: curl_global_init"));
  EXPECT_THAT(out, HasSubstr("undefined symbol: ssh_new"));
  EXPECT_THAT(out, Not(HasSubstr(": answered")));
  EXPECT_THAT(out, Not(HasSubstr(": connected")));
}
