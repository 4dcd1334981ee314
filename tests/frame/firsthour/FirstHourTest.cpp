// The main window as a user meets it in the first hour: under a window
// manager, menus opened by a click or Alt and a letter, closed and started
// again on the same stored settings.
#include <filesystem>
#include <fstream>

#include <wx/aui/framemanager.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "FrameFixture.h"
#include "MenuInput.h"
#include "WxTestSupport.h"
#include "frame/Perspective.h"
#include "frame/PropertiesPanel.h"
#include "frame/TarnStatusBar.h"
#include "frame/ToolboxPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new WindowManager);

class FirstHourTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (!WindowManager::up) GTEST_SKIP() << "no window manager (openbox) on this machine";
    ASSERT_TRUE(gtk.ok());
  }
  // Shows the window and waits until the window manager has framed it.
  MainFrame& Start(const std::string& projectFile = {}) {
    MainFrame& f = Make(projectFile);
    EXPECT_TRUE(PumpUntil([&] { return f.IsShownOnScreen() && f.IsActive(); }, 20000));
    PumpEvents(5);
    return f;
  }
  // Quit, the settings written to the store and read back, as the next run does.
  MainFrame& Restart(const std::string& projectFile = {}) {
    frame->QuerySave = [] { return true; };
    EXPECT_TRUE(CloseFrame());
    EXPECT_TRUE(settings->SaveSettings());
    controller.reset();
    settings = Settings::getInstance();
    return Start(projectFile);
  }
  void OpenMenuByClick(int x) {
    wxMenuBar* bar = frame->GetMenuBar();
    wxUIActionSimulator sim;
    sim.MouseMove(bar->ClientToScreen(wxPoint(x, bar->GetClientSize().y / 2)));
    PumpEvents();
    sim.MouseClick();
  }
  void OpenMenuByAlt(char letter) {
    wxUIActionSimulator sim;
    sim.Char(letter, wxMOD_ALT);
  }
  void ClickItem(wxMenu* menu, wxMenuItem* item) {
    const wxRect popup = gtk.PopupRect(menu);
    const wxRect r = gtk.ItemRect(menu, item);
    wxUIActionSimulator sim;
    sim.MouseMove(popup.GetPosition() + wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    PumpEvents(3);
    sim.MouseClick();
  }
  void CloseMenu(wxMenu* menu) {
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    PumpUntil([&] { return !gtk.IsOpen(menu); });
  }
  GtkMenus gtk;
};

TEST_F(FirstHourTest, WindowOpensAtTheDefaultFirstThenWhereItWas) {
  settings->ide_windowRect = {-1, -1, -1, -1};
  MainFrame& f = Start();
  EXPECT_TRUE(PumpUntil([&] { return f.GetRect() == wxRect(50, 50, 1080, 756); }, 5000)) << f.GetRect().x << "," << f.GetRect().y;
  EXPECT_EQ(settings->ide_windowRect, (std::vector<int>{50, 50, 1080, 756}));
  f.SetSize(230, 140, 900, 640);
  EXPECT_TRUE(PumpUntil([&] { return settings->ide_windowRect == std::vector<int>{230, 140, 900, 640}; }, 5000));
  MainFrame& again = Restart();
  EXPECT_TRUE(PumpUntil([&] { return again.GetRect() == wxRect(230, 140, 900, 640); }, 5000))
      << again.GetRect().x << "," << again.GetRect().y;
  PumpEvents(5);
  EXPECT_EQ(settings->ide_windowRect, (std::vector<int>{230, 140, 900, 640}));
  SaveScreenShot(&again, "firsthour-window-restored");
  settings->ide_windowRect = {-1, -1, -1, -1};
  frame->QuerySave = [] { return true; };
  EXPECT_TRUE(CloseFrame());
  settings->ide_windowRect = {-1, -1, -1, -1};
  EXPECT_TRUE(settings->SaveSettings());
}

