// The work panel: opening and raising pages, the "+" tab, closing, Close
// Other Tabs, dispatch by name and the fan-out of broadcasts.
#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/uiaction.h>

#include "EditorsFixture.h"
#include "WxTestSupport.h"
#include "editors/CodeEditor.h"
#include "editors/DesignEditor.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"

namespace kestrel::test {
namespace {

using namespace IDECMessages;
using Tabs_ = std::vector<std::string>;

class WorkPanelTest : public EditorsTest {
 protected:
  // A form or page keeps its code view inside a tabbed editor, while a code module's page is the
  // code view itself. Null when the object has no page.
  CodeEditor* CodeViewOf(const TarnObject& o) {
    BaseEditor* e = workPanel->PageOf(o);
    if (auto* t = dynamic_cast<TabbedEditor*>(e)) return dynamic_cast<CodeEditor*>(t->View("Code"));
    return dynamic_cast<CodeEditor*>(e);
  }
  // The object must have an open page, as its index in the notebook is looked up through it.
  wxBitmap TabImage(const TarnObject& o) {
    return workPanel->nb->GetPageBitmap(workPanel->nb->GetPageIndex(workPanel->PageOf(o)));
  }
  // Three forms A, B, C open, in that order.
  void ThreeForms() {
    // Tabs take their captions from the ids, so the fixture's own form becomes "A" and two new
    // ones follow it.
    controller->set_property({form}, "id", "A");
    b = controller->AddForm(Class("Form"));
    controller->set_property({b}, "id", "B");
    c = controller->AddForm(Class("Form"));
    controller->set_property({c}, "id", "C");
    PumpEvents(3);
    ASSERT_EQ(Tabs(), (Tabs_{"A", "B", "C", "+"}));
  }
  // Raises a tab by a real click, 12 pixels in from its left edge and so away from the close
  // button at its right end. A caption that no tab has leads to no click, and the final check then
  // fails unless it was already active.
  void Activate(const std::string& caption) {
    for (size_t i = 0; i < workPanel->nb->GetPageCount(); ++i)
      if (workPanel->nb->GetPageText(i) == caption) {
        wxWindow* row = nullptr;
        wxRect rect = TabRect(static_cast<int>(i), &row);
        ClickAt(row, wxPoint(rect.x + 12, rect.y + rect.height / 2));
      }
    ASSERT_EQ(ActiveTab(), caption);
  }
  TarnObjectPtr b, c;
};

TEST_F(WorkPanelTest, PagesOpenInOrderBeforeThePlusTabWithTheirKindsAndImages) {
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "+"}));
  EXPECT_TRUE(dynamic_cast<FormEditor*>(workPanel->PageOf(*form)));
  TarnObjectPtr widget = controller->AddWidget(Class("Button_jqm14"));
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  EXPECT_TRUE(dynamic_cast<CodeEditor*>(workPanel->PageOf(*code))) << "a code module has a stand-alone code view";
  EXPECT_TRUE(SamePixels(TabImage(*form), workPanel->_GetImage(*form, false))) << "the tab left shows its plain image";
  // The two images must differ, or the comparisons of tab images in this test would hold whichever
  // one a tab showed.
  EXPECT_FALSE(SamePixels(workPanel->_GetImage(*form, false), workPanel->_GetImage(*form, true)));

  controller->select({page});
  EXPECT_TRUE(dynamic_cast<PageEditor*>(workPanel->PageOf(*page)));
  // A new page goes in just before "+", so the tabs stand in the order they were opened.
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "Lib", "Shop", "+"}));
  EXPECT_EQ(workPanel->objects(), (std::vector<TarnObjectPtr>{form, code, page}));
  EXPECT_EQ(ActiveTab(), "Shop");
  EXPECT_EQ(workPanel->display_view(), "Code") << "the page editor has no design view";

  // Selecting a widget raises its form's page; no second page is made.
  controller->select({widget});
  EXPECT_EQ(Tabs().size(), 4u);
  EXPECT_EQ(ActiveTab(), "Form1");
  EXPECT_EQ(workPanel->display_object(), form);
  EXPECT_TRUE(SamePixels(TabImage(*form), workPanel->_GetImage(*form, true)));
  EXPECT_TRUE(SamePixels(TabImage(*page), workPanel->_GetImage(*page, false)));

  // Nothing to show: the pages stay.
  controller->select({project});
  // A project has no page of its own, so the four tabs and the active one are as before.
  EXPECT_EQ(Tabs().size(), 4u);
  EXPECT_EQ(ActiveTab(), "Form1");
}

