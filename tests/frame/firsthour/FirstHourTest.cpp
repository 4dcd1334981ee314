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
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "FrameFixture.h"
#include "MenuInput.h"
#include "WxTestSupport.h"
#include "core/controller/AppContext.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "core/dialogs/WxHost.h"
#include "editors/CodeEditor.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/CodeEditorDialog.h"
#include "editors/DesignEditor.h"
#include "editors/DesignWebSkin.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"
#include "frame/Perspective.h"
#include "frame/ProjectManagerPanel.h"
#include "frame/PropertiesPanel.h"
#include "frame/TarnStatusBar.h"
#include "frame/ToolboxPanel.h"
#include "model/translator/Translator.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new WindowManager);

// The design surface shows the page's white form, not the grey of the view
// behind it: read from the screen as it is.
bool IsPainted(DesignEditor* design) {
  wxWindow* skin = design->skin();
  if (!skin->IsShownOnScreen()) return false;
  const wxRect seen = skin->GetScreenRect().Intersect(design->GetScreenRect());
  if (seen.width < 40 || seen.height < 40) return false;
  const wxPoint spot(seen.x + seen.width / 2, seen.GetBottom() - 20);
  const wxImage pixel = ReadScreen(wxRect(spot, wxSize(1, 1))).ConvertToImage();
  return pixel.GetRed(0, 0) > 230 && pixel.GetGreen(0, 0) > 230 && pixel.GetBlue(0, 0) > 230;
}

class FirstHourTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (!WindowManager::up) GTEST_SKIP() << "no window manager (openbox) on this machine";
    ASSERT_TRUE(gtk.ok());
  }
  // Shows the window and waits until the window manager has framed it and
  // the start-up project is open.
  MainFrame& Start(const std::string& projectFile = {}) {
    MainFrame& f = Make(projectFile);
    EXPECT_TRUE(PumpUntil([&] { return f.IsShownOnScreen() && f.IsActive() && f.StartDone(); }, 20000));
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
  // The form's design view with its page loaded and painted, the pointer
  // away from it (a tooltip of the editor bar would cover the surface).
  DesignEditor* ShowDesign(MainFrame& f, const TarnObjectPtr& form) {
    controller->select({form}, "Design");
    wxUIActionSimulator().MouseMove(f.GetScreenRect().GetBottomRight() - wxPoint(5, 5));
    PumpEvents(5);
    auto* tabs = dynamic_cast<TabbedEditor*>(f.Work->PageOf(*form));
    auto* design = tabs ? dynamic_cast<DesignEditor*>(tabs->View("Design")) : nullptr;
    if (!design) {
      ADD_FAILURE() << "no design view";
      return nullptr;
    }
    if (!PumpUntil([&] { return design->PageReady() && design->web()->queued() == 0; }, 60000)) {
      ADD_FAILURE() << "the design page never loaded";
      return nullptr;
    }
    EXPECT_TRUE(PumpUntil([&] { return IsPainted(design); }, 30000)) << "the design view stays unpainted";
    return design;
  }
  // A window opened centred on `on` has its middle there, as the window
  // manager really placed it.
  static void ExpectCentredOn(const wxRect& shown, wxWindow* on) {
    const wxRect parent = on->GetScreenRect();
    const wxPoint mid = shown.GetPosition() + shown.GetSize() / 2;
    const wxPoint theirs = parent.GetPosition() + parent.GetSize() / 2;
    EXPECT_LE(std::abs(mid.x - theirs.x), 40) << mid.x << "," << mid.y << " vs " << theirs.x << "," << theirs.y;
    EXPECT_LE(std::abs(mid.y - theirs.y), 40) << mid.x << "," << mid.y << " vs " << theirs.x << "," << theirs.y;
  }
  // The window on a saved new project, opened at start-up as the last one.
  MainFrame& StartOnShop() {
    const std::string shop = SavedProject("Shop");
    controller.reset();
    settings->recentFiles = {shop};
    MainFrame& f = Start();
    EXPECT_TRUE(controller->GetCurrent());
    return f;
  }
  // The project's first form, or null.
  TarnObjectPtr Form1() const {
    if (!controller->GetCurrent()) return nullptr;
    const TarnObjectPtr page = controller->GetCurrent()->Children().front();
    return page->Children().empty() ? nullptr : page->Children().front();
  }
  // A button on the first form, selected by adding it.
  TarnObjectPtr AddButton() {
    const TarnObjectPtr form = Form1();
    if (!form) return nullptr;
    TarnObjectPtr button = controller->AddWidget(controller->GetPalette().Find("Button_jqm14"), 10, 10, false, form);
    PumpEvents(5);
    return button;
  }
  // A click on the value of a property grid row, which opens its editor.
  static void ClickRowValue(PropertiesPanel& props, const std::string& name) {
    wxPGProperty* row = props.Row(name);
    ASSERT_TRUE(row) << name;
    wxPropertyGrid* g = props.grid();
    g->EnsureVisible(row);
    PumpEvents(3);
    const wxRect r = g->GetPropertyRect(row, row);
    wxUIActionSimulator sim;
    sim.MouseMove(
        g->ClientToScreen(g->CalcScrolledPosition(wxPoint(g->GetSplitterPosition() + 30, r.y + r.height / 2))));
    PumpEvents(3);
    sim.MouseClick();
    PumpEvents(5);
  }
  GtkMenus gtk;

  // Form1's code made `script` in JavaScript and its Code view shown; null
  // when the view does not come.
  CodeEditor* ShowJavaScript(MainFrame& f, const std::string& script) {
    const TarnObjectPtr form = Form1();
    if (!form) return nullptr;
    controller->set_property({form}, "language", "JavaScript");
    controller->set_property({form}, "script", script);
    controller->select({form}, "Code");
    CodeEditor* view = nullptr;
    const bool shown = PumpUntil(
        [&] {
          if (auto* tabbed = dynamic_cast<TabbedEditor*>(f.Work->PageOf(*form)))
            view = dynamic_cast<CodeEditor*>(tabbed->View("Code"));
          return view && view->IsShownOnScreen();
        },
        10000);
    PumpEvents(5);
    return shown ? view : nullptr;
  }

  // A right click on `view`'s text, then, once its context menu is up, the
  // pointer onto the entry `label` and a click; Escape should the click miss.
  struct ContextMenuClick {
    ContextMenuClick(GtkMenus& gtk, CodeEditor* view, const wxString& label) : view_(view) {
      point.Bind(wxEVT_TIMER, [this, &gtk, label](wxTimerEvent&) {
        wxMenuItem* item = nullptr;
        if (menu)
          for (wxMenuItem* i : menu->GetMenuItems())
            if (i->GetItemLabelText() == label) item = i;
        if (!item || !gtk.IsOpen(menu)) {
          point.StartOnce(50);
          return;
        }
        const wxRect popup = gtk.PopupRect(menu), r = gtk.ItemRect(menu, item);
        wxUIActionSimulator().MouseMove(popup.GetPosition() + wxPoint(r.x + r.width / 2, r.y + r.height / 2));
        click.StartOnce(200);
      });
      click.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().MouseClick(); });
      escape.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
      view->Bind(wxEVT_MENU_OPEN, &ContextMenuClick::OnOpen, this);
      wxWindow* text = view->ctrl();
      wxUIActionSimulator sim;
      sim.MouseMove(text->GetScreenRect().GetPosition() + text->GetSize() / 2);
      PumpEvents(3);
      sim.MouseClick(wxMOUSE_BTN_RIGHT);
    }
    ~ContextMenuClick() {
      escape.Stop();
      view_->Unbind(wxEVT_MENU_OPEN, &ContextMenuClick::OnOpen, this);
    }
    void OnOpen(wxMenuEvent& e) {
      e.Skip();
      if (menu) return;
      menu = e.GetMenu();
      point.StartOnce(100);
      escape.StartOnce(30000);
    }
    CodeEditor* view_;
    wxMenu* menu = nullptr;
    wxTimer point, click, escape;
  };
};

