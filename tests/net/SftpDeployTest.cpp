/*
 * Runs SFTP uploads against a Python server on the loopback address and checks the files, folder
 * modes and error texts that result. The fixture first makes client keys, then starts the server
 * with them, and last writes the server's host key to known_hosts, since an upload to an unknown
 * host is refused. A test then seeds the served folder, uploads through Deploy and reads that
 * folder straight from disk. The final test works without the fixture, against a listener that
 * accepts no conversation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "DeployTestSupport.h"
#include "TestSupport.h"
#include "net/RemoteDeploy.h"
#include "model/generate/DeployError.h"

namespace fs = std::filesystem;
using namespace kestrel;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
const char* USER = "deployer";
const char* PASSWORD = "sftp-Secret9";

struct SftpFixture : ::testing::Test {
  // root is the folder the server serves, app is what gets uploaded, and keys holds key files and
  // known_hosts. They stand before server because members are destroyed in reverse order: the
  // server goes first, while its folders still exist.
  test::TempDir root, app, keys;
  std::unique_ptr<test::PythonServer> server;
  std::string knownHosts;

  void SetUp() override {
    app.Write("index.html", "<body>new</body>");
    app.Write("js/deep/a.js", "a");
    // A client key pair with a passphrase and one without.
    for (const char* name : {"plain", "locked"}) {
      std::vector<std::string> args = {
          "/usr/bin/python3", (test::SourceDir() / "tests/net/servers/make_key.py").string(),
          (keys.path() / name).string(), (keys.path() / (std::string(name) + ".pub")).string()};
      // The extra argument is the passphrase, so only the key named locked gets one.
      if (std::string(name) == "locked") args.push_back("pass phrase");
      ChildOptions o;
      o.argv = args;
      o.env = {{"PYTHONWARNINGS", "ignore"}};
      // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with half a
      // key set.
      ASSERT_EQ(ChildProcess::Spawn(o)->Wait(), 0);
    }
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // server starts with its path.
    std::ofstream(keys.path() / "authorized")
        << test::ReadFile(keys.path() / "plain.pub") << test::ReadFile(keys.path() / "locked.pub");
    server = std::make_unique<test::PythonServer>(
        "sftp_server.py",
        std::vector<std::string>{root.str(), (keys.path() / "hostkey").string(), USER, PASSWORD,
                                 (keys.path() / "authorized").string()},
        2);
    knownHosts = (keys.path() / "known_hosts").string();
    WriteKnownHost(server->line(1));
  }
  // A port other than 22 needs the bracketed form in known_hosts. Opening the stream truncates the
  // file, so a new key replaces the former one instead of joining it.
  void WriteKnownHost(const std::string& key) {
    std::ofstream(knownHosts) << "[127.0.0.1]:" << server->port() << " " << key << "\n";
  }
  RemoteTarget Target(const std::string& path) {
    return {"127.0.0.1", server->port(), path, "index", USER, PASSWORD, ""};
  }
  // Each call makes its own client, so no session or login carries over between the cases of a
  // test.
  void Deploy(const RemoteTarget& t, bool refresh) {
    SftpOptions o;
    o.knownHosts = knownHosts;
    o.timeoutSeconds = 10;
    auto sftp = MakeSftpClient();
    SftpUpload(*sftp, o, t, app.str(), refresh, [](const std::string&) {});
  }
};
}  // namespace

TEST_F(SftpFixture, FullDeployRemovesOnlyThePagesTree) {
  root.Write("www/index/old/old.txt", "old");
  root.Write("www/index/OfflineApp.manifest", "CACHE MANIFEST");
  // The name index2 begins with index: removal by name prefix instead of by folder would take this
  // file too.
  root.Write("www/index2/keep.txt", "sibling");
  root.Write("www/keep.txt", "parent");
  Deploy(Target("www"), false);
  EXPECT_EQ(test::Tree(root.path() / "www"),
            (std::map<std::string, std::string>{{"index/index.html", "<body>new</body>"},
                                                {"index/js/deep/a.js", "a"},
                                                {"index2/keep.txt", "sibling"},
                                                {"keep.txt", "parent"}}));
}

TEST_F(SftpFixture, RefreshCreatesAMissingFolderTree) {
  root.Write("keep.txt", "x");
  Deploy(Target("sites/a"), true);
  auto tree = test::Tree(root.path());
  EXPECT_EQ(tree["sites/a/index/js/deep/a.js"], "a");
  EXPECT_EQ(tree["keep.txt"], "x");
  // Folders are asked for with 777; the server's mask narrows that.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // The umask can only be read by setting it, hence the two calls above, the second of which
  // restores it. With a mask of 022, for example, the folders must have mode 0755.
  for (const char* folder : {"sites", "sites/a/index", "sites/a/index/js/deep"})
    EXPECT_EQ(static_cast<mode_t>(fs::status(root.path() / folder).permissions()), 0777 & ~mask) << folder;
}

// A write the server refuses (a full disk: the remote file leads to
// /dev/full) is reported with the server's reason, read before the close.
TEST_F(SftpFixture, AFailedWriteNamesTheServersReason) {
  fs::create_directories(root.path() / "www" / "index");
  // /dev/full can be opened, but writes to it fail for want of space, so the error arises in the
  // write and not in the open. The upload has to be a refresh, as a full deploy would first remove
  // the index folder and this link with it.
  fs::create_symlink("/dev/full", root.path() / "www" / "index" / "index.html");
  try {
    Deploy(Target("www"), true);
    FAIL() << "no error";
  } catch (const DeployError& e) {
    EXPECT_EQ(e.source(), "Cannot write index.html: failure");
    EXPECT_EQ(fs::path(e.data()).filename(), "index.html");
  }
}

TEST_F(SftpFixture, KeyLoginWithAndWithoutPassphrase) {
  keys.Write("notakey", "just some text\n");
  fs::create_directories(keys.path() / "folder");
  const std::string dir = keys.str() + "/";
  struct {
    const char* key;
    // With a key set, the password field carries the key's passphrase.
    const char* password;
    std::string told;  // empty: the login works
  } cases[] = {
      {"plain", "", ""},
      {"locked", "pass phrase", ""},
      {"locked", "", "The private key file " + dir + "locked is protected by a passphrase: enter it as the password"},
      {"locked", "wrong", "Wrong passphrase for the private key file " + dir + "locked"},
      {"missing", "", "Cannot read the private key file " + dir + "missing: No such file or directory"},
      {"folder", "", "Cannot read the private key file " + dir + "folder: it is not a file"},
      {"notakey", "x", "The file " + dir + "notakey is not a private key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.password);
    // Without this, index.html from an earlier successful case would satisfy the check even if the
    // present upload wrote nothing.
    fs::remove_all(root.path() / "index");
    RemoteTarget t = Target("");
    t.key = (keys.path() / c.key).string();
    t.password = c.password;
    if (c.told.empty()) {
      Deploy(t, true);
      EXPECT_EQ(test::ReadFile(root.path() / "index" / "index.html"), "<body>new</body>");
    } else {
      try {
        Deploy(t, true);
        ADD_FAILURE() << "no failure";
      } catch (const DeployError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(c.told));
        // Every string contains the empty string, so the check for a leaked passphrase makes sense
        // only when there is one.
        if (*c.password) {
          EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr(c.password)));
        }
      }
    }
  }
}

TEST_F(SftpFixture, UnknownChangedHostKeyOrBadPasswordFailWithoutSecrets) {
  // The order counts: the first two cases spoil known_hosts, and the third puts the right key back
  // so that the login gets past the host check and fails on the password.
  struct {
    const char* name;
    std::function<void()> setup;
    std::string password, message;
  } cases[] = {
      {"unknown", [&] { std::ofstream(knownHosts) << ""; }, PASSWORD, "unknown"},
      {"changed",
       [&] { WriteKnownHost("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIEt79nC7a9E6SmJcgnvBU6ZiANBJtZWcAEMvjjPWnGLv"); },
       PASSWORD, "changed"},
      {"bad password", [&] { WriteKnownHost(server->line(1)); }, "wrong-Pass1", "Authentication failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    RemoteTarget t = Target("");
    t.password = c.password;
    try {
      Deploy(t, false);
      ADD_FAILURE() << "no error";
    } catch (const DeployError& e) {
      EXPECT_THAT(e.source(), HasSubstr(c.message));
      EXPECT_EQ(e.data(), "host 127.0.0.1, user deployer, port " + std::to_string(server->port()));
      EXPECT_THAT(e.what(), Not(HasSubstr(c.password)));
    }
    // The deploy is a full one, yet a refused host or login must leave the served folder
    // untouched.
    EXPECT_FALSE(fs::exists(root.path() / "index"));
  }
}

TEST(SftpDeploy, ListenerThatNeverAnswersTimesOut) {
  test::SilentListener silent;
  test::TempDir app, keys;
  SftpOptions o;
  // One second lies far below the default limit, so the elapsed time shows which of the two was in
  // force.
  o.timeoutSeconds = 1;
  o.knownHosts = (keys.path() / "known_hosts").string();
  auto sftp = MakeSftpClient();
  RemoteTarget t{"127.0.0.1", silent.port(), "", "index", USER, PASSWORD, ""};
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(SftpUpload(*sftp, o, t, app.str(), false, [](const std::string&) {}), DeployError);
  // Its own limit ended it, not the default one: the bound lies far from both.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(SftpOptions{}.timeoutSeconds / 2));
}