TEST_F(WorkPanelTest, TabImagesComeFromTheClassFilesOrTheArtProvider) {
  // Read while the class still has its own picture; the _art attribute is changed further down.
  const wxBitmap selected = workPanel->_GetImage(*form, true);
  ASSERT_TRUE(selected.IsOk());
  EXPECT_EQ(selected.GetSize(), wxSize(16, 16));
  // A missing file falls back to the art provider's picture of that name.
  Class("Form")->SetAttribute("_art", ART_MISSING_IMAGE);
  const wxBitmap missing = workPanel->_GetImage(*form, false);
  // The fallback is asked for at 16 by 16, the same size as the picture from the class's file.
  EXPECT_TRUE(SamePixels(missing, wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(16, 16))));
  EXPECT_TRUE(SamePixels(workPanel->_GetImage(*form, false), missing)) << "loaded once, then cached";
}

TEST_F(WorkPanelTest, RenamingAFormRenamesItsTabOnly) {
  TarnObjectPtr widget = controller->AddWidget(Class("Button_jqm14"));
  controller->set_property({widget}, "id", "Buy");
  // The widget is edited on the form's page, but its id must not become that page's caption.
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "+"}));
  controller->set_property({form}, "id", "Orders");
  EXPECT_EQ(Tabs(), (Tabs_{"Orders", "+"}));
}

TEST_F(WorkPanelTest, ClosingTabsFollowsTheCloseRules) {
  // With one editor open its close button does nothing.
  PressClose(0);
  // The form's tab has index 0 and is the only editor; "+" does not count as one.
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "+"}));

  ThreeForms();
  // The rightmost editor: its left neighbour becomes current.
  PressClose(2);
  EXPECT_EQ(Tabs(), (Tabs_{"A", "B", "+"}));
  EXPECT_EQ(ActiveTab(), "B");
  EXPECT_EQ(controller->GetSelection(), Selection{b}) << "the controller hears of the new current tab";
  // The closing state has ended by the time the events are handled.
  EXPECT_FALSE(workPanel->tab_closing());

  // Opens a third form again, so that "B" has a neighbour on both sides when it is closed.
  c = controller->AddForm(Class("Form"));
  controller->set_property({c}, "id", "C");
  Activate("B");
  PressClose(1);
  // "B" was current at index 1. Its right neighbour "C" moves into that index and becomes current,
  // rather than "A" on the left.
  EXPECT_EQ(Tabs(), (Tabs_{"A", "C", "+"}));
  EXPECT_EQ(ActiveTab(), "C") << "any other editor: its right neighbour";
  EXPECT_EQ(workPanel->PageOf(*b), nullptr);

  // A middle click closes any tab, but never "+".
  MiddleClick(2);
  // With "A" and "C" at 0 and 1, index 2 is "+".
  EXPECT_EQ(Tabs(), (Tabs_{"A", "C", "+"}));
  MiddleClick(0);
  EXPECT_EQ(Tabs(), (Tabs_{"C", "+"}));
  // The tab closed was "A", which was not current, so the current one does not change.
  EXPECT_EQ(ActiveTab(), "C");
}

TEST_F(WorkPanelTest, ClosingACodeModuleCommitsItsText) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  // The text is in the view only; the script property is expected to get it when the tab closes.
  CodeViewOf(*code)->SetText("Dim x");
  // A click on the active tab's close button, where the tab art drew it.
  wxWindow* row = nullptr;
  // Adding the module made its tab current, so the selected index is the module's.
  const wxRect tab = TabRect(workPanel->nb->GetSelection(), &row);
  ClickAt(row, wxPoint(tab.GetRight() - 6, tab.y + tab.height / 2));
  EXPECT_EQ(code->GetProperty("script"), "Dim x");
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "+"}));
}

TEST_F(WorkPanelTest, ClickingPlusAddsAFormAndNeverBecomesActive) {
  wxWindow* row = nullptr;
  const wxRect plus = TabRect(1, &row);
  // TabRect leaves row null when it finds no tab, and the click needs a window.
  ASSERT_TRUE(row);
  ClickAt(row, wxPoint(plus.x + plus.width / 2, plus.y + plus.height / 2));
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "Form2", "+"}));
  EXPECT_EQ(ActiveTab(), "Form2");
  EXPECT_EQ(workPanel->display_view(), "Design");
  // The new form joins the page that holds Form1, next to it.
  EXPECT_EQ(page->Children().size(), 2u);
}

