// The editor bar: which buttons each kind of page shows in each state, the
// view buttons, zoom, Rotate and the commands of the right-hand buttons.
#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "EditorsFixture.h"
#include "WxTestSupport.h"
#include "editors/CodeEditor.h"
#include "editors/DesignEditor.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"

namespace kestrel::test {
namespace {

// A code module's view whose ESLint check only counts.
class CountingCodeView : public CodeEditor {
 public:
  CountingCodeView(wxWindow* parent, IDEController* controller, Selection selection)
      : CodeEditor(parent, controller, std::move(selection)) {
    handlers_.Add("RunESLint", [this](const MessageArgs&) -> Json { return ++checks, Json(); });
  }
  int checks = 0;
};

class EditorBarTest : public EditorsTest {
 protected:
  // The buttons shown, left to right; the view whose state the bar shows
  // carries a star when its button has the selected image.
  static std::string Shown(EditorBar* bar) {
    std::string out;
    auto add = [&](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    const struct {
      const char* view;
      const char* selected;
    } tabs[] = {{"Design", "DesignSelected.png"}, {"Code", "CodeSelected.png"}, {"CSS", "css-selected.png"}};
    for (const auto& t : tabs)
      if (wxBitmapButton* b = bar->TabButton(t.view))
        add(std::string(t.view) + (SamePixels(b->GetBitmapLabel(), Installed(t.selected)) ? "*" : ""));
    if (bar->zoom_button()->IsShown()) add("zoom");
    if (bar->chatgpt_button()->IsShown()) add("assistant");
    if (bar->eslint_button()->IsShown()) add("eslint");
    if (bar->find_button()->IsShown()) add("find");
    if (bar->rotate_button()->IsShown()) add("rotate");
    return out;
  }
  void Languages(const std::string& language) {
    page->StoreValue("language", language);
    form->StoreValue("language", language);
  }
};

// Every kind of bar in every state, for a BASIC and a JavaScript project.
TEST_F(EditorBarTest, ButtonsShownByKindAndState) {
  const struct {
    const char* language;
    const char* form;      // a new form editor
    const char* formCode;  // after its Code button
    const char* page;      // a new page editor
    const char* pageCss;   // after its CSS button
    const char* code;      // a stand-alone code module
  } cases[] = {
      {"BASIC", "Design* Code zoom find rotate", "Design Code* assistant find", "Code* CSS assistant find",
       "Code CSS* find", "assistant find"},
      {"JavaScript", "Design* Code zoom find rotate", "Design Code* assistant eslint find",
       "Code* CSS assistant eslint find", "Code CSS* find", "assistant eslint find"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Languages(c.language);
    TarnObjectPtr code = controller->AddCode(Class("Code"), std::string("Lib") + c.language);
    code->StoreValue("language", c.language);
    // New pages, made after the languages were set.
    workPanel->Reset();
    controller->select({project});
    controller->select({code});
    controller->select({page});
    controller->select({form});
    PumpEvents(3);
    EditorBar* formBar = BarOf(*form);
    EXPECT_EQ(formBar->current_tab(), "Design");
    EXPECT_EQ(Shown(formBar), c.form);
    Click(formBar->TabButton("Code"));
    EXPECT_EQ(Shown(formBar), c.formCode);
    EXPECT_EQ(Shown(BarOf(*page)), c.page);
    BarOf(*page)->on_css();
    EXPECT_EQ(Shown(BarOf(*page)), c.pageCss);
    EXPECT_EQ(Shown(BarOf(*code)), c.code);
    EXPECT_TRUE(BarOf(*code)->tabs().empty());
  }
}

TEST_F(EditorBarTest, ViewButtonsSwitchTheViewAndSelectTheForm) {
  EditorBar* bar = BarOf(*form);
  EXPECT_EQ(bar->GetSize().y, EditorBar::HEIGHT);
  TarnObjectPtr widget = controller->AddWidget(Class("Button_jqm14"));
  // The state already shown: no view change, no selection.
  Click(bar->TabButton("Design"));
  EXPECT_EQ(controller->GetSelection(), Selection{widget});
  EXPECT_EQ(workPanel->display_view(), "Design");
  // Code with a widget selected selects the form itself with "Code".
  Click(bar->TabButton("Code"));
  EXPECT_EQ(controller->GetSelection(), Selection{form});
  EXPECT_EQ(controller->GetSelectedView(), "Code");
  EXPECT_EQ(workPanel->display_view(), "Code");
  Click(bar->TabButton("Design"));
  EXPECT_EQ(controller->GetSelectedView(), "Design");
  EXPECT_EQ(workPanel->display_view(), "Design");
}

TEST_F(EditorBarTest, EslintFollowsTheLanguageOnlyWhenTheStateIsEntered) {
  Languages("BASIC");
  EditorBar* bar = BarOf(*form);
  bar->on_code();
  EXPECT_FALSE(bar->eslint_button()->IsShown());
  controller->set_property({form}, "language", "JavaScript");
  EXPECT_FALSE(bar->eslint_button()->IsShown());
  bar->on_design();
  bar->on_code();
  EXPECT_TRUE(bar->eslint_button()->IsShown());
}

// A code module's page has no view to enter again: its bar follows the
// language as its context menu does.
TEST_F(EditorBarTest, AStandAloneCodeViewsEslintFollowsItsLanguageAtOnce) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  code->StoreValue("language", "BASIC");
  workPanel->Reset();
  controller->select({project});
  controller->select({code});
  PumpEvents(3);
  EditorBar* bar = BarOf(*code);
  ASSERT_TRUE(bar);
  EXPECT_EQ(Shown(bar), "assistant find");
  controller->set_property({code}, "language", "JavaScript");
  EXPECT_EQ(Shown(bar), "assistant eslint find");
  controller->set_property({code}, "language", "BASIC");
  EXPECT_EQ(Shown(bar), "assistant find");
}

TEST_F(EditorBarTest, ZoomMenuSetsTheImagesAndZoomsTheDesignView) {
  EditorBar* bar = BarOf(*form);
  EXPECT_TRUE(SamePixels(bar->zoom_button()->GetBitmapLabel(), Installed("zoom-button-100%-64x30.png")));
  ZoomMenu menu(bar);
  ASSERT_EQ(menu.GetMenuItemCount(), 3u);
  std::vector<std::string> labels;
  for (wxMenuItem* item : menu.GetMenuItems()) labels.push_back(item->GetItemLabelText().utf8_string());
  EXPECT_EQ(labels, (std::vector<std::string>{"100%", "75%", "50%"}));
  // Choosing "50%".
  wxCommandEvent choice(wxEVT_MENU, menu.GetMenuItems()[2]->GetId());
  menu.ProcessEvent(choice);
  EXPECT_EQ(bar->zoom_level(), 50);
  EXPECT_TRUE(SamePixels(bar->zoom_button()->GetBitmapLabel(), Installed("zoom-button-50%-64x30.png")));
  EXPECT_TRUE(SamePixels(bar->zoom_button()->GetBitmapPressed(), Installed("zoom-button-50%-pressed-64x30.png")));
  EXPECT_EQ(workPanel->design_zoom(*form), 0.5);
}

TEST_F(EditorBarTest, ZoomButtonPopsUpTheLevels) {
  EditorBar* bar = BarOf(*form);
  // Once the menu is up (after its open event, outside its handler): down
  // to the third level and choose it; should the menu stay up, Escape ends
  // it much later.
  wxTimer choose, escape;
  choose.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
    wxUIActionSimulator sim;
    for (int i = 0; i < 3; ++i) sim.Char(WXK_DOWN);
    sim.Char(WXK_RETURN);
  });
  escape.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
  bar->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    e.Skip();
    if (!choose.IsRunning()) choose.StartOnce(100);
    escape.StartOnce(30000);
  });
  escape.StartOnce(60000);  // should the menu never open
  Click(bar->zoom_button());
  PumpEvents(5);
  EXPECT_EQ(bar->zoom_level(), 50);
  EXPECT_EQ(workPanel->design_zoom(*form), 0.5);
}

