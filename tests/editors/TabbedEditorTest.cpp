// The form and page editors: which view they show, what reaches the views
// and what the view shown answers for them.
#include <wx/aui/auibook.h>

#include "EditorsFixture.h"
#include "WxTestSupport.h"
#include "editors/CodeEditor.h"
#include "editors/DesignEditor.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"

namespace kestrel::test {
namespace {

class TabbedEditorTest : public EditorsTest {
 protected:
  // Null when the object has no open page or its page is not a tabbed one, such as a stand-alone
  // code module's.
  TabbedEditor* Tabbed(const TarnObject& o) { return dynamic_cast<TabbedEditor*>(workPanel->PageOf(o)); }
  // The object must have a tabbed page open, since the result of Tabbed is used unchecked. A view
  // that is not a code editor gives null.
  CodeEditor* Text(const TarnObject& o, const std::string& view) {
    return dynamic_cast<CodeEditor*>(Tabbed(o)->View(view));
  }
};

TEST_F(TabbedEditorTest, NewEditorsStartOnTheirFirstView) {
  TabbedEditor* formEditor = Tabbed(*form);
  ASSERT_TRUE(formEditor);
  EXPECT_EQ(formEditor->display_view(), "Design");
  EXPECT_TRUE(dynamic_cast<DesignEditor*>(formEditor->_editor));
  EXPECT_EQ(formEditor->display_object(), form);
  EXPECT_EQ(formEditor->views().size(), 2u);
  for (BaseEditor* v : formEditor->views()) EXPECT_FALSE(v->_editor_bar) << "embedded views have no bar";

  // The work panel makes the page editor and then shows the view asked for.
  auto* editor = new PageEditor(frame, controller.get(), {page});
  EXPECT_EQ(editor->display_view(), "Code");
  // This editor was made directly on the frame and never became a notebook page, so the test
  // removes it itself.
  editor->Destroy();
  controller->select({page}, "CSS");
  EXPECT_EQ(workPanel->view_of(*page), "CSS");
}

// ShowTab and do_select on both kinds: which view is shown afterwards.
TEST_F(TabbedEditorTest, ShowTabAndSelectKeepOrChangeTheView) {
  // Opens the page's editor, which the cases below need; the form's is open since SetUp.
  controller->select({page});
  const struct {
    const TarnObjectPtr* object;
    std::string start, asked, shown;
  } cases[] = {
      {&form, "Design", "Code", "Code"},  {&form, "Code", "Design", "Design"}, {&form, "Design", "Default", "Design"},
      {&form, "Code", "Default", "Code"}, {&form, "Code", "CSS", "Code"},      {&page, "Code", "CSS", "CSS"},
      {&page, "CSS", "Default", "CSS"},   {&page, "CSS", "Design", "CSS"},     {&page, "Code", "Nonsense", "Code"},
  };
  // Each case asks for a view by both routes, ShowTab and do_select, and both must end on the same
  // one. "Default" keeps the view shown, and so does a name that this kind of editor lacks: a form
  // on "Code" asked for "CSS" stays on "Code", and a page on "CSS" asked for "Design" stays on
  // "CSS".
  for (const auto& c : cases) {
    TabbedEditor* editor = Tabbed(**c.object);
    editor->ShowTab(c.start);
    ASSERT_EQ(editor->display_view(), c.start);
    EXPECT_EQ(editor->ShowTab(c.asked)->display_view(), c.shown) << "ShowTab " << c.start << " -> " << c.asked;
    EXPECT_EQ(editor->_editor_bar->current_tab(), c.shown) << "the bar follows";
    // Back to the starting view; otherwise do_select would begin on the view ShowTab had just
    // reached and a change could not be seen.
    editor->ShowTab(c.start);
    editor->do_select({*c.object}, c.asked);
    EXPECT_EQ(editor->display_view(), c.shown) << "do_select " << c.start << " -> " << c.asked;
  }
}

TEST_F(TabbedEditorTest, ShowTabOutsideSelectionSelectsTheObjectWithTheNewView) {
  TarnObjectPtr widget = controller->AddWidget(Class("Button_jqm14"));
  // The new widget is the selection, so a later selection of the form can only come from ShowTab.
  ASSERT_EQ(controller->GetSelection(), Selection{widget});
  Tabbed(*form)->ShowTab("Code");
  EXPECT_EQ(controller->GetSelection(), Selection{form});
  EXPECT_EQ(controller->GetSelectedView(), "Code");
  // Already shown: nothing is selected again.
  controller->select({widget}, "Code");
  Tabbed(*form)->ShowTab("Code");
  EXPECT_EQ(controller->GetSelection(), Selection{widget});
  // Through the work panel's dispatch, answering the view shown.
  EXPECT_EQ(workPanel->Message("ShowTab", MessageArgs(Json::array({"Design"}))), "Design");
  // This call did change the view, from "Code" to "Design", so the controller was told of it,
  // unlike the call before.
  EXPECT_EQ(controller->current_view(), "Design");
}

TEST_F(TabbedEditorTest, SelectionReachesEveryViewAndOtherNamesTheViewShown) {
  TarnObjectPtr widget = controller->AddWidget(Class("Button_jqm14"));
  // A form has no CSS view, so it stays on "Design", yet the selection must still reach both of
  // its views.
  controller->select({widget}, "CSS");
  TabbedEditor* editor = Tabbed(*form);
  EXPECT_EQ(editor->display_view(), "Design");
  for (BaseEditor* v : editor->views()) EXPECT_EQ(v->selection(), Selection{widget}) << v->display_view();

  // The design view has no undo; the code view has.
  EXPECT_FALSE(editor->Answers("CanUndo"));
  // Nobody answers the message while the design view is shown, and the panel turns that into
  // false.
  EXPECT_EQ(workPanel->Message("CanUndo"), false);
  EXPECT_TRUE(editor->Answers("CanCopy")) << "answered by the design view";
  editor->ShowTab("Code");
  EXPECT_TRUE(editor->Answers("CanUndo"));
  EXPECT_TRUE(editor->Answers("SetSavePoint"));
  editor->ShowTab("Design");
  EXPECT_FALSE(editor->Answers("SetSavePoint")) << "a design tab has no save point";
}

TEST_F(TabbedEditorTest, DirtyAndCommitConcernEveryView) {
  controller->select({page});
  TabbedEditor* editor = Tabbed(*page);
  EXPECT_FALSE(editor->is_dirty());
  // The page shows "Code", so this edit goes to the hidden view.
  Text(*page, "CSS")->SetText("body { color: red }");
  EXPECT_EQ(editor->display_view(), "Code");
  EXPECT_TRUE(editor->is_dirty()) << "only the hidden view is dirty";

  // Closing the page editor's tab commits both its texts.
  Text(*page, "Code")->SetText("Dim a");
  PressClose(workPanel->nb->GetSelection());
  // Form1 is open as well, so the close button works; it does nothing on the last editor.
  EXPECT_EQ(page->GetProperty("script"), "Dim a");
  EXPECT_EQ(page->GetProperty("styleheaders"), "body { color: red }");
  EXPECT_EQ(workPanel->PageOf(*page), nullptr);
}

TEST_F(TabbedEditorTest, UpdatePropertyReachesEveryViewOfEveryEditor) {
  controller->select({page});
  // Leaves both editors open, with the form's code view behind its design view and the page's CSS
  // view behind its code view.
  controller->select({form}, "Design");
  // The hidden code views reload what another view set.
  controller->set_property({form}, "script", "Sub A");
  controller->set_property({page}, "styleheaders", "p {}");
  EXPECT_EQ(Text(*form, "Code")->Text(), "Sub A");
  EXPECT_EQ(Text(*page, "CSS")->Text(), "p {}");
}

}  // namespace
}  // namespace kestrel::test