TEST_F(WorkPanelTest, PlusReturnsToTheEndAfterADrag) {
  ThreeForms();
  // A drag of "A" to the right end of the tab row, past "+".
  wxWindow* row = nullptr;
  // Both rectangles are taken before the drag, since the tabs move while it goes on.
  const wxRect a = TabRect(0, &row), plus = TabRect(3, &row);
  wxUIActionSimulator sim;
  sim.MouseMove(row->ClientToScreen(wxPoint(a.x + 12, a.y + a.height / 2)));
  PumpEvents(2);
  sim.MouseDown();
  PumpEvents(2);
  // Moves in steps of 6 pixels and pumps events after each, so that the notebook sees a continuous
  // drag instead of one jump. It ends 30 pixels beyond the right edge of "+".
  for (int x = a.x + 12; x <= plus.GetRight() + 30; x += 6) {
    sim.MouseMove(row->ClientToScreen(wxPoint(x, a.y + a.height / 2)));
    PumpEvents(1);
  }
  sim.MouseUp();
  PumpEvents(5);
  wxAuiTabCtrl* ctrl = nullptr;
  int at = 0;
  // wxAUI keeps the order of the tab row apart from the order of the notebook's pages, and a drag
  // can change one without the other, so the place of "+" is checked in both.
  ASSERT_TRUE(workPanel->nb->FindTab(workPanel->plus_tab(), &ctrl, &at));
  EXPECT_EQ(at, 3) << "last in the tab row";
  EXPECT_EQ(workPanel->nb->GetPageIndex(workPanel->plus_tab()), 3) << "and in the notebook's pages";
  // Without this check the test would also pass if the drag had done nothing, because "+" was last
  // to begin with.
  EXPECT_NE(ctrl->GetWindowFromIdx(0), workPanel->PageOf(*form)) << "the drag moved A";
  EXPECT_EQ(ActiveTab(), "A");
}

TEST_F(WorkPanelTest, CloseOtherTabsKeepsTheCurrentEditorAndPlus) {
  workPanel->OnCloseOther();
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "+"})) << "one editor: nothing changes";

  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  // Left uncommitted on purpose, so that the last check can tell a proper close from a page that
  // was simply dropped.
  CodeViewOf(*code)->SetText("Dim y");
  controller->select({page}, "CSS");
  controller->select({form});
  ASSERT_EQ(Tabs(), (Tabs_{"Form1", "Lib", "Shop", "+"}));
  // A copy taken before the command, because closing the other pages must not move the selection.
  const Selection before = controller->GetSelection();
  workPanel->OnCloseOther();
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "+"}));
  EXPECT_EQ(ActiveTab(), "Form1");
  EXPECT_EQ(workPanel->objects(), (std::vector<TarnObjectPtr>{form}));
  EXPECT_TRUE(SameSelection(controller->GetSelection(), before));
  EXPECT_EQ(code->GetProperty("script"), "Dim y") << "closed as a tab close: told OnClose";
}

TEST_F(WorkPanelTest, ResetRemovesEveryTabAndTheNextPageAddsPlusAgain) {
  controller->select({page});
  workPanel->Reset();
  // Reset takes "+" away too; it is not kept as an empty panel's only tab.
  EXPECT_TRUE(Tabs().empty());
  EXPECT_TRUE(workPanel->pages.empty());
  EXPECT_TRUE(workPanel->selection().empty());
  controller->select({form}, "Code");
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "+"}));
  EXPECT_EQ(ActiveTab(), "Form1");
  // The view asked for counts even when the select call has to make the editor first.
  EXPECT_EQ(workPanel->display_view(), "Code");
}

TEST_F(WorkPanelTest, DeletingAFormClosesItsPage) {
  TarnObjectPtr second = controller->AddForm(Class("Form"));
  // The page "Shop" has no tab yet. Deleting the form selects its parent, and that opens one.
  controller->delete_({second});
  EXPECT_EQ(Tabs(), (Tabs_{"Form1", "Shop", "+"})) << "the parent of the deleted form is shown";
  EXPECT_EQ(workPanel->PageOf(*second), nullptr);
  EXPECT_EQ(ActiveTab(), "Shop");
}

TEST_F(WorkPanelTest, ChangingTabsAfterACssEditRegeneratesOnce) {
  controller->select({page}, "CSS");
  // Leaves the CSS page in the background, so that going back to it is a real tab change.
  Activate("Form1");
  // Counted after the first tab change, so only the runs caused by the changes below are compared.
  const int runs = designRuns;
  controller->NoteProjectCssModified();
  Activate("Shop");
  // The first change of tabs regenerates the design and clears the modified mark. The change back
  // to Form1 finds the mark cleared, so the count stays at runs + 1.
  EXPECT_EQ(designRuns, runs + 1);
  EXPECT_FALSE(controller->ProjectCssModified());
  EXPECT_EQ(workPanel->display_view(), "CSS") << "the page shows the view it had";
  Activate("Form1");
  EXPECT_EQ(designRuns, runs + 1);
}

