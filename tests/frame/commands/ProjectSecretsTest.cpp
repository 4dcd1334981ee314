// The project's passwords through save, reopening, moving the folder and
// Save As. On the suite's in-memory store, and on a real Secret Service when
// run through with-keyring.sh (test_frame_commands_keyring).
#include <cstdlib>
#include <filesystem>
#include <map>

#include "CommandsFixture.h"
#include "WxTestSupport.h"
#include "core/config/CredentialStore.h"
#include "core/config/TarnConfig.h"
#include "core/controller/ProjectSecrets.h"
#include "model/project/Persist.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

class ProjectSecretsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    const char* flag = std::getenv("KESTREL_TEST_KEYRING");
    keyring = flag && std::string(flag) == "1";
    if (keyring) {
      store = MakePlatformCredentialStore();
    } else {
      memory = std::make_shared<MemoryCredentialStore>();
      store = memory;
    }
    TarnConfig::SetCredentialStore(store);
  }
  void TearDown() override {
    CommandsTest::TearDown();
    TarnConfig::SetCredentialStore(nullptr);
  }
  // Every password of the project and its page, by field.
  std::map<std::string, std::string> Passwords(const TarnObjectPtr& project) const {
    std::map<std::string, std::string> out{{"deploy_password", controller->secrets().DeployPassword(*project)}};
    for (const auto& field : PageSecretFields()) out[field] = project->Children().front()->GetText(field);
    return out;
  }
  // Types every password: the deploy one in the preferences, the page's in the property grid.
  void Type(const TarnObjectPtr& project, const std::string& tag) {
    controller->secrets().SetDeployPassword(*project, tag + "-deploy");
    for (const auto& field : PageSecretFields())
      controller->set_property({project->Children().front()}, field, tag + "-" + field);
  }
  std::optional<std::string> Stored(const std::string& id, const std::string& field) const {
    return store->Get("Kestrel", "projects/" + id + "/" + field);
  }
  void ExpectNoneIn(const fs::path& file, const std::string& tag) const {
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.find(tag + "-"), std::string::npos) << text;
  }

  bool keyring = false;
  std::shared_ptr<CredentialStore> store;
  std::shared_ptr<MemoryCredentialStore> memory;
};

std::map<std::string, std::string> All(const std::string& tag) {
  std::map<std::string, std::string> out{{"deploy_password", tag + "-deploy"}};
  for (const auto& field : PageSecretFields()) out[field] = tag + "-" + field;
  return out;
}

