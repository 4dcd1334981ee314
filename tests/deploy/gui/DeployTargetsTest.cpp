/*
 * Checks the local and FTP deploys, the choice between the global server entry and the project's
 * own location, and where the project's password is kept. The fixture gives TarnConfig an
 * in-memory credential store and keeps a pointer to it, so tests can read its entries or make it
 * unreachable. Tests change the settings or the project, run a deploy function, and then read the
 * written files, the store or the log. FTP uploads go to a Python server process over a temporary
 * folder.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "ControllerFixture.h"
#include "DeployTestSupport.h"
#include "core/config/CredentialStore.h"
#include "core/controller/ProjectSecrets.h"
#include "core/config/TarnConfig.h"
#include "deploy/DeployTargets.h"
#include "model/generate/DeployError.h"

namespace fs = std::filesystem;
using namespace kestrel;
using namespace kestrel::test;
using ::testing::HasSubstr;

namespace {
class DeployTargetsTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    store = std::make_shared<MemoryCredentialStore>();
    // Set before Make(), so that whatever the controller's setup looks up already meets the memory
    // store.
    TarnConfig::SetCredentialStore(store);
    Make();
    RegisterViews();
    // One server entry with every field present; tests fill in just the fields they need in
    // deploy_servers[0]. Values are text, the port included.
    settings->deploy_servers = {{{"server", ""}, {"path", ""}, {"userName", ""}, {"password", ""}, {"key", ""},
                                 {"localPath", ""}, {"port", "21"}, {"protocol", "ftp"}, {"deploymode", ""}}};
    project = NewShop();
    page = project->Children().at(0);
  }
  void TearDown() override {
    ControllerTest::TearDown();
    // The store is static state of TarnConfig and would carry over into later tests. It is dropped
    // last, after the base class has taken the controller down.
    TarnConfig::SetCredentialStore(nullptr);
  }
  // The project deploys to its own location.
  void OwnLocation(const std::string& server, const std::string& port, const std::string& password) {
    auto& v = project->MutableValues();
    // With deploy_global false, deploy_settings and deploy_location read the project's deploy_
    // values instead of the server entry in the settings.
    v["deploy_global"] = false;
    v["deploy_server"] = server;
    v["deploy_port"] = port;
    v["deploy_userName"] = "deployer";
    v["deploy_password"] = password;
    v["deploy_path"] = "www";
  }
  std::shared_ptr<MemoryCredentialStore> store;
  TarnObjectPtr project, page;
};
}  // namespace

TEST_F(DeployTargetsTest, LocalDeployCopiesTheGeneratedAppBesideOtherFiles) {
  const fs::path out = work.path() / "out";
  settings->deploy_servers[0]["localPath"] = out.string();
  work.Write("out/" + page->Id() + "/mine.txt", "mine");
  // Together with mine.txt this pins what a deploy may touch: foreign files in the target stay,
  // but an old OfflineApp.appcache is removed.
  work.Write("out/" + page->Id() + "/OfflineApp.appcache", "CACHE MANIFEST");

  // Without a folder argument the target is localPath plus the page's id, and the path of the
  // written index.html comes back.
  const std::string index = LocalDeploy(*controller);
  EXPECT_EQ(index, (out / page->Id() / "index.html").string());
  EXPECT_THAT(ReadFile(index), HasSubstr("</html>"));
  EXPECT_THAT(ReadFile(index), ::testing::Not(HasSubstr("WebSocket")));
  EXPECT_EQ(ReadFile(out / page->Id() / "mine.txt"), "mine");
  EXPECT_FALSE(fs::exists(out / page->Id() / "OfflineApp.appcache"));

  // The desktop run: into a given folder, with the hot-reload script.
  const std::string run = LocalDeploy(*controller, (work.path() / "run").string(), true, true, 4321);
  EXPECT_THAT(ReadFile(run), HasSubstr("new WebSocket('ws://127.0.0.1:4321/');"));
  // Save As: into the folder itself.
  const std::string saveAs = LocalDeploy(*controller, (work.path() / "copy").string(), false, false);
  // With both flags false the page's id is not appended: the result is copy/index.html, not
  // copy/<id>/index.html.
  EXPECT_EQ(saveAs, (work.path() / "copy" / "index.html").string());
}

TEST_F(DeployTargetsTest, SettingsAndLocationFollowTheProjectsChoice) {
  settings->deploy_servers[0]["server"] = "global.example";
  settings->deploy_servers[0]["path"] = "/g";
  settings->deploy_servers[0]["deploymode"] = "sftp";
  EXPECT_EQ(deploy_settings(*controller).server, "global.example");
  EXPECT_EQ(deploy_location(*controller), "Deploy Location: global.example:/g");
  OwnLocation("own.example", "22", "pw");
  EXPECT_EQ(deploy_settings(*controller).server, "own.example");
  EXPECT_EQ(deploy_settings(*controller).password, "pw");
  EXPECT_EQ(deploy_location(*controller), "Deploy Location: own.example:www");
}

TEST_F(DeployTargetsTest, TheProjectsPasswordMovesToTheCredentialStoreOnSave) {
  OwnLocation("own.example", "21", "clear-Text1");
  const std::string file = project->GetText("filename");
  controller->SaveCurrent();
  // The key holds the project's secrets id, so each project has its own entry.
  const std::string key = "Kestrel|projects/" + ProjectSecretsId(*project) + "/deploy_password";
  EXPECT_EQ(store->Contents()[key], "clear-Text1");
  const std::string saved = ReadFile(file);
  // The field itself stays in the file, with an empty value.
  EXPECT_THAT(saved, HasSubstr("\"deploy_password\": \"\""));
  EXPECT_THAT(saved, ::testing::Not(HasSubstr("clear-Text1")));
  // The open project still deploys with it; a fresh read takes it from the store.
  EXPECT_EQ(deploy_settings(*controller).password, "clear-Text1");
  // Blanking the value in memory leaves the store as the one place the password can come from.
  project->StoreValue("deploy_password", "");
  EXPECT_EQ(deploy_settings(*controller).password, "clear-Text1");

  // Set from the preferences: kept in the store at once; an empty one is removed.
  EXPECT_TRUE(controller->secrets().SetDeployPassword(*project, "new-Pass4"));
  EXPECT_EQ(store->Contents()[key], "new-Pass4");
  EXPECT_EQ(deploy_settings(*controller).password, "new-Pass4");
  EXPECT_TRUE(controller->secrets().SetDeployPassword(*project, ""));
  EXPECT_EQ(deploy_settings(*controller).password, "");
  EXPECT_EQ(store->Contents().count(key), 0u);

  // Without a reachable store none reaches the file, not even one read from
  // an older file: it lasts for the session.
  project->StoreValue("deploy_password", "other-Pass2");
  store->SetReachable(false);
  controller->SaveCurrent();
  EXPECT_THAT(ReadFile(file), ::testing::Not(HasSubstr("other-Pass2")));
  EXPECT_EQ(deploy_settings(*controller).password, "other-Pass2");
  // False tells that the store did not take the password, yet deploys in this session use it.
  EXPECT_FALSE(controller->secrets().SetDeployPassword(*project, "session-Pass5"));
  EXPECT_EQ(deploy_settings(*controller).password, "session-Pass5");
  controller->SaveCurrent();
  EXPECT_THAT(ReadFile(file), ::testing::Not(HasSubstr("session-Pass5")));
  store->SetReachable(true);
}

TEST_F(DeployTargetsTest, FtpDeployUploadsThroughTheControllerAndNotesTheTime) {
  TempDir root;
  fs::create_directories(root.path() / "www");  // only the page's own folder is made
  // The user and password must match what OwnLocation sets, and the server's folder must hold
  // "www", the project's deploy_path.
  PythonServer server("ftp_server.py", {root.str(), "deployer", "ftp-Pass3"});
  OwnLocation("127.0.0.1", std::to_string(server.port()), "ftp-Pass3");
  const auto before = controller->LastDeploy();
  // Below the release level the protocol trace is logged, the password masked.
  BuildConstants level = TarnBuild::Current();
  level.LEVEL = TarnBuild::TEST;
  TarnBuild::OverrideForTest(level);
  {
    LogCapture capture;
    FtpDeploy(*controller);
    // This also proves that the trace was logged at all; otherwise the check for the missing
    // password would pass on an empty log.
    EXPECT_TRUE(capture.Contains("*cmd* PASS ******"));
    EXPECT_FALSE(capture.Contains("ftp-Pass3"));
  }
  EXPECT_GT(controller->LastDeploy(), before);
  EXPECT_THAT(ReadFile(root.path() / "www" / page->Id() / "index.html"), HasSubstr("</html>"));
  EXPECT_EQ(frame->Status(0), "Ready");

  // A port that is not a number ends it before anything is generated.
  project->MutableValues()["deploy_port"] = "21x";
  EXPECT_THROW(FtpDeploy(*controller), std::invalid_argument);
}