TEST_F(FirstHourTest, WindowOpensAtTheDefaultFirstThenWhereItWas) {
  settings->ide_windowRect = {-1, -1, -1, -1};
  MainFrame& f = Start();
  EXPECT_TRUE(PumpUntil([&] { return f.GetRect() == wxRect(50, 50, 1080, 756); }, 60000))
      << f.GetRect().x << "," << f.GetRect().y;
  EXPECT_EQ(settings->ide_windowRect, (std::vector<int>{50, 50, 1080, 756}));
  f.SetSize(230, 140, 900, 640);
  EXPECT_TRUE(PumpUntil([&] { return settings->ide_windowRect == std::vector<int>{230, 140, 900, 640}; }, 60000));
  MainFrame& again = Restart();
  EXPECT_TRUE(PumpUntil([&] { return again.GetRect() == wxRect(230, 140, 900, 640); }, 60000))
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
  PumpUntil([&] { return frame->GetPosition() == wxPoint(50, 50); }, 60000);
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
  for (int i = 1; i <= 11; ++i)
    settings->recentFiles.push_back("/projects/p" + std::to_string(i) + ".kestrel/p.project");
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
      gtk.Close(f.MenuFile);
      continue;
    }
    gtk.ClickItem(f.MenuFile, items[9]);
    ASSERT_TRUE(PumpUntil([&] { return opened != 0; }));
    EXPECT_EQ(opened, controller->GetRecentFiles()[10].second);
  }
  // A project saved under a new place shows on top at the next opening.
  controller->UpdateRecentFiles("/projects/new.kestrel/new.project");
  PumpEvents(3);
  gtk.OpenByAlt('f');
  ASSERT_TRUE(PumpUntil([&] { return gtk.IsOpen(f.MenuFile); }));
  EXPECT_EQ(f.MenuFile->GetMenuItems()[8]->GetItemLabelText(), "/projects/new.kestrel/new.project");
  gtk.Close(f.MenuFile);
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
    ASSERT_TRUE(gtk.Choose(w.MenuView, 'v', Item("&View", "Toolbox")));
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
    ASSERT_TRUE(gtk.Choose(f.MenuRun, 'r', Item("&Run", label)));
    PumpEvents(3);
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"OnMenuRunDeployGale", "OnMenuRunDeploySFTP", "OnMenuRunDeployLocal"}));

  // The Electron run has nothing to run: the user is told so.
  ModalAnswers::Get().Clear();
  gtk.OpenByAlt('r');
  ASSERT_TRUE(PumpUntil([&] { return gtk.IsOpen(f.MenuRun); }));
  PumpEvents(3);
  SaveScreenShot(&f, "firsthour-run-menu-no-project");
  gtk.ClickItem(f.MenuRun, Item("&Run", "Run Desktop App using Electron"));
  ASSERT_TRUE(PumpUntil([&] { return !ModalAnswers::Get().shown.empty(); }));
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "No project is open");
}

