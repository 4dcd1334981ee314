// The real Secret Service: run through with-keyring.sh (a private D-Bus
// session with an unlocked keyring); skipped elsewhere.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ConfigFixture.h"
#include "core/config/Settings.h"

namespace kestrel::test {
namespace {

class SecretServiceTest : public ConfigFixture {
 protected:
  void SetUp() override {
    const char* flag = std::getenv("KESTREL_TEST_KEYRING");
    if (!flag || std::string(flag) != "1") GTEST_SKIP() << "needs the private keyring of with-keyring.sh";
    ConfigFixture::SetUp();
    TarnConfig::SetCredentialStore(MakePlatformCredentialStore());
  }
};

TEST_F(SecretServiceTest, SecretsRoundTripByApplicationAndKey) {
  auto store = MakePlatformCredentialStore();
  const std::string key = "deploy/servers/Item 1/password";
  store->Delete("Kestrel", key);
  EXPECT_EQ(store->Get("Kestrel", key), std::nullopt);
  store->Set("Kestrel", key, "p\xC3\xA4ss with spaces");
  store->Set("Other", key, "someone else's");
  EXPECT_EQ(store->Get("Kestrel", key), "p\xC3\xA4ss with spaces");
  store->Set("Kestrel", key, "replaced");
  EXPECT_EQ(store->Get("Kestrel", key), "replaced");
  store->Delete("Kestrel", key);
  EXPECT_EQ(store->Get("Kestrel", key), std::nullopt);
  EXPECT_EQ(store->Get("Other", key), "someone else's");
  store->Delete("Kestrel", key);  // nothing left to remove is no error
}

// An item stored by hand the way the program documents it (secret-tool,
// under its own schema) is found, replaced and removed like the program's own.
TEST_F(SecretServiceTest, AnItemStoredWithSecretToolIsFoundReplacedAndRemoved) {
  auto sh = [](const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return std::string("<no shell>");
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
  };
  ASSERT_EQ(std::system("printf 'by hand' | secret-tool store --label='Kestrel: gale/password' application Kestrel "
                        "key gale/password"),
            0)
      << "secret-tool (Debian package libsecret-tools) failed";
  auto store = MakePlatformCredentialStore();
  EXPECT_EQ(store->Get("Kestrel", "gale/password"), "by hand");
  store->Set("Kestrel", "gale/password", "replaced");
  EXPECT_EQ(store->Get("Kestrel", "gale/password"), "replaced");
  EXPECT_EQ(sh("secret-tool search --all application Kestrel key gale/password 2>&1 | grep -c '^secret = '"), "1\n")
      << "one item for the key";
  store->Delete("Kestrel", "gale/password");
  EXPECT_EQ(sh("secret-tool lookup application Kestrel key gale/password"), "");
  EXPECT_EQ(store->Get("Kestrel", "gale/password"), std::nullopt);
}

TEST_F(SecretServiceTest, SettingsKeepTheirCredentialsInTheKeyring) {
  Given("version=4\n[gale]\npassword=eJwrNk4uSi0BAAfXAlU=\n");
  auto s = Settings::getInstance();
  EXPECT_EQ(s->gale_password, "s3cret");
  s->build_OpenAIApiKey = "sk-keyring";
  ASSERT_TRUE(s->SaveSettings());
  std::string text = StoreText();
  EXPECT_EQ(text.find("sk-keyring"), std::string::npos);
  EXPECT_EQ(text.find("eJwrNk4uSi0BAAfXAlU="), std::string::npos);
  auto store = MakePlatformCredentialStore();
  EXPECT_EQ(store->Get("Kestrel", "gale/password"), "s3cret");
  EXPECT_EQ(store->Get("Kestrel", "build/OpenAIApiKey"), "sk-keyring");
  auto back = Settings::getInstance();
  EXPECT_EQ(back->gale_password, "s3cret");
  EXPECT_EQ(back->build_OpenAIApiKey, "sk-keyring");
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// A session bus that takes the connection and never answers: every call
// gives up at the time limit instead of hanging the program. In a child
// process, which makes its own first connection to the bus.
TEST(SecretServiceTimeLimit, AStoreThatNeverAnswersFailsInTime) {
  TempDir dir;
  std::string socketPath = (dir.path() / "bus").string();
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 8), 0);

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socketPath).c_str(), 1);
    auto store = MakePlatformCredentialStore(std::chrono::milliseconds(300));
    int failed = 0, notAskedAgain = 0;
    bool timedOut = false;
    try {
      store->Get("Kestrel", "gale/password");
    } catch (const CredentialStoreError& e) {
      ++failed;
      timedOut = std::string(e.what()).find("did not answer in time") != std::string::npos;
    }
    // Once silent, the store is not waited on again: the rest fail at once,
    // saying so.
    for (int i = 0; i < 20; ++i) {
      try {
        store->Set("Kestrel", "gale/password", "typed");
      } catch (const CredentialStoreError& e) {
        ++failed;
        notAskedAgain += std::string(e.what()).find("it did not answer earlier") != std::string::npos;
      }
    }
    ::_exit(failed == 21 && timedOut && notAskedAgain == 20 ? 0 : 1);
  }
  int status = 0;
  for (int i = 0; i < 1200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(50000);  // a hung run only
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the credential store call hung";
  }
  ::close(listener);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

size_t CallsSent(const char* log) {
  std::ifstream in(log);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// A Secret Service that never answers (with-silent-keyring.sh) costs one
// wait in a run: once a call has run out of time, later saves and reads do
// not ask it again; what is typed is still kept in memory for the session.
TEST(SilentSecretService, OnlyTheFirstCallWaits) {
  const char* log = std::getenv("KESTREL_SILENT_KEYRING_LOG");
  if (!log) GTEST_SKIP() << "needs the silent Secret Service of with-silent-keyring.sh";
  TempDir dir;
  TarnConfig::SetStoreFile((dir.path() / "Kestrel.conf").string());
  TarnConfig::SetCredentialStore(MakePlatformCredentialStore(std::chrono::milliseconds(500)));
  auto s = Settings::getInstance();  // the first read that waits
  const size_t first = CallsSent(log);
  EXPECT_GE(first, 1u);
  s->build_OpenAIApiKey = "sk-typed";
  s->gale_password = "typed too";
  for (int save = 0; save < 3; ++save) EXPECT_FALSE(s->SaveSettings());
  auto again = Settings::getInstance();
  EXPECT_EQ(CallsSent(log), first) << "the store was asked again after it did not answer";
  EXPECT_EQ(s->build_OpenAIApiKey, "sk-typed");
  EXPECT_EQ(ReadFile(dir.path() / "Kestrel.conf").find("sk-typed"), std::string::npos);
  TarnConfig::SetStoreFile("");
  TarnConfig::SetCredentialStore(nullptr);
}

}  // namespace
}  // namespace kestrel::test
