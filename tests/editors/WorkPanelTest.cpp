// The work panel layer: its pages, their views and what it passes on.
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "editors/CodeEditor.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"

namespace kestrel::test {
namespace {

using namespace IDECMessages;

class WorkPanelTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    Make();
    RegisterViews();
    project = NewShop();
    page = project->Children().front();
    form = page->Children().front();
  }
  std::vector<std::string> Tabs() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < workPanel->notebook()->GetPageCount(); ++i)
      out.push_back(workPanel->notebook()->GetPageText(i).utf8_string());
    return out;
  }
  CodeEditor* CodeViewOf(const TarnObject& o) {
    BaseEditor* e = workPanel->PageOf(o);
    if (auto* t = dynamic_cast<TabbedEditor*>(e)) return dynamic_cast<CodeEditor*>(t->views()[1]);
    return dynamic_cast<CodeEditor*>(e);
  }
  TarnObjectPtr project, page, form;
};

TEST_F(WorkPanelTest, PagesOpenInOrderBeforeThePlusTab) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  controller->select({page});
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"Form1", "Lib", "Shop", "+"}));
  EXPECT_EQ(workPanel->objects(), (std::vector<TarnObjectPtr>{form, code, page}));
  EXPECT_EQ(workPanel->display_view(), "Code") << "the page editor has no design view";
  EXPECT_EQ(workPanel->view_of(*form), "Design");
  EXPECT_EQ(workPanel->view_of(*code), "Code");
  controller->select({page}, "CSS");
  EXPECT_EQ(workPanel->display_view(), "CSS");
  controller->select({page}, "Default");
  EXPECT_EQ(workPanel->display_view(), "CSS") << "Default keeps the view";
  controller->select({form});
  TarnObjectPtr widget = controller->AddWidget(Class("Button_jqm14"));
  EXPECT_EQ(workPanel->display_object(), form) << "a widget shows its form";
  EXPECT_EQ(workPanel->notebook()->GetCurrentPage(), workPanel->PageOf(*form));
}

TEST_F(WorkPanelTest, RenamesClosesAndResets) {
  TarnObjectPtr second = controller->AddForm(Class("Form"));
  controller->set_property({second}, "id", "Orders");
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"Form1", "Orders", "+"}));
  controller->delete_({second});
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"Form1", "Shop", "+"})) << "the parent of the deleted form is shown";
  EXPECT_EQ(workPanel->PageOf(*second), nullptr);
  controller->AddCode(Class("Code"), "Lib");
  controller->select({form});
  ASSERT_EQ(Tabs().size(), 4u);
  workPanel->OnCloseOther();
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"Form1", "+"}));
  workPanel->Reset();
  EXPECT_TRUE(Tabs().empty());
  EXPECT_TRUE(workPanel->pages.empty());
  EXPECT_TRUE(workPanel->selection().empty());
}

TEST_F(WorkPanelTest, ShowTabSelectsTheObjectWithTheNewView) {
  EXPECT_EQ(controller->Message(nullptr, IDECMessage{DEST_WORKPANEL, "ShowTab"}, MessageArgs(Json::array({"Code"}))),
            "Code");
  EXPECT_EQ(controller->view, "Code");
  EXPECT_EQ(controller->current_view(), "Code");
  EXPECT_EQ(controller->Message(nullptr, IDECMessage{DEST_WORKPANEL, "ShowTab"}, MessageArgs(Json::array({"CSS"}))),
            "Code") << "a name the form editor lacks changes nothing";
}

TEST_F(WorkPanelTest, CodeViewsCommitTheirTextAndReloadOnRefresh) {
  controller->select({form}, "Code");
  CodeEditor* view = CodeViewOf(*form);
  ASSERT_TRUE(view);
  controller->SaveCurrent();
  EXPECT_FALSE(controller->dirty());
  view->SetText("x = 1");
  EXPECT_TRUE(controller->dirty()) << "the view's text differs from the model";
  EXPECT_EQ(controller->Message(nullptr, MSG_GET_LENGTH), 5);
  controller->Message(nullptr, MSG_COMMIT);
  EXPECT_EQ(form->GetProperty("script"), "x = 1");
  EXPECT_TRUE(controller->_dirty);
  controller->SaveCurrent();
  EXPECT_FALSE(controller->dirty());
  controller->Message(nullptr, MSG_SETSAVEPOINT);

  // A change of the design grid setting refreshes every page.
  form->StoreValue("script", "y = 2");
  controller->change_setting("ide_designGrid", true);
  EXPECT_EQ(view->Text(), "y = 2");
  EXPECT_TRUE(view->Keywords().count("Form1_script")) << "gathered at selection, on the GUI thread";
}

}  // namespace
}  // namespace kestrel::test