TEST_F(FirstHourTest, PanelsOpenAtTheirTop) {
  const std::string shop = SavedProject("Shop");
  controller.reset();
  settings->recentFiles = {shop};
  // The layout a first start has: an earlier test may have left the Toolbox closed.
  settings->ide_perspective.clear();
  MainFrame& f = Start();
  ASSERT_TRUE(controller->GetCurrent());
  ASSERT_TRUE(f.Manager().GetPane(PANE_TOOLBOX).IsShown());
  ASSERT_TRUE(f.Toolbox->IsShownOnScreen());
  const TarnObjectPtr page = controller->GetCurrent()->Children().front();
  ASSERT_FALSE(page->Children().empty());
  const TarnObjectPtr form = page->Children().front();
  // The picture shows the form as the page draws it, not the bare surface.
  ASSERT_TRUE(ShowDesign(f, form));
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

// The sample's form, with its code shown, renamed in the explorer or in the
// property grid by typing, and the app converted from the Tools menu: each
// script becomes its own code translated, valid JavaScript.
TEST_F(FirstHourTest, ConvertAppToJavaScriptAfterARename) {
  ToolServiceChild service;
  const int oldPort = App().node_port;
  App().node_port = service.port();
  const Translator lint(service.port());
  // The grid refuses "Main", a word of the language, which the explorer takes.
  const std::pair<std::string, std::string> renames[] = {{"explorer", "Main"}, {"grid", "Welcome"}};
  for (const auto& rename : renames) {
    const std::string way = rename.first, id = rename.second;
    SCOPED_TRACE(way);
    const fs::path folder = work.path() / ("HelloWorld-" + way);
    fs::copy(SourceDir() / "data/samples/Basics/HelloWorld", folder, fs::copy_options::recursive);
    controller.reset();
    MainFrame& f = Start((folder / "HelloWorld.project").string());
    ASSERT_TRUE(controller->GetCurrent());
    const TarnObjectPtr page = controller->GetCurrent()->Children().front();
    const TarnObjectPtr form = page->Children().front();
    ASSERT_EQ(form->Id(), "Form1");
    controller->set_property(
        {form}, "script",
        form->GetText("script") +
            "\nFunction Greeting(who, polite)\n  If polite And who <> \"\" Then\n    Greeting = \"Good day, \" & who\n"
            "  Else\n    Greeting = \"Hi\"\n  End If\nEnd Function\n");
    const std::string basic = form->GetText("script");
    controller->select({form}, "Code");
    PumpEvents(5);

    wxUIActionSimulator sim;
    if (way == "explorer") {
      auto* explorer = static_cast<ProjectManagerPanel*>(f.ProjectManager);
      // The user comes from another node: the double-click's first click selects the form.
      explorer->tree()->SelectItem(explorer->NodeOf(page.get()));
      PumpEvents(5);
      wxTreeCtrl* tree = explorer->tree();
      const wxTreeItemId node = explorer->NodeOf(form.get());
      ASSERT_TRUE(node.IsOk());
      tree->EnsureVisible(node);
      wxRect label;
      tree->GetBoundingRect(node, label, true);
      sim.MouseMove(tree->ClientToScreen(wxPoint(label.x + label.width / 2, label.y + label.height / 2)));
      PumpEvents();
      sim.MouseDblClick();
      ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }));
      PumpEvents(5);
      sim.Char('a', wxMOD_CONTROL);
      PumpEvents(3);
    } else {
      auto* props = static_cast<PropertiesPanel*>(f.Properties);
      wxPropertyGrid* grid = props->grid();
      wxPGProperty* row = props->Row("id");
      ASSERT_TRUE(row);
      grid->EnsureVisible(row);
      PumpEvents();
      const wxRect r = grid->GetPropertyRect(row, row);
      sim.MouseMove(grid->ClientToScreen(
          grid->CalcScrolledPosition(wxPoint(grid->GetSplitterPosition() + 30, r.y + r.height / 2))));
      PumpEvents();
      sim.MouseClick();
      ASSERT_TRUE(PumpUntil([&] { return grid->GetEditorControl() != nullptr; }));
      PumpEvents(5);
      sim.Char('a', wxMOD_CONTROL);
      PumpEvents();
    }
    sim.Text(id.c_str());
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return form->Id() == id; })) << form->GetText("script");
    PumpEvents(5);
    EXPECT_EQ(form->GetText("script"), basic) << "the rename leaves the code alone";

    gtk.OpenByAlt('t');
    ASSERT_TRUE(PumpUntil([&] { return gtk.IsOpen(f.MenuTools); }));
    PumpEvents(3);
    gtk.ClickItem(f.MenuTools, Item("&Tools", "Convert App to JavaScript"));
    ASSERT_TRUE(PumpUntil([&] { return form->GetText("language") == "JavaScript"; }, 30000));
    PumpEvents(5);
    const std::string js = form->GetText("script");
    EXPECT_EQ(page->GetText("language"), "JavaScript");
    EXPECT_NE(js.find("function Button1_onclick() {"), std::string::npos) << js;
    EXPECT_NE(js.find("function Greeting(who, polite) {"), std::string::npos) << js;
    EXPECT_EQ(js.find(id), std::string::npos) << js;
    for (const char* word : {"Function", "If ", "Else", " And ", "End ", "Sub "})
      EXPECT_EQ(js.find(word), std::string::npos) << word << " in\n" << js;
    EXPECT_EQ(lint.eslint(js), "") << js;
    // The code view shows the converted code, as JavaScript.
    auto* tabs = dynamic_cast<TabbedEditor*>(f.Work->PageOf(*form));
    ASSERT_TRUE(tabs);
    auto* code = dynamic_cast<CodeEditor*>(tabs->View("Code"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Text(), js);
    PumpEvents(5);
    EXPECT_EQ(form->GetText("script"), js) << "the view commits what it shows";
    SaveScreenShot(&f, "firsthour-converted-" + way);
    frame->QuerySave = [] { return true; };
    ASSERT_TRUE(CloseFrame());
  }
  App().node_port = oldPort;
}

