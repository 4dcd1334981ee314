/*
 * Drives the dialogs, the wait notice, the stock images and the host's message and file boxes as
 * real wx windows, with nobody at the screen. Calls that would block take their result from the
 * ModalAnswers queue, so the answer has to be pushed before the call. The same hook records the
 * kind, text and caption of what was shown, and the tests compare that record. Windows shown
 * without blocking are driven by pumping events and by sending button clicks directly.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "WxTestSupport.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "core/dialogs/Images.h"
#include "core/dialogs/PleaseWait.h"
#include "core/dialogs/WxHost.h"

using namespace kestrel;
using test::ModalAnswers;

namespace {
// Gives an empty string both when the clipboard cannot be opened and when it holds no text.
std::string ClipboardText() {
  std::string out;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) out = data.GetText().utf8_string();
    wxTheClipboard->Close();
  }
  return out;
}

// Hands the click to the button itself, so neither focus nor the pointer matters. As a command
// event it travels on from the button to the dialog, where a handler may sit.
void Press(wxDialog& dialog, int id) {
  auto* button = wxDynamicCast(dialog.FindWindow(id), wxButton);
  ASSERT_NE(button, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
}
}  // namespace

TEST(ClipboardMessageDialog, CopiesTheTextShownAtThePressAndCloses) {
  // Made with new because Destroy deletes the window itself.
  auto* d = new ClipboardMessageDialog(nullptr, "first text", "ESLint");
  EXPECT_EQ(d->GetTitle(), "ESLint");
  EXPECT_TRUE(d->text->HasFlag(wxTE_READONLY));
  EXPECT_TRUE(d->text->IsMultiLine());
  auto* ok = wxDynamicCast(d->FindWindow(wxID_OK), wxButton);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetLabel(), "Copy to Clipboard");
  EXPECT_EQ(d->GetDefaultItem(), ok);

  d->Show();
  test::PumpEvents();
  d->text->SetValue("written later\nsecond line");  // a keeper replaces the text while shown
  Press(*d, wxID_OK);
  test::PumpEvents();
  // The copy has to read the control at the press; "first text" here would mean it kept the
  // constructor's argument.
  EXPECT_EQ(ClipboardText(), "written later\nsecond line");
  EXPECT_FALSE(d->IsShown());
  d->Destroy();
}

TEST(ClipboardMessageDialog, CentredOnTheScreenWithoutAPosition) {
  ClipboardMessageDialog centred(nullptr, "x", "Kestrel Log");
  EXPECT_EQ(centred.GetSize(), wxSize(500, 300));
  wxRect screen = wxDisplay(0u).GetClientArea();
  // Half of 500 x 300 added to the top left corner gives the centre. The 2 pixels allowed below
  // absorb the rounding of odd screen sizes.
  wxPoint mid = centred.GetRect().GetPosition() + wxSize(250, 150);
  EXPECT_NEAR(mid.x, screen.x + screen.width / 2, 2);
  EXPECT_NEAR(mid.y, screen.y + screen.height / 2, 2);
  ClipboardMessageDialog placed(nullptr, "x", "JavaScript", wxPoint(10, 20));
  EXPECT_EQ(placed.GetPosition(), wxPoint(10, 20));
}

TEST(ClipboardMessageDialog, ModalRunIsAnsweredAndRecordedByTheTestHook) {
  ClipboardMessageDialog d(nullptr, "report text", "Build exception");
  ModalAnswers::Get().Push(wxID_OK);
  EXPECT_EQ(d.ShowModal(), wxID_OK);
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Build exception");
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "report text");
}

TEST(PleaseWait, CaptionOnlyNotice) {
  wxFrame parent(nullptr, wxID_ANY, "parent", wxPoint(100, 100), wxSize(600, 400));
  PleaseWait w(&parent, "Contacting the build service");
  EXPECT_EQ(w.GetTitle(), "Please wait...");
  // Without a close box, OK or Cancel the notice offers no button to dismiss it.
  EXPECT_FALSE(w.HasFlag(wxCLOSE_BOX));
  EXPECT_FALSE(w.HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(w.HasFlag(wxSTAY_ON_TOP));
  EXPECT_EQ(w.FindWindow(wxID_OK), nullptr);
  EXPECT_EQ(w.FindWindow(wxID_CANCEL), nullptr);
}

TEST(Images, StockImagesAndNames) {
  Images images;
  auto& [list, names] = images.images16;
  ASSERT_EQ(list->GetImageCount(), 3);
  EXPECT_EQ(list->GetSize(), wxSize(16, 16));
  // Four names share three pictures: "file" and "kestrel" both give index 2. Comparing the whole
  // map also rules out further names.
  EXPECT_EQ(names, (std::map<std::string, int>{{"folder", 0}, {"folder_open", 1}, {"file", 2}, {"kestrel", 2}}));
}

TEST(WxHost, MessageBoxesAnsweredThroughTheHook) {
  WxHost host;
  struct Case {
    // The style and the expected answer use the host's own constants, the hook's answer a wx id,
    // so each row checks the translation in both directions.
    int style, hookAnswer, expected;
  } cases[] = {
      {MB_OK | MB_ICON_ERROR, wxID_OK, ANSWER_OK},
      {MB_YES_NO | MB_ICON_QUESTION, wxID_YES, ANSWER_YES},
      {MB_YES_NO_CANCEL, wxID_NO, ANSWER_NO},
      {MB_YES_NO_CANCEL, wxID_CANCEL, ANSWER_CANCEL},
  };
  for (const auto& c : cases) {
    // Emptied for each case, or the record would grow and the size check would fail from the
    // second case on.
    ModalAnswers::Get().Clear();
    ModalAnswers::Get().Push(c.hookAnswer);
    EXPECT_EQ(host.MessageBox("Save changes?", "Kestrel", c.style), c.expected);
    ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
    EXPECT_EQ(ModalAnswers::Get().shown[0].kind, "message");
    EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Save changes?");
    EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Kestrel");
  }
}

TEST(WxHost, SaveFileDialogShowsTheRequestAndCancelGivesNothing) {
  WxHost host;
  IFileDialogHost& dialogs = host;
  IFileDialogHost::SaveRequest req{"Backup Your Project", "/tmp", "Shop_upgrade_backup.project",
                                   "Projects (*.project)|*.project", true};
  ModalAnswers::Get().Push(wxID_CANCEL);
  // Cancel gives no value at all, which a caller can tell from a path.
  EXPECT_EQ(dialogs.SaveFileDialog(req), std::nullopt);
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].kind, "file");
  // For a file dialog the hook records the request's title as the text.
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Backup Your Project");
}
