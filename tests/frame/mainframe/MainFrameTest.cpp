/*
 * Drives a real main window through start-up, layout changes, toggles, status texts, posted events
 * and closing, and checks the result in the widgets, the controller and the settings. The settings
 * object is the link between two windows of one test: closing the first stores its layout there
 * and the next Make reads it back. Tests that loop over a case table therefore write the settings
 * a case depends on before Make, then close the window and reset the controller before the next
 * round. Handlers are mostly called directly; only the close button test sends real mouse input.
 */
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <wx/aui/framemanager.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/thread.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "FrameFixture.h"
#include "platform/ChildProcess.h"
#include "WxTestSupport.h"
#include "editors/WorkPanel.h"
#include "frame/AuiTarnDockArt.h"
#include "frame/Perspective.h"
#include "frame/TarnStatusBar.h"
#include "frame/TarnToolBar.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// The first-start and reset tests both walk this list, so a pane missing from it goes unchecked
// there.
const char* const kAllPanes[] = {PANE_EXPLORER, PANE_PROPERTIES, PANE_HELP,     PANE_TOOLBOX,
                                 PANE_WORK,     PANE_TOOLBAR,    PANE_STATUSBAR};

bool Shown(MainFrame& f, const char* pane) { return f.Manager().GetPane(pane).IsShown(); }

TEST_F(FrameTest, FirstStartGivesTheDefaultWindowAndLayout) {
  MainFrame& f = Make();
  EXPECT_EQ(f.GetRect(), wxRect(50, 50, 1080, 756));
  EXPECT_FALSE(f.IsMaximized());
  EXPECT_TRUE(f.GetTitle().empty());
  for (const char* pane : kAllPanes) EXPECT_TRUE(Shown(f, pane)) << pane;
  // For an unknown name GetPane answers wxWidgets' null pane info, which is not flagged hidden and
  // so passes as shown; IsOk is what proves that the pane exists.
  EXPECT_TRUE(f.Manager().GetPane(PANE_WORK).IsOk());
  EXPECT_EQ(f.Manager().GetPane(PANE_WORK).dock_direction, wxAUI_DOCK_CENTER);
  EXPECT_EQ(f.Manager().GetPane(PANE_TOOLBOX).dock_direction, wxAUI_DOCK_LEFT);
  EXPECT_EQ(f.Manager().GetPane(PANE_HELP).dock_direction, wxAUI_DOCK_RIGHT);
  // This measures the dock and not the pane. Panes on one side can share a dock, so 292 is the
  // default width of the right side and 294 that of the left.
  EXPECT_EQ(PaneDockSize(PANE_PROPERTIES), 292);
  EXPECT_EQ(PaneDockSize(PANE_TOOLBOX), 294);
  for (const char* label : {"Project Explorer", "Properties Window", "Toolbar", "Toolbox", "Help", "Status Bar"})
    EXPECT_TRUE(Item("&View", label)->IsChecked()) << label;
  for (auto* toggle : {f._toolbox_toggle, f._explorer_toggle, f._properties_toggle, f._help_toggle})
    EXPECT_TRUE(toggle->GetValue());
  // Views registered in their fixed order, the work panel last.
  ASSERT_EQ(controller->Views().size(), 5u);
  EXPECT_EQ(controller->PanelOf("proj"), f.ProjectManager);
  EXPECT_EQ(controller->PanelOf("prop"), f.Properties);
  EXPECT_EQ(controller->PanelOf("help"), f.HelpPanel);
  EXPECT_EQ(controller->PanelOf("tool"), f.Toolbox);
  EXPECT_EQ(controller->PanelOf("work"), f.Work);
  // Views holds ControllerProtocol pointers, so the panel is converted to that base before the
  // addresses are compared.
  EXPECT_EQ(controller->Views()[0], static_cast<ControllerProtocol*>(f.ProjectManager));
  EXPECT_EQ(controller->Views()[4], static_cast<ControllerProtocol*>(f.Work));
  EXPECT_EQ(controller->GetFrame(), &f);
  EXPECT_GT(f.GetIcons().GetIconCount(), 0u);
}