// The sample's header bar sits at the form's top edge: the design view shows
// it whole, in the page and on the screen.
TEST_F(FirstHourTest, DesignViewShowsTheSampleFormsHeaderWhole) {
  const fs::path folder = work.path() / "HelloWorld";
  fs::copy(SourceDir() / "data/samples/Basics/HelloWorld", folder, fs::copy_options::recursive);
  controller.reset();
  MainFrame& f = Start((folder / "HelloWorld.project").string());
  ASSERT_TRUE(controller->GetCurrent());
  const TarnObjectPtr form = controller->GetCurrent()->Children().front()->Children().front();
  DesignEditor* design = ShowDesign(f, form);
  ASSERT_TRUE(design);

  const auto number = [&](const std::string& expression) {
    const auto value = design->web()->Run(expression);
    return value && value->is_number() ? value->get<double>() : -1e9;
  };
  const std::string header = "document.getElementById('HeaderBar1').getBoundingClientRect()";
  EXPECT_EQ(number("window.scrollY"), 0);
  EXPECT_GE(number(header + ".top"), 0);
  EXPECT_LE(number(header + ".bottom"), number("window.innerHeight"));
  EXPECT_GT(number(header + ".height"), 20);
  EXPECT_EQ(number("document.getElementById('Form1').getBoundingClientRect().top"), 0);
  int x = 0, y = 0;
  design->GetViewStart(&x, &y);
  EXPECT_EQ(y, 0) << "the view is not scrolled";
  EXPECT_TRUE(design->GetScreenRect().Contains(design->skin()->GetScreenRect().GetTopLeft()));

  // On the screen, the surface's first rows are the header's, not the view's grey.
  const auto colour = design->web()->Run("getComputedStyle(document.getElementById('HeaderBar1')).backgroundColor");
  ASSERT_TRUE(colour && colour->is_string());
  const auto screenAt = [&](int row) {
    const wxImage px =
        ReadScreen(wxRect(design->skin()->ClientToScreen(wxPoint(30, row)), wxSize(1, 1))).ConvertToImage();
    return "rgb(" + std::to_string(px.GetRed(0, 0)) + ", " + std::to_string(px.GetGreen(0, 0)) + ", " +
           std::to_string(px.GetBlue(0, 0)) + ")";
  };
  for (int row : {3, 12, 30}) EXPECT_EQ(screenAt(row), colour->get<std::string>()) << "row " << row;
  SaveScreenShot(&f, "firsthour-design-header");
}