TEST_F(WorkPanelTest, MessagesGoToThePanelOrTheActivePageElseFalse) {
  LogCapture capture;
  // A name that neither the panel nor the active page handles gives false and a log line, not an
  // exception.
  EXPECT_EQ(workPanel->Message("NoSuchCommand"), false);
  EXPECT_TRUE(capture.Contains("Unable to dispatch message: NoSuchCommand"));
  // The capability tests that feed the menus, on a design view and a code view.
  const struct {
    const char* view;
    IDECMessage message;
    bool answer;
  } cases[] = {
      {"Design", MSG_CAN_UNDO, false}, {"Design", MSG_CAN_SELECT_ALL, true}, {"Design", MSG_CAN_REFRESH, false},
      {"Design", MSG_CAN_COPY, false}, {"Code", MSG_CAN_SELECT_ALL, true},   {"Code", MSG_CAN_GOTO_LINE, true},
      {"Code", MSG_CAN_CENTER, false}, {"Code", MSG_CAN_REFRESH, false},     {"Code", MSG_CAN_NUDGE, false},
  };
  // A false here has two sources. The design view has no handler for CanUndo, so the panel
  // supplies the false, whereas CanCopy is answered by the design view itself.
  for (const auto& c : cases) {
    controller->select({form}, c.view);
    // Compared by truth value, so the table does not depend on the Json type of the answer.
    EXPECT_EQ(Truthy(controller->Message(nullptr, c.message)), c.answer) << c.view << " " << c.message.method;
  }
  controller->Message(nullptr, MSG_ZOOM, MessageArgs(Json::array({75})));
  EXPECT_FALSE(workPanel->design_zoom(*form)) << "Zoom on the Code view reaches no design view";
  controller->select({form}, "Design");
  controller->Message(nullptr, MSG_ZOOM, MessageArgs(Json::array({75})));
  // The message carries a percentage and the design view holds a factor, so 75 becomes 0.75.
  EXPECT_EQ(workPanel->design_zoom(*form), 0.75);
  workPanel->Reset();
  // Both views of the form answered true to this message above, so the false comes from there
  // being no page.
  EXPECT_EQ(controller->Message(nullptr, MSG_CAN_SELECT_ALL), false) << "no page open";
}

TEST_F(WorkPanelTest, BroadcastsReachEveryPage) {
  // With the module there are three pages, and the form whose text is edited below is not the
  // current one.
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  controller->select({page});
  EXPECT_FALSE(workPanel->is_dirty());
  // A hidden view's edit makes the panel dirty.
  CodeViewOf(*form)->SetText("x = 1");
  EXPECT_TRUE(workPanel->is_dirty());
  controller->Message(nullptr, MSG_COMMIT);
  // The commit goes through the controller and reaches the form's code view although another page
  // is shown.
  EXPECT_EQ(form->GetProperty("script"), "x = 1");
  EXPECT_FALSE(workPanel->is_dirty());

  // The design grid setting refreshes every page, whatever its value.
  form->StoreValue("script", "y = 2");
  // Stored on the objects themselves and not through the controller's set_property, so the new
  // texts are expected to reach the views with the refresh.
  code->StoreValue("script", "z = 3");
  // The value passed is the one already set, so the refresh cannot depend on the setting having
  // changed.
  controller->change_setting("ide_designGrid", settings->ide_designGrid);
  EXPECT_EQ(CodeViewOf(*form)->Text(), "y = 2");
  EXPECT_EQ(CodeViewOf(*code)->Text(), "z = 3");
  workPanel->Reset();
  EXPECT_FALSE(workPanel->is_dirty()) << "no pages";
}

TEST_F(WorkPanelTest, ScreenshotWithThreePagesOpen) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  controller->select({page});
  controller->select({form});
  // The form is selected just before, so the new widget lands on it and appears in the picture.
  controller->AddWidget(Class("Button_jqm14"));
  ASSERT_EQ(Tabs(), (Tabs_{"Form1", "Lib", "Shop", "+"}));
  Screenshot(frame, "work-panel");
  // The bars of the other kinds of page, each shown in turn.
  code->StoreValue("language", "JavaScript");
  controller->select({page});
  // The picture is taken from the screen, so the page has to be the active tab before its bar can
  // be saved.
  Screenshot(BarOf(*page), "editor-bar-page");
  controller->select({code});
  Screenshot(workPanel, "work-panel-code-module");
}

}  // namespace
}  // namespace kestrel::test