TEST_F(FirstHourTest, FirstStartDialogOpensCentredOnTheWindow) {
  // The first start offers the samples at the first idle time; a dialog made
  // there, centred on the window as the samples dialog is, must land there.
  settings->ide_windowRect = {-1, -1, -1, -1};
  controller = std::make_unique<IDEController>(settings, &host);
  frame = new MainFrame(nullptr, *controller, settings, {});
  wxDialog* dialog = nullptr;
  frame->commands["OnMenuFileOpensampleprojectMenu"] = [&](wxCommandEvent&) {
    dialog = new wxDialog(frame, wxID_ANY, "Choose a Sample", wxDefaultPosition, wxSize(500, 400));
    dialog->CentreOnParent();
    dialog->Show();
  };
  frame->Show();
  ASSERT_TRUE(PumpUntil([&] { return dialog && dialog->IsActive(); }, 20000));
  PumpUntil([&] { return frame->GetPosition() == wxPoint(50, 50); }, 5000);
  PumpEvents(5);
  const wxPoint mine = dialog->GetScreenRect().GetPosition() + wxPoint(250, 200);
  const wxPoint theirs = frame->GetScreenRect().GetPosition() + wxPoint(540, 378);
  EXPECT_LE(std::abs(mine.x - theirs.x), 40) << mine.x << "," << mine.y << " vs " << theirs.x << "," << theirs.y;
  EXPECT_LE(std::abs(mine.y - theirs.y), 40) << mine.x << "," << mine.y << " vs " << theirs.x << "," << theirs.y;
  EXPECT_EQ(frame->GetPosition(), wxPoint(50, 50));
  SaveScreenShot(frame, "firsthour-first-start-dialog");
  dialog->Destroy();
}

TEST_F(FirstHourTest, FileMenuOpensAtFullHeightWithTheRecentProjects) {
  const std::string shop = SavedProject("Shop");
  controller.reset();
  settings->recentFiles.clear();
  for (int i = 1; i <= 11; ++i) settings->recentFiles.push_back("/projects/p" + std::to_string(i) + ".kestrel/p.project");
  settings->recentFiles.push_back(shop);
  MainFrame& f = Start();
  ASSERT_TRUE(controller->GetCurrent());
  int opened = 0;
  f.commands["OnOpenRecentFile"] = [&](wxCommandEvent& e) { opened = e.GetId(); };

  // Twice: the second opening must not find the items changed under it.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    OpenMenuByClick(15);
    ASSERT_TRUE(PumpUntil([&] { return gtk.IsOpen(f.MenuFile); }));
    PumpEvents(5);
    const auto& items = f.MenuFile->GetMenuItems();
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items[8]->GetItemLabelText().utf8_string(), shop);
    const wxRect popup = gtk.PopupRect(f.MenuFile);
    const wxRect exit = gtk.ItemRect(f.MenuFile, items.back());
    EXPECT_LE(exit.GetBottom(), popup.height) << "Exit lies below the popup's edge: it scrolls";
    EXPECT_GT(popup.height, 400);
    if (round == 0) SaveScreenShot(&f, "firsthour-file-menu");
    if (round == 0) {
      CloseMenu(f.MenuFile);
      continue;
    }
    ClickItem(f.MenuFile, items[9]);
    ASSERT_TRUE(PumpUntil([&] { return opened != 0; }));
    EXPECT_EQ(opened, controller->recentFiles[10].second);
  }
  // A project saved under a new place shows on top at the next opening.
  controller->UpdateRecentFiles("/projects/new.kestrel/new.project");
  PumpEvents(3);
  OpenMenuByAlt('f');
  ASSERT_TRUE(PumpUntil([&] { return gtk.IsOpen(f.MenuFile); }));
  EXPECT_EQ(f.MenuFile->GetMenuItems()[8]->GetItemLabelText(), "/projects/new.kestrel/new.project");
  CloseMenu(f.MenuFile);
}

TEST_F(FirstHourTest, ToolboxComesBackAtItsWidthAfterARestart) {
  const std::string shop = SavedProject("Shop");
  controller.reset();
  settings->recentFiles = {shop};
  MainFrame& f = Start();
  ASSERT_TRUE(controller->GetCurrent());
  const int width = PaneDockSize(PANE_TOOLBOX);
  ASSERT_GT(width, 150);
  auto toggleToolbox = [&](MainFrame& w) {
    OpenMenuByAlt('v');
    ASSERT_TRUE(PumpUntil([&] { return gtk.IsOpen(w.MenuView); }));
    PumpEvents(3);
    ClickItem(w.MenuView, Item("&View", "Toolbox"));
    ASSERT_TRUE(PumpUntil([&] { return !gtk.IsOpen(w.MenuView); }));
    PumpEvents(5);
  };
  toggleToolbox(f);
  ASSERT_FALSE(f.Manager().GetPane(PANE_TOOLBOX).IsShown());
  // Selections while it is hidden re-caption it.
  const TarnObjectPtr page = controller->GetCurrent()->Children().front();
  if (!page->Children().empty()) controller->select({page->Children().front()});
  PumpEvents(3);

  MainFrame& again = Restart();
  ASSERT_TRUE(controller->GetCurrent());
  ASSERT_FALSE(again.Manager().GetPane(PANE_TOOLBOX).IsShown());
  toggleToolbox(again);
  ASSERT_TRUE(again.Manager().GetPane(PANE_TOOLBOX).IsShown());
  EXPECT_GT(PaneDockSize(PANE_TOOLBOX), 150);
  EXPECT_GT(again.Toolbox->GetSize().x, 150);
  SaveScreenShot(&again, "firsthour-toolbox-back");
}

