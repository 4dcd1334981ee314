// The pop-up code editor through its real buttons and its code control.
#include <algorithm>

#include <wx/button.h>
#include <wx/uiaction.h>

#include "EditorsFixture.h"
#include "WxTestSupport.h"
#include "core/config/Settings.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/CodeEditorDialog.h"

namespace kestrel::test {
namespace {

class CodeEditorDialogTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    // A fixed size to begin with, so that the tests can tell a stored size from a default one.
    settings->ide_codeWindowSize = {420, 310};
  }
  // Fills in a request by hand and shows the dialog without blocking, so the test goes on while it
  // is open. Each test closes its dialogs through a button or the close event and deletes none
  // itself.
  CodeEditorDialog* Open(const Selection& selection, const std::string& property, const std::string& caption) {
    CodeEditorRequest request;
    request.grid = frame;
    request.caption = caption;
    request.controller = controller.get();
    request.selection = selection;
    request.real_name = property;
    // Counts how often the dialog hands control back to the grid.
    request.giveBack = [this] { ++givenBack; };
    auto* dialog = new CodeEditorDialog(request);
    dialog->CentreOnParent();
    dialog->Show();
    PumpEvents(5);
    return dialog;
  }
  // Compares addresses only and never looks into the view, so it can also be asked about a dialog
  // that has already closed.
  bool Listed(ControllerProtocol* view) const {
    return std::find(controller->Views().begin(), controller->Views().end(), view) != controller->Views().end();
  }
  void Press(CodeEditorDialog* dialog, int id) { Click(dialog->FindWindow(id)); }
  int givenBack = 0;
};

TEST_F(CodeEditorDialogTest, OpensOnThePropertyAtTheStoredSizeAsTheLastView) {
  form->SetProperty("style", "color: red;");
  CodeEditorDialog* dialog = Open({form}, "style", "Form1.style");
  EXPECT_EQ(dialog->GetTitle(), "Form1.style");
  EXPECT_EQ(dialog->GetSize(), wxSize(420, 310));
  EXPECT_EQ(controller->Views().back(), dialog);
  EXPECT_TRUE(controller->PopupEditorOpen());
  EXPECT_TRUE(dialog->HasFlag(wxSTAY_ON_TOP) && dialog->HasFlag(wxRESIZE_BORDER));
  EXPECT_EQ(dialog->control()->RawText(), "color: red;");
  EXPECT_FALSE(dialog->control()->CanUndo());  // the loaded text is no undo step
  for (int id : {wxID_OK, wxID_APPLY, wxID_CANCEL}) EXPECT_NE(dialog->FindWindow(id), nullptr) << id;
  Screenshot(dialog, "code-editor-dialog");

  // Resizing is remembered for the next one.
  dialog->SetSize(500, 360);
  PumpEvents(5);
  // The new size is in the settings as soon as the resize event has run, before the dialog closes.
  EXPECT_EQ(settings->ide_codeWindowSize, (std::vector<int>{500, 360}));
  Press(dialog, wxID_CANCEL);
  CodeEditorDialog* next = Open({form}, "style", "Form1.style");
  EXPECT_EQ(next->GetSize(), wxSize(500, 360));
  Press(next, wxID_CANCEL);
}

TEST_F(CodeEditorDialogTest, OkWritesLineFeedsAndRefreshesOnlyForThePageStyleSheet) {
  // A project style sheet refreshes the page. For styleheaders the caption decides: the bare name
  // refreshes once, while the same property under "index.styleheaders" does not.
  struct Row {
    TarnObjectPtr object;
    std::string property, caption;
    std::size_t refreshes;
  } rows[] = {
      {form, "style", "Form1.style", 0},
      {page, "projectCSS", "index.projectCSS", 1},
      {page, "styleheaders", "styleheaders", 1},
      {page, "styleheaders", "index.styleheaders", 0},
  };
  for (const auto& row : rows) {
    // Emptied for each row, so the counts below belong to this row's OK alone.
    log.clear();
    CodeEditorDialog* dialog = Open({row.object}, row.property, row.caption);
    // Holds all three line endings. The pair, the lone carriage return and the line feed each
    // become a single line feed.
    dialog->control()->SetText("a\r\nb\rc\n");
    Press(dialog, wxID_OK);
    EXPECT_EQ(row.object->GetText(row.property), "a\nb\nc\n") << row.caption;
    EXPECT_EQ(Count("proj:do_refresh"), row.refreshes) << row.caption;
    EXPECT_FALSE(Listed(dialog));
    EXPECT_EQ(Count("proj:update_property:" + row.property), 1u);
  }
  // One for each of the four rows, as every OK gives back once.
  EXPECT_EQ(givenBack, 4);
  EXPECT_FALSE(controller->accelerators_disabled());
}

