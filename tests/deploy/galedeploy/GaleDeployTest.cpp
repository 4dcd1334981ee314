/*
 * Runs the Gale deploy of a generated shop project against a local Node fake, then checks the
 * result, the errors raised and what is left on disk. One fake process serves the whole suite, and
 * each fixture test resets it over HTTP, so the requests it reports belong to that test. The tests
 * run GaleDeploy or GaleDeployCommand and then read the page's galeAppId, the fake's records and
 * the temporary folder. The archive size limit is also tested by itself, without a controller.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "../../dialogs/common/NodeFake.h"
#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "deploy/GaleDeploy.h"
#include "dialogs/DeployDialog.h"
#include "model/generate/DeployError.h"
#include "model/generate/Generator.h"
#include "platform/Http.h"

namespace fs = std::filesystem;
using namespace kestrel;
using namespace kestrel::test;

namespace {
class GaleDeployTest : public ControllerTest {
 protected:
  static void SetUpTestSuite() { fake_ = new NodeFake((SourceDir() / "tests/net/gale/fake-gale.js").string()); }
  static void TearDownTestSuite() { delete fake_; }
  void SetUp() override {
    ControllerTest::SetUp();
    Make();
    RegisterViews();
    settings->galeServer = fake_->base;
    settings->gale_email = "good@x";
    settings->gale_password = "pw";
    project = NewShop();
    page = project->Children().at(0);
    // The fake outlives each test, so requests recorded by an earlier one must go, or the exact
    // URL list and the empty() checks would see them.
    HttpRequest r;
    r.method = "POST";
    r.url = fake_->base + "/_reset";
    HttpSend(r);
  }
  nlohmann::json Records() {
    HttpRequest r;
    r.url = fake_->base + "/_records";
    return nlohmann::json::parse(HttpSend(r).body);
  }
  // Archives of ours left in the temporary folder.
  static size_t LeftArchives() {
    // Counts whatever starts with the prefix in the system's shared temporary folder. Leftovers of
    // other runs count too, so tests compare the number before and after a deploy instead of
    // expecting zero.
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
      if (e.path().filename().string().rfind("kestrel-gale-", 0) == 0) ++n;
    return n;
  }
  std::string GeneratedFolder() { return controller->generator().last_deppath(); }
  static NodeFake* fake_;
  // page is the first child of project. A test that calls NewShop again must fetch page again, or
  // it would check the earlier project's page.
  TarnObjectPtr project, page;
};
NodeFake* GaleDeployTest::fake_ = nullptr;
}  // namespace

TEST_F(GaleDeployTest, AFirstDeployMakesTheAppStoresItsIdAndCleansUp) {
  const size_t before = LeftArchives();
  GaleUploadResult r = GaleDeploy(*controller);
  EXPECT_FALSE(r.created);  // made before the generation, by the deploy itself
  EXPECT_THAT(r.app_id, ::testing::StartsWith("app-"));
  EXPECT_EQ(page->GetText("galeAppId"), r.app_id);
  EXPECT_TRUE(controller->dirty());
  EXPECT_EQ(r.manage, fake_->base + "/#/app/" + r.app_id);
  auto rec = Records();
  std::vector<std::string> urls;
  for (const auto& x : rec) urls.push_back(x["url"]);
  // The list is compared whole, so an extra, missing or reordered request fails: the login comes
  // first, and the app is created before the two requests that carry its id.
  EXPECT_EQ(urls, (std::vector<std::string>{"/api/auth/login", "/api/app", "/api/app/" + r.app_id,
                                            "/api/app/" + r.app_id + "/version"}));
  // Entry 1 is the creation request, "/api/app" in the list above; the page's id goes along as the
  // suggested name.
  EXPECT_EQ(rec[1]["body"]["suggestion"], page->Id());
  EXPECT_FALSE(fs::exists(GeneratedFolder()));
  EXPECT_EQ(LeftArchives(), before);
  EXPECT_EQ(frame->Status(0), "Ready");
}

TEST_F(GaleDeployTest, TheIdStaysWhenTheUploadFails) {
  // The fake refuses uploads to apps suggested under this name.
  project = NewShop("FailUpload.project");
  page = project->Children().at(0);
  // The refusal hangs on this name, taken from the file name without ".project"; with another id
  // the upload would succeed and the test would prove nothing.
  ASSERT_EQ(page->Id(), "FailUpload");
  const size_t before = LeftArchives();
  try {
    GaleDeploy(*controller);
    FAIL();
  } catch (const GaleError& e) {
    EXPECT_EQ(e.status, 500);
  }
  // The id is stored before the upload is tried, so it outlives the failure and a later deploy can
  // use the same app.
  EXPECT_THAT(page->GetText("galeAppId"), ::testing::StartsWith("app-"));
  EXPECT_FALSE(fs::exists(GeneratedFolder()));
  EXPECT_EQ(LeftArchives(), before);
}

TEST_F(GaleDeployTest, AnUnknownStoredIdIsReplaced) {
  page->MutableValues()["galeAppId"] = "vanished";
  GaleUploadResult r = GaleDeploy(*controller);
  // Here created is true because the stored id was unknown and a new app took its place; a first
  // deploy, which starts with no id, reports false.
  EXPECT_TRUE(r.created);
  EXPECT_EQ(page->GetText("galeAppId"), r.app_id);
  EXPECT_NE(r.app_id, "vanished");
}

TEST(GaleArchiveSize, TheLimitIsInclusive) {
  TempDir dir;
  const fs::path zip = dir.path() / "app.zip";
  // resize_file needs an existing file, so an empty one is written first.
  dir.Write("app.zip", "");
  fs::resize_file(zip, GALE_MAX_ARCHIVE);  // sparse: no 300 MB written
  EXPECT_NO_THROW(CheckArchiveSize(zip.string()));
  fs::resize_file(zip, GALE_MAX_ARCHIVE + 1);
  try {
    CheckArchiveSize(zip.string());
    FAIL();
  } catch (const DeployError& e) {
    EXPECT_EQ(e.source(), "File too big");
    // The error's data is the actual size in bytes as text: 300 * 1024 * 1024 = 314572800 is still
    // accepted, and one more byte gives 314572801.
    EXPECT_EQ(e.data(), "314572801");
  }
}

TEST_F(GaleDeployTest, AnArchiveOverTheLimitIsNotUploaded) {
  // With an id already stored, no app has to be made before the generation. The empty record list
  // below therefore shows that the size check comes before any request, the login included.
  page->MutableValues()["galeAppId"] = "known";
  GaleDeployOptions o;
  o.maxArchiveBytes = 1;
  const size_t before = LeftArchives();
  EXPECT_THROW(GaleDeploy(*controller, o), DeployError);
  EXPECT_TRUE(Records().empty());
  EXPECT_FALSE(fs::exists(GeneratedFolder()));
  EXPECT_EQ(LeftArchives(), before);
}

TEST_F(GaleDeployTest, ANetworkFailureIsADeployError) {
  // A second fake is started only to get an address where nothing answers once it is deleted; the
  // suite's own fake stays up for the other tests.
  NodeFake* gone = new NodeFake((SourceDir() / "tests/net/gale/fake-gale.js").string());
  settings->galeServer = gone->base;
  delete gone;
  try {
    GaleDeploy(*controller);
    FAIL();
  } catch (const DeployError& e) {
    EXPECT_EQ(e.data(), "Network error.");
  }
  EXPECT_EQ(page->GetText("galeAppId"), "");
}

TEST_F(GaleDeployTest, TheCommandShowsTheWizardOnlyWithoutAnAccountAndTellsFailures) {
  // No account: the wizard opens; ending it without OK deploys nothing.
  settings->gale_email = "";
  EXPECT_FALSE(GaleDeployCommand(frame, *controller));
  // ASSERT rather than EXPECT, since shown[0] is read next and must exist.
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "GaleServer Deploy");
  EXPECT_TRUE(Records().empty());

  // The wizard turned off: no wizard, the stored (empty) account is refused.
  ModalAnswers::Get().Clear();
  settings->gale_disableNag = true;
  EXPECT_FALSE(GaleDeployCommand(frame, *controller));
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Please enter your credentials in the GaleServer tab of Preferences.");

  // An account: the deploy runs and its result dialog is shown.
  ModalAnswers::Get().Clear();
  settings->gale_email = "good@x";
  EXPECT_TRUE(GaleDeployCommand(frame, *controller));
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Successful Deployment");

  // Other refusals name the error's type and message.
  ModalAnswers::Get().Clear();
  // The fake refuses this project by its name. The text joins the error's type, "Conflict", and
  // its message, "no apps for you".
  page = NewShop("Refused.project")->Children().at(0);
  EXPECT_FALSE(GaleDeployCommand(frame, *controller));
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Deployment galeserver failed - Conflict: no apps for you");
}