TEST_F(FirstHourTest, RunMenuDeploysStayOpenToAUserWithNoProject) {
  MainFrame& f = Start();
  ASSERT_FALSE(controller->GetCurrent());
  std::vector<std::string> ran;
  for (const char* handler : {"OnMenuRunDeployGale", "OnMenuRunDeploySFTP", "OnMenuRunDeployLocal"})
    f.commands[handler] = [&ran, handler](wxCommandEvent&) { ran.push_back(handler); };
  const char* const labels[] = {"Deploy to GaleServer", "Deploy to FTP/SFTP Server", "Deploy to Local Folder"};
  for (const char* label : labels) {
    SCOPED_TRACE(label);
    OpenMenuByAlt('r');
    ASSERT_TRUE(PumpUntil([&] { return gtk.IsOpen(f.MenuRun); }));
    PumpEvents(3);
    ClickItem(f.MenuRun, Item("&Run", label));
    ASSERT_TRUE(PumpUntil([&] { return !gtk.IsOpen(f.MenuRun); }));
    PumpEvents(3);
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"OnMenuRunDeployGale", "OnMenuRunDeploySFTP", "OnMenuRunDeployLocal"}));

  // The Electron run has nothing to run: the user is told so.
  ModalAnswers::Get().Clear();
  OpenMenuByAlt('r');
  ASSERT_TRUE(PumpUntil([&] { return gtk.IsOpen(f.MenuRun); }));
  PumpEvents(3);
  SaveScreenShot(&f, "firsthour-run-menu-no-project");
  ClickItem(f.MenuRun, Item("&Run", "Run Desktop App using Electron"));
  ASSERT_TRUE(PumpUntil([&] { return !ModalAnswers::Get().shown.empty(); }));
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "No project is open");
}

TEST_F(FirstHourTest, PanelsOpenAtTheirTop) {
  const std::string shop = SavedProject("Shop");
  controller.reset();
  settings->recentFiles = {shop};
  MainFrame& f = Start();
  ASSERT_TRUE(controller->GetCurrent());
  const TarnObjectPtr page = controller->GetCurrent()->Children().front();
  ASSERT_FALSE(page->Children().empty());
  controller->select({page->Children().front()});
  PumpEvents(5);
  wxTreeCtrl* tree = static_cast<ToolboxPanel*>(f.Toolbox)->tree;
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
  ASSERT_TRUE(first.IsOk());
  EXPECT_EQ(tree->GetItemText(first), "Common");
  EXPECT_EQ(tree->GetViewStart().y, 0) << "the first header is the top row";
  wxPropertyGrid* grid = static_cast<PropertiesPanel*>(f.Properties)->grid();
  EXPECT_EQ(grid->GetViewStart().y, 0);
  wxPropertyGridIterator rows = grid->GetIterator(wxPG_ITERATE_VISIBLE);
  ASSERT_FALSE(rows.AtEnd());
  EXPECT_TRUE((*rows)->IsCategory());

  SaveScreenShot(&f, "firsthour-panels-at-top");
}

TEST_F(FirstHourTest, StatusBarTellsWhatTheChooserShowsAfterARestart) {
  // The last session ended on a desktop run while the chooser showed the local folder.
  settings->deploy_servers = {{{"deploymode", "desktop"}, {"localPath", "/srv/site"}}};
  settings->ide_deployChooser = 3;
  controller = std::make_unique<IDEController>(settings, &host);
  controller->deploy_location = [this] { return "Deploy Location: " + settings->deploy_servers.front()["deploymode"]; };
  MainFrame& f = Start();
  EXPECT_EQ(f.deploy_choice->GetStringSelection(), "Deploy to local folder");
  EXPECT_EQ(f.status->Field(1), "Deploy Location: local");
  SaveScreenShot(f.status, "firsthour-status-local");
}

}  // namespace
}  // namespace kestrel::test