TEST_F(ProjectSecretsTest, PasswordsComeBackAfterSaveReopenAndMovingTheFolder) {
  TarnObjectPtr project = SavedProject("Work");
  const std::string file = project->GetText("filename");
  Type(project, "shop");
  controller->SaveCurrent();
  ExpectNoneIn(file, "shop");
  const std::string id = ProjectSecretsId(*project);
  ASSERT_EQ(id.size(), 32u);
  EXPECT_NE(ReadFile(file).find("\"secretsId\": \"" + id + "\""), std::string::npos);
  EXPECT_EQ(Stored(id, "itunesAppPassword"), "shop-itunesAppPassword");
  EXPECT_EQ(Passwords(project), All("shop")) << "the open project keeps them";

  TarnObjectPtr back = controller->OpenProject(file);
  ASSERT_TRUE(back);
  EXPECT_NE(back, project);
  EXPECT_EQ(Passwords(back), All("shop"));

  // An emptied field loses its entry; the others stay.
  controller->set_property({back->Children().front()}, "androidAliasPassword", std::string());
  controller->secrets().SetDeployPassword(*back, "");
  controller->SaveCurrent();
  EXPECT_EQ(Stored(id, "androidAliasPassword"), std::nullopt);
  EXPECT_EQ(Stored(id, "deploy_password"), std::nullopt);
  auto expected = All("shop");
  expected["androidAliasPassword"] = expected["deploy_password"] = "";

  // The folder moves, the passwords follow.
  const fs::path moved = Root() / "Moved";
  fs::rename(fs::path(file).parent_path(), moved);
  TarnObjectPtr afterMove = controller->OpenProject((moved / fs::path(file).filename()).string());
  ASSERT_TRUE(afterMove);
  EXPECT_EQ(Passwords(afterMove), expected);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ProjectSecretsTest, SaveAsCopiesThemAndTwoProjectsShareNone) {
  TarnObjectPtr project = SavedProject("Work");
  const std::string original = project->GetText("filename");
  Type(project, "shop");
  controller->SaveCurrent();
  const std::string id = ProjectSecretsId(*project);

  Choose(Root() / "Other" / "Copy.project");
  commands->OnMenuFileSaveprojectasMenu();
  const std::string copy = project->GetText("filename");
  ASSERT_EQ(fs::path(copy), Root() / "Other" / "Copy.kestrel" / "Copy.project");
  const std::string copyId = ProjectSecretsId(*project);
  EXPECT_EQ(copyId.size(), 32u);
  EXPECT_NE(copyId, id);
  ExpectNoneIn(copy, "shop");

  // The copy changes its own; the original keeps what it had.
  TarnObjectPtr copied = controller->OpenProject(copy);
  ASSERT_TRUE(copied);
  EXPECT_EQ(Passwords(copied), All("shop"));
  Type(copied, "copy");
  controller->SaveCurrent();
  TarnObjectPtr first = controller->OpenProject(original);
  ASSERT_TRUE(first);
  EXPECT_EQ(ProjectSecretsId(*first), id);
  EXPECT_EQ(Passwords(first), All("shop"));
  EXPECT_EQ(Passwords(controller->OpenProject(copy)), All("copy"));

  // A project of its own has none of them.
  TarnObjectPtr other = SavedProject("Third");
  EXPECT_EQ(ProjectSecretsId(*other), "");
  for (const auto& [field, value] : Passwords(other)) EXPECT_EQ(value, "") << field;
}

// Without a credential store no password reaches the file, not even one an
// older file held in the clear: it lasts for the session and the user is
// told once for the project.
TEST_F(ProjectSecretsTest, WithoutAStoreTheyLastTheSessionOnlyAndTheUserIsToldOnce) {
  if (keyring) GTEST_SKIP() << "the in-memory store's unreachable state";
  TarnObjectPtr project = SavedProject("Work");
  const std::string file = project->GetText("filename");
  // As an older version wrote it: the passwords in the clear.
  project->StoreValue("deploy_password", "old-deploy");
  for (const auto& field : PageSecretFields()) project->Children().front()->StoreValue(field, "old-" + field);
  Save(*project, file);
  ASSERT_NE(ReadFile(file).find("old-itunesAppPassword"), std::string::npos);

  memory->SetReachable(false);
  TarnObjectPtr opened = controller->OpenProject(file);
  ASSERT_TRUE(opened);
  EXPECT_EQ(Passwords(opened), All("old"));
  ModalAnswers::Get().Clear();
  controller->SaveCurrent();
  ExpectNoneIn(file, "old");
  controller->SaveCurrent();
  int told = 0;
  for (const auto& m : Messages()) told += m.find("passwords could not be saved") != std::string::npos ? 1 : 0;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(Passwords(opened), All("old"));
  // Opened again in the same session, the project still has them.
  EXPECT_EQ(Passwords(controller->OpenProject(file)), All("old"));

  // Once the store is back, the next save files them there.
  memory->SetReachable(true);
  controller->SaveCurrent();
  const std::string id = ProjectSecretsId(*controller->GetCurrent());
  EXPECT_EQ(Stored(id, "iosDistP12Password"), "old-iosDistP12Password");
  EXPECT_EQ(Stored(id, "deploy_password"), "old-deploy");
  ExpectNoneIn(file, "old");
}

}  // namespace
}  // namespace kestrel::test
