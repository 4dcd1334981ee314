// On Linux libcurl and libssh are opened on first use. A child run of this
// executable, whose library path finds unusable ones first, shows what a
// request and a connection report then; after a real first use, every
// library the process has mapped is named in the installation's notices.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "platform/ChildProcess.h"
#include "net/SftpClient.h"
#include "platform/Http.h"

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

namespace {
// The shared libraries this process has mapped.
std::set<std::string> MappedLibraries() {
  std::set<std::string> out;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string file = line.substr(slash);
    if (file.find(".so") != std::string::npos && fs::exists(file)) out.insert(file);
  }
  return out;
}
}  // namespace

TEST(NetLibrariesNotices, EveryLibraryMappedAfterARequestAndAConnectionIsInTheNotices) {
  // The first request and the first connection open the libraries.
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(test::RefusedPort()) + "/";
  EXPECT_THROW(HttpSend(r), HttpError);
  SftpOptions o;
  o.host = "127.0.0.1";
  o.port = test::RefusedPort();
  o.user = "deployer";
  o.password = "pw";
  EXPECT_THROW(MakeSftpClient()->Connect(o), SftpError);
  const std::set<std::string> mapped = MappedLibraries();
  auto has = [&](const char* soname) {
    for (const auto& f : mapped)
      if (fs::path(f).filename().string().rfind(soname, 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(has("libcurl.so.4") && has("libssh.so.4")) << "the first use opened neither library";

  // Their Debian packages, asked of dpkg by the real paths (packages from
  // before the merged /usr name them under /lib).
  auto variants = [](const std::string& f) {
    const std::string real = fs::canonical(f).string();
    std::vector<std::string> v{real};
    if (real.rfind("/usr/lib/", 0) == 0) v.push_back(real.substr(4));
    return v;
  };
  ChildOptions q;
  q.argv = {"dpkg-query", "-S"};
  for (const auto& f : mapped)
    for (const auto& v : variants(f)) q.argv.push_back(v);
  q.mergeStderr = true;
  auto child = ChildProcess::Spawn(q);
  std::istringstream answer(child->ReadAll());
  child->Wait();
  std::set<std::string> packages, owned;
  for (std::string line; std::getline(answer, line);) {
    const auto colon = line.find(": /");
    if (line.rfind("dpkg-query:", 0) == 0 || colon == std::string::npos) continue;
    owned.insert(line.substr(colon + 2));
    std::string pkg = line.substr(0, colon);
    pkg = pkg.substr(0, pkg.find(','));
    packages.insert(pkg.substr(0, pkg.find(':')));
  }
  for (const auto& f : mapped) {
    bool found = false;
    for (const auto& v : variants(f)) found = found || owned.count(v);
    EXPECT_TRUE(found) << f << " belongs to no Debian package";
  }
  const std::string notices = test::ReadFile(test::InstallTree() / "ThirdPartyNotices.txt");
  ASSERT_FALSE(notices.empty());
  for (const auto& pkg : packages)
    EXPECT_THAT(notices, HasSubstr("\n" + pkg + " ")) << pkg << " is loaded but has no notice";
}
