// The button of a long-text row opens the pop-up code editor on the row's
// property; closing it gives the row back only while the grid still shows it.
#include "PanelFixture.h"
#include "WxTestSupport.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/CodeEditorDialog.h"

#include <wx/propgrid/propgrid.h>

namespace kestrel::test {
namespace {

class PopupEditorTest : public PanelTest {
 protected:
  CodeEditorDialog* OpenOn(const std::string& property) {
    ClickRowButton(property);
    auto* dialog = controller->Views().empty() ? nullptr : dynamic_cast<CodeEditorDialog*>(controller->Views().back());
    EXPECT_NE(dialog, nullptr) << property;
    return dialog;
  }
  void Close(CodeEditorDialog* dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    PumpEvents(5);
  }
};

TEST_F(PopupEditorTest, OpensTitledByObjectAndLabelAndGivesTheRowBack) {
  TarnObjectPtr button = AddButton();
  ASSERT_EQ(button->Id(), "Button1");
  CodeEditorDialog* dialog = OpenOn("style");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Button1.style");
  EXPECT_EQ(dialog->GetParent(), props->grid());
  EXPECT_FALSE(props->Row("style")->IsEnabled());
  Screenshot(dialog, "properties-code-editor");
  Close(dialog, wxID_CANCEL);
  EXPECT_TRUE(props->Row("style")->IsEnabled());
}

TEST_F(PopupEditorTest, AfterAGridRebuildOkWritesItsPropertyAndEnablesNoRow) {
  TarnObjectPtr button = AddButton();
  CodeEditorDialog* first = OpenOn("style");
  ASSERT_NE(first, nullptr);
  controller->select({Form1()});
  controller->select({button});
  PumpEvents();
  // The new row gets its own editor (pressed directly: the first dialog
  // stays on top of the grid).
  props->OnCssButton(props->Row("style"));
  PumpEvents(5);
  auto* second = dynamic_cast<CodeEditorDialog*>(controller->Views().back());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  first->control()->SetText("width: 10px;");
  Close(first, wxID_OK);
  EXPECT_EQ(button->GetText("style"), "width: 10px;");
  EXPECT_FALSE(props->Row("style")->IsEnabled());
  Close(second, wxID_CANCEL);
  EXPECT_TRUE(props->Row("style")->IsEnabled());
}

}  // namespace
}  // namespace kestrel::test