TEST_F(FrameTest, StartUpOpensTheGivenOrTheMostRecentProjectElseTheSamples) {
  struct Case {
    const char* name;
    bool givePath;
    int recent;  // how many saved projects are in the recent list
    bool missingRecent;
    const char* opens;  // project name, or "" for the sample command
  };
  const Case cases[] = {
      {"path wins over recent", true, 2, false, "Given"},
      {"most recent without a path", false, 2, false, "Recent0"},
      {"nothing at all", false, 0, false, ""},
      {"recent project gone", false, 1, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string given = c.givePath ? SavedProject("Given") : std::string();
    std::vector<std::string> recent;
    // The names count down: with two projects the list is Recent1, Recent0. The last entry is the
    // most recent one, so Recent0 is the project expected to open.
    for (int i = 0; i < c.recent; ++i) recent.push_back(SavedProject("Recent" + std::to_string(c.recent - 1 - i)));
    // SavedProject leaves its project open in the controller. Dropping the controller makes Make
    // start with a new one, so an open project afterwards can only come from start-up itself.
    controller.reset();
    // Each saved project has a folder of its own, so removing the parent folder takes away just
    // this one while its path stays in the recent list.
    if (c.missingRecent) fs::remove_all(fs::path(recent.back()).parent_path());
    settings->recentFiles = recent;
    // Both recorders live as long as the test and not the round; without clearing them the counts
    // below would include earlier cases.
    host.boxes.clear();
    commands.clear();
    MainFrame& f = Make(given);
    if (*c.opens) {
      ASSERT_TRUE(controller->GetCurrent());
      EXPECT_NE(controller->GetCurrent()->GetText("filename").find(std::string(c.opens) + ".project"),
                std::string::npos);
      EXPECT_TRUE(commands.empty());
      EXPECT_TRUE(f.runButton->IsEnabled());
      EXPECT_TRUE(f.deploy_choice->IsEnabled());
    } else {
      EXPECT_FALSE(controller->GetCurrent());
      EXPECT_EQ(commands, std::vector<std::string>{"OnMenuFileOpensampleprojectMenu"});
      EXPECT_FALSE(f.runButton->IsEnabled());
      EXPECT_FALSE(f._help_toggle->IsEnabled());
      // A recent project that has vanished is reported in one message box before the samples are
      // offered; an empty recent list is no error and shows none.
      EXPECT_EQ(host.boxes.size(), c.missingRecent ? 1u : 0u);
    }
    f.QuerySave = [] { return true; };
    ASSERT_TRUE(CloseFrame());
    controller.reset();
  }
}

TEST_F(FrameTest, CloseAnsweredCancelKeepsWindowAndSettings) {
  // SavedProject would create a controller as well, but the next line dereferences the pointer
  // before it evaluates that argument, so the controller has to exist already.
  controller = std::make_unique<IDEController>(settings, &host);
  controller->UpdateRecentFiles(SavedProject());
  MainFrame& f = Make();
  controller->MarkDirty();
  // Emptied so that the list shows whether closing wrote to it: it must still be empty after the
  // cancelled close and hold one entry after the real one.
  settings->recentFiles = {};
  const std::string tabs = settings->tabState;
  const std::string layout = settings->ide_perspective;
  // The answer is queued before the close, because the dialog is modal and takes it while
  // CloseFrame is still running.
  ModalAnswers::Get().Push(wxID_CANCEL);
  EXPECT_FALSE(CloseFrame());
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Save Changes?");
  EXPECT_EQ(ModalAnswers::Get().shown[0].text,
            "You are about to close the current project.  Would you like to save your changes?");
  EXPECT_EQ(settings->ide_perspective, layout);
  EXPECT_TRUE(settings->recentFiles.empty());
  EXPECT_EQ(settings->tabState, tabs);
  EXPECT_FALSE(controller->IsClosing());
  EXPECT_TRUE(f.IsShown());

  // A stored tab state that is not JSON counts as none.
  settings->tabState = "not json {";
  // Read while the project is still open; the stored tab state is expected to use this id as a
  // key.
  const std::string page = controller->GetCurrent()->Children().front()->Id();
  ModalAnswers::Get().Push(wxID_NO);
  EXPECT_TRUE(CloseFrame());
  // With exceptions turned off, bad text gives a discarded value, which fails the object check
  // below and prints the text instead of ending the test with a throw.
  const Json state = Json::parse(settings->tabState, nullptr, false);
  ASSERT_TRUE(state.is_object()) << settings->tabState;
  EXPECT_TRUE(state.contains(page));
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(settings->ide_perspective.rfind("layout2|", 0), 0u);
  EXPECT_EQ(settings->recentFiles.size(), 1u);
  EXPECT_TRUE(controller->IsClosing());
}

TEST_F(FrameTest, LayoutSurvivesCloseAndRebuild) {
  MainFrame& f = Make();
  f.on_toggle_toolbox();
  wxCommandEvent hideBar(wxEVT_MENU, Item("&View", "Toolbar")->GetId());
  // 0 is what a check item sends when it has just been unchecked.
  hideBar.SetInt(0);
  f.OnMenuViewTogglePane(hideBar);
  wxCommandEvent hideStatus(wxEVT_MENU, Item("&View", "Status Bar")->GetId());
  hideStatus.SetInt(0);
  f.OnMenuViewTogglePane(hideStatus);
  EXPECT_FALSE(Shown(f, PANE_STATUSBAR));
  // Differs from the default 292, so finding 333 after the rebuild proves that the width came from
  // the stored layout.
  SetDockSize(PANE_PROPERTIES, 333);
  ASSERT_TRUE(CloseFrame());
  controller.reset();

  MainFrame& g = Make();
  EXPECT_FALSE(Shown(g, PANE_TOOLBOX));
  EXPECT_FALSE(Shown(g, PANE_TOOLBAR));
  EXPECT_TRUE(Shown(g, PANE_PROPERTIES));
  EXPECT_TRUE(Shown(g, PANE_STATUSBAR));  // shown at every start
  EXPECT_TRUE(Item("&View", "Status Bar")->IsChecked());
  EXPECT_EQ(PaneDockSize(PANE_PROPERTIES), 333);
  EXPECT_FALSE(Item("&View", "Toolbox")->IsChecked());
  EXPECT_FALSE(Item("&View", "Toolbar")->IsChecked());
  EXPECT_TRUE(Item("&View", "Help")->IsChecked());
  EXPECT_FALSE(g._toolbox_toggle->GetValue());
  EXPECT_TRUE(g._help_toggle->GetValue());

  // Reset brings every pane back.
  g.RunCommand("OnMenuViewResetPanels");
  for (const char* pane : kAllPanes) EXPECT_TRUE(Shown(g, pane)) << pane;
  EXPECT_EQ(g.GetRect(), wxRect(50, 50, 1080, 756));
}

TEST_F(FrameTest, StoredLayoutsTheToolkitCannotReadFallBackToTheDefault) {
  // One pane entry as wxAUI writes it. The caption Props differs on purpose from the real one,
  // which lets the check below tell whether a stored caption is used.
  const std::string side =
      "name=properties;caption=Props;state=2099196;dir=2;layer=0;row=0;pos=1;prop=100000;"
      "bestw=60;besth=150;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1";
  struct Case {
    const char* name;
    std::string layout;
    bool fallsBack;
  };
  // dock_size names a dock by direction, layer and row. In the last case (2,0,0) matches dir=2,
  // layer=0 and row=0 of the entry, so the properties dock must come out 250 wide; the other three
  // must give the default 292.
  const Case cases[] = {
      {"fields of another layout format", "layout2|" + side + ";notebookid=-1;transparent=255|dock_size(2,0,0)=300|",
       true},
      {"no header", side + "|", true},
      {"bad dock entry", "layout2|" + side + "|dock_size(two)=3|", true},
      // Known fields but no close button and no help entry: forced and shown.
      {"readable, buttons forced", "layout2|" + side + "|dock_size(2,0,0)=250|", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings->ide_perspective = c.layout;
    // Has to exist before Make, since the message is logged while the window is being built.
    LogCapture capture(log::Level::Info);
    MainFrame& f = Make();
    EXPECT_EQ(capture.Contains("cannot be read"), c.fallsBack);
    auto& props = f.Manager().GetPane(PANE_PROPERTIES);
    EXPECT_TRUE(props.HasCloseButton());
    EXPECT_FALSE(props.HasMinimizeButton());
    EXPECT_EQ(props.caption, "Properties");
    // No case has an entry for the help pane, so a pane the stored layout does not mention must
    // still be shown.
    EXPECT_TRUE(Shown(f, PANE_HELP));
    EXPECT_TRUE(Shown(f, PANE_WORK));
    EXPECT_EQ(PaneDockSize(PANE_PROPERTIES), c.fallsBack ? 292 : 250);
    ASSERT_TRUE(CloseFrame());
    controller.reset();
  }
}

TEST_F(FrameTest, StoredRectangleOffEveryDisplayGivesTheDefault) {
  // The fields are x, y, width and height; a corner at 20000, 20000 lies beyond the displays, so
  // neither the position nor the 800 by 600 size is used.
  settings->ide_windowRect = {20000, 20000, 800, 600};
  MainFrame& f = Make();
  EXPECT_EQ(f.GetRect(), wxRect(50, 50, 1080, 756));
  ASSERT_TRUE(CloseFrame());
  controller.reset();
  settings->ide_windowRect = {10, 20, 900, 700};
  MainFrame& g = Make();
  EXPECT_EQ(g.GetRect(), wxRect(10, 20, 900, 700));
  g.SetSize(30, 40, 950, 720);
  // The pump delivers the move and size events; the new rectangle must reach the settings right
  // away, without a close.
  PumpEvents(2);
  EXPECT_EQ(settings->ide_windowRect, (std::vector<int>{30, 40, 950, 720}));
}

TEST_F(FrameTest, TogglesRememberDockWidths) {
  // op: "t:<pane>" tool bar toggle, "v:<label>" View item, "w:<pane>=<n>" set its dock's width.
  struct Case {
    const char* name;
    std::vector<std::string> ops;
    const char* pane;  // whose dock is measured at the end
    int width;
    int paneRight, paneLeft;
  };
  // In the first case hiding help stores the dock's 292, the dock is then widened to 400, and
  // showing help again puts the stored 292 back. In the second, hiding help stores 310, but hiding
  // properties later stores 420 in the same field, so help returns at 420. A right-hand toggle
  // thus restores the width last stored by whichever right pane was hidden.
  const Case cases[] = {
      {"help hidden, dock widened, help shown",
       {"t:helppanel", "w:properties=400", "t:helppanel"},
       PANE_HELP,
       292,
       292,
       0},
      {"right panes share one width",
       {"w:properties=310", "t:helppanel", "w:properties=420", "t:properties", "t:helppanel"},
       PANE_HELP,
       420,
       420,
       0},
      {"toolbox toggled keeps its width", {"w:treebox=260", "t:treebox", "t:treebox"}, PANE_TOOLBOX, 260, 0, 260},
      {"View items store nothing", {"w:treebox=250", "v:Toolbox", "v:Toolbox"}, PANE_TOOLBOX, -2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero widths and an empty layout give each round the default window; otherwise widths stored
    // by the previous case would leak into this one.
    settings->paneLeft = settings->paneRight = 0;
    settings->ide_perspective.clear();
    MainFrame& f = Make();
    for (const auto& op : c.ops) {
      const std::string arg = op.substr(2);
      if (op[0] == 't') {
        if (arg == PANE_HELP) f.on_toggle_help();
        if (arg == PANE_PROPERTIES) f.on_toggle_properties();
        if (arg == PANE_TOOLBOX) f.on_toggle_toolbox();
      } else if (op[0] == 'v') {
        wxMenuItem* item = Item("&View", arg);
        // A real click flips a check item before its event is sent. The handler is called directly
        // here, so the flip and the matching event value are made by hand.
        item->Check(!item->IsChecked());
        wxCommandEvent e(wxEVT_MENU, item->GetId());
        e.SetInt(item->IsChecked());
        f.OnMenuViewTogglePane(e);
      } else {
        // For "properties=400" the pane is the text before the sign and the width is the number
        // after it.
        const auto eq = arg.find('=');
        SetDockSize(arg.substr(0, eq), std::stoi(arg.substr(eq + 1)));
      }
    }
    // -2 marks a case whose width is not measured; -1 would not do, as PaneDockSize answers that
    // for a pane without a dock.
    if (c.width != -2) {
      EXPECT_EQ(PaneDockSize(c.pane), c.width);
    }
    EXPECT_TRUE(Shown(f, c.pane));
    EXPECT_EQ(settings->paneRight, c.paneRight);
    EXPECT_EQ(settings->paneLeft, c.paneLeft);
    ASSERT_TRUE(CloseFrame());
    controller.reset();
  }
}

TEST_F(FrameTest, ClickingAPaneCloseButtonHidesItLikeItsToggle) {
  MainFrame& f = Make();
  // The simulated mouse acts on the screen, so the window has to be on top to receive the click.
  f.Raise();
  PumpEvents(4);
  wxAuiPaneInfo& pane = f.Manager().GetPane(PANE_PROPERTIES);
  const wxRect r = pane.rect;
  ASSERT_GT(r.width, 40);
  // The close button sits at the right end of the 26-pixel caption above the pane.
  const wxPoint button = f.ClientToScreen(wxPoint(r.GetRight() - 10, r.y - 13));
  wxUIActionSimulator sim;
  sim.MouseMove(button);
  PumpEvents(3);
  sim.MouseDown();
  PumpEvents(3);
  sim.MouseUp();
  // Waiting for the effect replaces a fixed number of pumps; if it never comes, the next check
  // reports it.
  PumpUntil([&] { return !Shown(f, PANE_PROPERTIES); });
  EXPECT_FALSE(Shown(f, PANE_PROPERTIES));
  EXPECT_FALSE(f._properties_toggle->GetValue());
  EXPECT_FALSE(Item("&View", "Properties Window")->IsChecked());
  // The close button must store the dock width just as the toggle does, so that showing the pane
  // again can restore it.
  EXPECT_EQ(settings->paneRight, 292);
  EXPECT_TRUE(Shown(f, PANE_EXPLORER));
}

TEST_F(FrameTest, LeftPaneRecaptionKeepsShownStateAndWidth) {
  MainFrame& f = Make();
  SetDockSize(PANE_TOOLBOX, 270);
  f.toolbox2functions();
  EXPECT_EQ(f.Manager().GetPane(PANE_TOOLBOX).caption, "Functions");
  EXPECT_TRUE(f.Manager().GetPane(PANE_TOOLBOX).HasCloseButton());
  EXPECT_EQ(PaneDockSize(PANE_TOOLBOX), 270);
  f.on_toggle_toolbox();
  // A new caption on a hidden pane must not bring the pane back.
  f.toolbox2libraries();
  EXPECT_EQ(f.Manager().GetPane(PANE_TOOLBOX).caption, "Libraries");
  EXPECT_FALSE(Shown(f, PANE_TOOLBOX));
  // Floated, then back to the left dock at the next mode.
  f.on_toggle_toolbox();
  f.Manager().GetPane(PANE_TOOLBOX).Float();
  f.Manager().Update();
  f.functions2toolbox();
  EXPECT_EQ(f.Manager().GetPane(PANE_TOOLBOX).caption, "Toolbox");
  EXPECT_TRUE(f.Manager().GetPane(PANE_TOOLBOX).IsDocked());
  EXPECT_EQ(f.Manager().GetPane(PANE_TOOLBOX).dock_direction, wxAUI_DOCK_LEFT);
  // The same caption again, already docked left: the pane is not added anew
  // (every selection asks), so what it holds stays.
  f.Manager().GetPane(PANE_TOOLBOX).MinSize(wxSize(77, 77));
  f.functions2toolbox();
  // The odd size serves as a marker: adding the pane anew would replace its settings and lose it.
  EXPECT_EQ(f.Manager().GetPane(PANE_TOOLBOX).min_size, wxSize(77, 77));
  EXPECT_EQ(f.Manager().GetPane(PANE_TOOLBOX).caption, "Toolbox");
  f.toolbox2functions();
  EXPECT_EQ(f.Manager().GetPane(PANE_TOOLBOX).caption, "Functions");
}

// A caption changed in place is drawn anew: the bar above the pane shows the
// new text and, back to the old caption, what it showed before.
TEST_F(FrameTest, LeftPaneCaptionRepaintsWhenItChangesInPlace) {
  MainFrame& f = Make();
  // Fixes the starting caption, so that the picture taken first can be compared with the one after
  // the way back.
  f.functions2toolbox();
  auto bar = [&] {
    const wxRect pane = f.Toolbox->GetScreenRect();
    const int height = f.Manager().GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
    // Reads the strip of screen directly above the panel, as high as the art provider's caption,
    // so the check covers what was really painted and not just the stored caption.
    wxImage image = ReadScreen(wxRect(pane.x, pane.y - height, pane.width, height)).ConvertToImage();
    // Three bytes for each pixel. The length is passed explicitly because a zero byte in the
    // colours would otherwise end the string.
    return std::string(reinterpret_cast<const char*>(image.GetData()), image.GetWidth() * image.GetHeight() * 3);
  };
  // Lets the first painting finish; a picture taken too early would make the later comparison
  // meaningless.
  PumpEvents(4);
  const std::string toolbox = bar();
  f.toolbox2functions();
  ASSERT_TRUE(f.Manager().GetPane(PANE_TOOLBOX).IsDocked());
  EXPECT_TRUE(PumpUntil([&] { return bar() != toolbox; })) << "the bar still shows the old caption";
  Screenshot(&f, "frame-functions-caption");
  f.functions2toolbox();
  EXPECT_TRUE(PumpUntil([&] { return bar() == toolbox; })) << "the bar does not show Toolbox again";
}

TEST_F(FrameTest, DeployChooserEntriesAndStoredPosition) {
  struct Case {
    std::string server;
    int stored;
    const char* label;
    int selected;
  };
  // The chooser has six entries, 0 to 5. A stored 5 is kept, while 9 and -1 are out of range and
  // select entry 0. The ampersand case checks that a server name is shown as it is and not taken
  // for a shortcut mark.
  const Case cases[] = {
      {"", 0, "Deploy to SFTP/FTP server", 0},
      {"ftp.example.test", 5, "Deploy to ftp.example.test", 5},
      {"a&b.test", 9, "Deploy to a&b.test", 0},
      {"", -1, "Deploy to SFTP/FTP server", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    settings->deploy_servers.clear();
    if (!c.server.empty()) settings->deploy_servers.push_back({{"server", c.server}});
    settings->ide_deployChooser = c.stored;
    MainFrame& f = Make();
    ASSERT_EQ(f.deploy_choice->GetCount(), 6u);
    EXPECT_EQ(f.deploy_choice->GetString(0), "Start in Desktop Browser");
    EXPECT_EQ(f.deploy_choice->GetString(2).utf8_string(), c.label);
    EXPECT_EQ(f.deploy_choice->GetString(5), "Make Native App with GaleBuilder");
    EXPECT_EQ(f.deploy_choice->GetSelection(), c.selected);
    // The settings store the plain position, so these constants have to agree with the order of
    // the entries checked above.
    EXPECT_EQ(DEP_SFTP, 2);
    EXPECT_EQ(DEP_GALEBUILDER, 5);
    EXPECT_EQ(DEP_LASTMODE, -1);
    ASSERT_TRUE(CloseFrame());
    controller.reset();
  }
}

TEST_F(FrameTest, StatusFieldsAndMessages) {
  MainFrame& f = Make();
  f.SetStatusText("Deploy Location: a&b", 1);
  EXPECT_EQ(f.status->Field(1), "Deploy Location: a&b");
  // The bar has fields 0 to 2; an index outside them must be ignored and not land in field 0.
  f.SetStatusText("nowhere", 7);
  f.SetStatusText("nowhere", -1);
  EXPECT_EQ(f.status->Field(0), "");
  // The controller's texts reach the panel, also as a routed message.
  controller->SetStatusText("Ready");
  EXPECT_EQ(f.status->Field(0), "Ready");
  // The arguments travel as a JSON array of text and field number. The commas inside the text must
  // not split it.
  controller->Message(nullptr, IDECMessages::MSG_SET_STATUS_TEXT, MessageArgs(Json::array({"x, y: 3, 4", 2})));
  EXPECT_EQ(f.status->Field(2), "x, y: 3, 4");
  EXPECT_TRUE(f.Message("NoSuchMethod", MessageArgs()).is_null());
  EXPECT_TRUE(f.Message("SetTitleBar", MessageArgs()).is_null());  // not in the table

  // Field 2 keeps its width however narrow the window; long texts are cut.
  f.SetSize(640, 380);
  PumpEvents(3);
  f.Manager().Update();
  PumpEvents(3);
  EXPECT_EQ(f.status->texts[2]->GetSize().x, TarnStatusBar::POSITION_WIDTH);
  EXPECT_GT(f.status->texts[0]->GetSize().x, 0);
  // Fields 0 and 1 share what field 2 leaves over; the tolerance of one pixel covers an odd
  // remainder.
  EXPECT_NEAR(f.status->texts[0]->GetSize().x, f.status->texts[1]->GetSize().x, 1);
}

TEST_F(FrameTest, StatusTextLetsPaintRunButNoMenuCommand) {
  MainFrame& f = Make();
  int exits = 0;
  f.commands["OnMenuFileExitMenu"] = [&](wxCommandEvent&) { ++exits; };
  // The test body does not run inside an event loop, so one is made active here for the event
  // handling that happens during SetStatusText.
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);
  int pending = 0;
  f.CallAfter([&] { ++pending; });  // a plain posted call: not a UI category event
  // QueueEvent takes ownership of the event, so it must be on the heap and is not deleted here.
  wxCommandEvent* exit = new wxCommandEvent(wxEVT_MENU, wxID_EXIT);
  f.GetEventHandler()->QueueEvent(exit);
  f.SetStatusText("Deploying...");
  // Setting the text may process paint events, but a queued menu command must wait. If it ran
  // here, an exit could start in the middle of the caller's work.
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(f.status->Field(0), "Deploying...");
  // An ordinary pump then delivers both, which shows that the command was held back and not lost.
  PumpEvents(3);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(pending, 1);
}

TEST_F(FrameTest, BuildResultPostedFromAThreadIsHandledOnTheGuiThread) {
  MainFrame& f = Make();
  std::string payload;
  bool onGui = false;
  f.OnGaleBuilder = [&](wxThreadEvent& e) {
    payload = e.GetString().utf8_string();
    onGui = wxThread::IsMain();
  };
  // wxQueueEvent may be called from another thread and takes over the event; the handler itself
  // runs later, when the main thread pumps.
  std::thread worker([&f] {
    auto* e = new wxThreadEvent(EVT_GALEBUILDER);
    e->SetString("build 7 done");
    wxQueueEvent(&f, e);
  });
  // Joined before pumping, so the event is surely in the queue and the worker no longer uses the
  // window.
  worker.join();
  PumpEvents(3);
  EXPECT_EQ(payload, "build 7 done");
  EXPECT_TRUE(onGui);
}

TEST_F(FrameTest, DockArtDrawsAFlatBorder) {
  AuiTarnDockArt art(wxString::FromUTF8((InstallTree() / "images" / "ui" / "closebutton-normal-16x16.png").string()));
  EXPECT_EQ(art.GetColour(wxAUI_DOCKART_BACKGROUND_COLOUR), wxColour(152, 155, 163));
  EXPECT_EQ(art.GetColour(wxAUI_DOCKART_SASH_COLOUR), wxColour(183, 183, 183));
  EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_CAPTION_SIZE), 26);
  EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_SASH_SIZE), 4);
  EXPECT_EQ(art.GetMetric(wxAUI_DOCKART_GRADIENT_TYPE), wxAUI_GRADIENT_NONE);
  // Taking over the system colours must leave the fixed palette as it is.
  art.UpdateColoursFromSystem();
  EXPECT_EQ(art.GetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR), wxColour(152, 155, 163));
  EXPECT_EQ(art.GetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR), *wxWHITE);

  for (int rings : {1, 2}) {
    SCOPED_TRACE(rings);
    art.SetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE, rings);
    wxBitmap bitmap(20, 20, 24);
    {
      // The inner scope ends the memory DC, which releases the bitmap before it is converted to an
      // image.
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      wxAuiPaneInfo pane;
      art.DrawBorder(dc, nullptr, wxRect(2, 2, 12, 12), pane);
    }
    const wxImage image = bitmap.ConvertToImage();
    // Colours are compared as CSS text, which makes a failed check readable.
    auto at = [&](int x, int y) {
      return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetAsString(wxC2S_CSS_SYNTAX);
    };
    const wxString border = wxColour(163, 163, 163).GetAsString(wxC2S_CSS_SYNTAX);
    const wxString white = wxColour(*wxWHITE).GetAsString(wxC2S_CSS_SYNTAX);
    // The rectangle covers pixels 2 to 13 both ways. With one ring, x = 2 is border and x = 3
    // white on row 8; with two rings, x = 3 is border and x = 4 white. Pixel (1, 1) lies outside
    // and stays white.
    EXPECT_EQ(at(2, 2), border);
    EXPECT_EQ(at(13, 13), border);
    EXPECT_EQ(at(2 + rings - 1, 8), border);
    EXPECT_EQ(at(2 + rings, 8), white);
    EXPECT_EQ(at(1, 1), white);
  }
}

