// Tools > Preferences in the running program: the menu command opens the
// dialog, and OK moves the real static server and assigns the settings.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include "ProgramInstallation.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "app/Kestrel.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "net/LocalServer.h"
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
  void TearDown() override {
    if (auto* top = GetKestrel()->GetTopWindow()) top->Close(true);
    test::PumpEvents();
    GetKestrel()->Shutdown();
  }

  test::ProgramInstallation program{"images", "locale", "toolbox", "lang", "tarn", "jsutils"};
};

TEST_F(PreferencesInApp, ToolsPreferencesAppliesOnOk) {
  ASSERT_TRUE(GetKestrel()->Start({"kestrel"}));
  Kestrel& app = *GetKestrel();
  auto* main = dynamic_cast<MainFrame*>(app.GetTopWindow());
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(app.local_server->running());
  const std::string oldFolder = app.local_server->folder();
  // The command works on an open project.
  app.controller->NewProject(app.controller->GetPalette().FirstOfLevel(TarnLoader::PAL_PROJECT),
                             (program.home.path() / "Shop.project").string(),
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
