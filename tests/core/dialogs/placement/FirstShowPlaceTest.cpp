// The first windows of a fresh process, under openbox: the toolkit shows them
// late, once the window manager has told their frame size, and they must
// still open where they were placed.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>

#include "MenuInput.h"
#include "WxTestSupport.h"
#include "core/dialogs/FirstShowPlace.h"

namespace kestrel::test {
namespace {

const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new WindowManager);

// Only test of this program: later windows find the frame size known and are
// shown at once. A window and a dialog over it shown together, as at a start,
// before the window manager has framed either.
TEST(FirstShowPlace, AWindowAndItsDialogShownTogetherOpenWhereTheyWerePlaced) {
  if (!WindowManager::up) GTEST_SKIP() << "no window manager (openbox) on this machine";
  KeepFirstShowPlaces();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxDefaultPosition, wxSize(1080, 756));
  const wxRect placed(50, 50, 1080, 756);
  frame->SetSize(placed);
  frame->Show();
  auto* dialog = new wxDialog(frame, wxID_ANY, "Choose", wxDefaultPosition, wxSize(500, 400),
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  dialog->CentreOnParent();
  dialog->Show();
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen() && dialog->IsShownOnScreen(); }, 20000));
  // Until the window manager has framed it, the toolkit knows the window at a
  // placeholder size.
  EXPECT_TRUE(PumpUntil([&] { return frame->GetRect() == placed; }, 20000))
      << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width << "x"
      << frame->GetRect().height;
  EXPECT_TRUE(PumpUntil([&] { return dialog->GetSize() == wxSize(500, 400); }, 20000));
  const wxRect main = frame->GetScreenRect();
  const wxRect shown = SettledRect(dialog);
  const wxPoint mid = shown.GetPosition() + shown.GetSize() / 2;
  const wxPoint theirs = main.GetPosition() + main.GetSize() / 2;
  EXPECT_LE(std::abs(mid.x - theirs.x), 40) << mid.x << "," << mid.y << " vs " << theirs.x << "," << theirs.y;
  EXPECT_LE(std::abs(mid.y - theirs.y), 40) << mid.x << "," << mid.y << " vs " << theirs.x << "," << theirs.y;
  SaveScreenArea(main, "placement-window-and-dialog-together");
  dialog->Destroy();
  frame->Destroy();
  PumpEvents(5);
}

}  // namespace
}  // namespace kestrel::test