// The box that tells how many occurrences Replace All replaced: a short text
// under a longer title, which the window manager must show whole.
TEST_F(FirstHourTest, MessageBoxesAreWideEnoughForTheirTitle) {
  MainFrame& f = Start();
  struct Case {
    std::string text, caption;
    int style;
  } cases[] = {
      {"3 occurrence(s) replaced.", "Occurrence(s) Replaced", MB_OK | MB_ICON_INFORMATION},
      {"Form locked!", "Kestrel", MB_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    std::unique_ptr<wxDialog> box(NewMessageBox(&f, c.text, c.caption, c.style));
    ASSERT_EQ(box->GetTitle().utf8_string(), c.caption);
    box->Show();
    ASSERT_TRUE(PumpUntil([&] { return box->IsShownOnScreen() && box->IsActive(); }, 20000));
    PumpEvents(5);
    const wxFont bold = box->GetFont().Bold();
    int title = 0, height = 0, text = 0;
    box->GetTextExtent(wxString::FromUTF8(c.caption), &title, &height, nullptr, nullptr, &bold);
    box->GetTextExtent(wxString::FromUTF8(c.text), &text, nullptr);
    // The title with room for the title bar's icon and three buttons.
    EXPECT_GE(box->GetClientSize().x, title + 4 * height);
    EXPECT_GE(box->GetClientSize().x, text);
    for (wxWindow* child : box->GetChildren())
      if (child->IsShown()) {
        EXPECT_TRUE(wxRect(box->GetClientSize()).Contains(child->GetRect())) << child->GetLabel();
      }
    if (c.style & MB_ICON_INFORMATION) SaveScreenShot(box.get(), "firsthour-replace-all-box");
    box->Hide();
  }
}

TEST_F(FirstHourTest, StatusBarTellsWhatTheChooserShowsAfterARestart) {
  // The last session ended on a desktop run while the chooser showed the local folder.
  settings->deploy_servers = {{{"deploymode", "desktop"}, {"localPath", "/srv/site"}}};
  settings->ide_deployChooser = 3;
  controller = std::make_unique<IDEController>(settings, &host);
  controller->SetDeployLocation(
      [this] { return "Deploy Location: " + settings->deploy_servers.front()["deploymode"]; });
  MainFrame& f = Start();
  EXPECT_EQ(f.deploy_choice->GetStringSelection(), "Deploy to local folder");
  EXPECT_EQ(f.status->Field(1), "Deploy Location: local");
  SaveScreenShot(f.status, "firsthour-status-local");
}

// In a window as the user left it, and in one started maximized.
class PopUpCodeEditorTest : public FirstHourTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PopUpCodeEditorTest, OpensCentredOnThePropertyGrid) {
  settings->ide_codeWindowSize = {320, 240};
  settings->ide_maximized = GetParam();
  MainFrame& f = StartOnShop();
  if (GetParam()) {
    ASSERT_TRUE(PumpUntil([&] { return f.IsMaximized(); }, 20000));
  }
  SettledRect(&f);
  TarnObjectPtr button = AddButton();
  ASSERT_TRUE(button);
  auto* props = static_cast<PropertiesPanel*>(f.Properties);
  wxPGProperty* row = props->Row("style");
  ASSERT_TRUE(row);

  // The row's value, then its "..." button, as a user clicks them.
  wxPropertyGrid* g = props->grid();
  ClickRowValue(*props, "style");
  ASSERT_TRUE(PumpUntil([&] { return g->GetSelection() == row && g->GetEditorControlSecondary(); }));
  wxWindow* dots = g->GetEditorControlSecondary();
  wxUIActionSimulator sim;
  sim.MouseMove(dots->GetScreenRect().GetPosition() + dots->GetSize() / 2);
  PumpEvents(3);
  sim.MouseClick();
  CodeEditorDialog* editor = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (wxWindow* w : wxTopLevelWindows)
          if (auto* d = dynamic_cast<CodeEditorDialog*>(w)) editor = d;
        return editor != nullptr;
      },
      10000));
  EXPECT_EQ(editor->GetTitle(), button->Id() + ".style");
  ExpectCentredOn(SettledRect(editor), g);
  SaveScreenShot(&f, GetParam() ? "firsthour-popup-code-editor-maximized" : "firsthour-popup-code-editor");
  wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
  editor->GetEventHandler()->ProcessEvent(cancel);
  PumpEvents(5);
}

INSTANTIATE_TEST_SUITE_P(Window, PopUpCodeEditorTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Maximized" : "Normal"; });

// A rename to an id in use, typed into the explorer: the box stands centred
// on the explorer with the error picture.
TEST_F(FirstHourTest, DuplicateIdOpensCentredOnTheExplorer) {
  MainFrame& f = StartOnShop();
  TarnObjectPtr button = AddButton();
  ASSERT_TRUE(button);
  auto* explorer = static_cast<ProjectManagerPanel*>(f.ProjectManager);
  wxTreeCtrl* tree = explorer->tree();
  const wxTreeItemId node = explorer->NodeOf(button.get());
  ASSERT_TRUE(node.IsOk());
  tree->EnsureVisible(node);
  PumpEvents(3);
  wxRect label;
  ASSERT_TRUE(tree->GetBoundingRect(node, label, true));
  wxUIActionSimulator sim;
  sim.MouseMove(tree->ClientToScreen(label.GetPosition() + label.GetSize() / 2));
  PumpEvents(3);
  sim.MouseClick();
  PumpEvents(5);
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }, 10000)) << "no label editing";
  const std::string before = button->Id();
  wxRect shown;
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().PushLive([&](wxDialog* box) {
    shown = SettledRect(box);
    SaveScreenShot(&f, "firsthour-duplicate-id");
    box->EndModal(wxID_OK);
  });
  sim.Text("Form1");
  PumpEvents(3);
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !ModalAnswers::Get().shown.empty() && !shown.IsEmpty(); }, 20000));
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Duplicate ID");
  EXPECT_EQ(ModalAnswers::Get().shown[0].icon, "error");
  ExpectCentredOn(shown, explorer);
  EXPECT_EQ(button->Id(), before);
}

