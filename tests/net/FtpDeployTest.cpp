/*
 * Exercises the FTP upload end to end: a small application in one temporary directory is sent to a
 * Python FTP server that serves another, and the resulting tree is compared with the expected
 * files. The client's protocol trace and the status messages are collected through callbacks, so
 * the tests can also check which commands went out and what the user was told. Further tests cover
 * refused stores, a bad login, a silent server and an active-mode intruder, then the helpers that
 * check page ids, list files, join remote folders and parse ports.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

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
const char* PASSWORD = "s3cret-Pass";

// A generated application as the generator leaves it.
void WriteApp(const test::TempDir& app) {
  app.Write("index.html", "<html><body>new</body></html>");
  app.Write("code.js", "var x = 1;");
  app.Write("sub/a.js", "a");
  app.Write("sub/deeper/b.css", "b{}");
  app.Write(".hidden", "no");
  app.Write("Thumbs.db", "no");
}

// What WriteApp's files must become on the server: .hidden and Thumbs.db are left out. Change both
// together.
const std::map<std::string, std::string> UPLOADED = {{"index.html", "<html><body>new</body></html>"},
                                                     {"code.js", "var x = 1;"},
                                                     {"sub/a.js", "a"},
                                                     {"sub/deeper/b.css", "b{}"}};

// Members are destroyed in reverse order, so the server object goes before the two directories it
// was started with and read from.
struct FtpFixture : ::testing::Test {
  test::TempDir root, app;
  std::unique_ptr<test::PythonServer> server;
  std::vector<std::string> statuses, trace;
  void SetUp() override {
    WriteApp(app);
    server =
        std::make_unique<test::PythonServer>("ftp_server.py", std::vector<std::string>{root.str(), USER, PASSWORD});
  }
  RemoteTarget Target(const std::string& path, const std::string& id = "index") {
    return {"127.0.0.1", server->port(), path, id, USER, PASSWORD, ""};
  }
  // Each call uses a new client, but statuses and trace keep growing across calls; a test that
  // deploys twice has to clear whatever it wants to check for the second run alone.
  void Deploy(const RemoteTarget& t, bool refresh, bool passive = true) {
    FtpOptions o;
    o.passive = passive;
    o.trace = [this](const std::string& l) { trace.push_back(l); };
    auto ftp = MakeFtpClient(o);
    FtpUpload(*ftp, t, app.str(), refresh, [this](const std::string& s) { statuses.push_back(s); });
  }
};
}  // namespace

TEST_F(FtpFixture, FullDeployReplacesTheOldTreeInBothModes) {
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    // Written again on each pass, so the active run also has an old tree to remove and not just
    // the files of the passive run.
    root.Write("www/index/old.js", "old");
    root.Write("www/index/sub/deep/old.txt", "old");
    root.Write("www/index/OfflineApp.appcache", "CACHE MANIFEST");
    root.Write("www/other/keep.txt", "keep");
    // Otherwise the command lines of the first pass would still be there during the checks of the
    // second.
    trace.clear();
    Deploy(Target("www"), false, passive);
    EXPECT_EQ(test::Tree(root.path() / "www" / "index"), UPLOADED);
    // The sibling folder proves that removal stays within the page's own folder.
    EXPECT_EQ(test::ReadFile(root.path() / "www" / "other" / "keep.txt"), "keep");
    // The data connection of the chosen mode, the password masked.
    EXPECT_THAT(trace, testing::Contains(HasSubstr(passive ? "*cmd* EPSV" : "*cmd* EPRT |1|127.0.0.1|")));
    EXPECT_THAT(trace, testing::Contains("*cmd* PASS ******"));
    EXPECT_THAT(trace, testing::Each(Not(HasSubstr(PASSWORD))));
    // "*resp* " has seven characters and the reply code three, hence 10.
    EXPECT_EQ(trace.back().substr(0, 10), "*resp* 221");  // QUIT
  }
  // Statuses were not cleared between the passes, so the front entries belong to the passive run
  // and the last one to the active run.
  EXPECT_EQ(statuses.front(), "Connecting to 127.0.0.1");
  EXPECT_EQ(statuses[1], "Logging on as deployer");
  EXPECT_EQ(statuses[2], "Removing old deployment.");
  EXPECT_EQ(statuses[3], "Changing current directory to index");
  EXPECT_EQ(statuses.back(), "Ready");
  EXPECT_THAT(statuses, testing::Contains("Deploying b.css"));
}

TEST_F(FtpFixture, RefreshCreatesMissingFoldersAndKeepsOtherFiles) {
  // Empty remote path: the page's folder below the login folder, created.
  Deploy(Target(""), true);
  EXPECT_EQ(test::Tree(root.path() / "index"), UPLOADED);
  EXPECT_THAT(statuses, testing::Contains("Creating index"));
  EXPECT_THAT(statuses, testing::Contains("Creating deeper"));

  // A tree that exists in part: "sub" is there, "sub/deeper" is not.
  fs::remove_all(root.path() / "index" / "sub" / "deeper");
  // A full deploy would delete this file; a refresh has to leave it alone.
  root.Write("index/keep.txt", "keep");
  statuses.clear();
  Deploy(Target(""), true);
  // Not const, because operator[] inserts. A missing file reads as an empty string and fails the
  // comparison.
  auto tree = test::Tree(root.path() / "index");
  EXPECT_EQ(tree["sub/deeper/b.css"], "b{}");
  EXPECT_EQ(tree["keep.txt"], "keep");
}

TEST(FtpDeploy, OlderServersPassiveAndActiveWithMultiLineReplies) {
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "PASV" : "PORT");
    test::TempDir root, app;
    WriteApp(app);
    test::PythonServer server("ftp_server.py", {root.str(), USER, PASSWORD, "legacy"});
    std::vector<std::string> trace;
    FtpOptions o;
    o.passive = passive;
    o.trace = [&](const std::string& l) { trace.push_back(l); };
    auto ftp = MakeFtpClient(o);
    RemoteTarget t{"127.0.0.1", server.port(), "", "index", USER, PASSWORD, ""};
    // The PASV answer names 127.0.0.2, where nothing listens: the data
    // connection must go to the control connection's peer instead.
    FtpUpload(*ftp, t, app.str(), false, [](const std::string&) {});
    EXPECT_EQ(test::Tree(root.path() / "index"), UPLOADED);
    EXPECT_THAT(trace, testing::Contains(testing::StartsWith("*resp* 220-Welcome")));
    // The expected PORT text stops after the address because the port that follows changes with
    // each run.
    EXPECT_THAT(trace, testing::Contains(HasSubstr(passive ? "*resp* 227" : "*cmd* PORT 127,0,0,1,")));
  }
}

// Another host of the network that races the server to the announced
// port (here 127.0.0.2, which also reaches this machine) gets nothing: it
// connects before the command leaves, so it is first in the queue.
TEST_F(FtpFixture, ActiveModeTakesTheDataConnectionOnlyFromTheServer) {
  std::vector<int> intruders;
  FtpOptions o;
  o.passive = false;
  // The trace callback runs inside FtpUpload, so the intruder connects while the client is between
  // announcing its port in the trace and sending the command.
  o.trace = [&](const std::string& line) {
    trace.push_back(line);
    const std::string eprt = "*cmd* EPRT |1|127.0.0.1|";
    if (line.rfind(eprt, 0) != 0) return;
    sockaddr_in to{}, from{};
    to.sin_family = from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    to.sin_port = htons(static_cast<uint16_t>(std::stoi(line.substr(eprt.size()))));
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    intruders.push_back(fd);
  };
  root.Write("www/index/old.js", "old");
  auto ftp = MakeFtpClient(o);
  FtpUpload(*ftp, Target("www"), app.str(), false, [](const std::string&) {});
  EXPECT_EQ(test::Tree(root.path() / "www" / "index"), UPLOADED);
  // Without an intruder the loop below would check nothing and the test would pass for no reason.
  ASSERT_FALSE(intruders.empty());
  EXPECT_THAT(trace, testing::Contains("*info* refused a data connection from 127.0.0.2"));
  for (int fd : intruders) {
    char buf[256];
    EXPECT_LE(::recv(fd, buf, sizeof buf, 0), 0);  // closed or reset, never a byte
    ::close(fd);
  }
}

// A refused store ends the upload with the server's answer and the local file,
// for a file at the top of the page's folder as for one below it.
TEST(FtpDeploy, ARefusedStoreIsADeployErrorNamingTheFile) {
  // index.html lies at the top of the application, b.css two folders down.
  for (const char* refused : {"index.html", "b.css"}) {
    SCOPED_TRACE(refused);
    test::TempDir root, app;
    WriteApp(app);
    test::PythonServer server("ftp_refusing_server.py", {root.str(), USER, PASSWORD, refused});
    auto ftp = MakeFtpClient(FtpOptions{});
    RemoteTarget t{"127.0.0.1", server.port(), "", "index", USER, PASSWORD, ""};
    try {
      FtpUpload(*ftp, t, app.str(), false, [](const std::string&) {});
      // FAIL returns from the test and throws nothing, so the handler below sees only errors of
      // the upload.
      FAIL() << "no error";
    } catch (const DeployError& e) {
      EXPECT_EQ(e.source().substr(0, 4), "552 ");
      // Only the file name is compared, since the directory before it is temporary.
      EXPECT_EQ(fs::path(e.data()).filename(), refused);
    }
  }
}

TEST_F(FtpFixture, BadLoginNamesTheUser) {
  RemoteTarget t = Target("www");
  t.password = "wrong";
  try {
    Deploy(t, false);
    FAIL() << "no error";
  } catch (const DeployError& e) {
    EXPECT_EQ(e.source().substr(0, 3), "530");
    // For a login error data() carries the user name, where a refused store puts the local file.
    EXPECT_EQ(e.data(), USER);
    EXPECT_THAT(e.what(), Not(HasSubstr("wrong")));
  }
  // A failed login must leave no trace on the server, not even the folder.
  EXPECT_FALSE(fs::exists(root.path() / "www"));
}

TEST(FtpDeploy, ListenerThatNeverAnswersTimesOut) {
  test::SilentListener silent;
  test::TempDir app;
  FtpOptions o;
  o.stallTimeout = std::chrono::milliseconds(300);
  auto ftp = MakeFtpClient(o);
  auto start = std::chrono::steady_clock::now();
  RemoteTarget t{"127.0.0.1", silent.port(), "", "index", USER, PASSWORD, ""};
  try {
    FtpUpload(*ftp, t, app.str(), false, [](const std::string&) {});
    // Unlike FAIL this does not return, so the elapsed time is still checked.
    ADD_FAILURE() << "no error";
  } catch (const DeployError& e) {
    EXPECT_THAT(e.source(), HasSubstr("Timed out"));
    EXPECT_EQ(e.data(), USER);
  }
  // Its own limit ended it, not the default one: the bound lies far from both.
  EXPECT_LT(std::chrono::steady_clock::now() - start, FtpOptions{}.stallTimeout / 2);
}

TEST(RemoteDeploy, PageIdsThatCannotNameAFolderAreRefusedBeforeConnecting) {
  test::TempDir app;
  // Besides separators and control characters, two dots in a row are refused anywhere, as in
  // "x..y".
  for (const std::string& id : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "x..y", "a\nb", "a\tb"}) {
    SCOPED_TRACE(id);
    auto ftp = MakeFtpClient();
    // Port 1 on loopback: any attempt to connect would fail differently.
    RemoteTarget t{"127.0.0.1", 1, "www", id, USER, PASSWORD, ""};
    std::vector<std::string> statuses;
    EXPECT_THROW(FtpUpload(*ftp, t, app.str(), false, [&](const std::string& s) { statuses.push_back(s); }),
                 DeployError);
    // Not even "Connecting to" may be reported, which shows that the id is checked first.
    EXPECT_TRUE(statuses.empty());
  }
  EXPECT_NO_THROW(CheckPageId("index"));
  EXPECT_NO_THROW(CheckPageId("my page"));
}

TEST(RemoteDeploy, UploadListAndRemoteFolder) {
  test::TempDir app;
  WriteApp(app);
  app.Write("z/.git/config", "x");
  std::vector<std::string> names;
  for (const auto& [local, name] : UploadList(app.str())) {
    EXPECT_EQ(test::ReadFile(local), test::ReadFile(app.path() / name));
    names.push_back(name);
  }
  // A folder's files come before those of its sub-folders.
  ASSERT_EQ(names.size(), 5u);
  // The order of files within one folder is left open, so these two are compared as a set.
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 2),
              testing::UnorderedElementsAre("index.html", "code.js"));
  EXPECT_EQ(names[2], "sub/a.js");
  EXPECT_EQ(names[3], "sub/deeper/b.css");
  EXPECT_EQ(names[4], "z/.git/config");  // only files named with a dot are left out
  struct {
    // A closing slash must not be doubled, and a leading one is kept so that the path stays
    // absolute.
    const char *path, *folder;
  } cases[] = {{"", "index"}, {"www", "www/index"}, {"www/", "www/index"}, {"/srv/www", "/srv/www/index"}};
  for (const auto& c : cases) EXPECT_EQ(RemoteFolder(c.path, "index"), c.folder);
  EXPECT_EQ(ParsePort("2121"), 2121);
  // A bare std::stoi would accept "21a", "-21" and " 21"; ParsePort has to reject them, and also
  // "123456", which is above 65535.
  for (const char* bad : {"", "21a", "-21", " 21", "123456"})
    EXPECT_THROW(ParsePort(bad), std::invalid_argument) << bad;
}
