/*
 * Runs menu commands for the Gale services on a main frame with a saved project and checks what
 * the user would see: addresses opened, message boxes and the build status window. Tests set the
 * service addresses, call Open() to get a frame with the commands installed, then fire commands by
 * name. Addresses collect in the fixture's list instead of a browser, while ModalAnswers hands out
 * answers queued beforehand and records each box. Answers must therefore be pushed before the
 * command that asks.
 */
#include <gmock/gmock.h>

#include <wx/app.h>

#include "../common/NodeFake.h"
#include "FrameFixture.h"
#include "WxTestSupport.h"
#include "net/GaleBuilder.h"
#include "deploy/GaleBuilderDeploy.h"
#include "dialogs/BuildStatus.h"
#include "dialogs/DeployDialog.h"
#include "frame/ProjectCommands.h"
#include "frame/TarnStatusBar.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {
class GaleCommandsTest : public FrameTest {
 protected:
  MainFrame& Open() {
    auto& f = Make(SavedProject());
    InstallGaleCommands(f, *controller);
    f.openBrowser = [this](const std::string& a) { opened.push_back(a); };
    return f;
  }
};
}  // namespace

TEST_F(GaleCommandsTest, PagesOfTheServicesOpenInTheBrowser) {
  settings->galeServer = "https://dash.test";
  settings->galeBuilderWeb = "https://builder.test/";
  auto& f = Open();
  controller->GetCurrent()->Children().front()->MutableValues()["galeAppId"] = "app-3";
  f.RunCommand("OnMenuRunGaleDashboard");
  f.RunCommand("OnMenuRunManageGaleApp");
  f.RunCommand("OnMenuRunGaleSignerMenu");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://dash.test/", "https://dash.test/#/app/app-3",
                                              "https://builder.test/GaleSigner/index.html?kestrel=true"}));
}

// The signer's page with no address set: the setting is named, nothing opens.
TEST_F(GaleCommandsTest, TheSignerWithoutAnAddressNamesTheSetting) {
  settings->galeBuilderWeb = "";
  auto& f = Open();
  ModalAnswers::Get().Clear();
  f.RunCommand("OnMenuRunGaleSignerMenu");
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text.rfind("The setting galeBuilderWeb is empty.", 0), 0u)
      << ModalAnswers::Get().shown[0].text;
}

TEST_F(GaleCommandsTest, TheStatusWindowIsKeptByTheWindowAndClosedByItsCommands) {
  auto& f = Open();
  f.RunCommand("OnMenuRunGaleBuilderStatusMenu");
  BuildStatus* first = CurrentBuildStatus();
  ASSERT_TRUE(first);
  EXPECT_EQ(f._bs, first);
  EXPECT_TRUE(first->IsShown());
  f.RunCommand("OnViewGaleBuilderStatus");
  // The second command replaces the window instead of raising the first; the old pointer is only
  // compared here, not followed.
  EXPECT_NE(CurrentBuildStatus(), first);
  EXPECT_EQ(f._bs, CurrentBuildStatus());
  f.projectCommands->closeBuildStatus();
  // Closing clears the frame's pointer, but the window object can still be asked and is merely
  // hidden.
  EXPECT_EQ(f._bs, nullptr);
  EXPECT_FALSE(CurrentBuildStatus()->IsShown());
}

TEST_F(GaleCommandsTest, ResultsReachTheLiveWindowOnly) {
  auto& f = Open();
  f.SetStatusText("Uploading...", 0);
  // The callback is tied to the frame's life token, so it can outlive the frame: the same callback
  // is called again below after the frame has closed.
  const GaleBuilderPost post = PostGaleBuilderResult(f.life.Token(), &f);
  post(-1, "Build failed: 500 boom");
  PumpEvents(4);
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Build exception");
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Error -1 returned from GaleBuilder: Build failed: 500 boom");
  EXPECT_EQ(f.status->Field(0), "Ready");  // the failed upload no longer shows as running
  ASSERT_TRUE(CloseFrame());
  frame = nullptr;
  ModalAnswers::Get().Clear();
  post(-1, "late");
  PumpEvents(4);
  EXPECT_TRUE(ModalAnswers::Get().shown.empty());
}

TEST_F(GaleCommandsTest, TheHostingDeployRunsFromTheRunMenu) {
  NodeFake fake((SourceDir() / "tests/net/gale/fake-gale.js").string());
  settings->galeServer = fake.base;
  settings->gale_email = "good@x";
  settings->gale_password = "pw";
  auto& f = Open();
  ModalAnswers::Get().Push(wxID_OK);  // "OK to deploy to GaleServer now?"
  f.RunCommand("OnMenuRunDeployGale");
  // This refers to the live list, so it must be read before Clear() empties it for the second
  // deploy.
  const auto& shown = ModalAnswers::Get().shown;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "OK to deploy to GaleServer now?");
  EXPECT_EQ(shown[1].caption, "Successful Deployment");
  EXPECT_THAT(controller->GetCurrent()->Children().front()->GetText("galeAppId"), ::testing::StartsWith("app-"));

  // A refusal goes to the window's report.
  settings->gale_password = "wrong";
  // The first deploy stored an id in the project, so it is emptied to start the second one without
  // an application.
  controller->GetCurrent()->Children().front()->MutableValues()["galeAppId"] = "";
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_OK);
  f.RunCommand("OnMenuRunDeployGale");
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 2u);
  EXPECT_EQ(ModalAnswers::Get().shown[1].text, "Please enter your credentials in the GaleServer tab of Preferences.");
}