TEST_F(FrameTest, ScreenshotWithAProjectOpen) {
  const std::string path = SavedProject("Shop");
  // Drops the open project, so that the window has to load it from the recent list.
  controller.reset();
  settings->recentFiles = {path};
  settings->deploy_servers = {{{"server", "ftp.example.test"}}};
  MainFrame& f = Make();
  ASSERT_TRUE(controller->GetCurrent());
  const TarnObjectPtr page = controller->GetCurrent()->Children().front();
  // Selects the first component on the page, if it has one, so the picture shows a selection.
  if (!page->Children().empty()) controller->select({page->Children().front()});
  f.SetStatusText("Ready");
  f.SetStatusText("Deploy Location: ftp.example.test", 1);
  f.SetStatusText("x, y: 10, 20", 2);
  EXPECT_NE(f.GetTitle().Find("Shop"), wxNOT_FOUND);
  Screenshot(&f, "mainframe");
  EXPECT_TRUE(fs::exists(InstallTree().parent_path() / "screenshots" / "mainframe.png"));
}

// Maximizing needs a window manager: the test brings Debian's openbox up on
// its own display. Last of this file: the window manager leaves its
// frame extents behind for the windows of later tests.
TEST_F(FrameTest, MaximizedWindowKeepsTheLastNormalRectangle) {
  // Openbox is started by its bare name, so a PATH is needed as well as the program itself.
  const char* path = std::getenv("PATH");
  bool found = false;
  for (const auto& dir : {"/usr/bin", "/usr/local/bin"}) found |= fs::exists(fs::path(dir) / "openbox");
  if (!found || !path) GTEST_SKIP() << "openbox is not installed";
  // Openbox runs its start-up command once it manages the screen.
  TempDir marks;
  const fs::path up = marks.path() / "up";
  ChildOptions o;
  o.argv = {"openbox", "--sm-disable", "--startup", "touch " + up.string()};
  o.pipeStdout = false;
  auto wm = ChildProcess::Spawn(o);
  // Starting the process is not enough: only the marker file shows that the window manager is in
  // charge and can carry out a maximize request.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(up); }, 60000)) << "openbox did not start";
  settings->ide_windowRect = {60, 70, 900, 650};
  settings->ide_maximized = true;
  MainFrame& f = Make();
  // Maximizing is carried out by the window manager and shows up some time after Make has
  // returned, hence the wait.
  PumpUntil([&] { return f.IsMaximized(); }, 30000);
  EXPECT_TRUE(f.IsMaximized());
  f.SetSize(10, 10, 700, 500);  // while maximized: not stored
  PumpEvents(3);
  // The normal rectangle must survive, because it is the one to return to when the window is no
  // longer maximized.
  EXPECT_EQ(settings->ide_windowRect, (std::vector<int>{60, 70, 900, 650}));
  ASSERT_TRUE(CloseFrame());
  EXPECT_TRUE(settings->ide_maximized);
  wm->Terminate();
}

}  // namespace
}  // namespace kestrel::test