TEST_F(FirstHourTest, ViewJavaScriptOpensCentredOnTheCodeView) {
  MainFrame& f = StartOnShop();
  CodeEditor* view = ShowJavaScript(f, "function Form1_onshow() {\n  return 1;\n}\n");
  ASSERT_TRUE(view);

  // The window is really shown; its place is read inside its modal run.
  wxRect shown;
  bool seen = false;
  ModalAnswers::Get().PushLive([&](wxDialog* dialog) {
    shown = SettledRect(dialog);
    EXPECT_EQ(dialog->GetTitle(), "JavaScript");
    if (auto* c = dynamic_cast<ClipboardMessageDialog*>(dialog)) {
      EXPECT_EQ(c->text->GetValue(), "function Form1_onshow() {\n  return 1;\n}\n");
    }
    SaveScreenShot(&f, "firsthour-view-javascript");
    seen = true;
    dialog->EndModal(wxID_OK);
  });
  ContextMenuClick menu(gtk, view, "View JavaScript");
  ASSERT_TRUE(PumpUntil([&] { return seen; }, 40000));
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  ExpectCentredOn(shown, view);
}

// The ESLint report from the code view's context menu, in a window started
// maximized: centred on the code view.
TEST_F(FirstHourTest, ESLintReportOpensCentredOnTheCodeViewOfAMaximizedWindow) {
  ToolServiceChild service;
  const int oldPort = App().node_port;
  App().node_port = service.port();
  settings->ide_maximized = true;
  MainFrame& f = StartOnShop();
  ASSERT_TRUE(PumpUntil([&] { return f.IsMaximized(); }, 20000));
  SettledRect(&f);
  CodeEditor* view = ShowJavaScript(f, "function Form1_onshow() {\n  return undeclared;\n}\n");
  ASSERT_TRUE(view);

  ContextMenuClick menu(gtk, view, "Check syntax using ESLint");
  ASSERT_TRUE(PumpUntil([&] { return view->report() && view->report()->IsShownOnScreen(); }, 40000))
      << "no report; shown: " << ModalAnswers::Get().shown.size();
  ExpectCentredOn(SettledRect(view->report()), view);
  SaveScreenShot(&f, "firsthour-eslint-report-maximized");
  view->report()->Destroy();
  PumpEvents(5);
  App().node_port = oldPort;
}

TEST_F(FirstHourTest, NumberRowSaysInTheStatusBarWhatItRefused) {
  MainFrame& f = StartOnShop();
  TarnObjectPtr button = AddButton();
  ASSERT_TRUE(button);
  const Json before = button->GetProperty("left");
  auto* props = static_cast<PropertiesPanel*>(f.Properties);
  ClickRowValue(*props, "left");
  wxWindow* editor = props->grid()->GetEditorControl();
  ASSERT_TRUE(editor);
  if (wxWindow::FindFocus() != editor) editor->SetFocus();
  PumpEvents(5);
  wxUIActionSimulator sim;
  sim.Char('a', wxMOD_CONTROL);
  PumpEvents(3);
  sim.Text("abc");
  PumpEvents(3);
  sim.Char(WXK_RETURN);
  PumpEvents(10);
  EXPECT_EQ(button->GetProperty("left"), before);
  EXPECT_EQ(f.status->Field(0), button->Id() + ".left: \"abc\" was refused; the value must be a whole number.");
  SaveScreenShot(&f, "firsthour-number-refused");
}

}  // namespace
}  // namespace kestrel::test