TEST_F(EditorBarTest, RotateArithmetic) {
  using Writes = std::vector<std::pair<std::string, Json>>;
  const struct {
    Json height, designHeight, width, designWidth;
    Writes writes;
  } cases[] = {
      {568, "", 320, "", {{"height", 320}, {"designHeight", 320}, {"width", 568}, {"designWidth", 568}}},
      {"568", nullptr, "320", 0, {{"height", "320"}, {"designHeight", 320}, {"width", "568"}, {"designWidth", 568}}},
      {568.7, 600, 320.2, 400, {{"height", 320.2}, {"designHeight", 400}, {"width", 568.7}, {"designWidth", 600}}},
      {"100%", "", 320, "", {{"height", 320}, {"designHeight", 320}, {"width", "100%"}}},
      {"100%", 700, 320, "", {{"height", 320}, {"designHeight", 320}, {"width", "100%"}, {"designWidth", 700}}},
      {"auto", "", "100%", "", {{"height", "100%"}, {"width", "auto"}}},
      {0, "", 0, "", {{"height", 0}, {"width", 0}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RotatedSize(c.height, c.designHeight, c.width, c.designWidth), c.writes) << c.height << " x " << c.width;
}

TEST_F(EditorBarTest, RotateSwapsTheFormAndResetsTheZoom) {
  form->StoreValue("width", 320);
  form->StoreValue("height", 568);
  form->StoreValue("designWidth", "");
  form->StoreValue("designHeight", "");
  EditorBar* bar = BarOf(*form);
  bar->on_zoom_menu(75);
  const int runs = designRuns;
  Click(bar->rotate_button());
  EXPECT_EQ(form->GetProperty("height"), 320);
  EXPECT_EQ(form->GetProperty("designHeight"), 320);
  EXPECT_EQ(form->GetProperty("width"), 568);
  EXPECT_EQ(form->GetProperty("designWidth"), 568);
  EXPECT_EQ(bar->zoom_level(), 100);
  EXPECT_EQ(workPanel->design_zoom(*form), 1.0);
  EXPECT_EQ(designRuns, runs + 1) << "the design folder is regenerated";
}

TEST_F(EditorBarTest, RightHandButtonsReachTheirCommands) {
  EditorBar* bar = BarOf(*form);
  EXPECT_EQ(bar->chatgpt_button()->GetToolTipText(), "ChatGPT");
  EXPECT_EQ(bar->eslint_button()->GetToolTipText(), "ESLint");
  EXPECT_EQ(bar->find_button()->GetToolTipText(), "Find");
  EXPECT_EQ(bar->rotate_button()->GetToolTipText(), "Rotate");
  EXPECT_EQ(bar->TabButton("Design")->GetToolTipText(), "Design");
  EXPECT_TRUE(bar->zoom_button()->GetToolTipText().empty());

  LogCapture capture;
  Click(bar->find_button());
  EXPECT_TRUE(capture.Contains("Find dialog asked for")) << "the controller's FindReplaceDialog";
  int chats = 0;
  controller->SetChatDialog([&] { ++chats; });
  bar->on_code();
  PumpEvents(3);
  Click(bar->chatgpt_button());
  EXPECT_EQ(chats, 1);

  // ESLint: the owner's check, here a stand-alone JavaScript module's.
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  code->StoreValue("language", "JavaScript");
  auto* view = new CountingCodeView(frame, controller.get(), {code});
  frame->GetSizer()->Add(view, 1, wxEXPAND);
  workPanel->Hide();
  frame->Layout();
  ASSERT_TRUE(view->_editor_bar->eslint_button()->IsShown());
  Click(view->_editor_bar->eslint_button());
  EXPECT_EQ(view->checks, 1);
}

TEST_F(EditorBarTest, PaintsItsBackgroundAndBottomLine) {
  EditorBar* bar = BarOf(*form);
  const wxImage image = Screenshot(bar, "editor-bar-form");
  // Between the view buttons and the zoom button: the bar's own paint.
  const int x = image.GetWidth() / 2, h = image.GetHeight();
  EXPECT_EQ(wxColour(image.GetRed(x, 2), image.GetGreen(x, 2), image.GetBlue(x, 2)), wxColour(247, 248, 249));
  EXPECT_EQ(wxColour(image.GetRed(x, h - 1), image.GetGreen(x, h - 1), image.GetBlue(x, h - 1)),
            wxColour(163, 163, 163));
}

}  // namespace
}  // namespace kestrel::test
