// Tools > Preferences in the running program: the menu command opens the
// dialog, and OK moves the real static server and assigns the settings.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include "TestSupport.h"
#include "WxTestSupport.h"
#include "app/Kestrel.h"
#include "core/base/TarnBuild.h"
#include "core/config/CredentialStore.h"
#include "core/config/Settings.h"
#include "core/config/TarnConfig.h"
#include "core/controller/IDEController.h"
#include "deploy/net/LocalServer.h"
#include "dialogs/Preferences.h"
#include "frame/MainFrame.h"

namespace fs = std::filesystem;
using namespace kestrel;

wxApp* kestrel::test::CreateTestApp() { return new Kestrel; }

namespace {

// Plays the user in the Preferences dialog: changes the static port and the
// code size, then presses OK. Other dialogs go on to the answering hook.
class PreferencesUser : public wxModalDialogHook {
 public:
  int port = 0;
  int opened = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* prefs = dynamic_cast<Preferences*>(dialog);
    if (!prefs) return wxID_NONE;
    ++opened;
    prefs->advanced->staticPort->SetValue(std::to_string(port));
    prefs->code->size->SetStringSelection("17");
    prefs->_button_ok_click();
    return prefs->GetReturnCode();
  }
  void Exit(wxDialog*) override {}
};

class PreferencesInApp : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install.path() / "node" / "bin");
    fs::create_symlink(test::InstallTree() / "node" / "bin" / "node", install.path() / "node" / "bin" / "node");
    fs::create_symlink(test::DataDir() / "node" / "local-server.js", install.path() / "node" / "local-server.js");
    for (const char* folder : {"images", "locale", "toolbox", "lang", "tarn", "jsutils"})
      fs::create_symlink(test::InstallTree() / folder, install.path() / folder);
    install.Write("kestrel.install", "x");
    install.Write("cacert.pem", "certificates");
    install.Write("node/tarnserve.js", "process.stdout.write('54321\\n'); setInterval(() => {}, 1000);\n");
    saved_ = TarnBuild::Current();
    BuildConstants c;
    c.LEVEL = TarnBuild::REL;
    c.FROZEN = true;
    c.INSTALL_DIR = install.str();
    c.SAMPLES_DIR = install.str() + "/samples";
    TarnBuild::OverrideForTest(c);
    TarnConfig::SetStoreFile((home.path() / "Kestrel.conf").string());
    TarnConfig::SetCredentialStore(std::make_shared<MemoryCredentialStore>());
  }
  void TearDown() override {
    if (auto* top = GetKestrel()->GetTopWindow()) top->Close(true);
    test::PumpEvents();
    GetKestrel()->Shutdown();
    TarnConfig::SetStoreFile("");
    TarnConfig::SetCredentialStore(nullptr);
    TarnBuild::OverrideForTest(saved_);
  }

  test::TempDir install, home;
  BuildConstants saved_;
};

TEST_F(PreferencesInApp, ToolsPreferencesAppliesOnOk) {
  ASSERT_TRUE(GetKestrel()->Start({"kestrel"}));
  Kestrel& app = *GetKestrel();
  auto* main = dynamic_cast<MainFrame*>(app.GetTopWindow());
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(app.local_server->running());
  const std::string oldFolder = app.local_server->folder();
  // The command works on an open project.
  app.controller->NewProject(app.controller->palette.FirstOfLevel(TarnLoader::PAL_PROJECT),
                             (home.path() / "Shop.project").string(),
                             {{"language", "JavaScript"}, {"defaultformsize", "320x480"}});
  ASSERT_NE(app.controller->GetCurrent(), nullptr);

  PreferencesUser user;
  user.port = test::RefusedPort();
  user.Register();
  wxCommandEvent tools(wxEVT_MENU, wxID_PREFERENCES);  // Tools > Preferences
  tools.SetEventObject(main);
  main->GetEventHandler()->ProcessEvent(tools);
  user.Unregister();

  EXPECT_EQ(user.opened, 1);
  EXPECT_EQ(app.local_server->port(), user.port) << "the static server moved";
  EXPECT_NE(app.local_server->folder(), oldFolder);
  EXPECT_EQ(app.settings->staticPort, user.port);
  EXPECT_EQ(app.settings->ide_codeFontSize, 17);
}

}  // namespace