TEST_F(CodeEditorDialogTest, ApplyStaysOpenAndCancelOrCloseWriteNothing) {
  form->SetProperty("style", "old");
  CodeEditorDialog* dialog = Open({form}, "style", "Form1.style");
  dialog->control()->SetText("applied");
  Press(dialog, wxID_APPLY);
  EXPECT_EQ(form->GetText("style"), "applied");
  // Apply refreshes for a form's style, although OK on the same property does not in the test
  // above.
  EXPECT_EQ(Count("proj:do_refresh"), 1u);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_TRUE(Listed(dialog));

  dialog->control()->SetText("not applied");
  controller->save();  // a save while open takes nothing of the dialog's text
  EXPECT_EQ(form->GetText("style"), "applied");
  Press(dialog, wxID_CANCEL);
  // The save and the Cancel both left out "not applied", so the value is still the one from Apply.
  EXPECT_EQ(form->GetText("style"), "applied");
  EXPECT_FALSE(Listed(dialog));

  CodeEditorDialog* closed = Open({form}, "style", "Form1.style");
  closed->control()->SetText("closed");
  closed->Close();
  PumpEvents(5);
  EXPECT_EQ(form->GetText("style"), "applied");
  EXPECT_FALSE(Listed(closed));
  // One for the Cancel and one for the close event. Apply gave nothing back, as the dialog stayed
  // open.
  EXPECT_EQ(givenBack, 2);
}

TEST_F(CodeEditorDialogTest, OkWritesEveryObjectOfItsSelectionAfterTheGridMovedOn) {
  TarnObjectPtr second = controller->AddForm(Class("Form"));
  // The dialog keeps this selection of two forms for itself and does not ask the controller for
  // the current one when it writes.
  CodeEditorDialog* dialog = Open({form, second}, "style", "Form1.style");
  controller->select({page});  // the grid rebuilds on another selection
  // With another selection in the grid and the controller told that the pop-up is closed, OK still
  // writes to both forms but no longer gives back.
  controller->PopupEditorClosed();
  dialog->control()->SetText("shared");
  Press(dialog, wxID_OK);
  EXPECT_EQ(form->GetText("style"), "shared");
  EXPECT_EQ(second->GetText("style"), "shared");
  EXPECT_EQ(givenBack, 0);  // no row of the new grid is enabled
}

TEST_F(CodeEditorDialogTest, TakesThePropertyFromPreCommitsButNotItsOwnEdits) {
  CodeEditorDialog* dialog = Open({form}, "style", "Form1.style");
  // The same object and property as the dialog's own, so it takes over the new text. The next two
  // calls differ in the property and in the object, and are ignored.
  dialog->do_pre_commit({form}, "style", "from elsewhere");
  EXPECT_EQ(dialog->control()->RawText(), "from elsewhere");
  dialog->do_pre_commit({form}, "other", "no");
  dialog->do_pre_commit({page}, "style", "no");
  {
    // While this guard lives, the dialog ignores even a matching change. The inner block ends it
    // before the checks that follow.
    auto guard = dialog->blocking().Guard();
    dialog->do_pre_commit({form}, "style", "no");
  }
  EXPECT_EQ(dialog->control()->RawText(), "from elsewhere");

  // The main window's shortcuts are suspended while the text has the focus.
  dialog->control()->SetFocus();
  // Focus events can arrive late, so the state is polled for a while and not read just once.
  EXPECT_TRUE(PumpUntil([&] { return controller->accelerators_disabled(); }, 30000));
  // Moving to a button inside the same dialog is enough to give the shortcuts back. The dialog
  // does not have to close.
  dialog->FindWindow(wxID_APPLY)->SetFocus();
  EXPECT_TRUE(PumpUntil([&] { return !controller->accelerators_disabled(); }, 30000));
  Press(dialog, wxID_CANCEL);
}

}  // namespace
}  // namespace kestrel::test
