// The first dialog of a fresh process over a maximized window, under openbox:
// the toolkit shows it late, once the window manager has told its frame size,
// and it must still open where it was placed.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "MenuInput.h"
#include "WxTestSupport.h"
#include "core/dialogs/FirstShowPlace.h"

namespace kestrel::test {
namespace {

const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new WindowManager);

// Shown, and no longer moved by the window manager.
wxRect Settled(wxWindow* w) {
  EXPECT_TRUE(PumpUntil([&] { return w->IsShownOnScreen(); }, 20000));
  wxRect last;
  PumpUntil([&] {
    const wxRect now = w->GetScreenRect();
    const bool same = now == last;
    last = now;
    PumpEvents(5);
    return same;
  });
  return last;
}

// Only test of this program: a second dialog would find the frame size known.
TEST(FirstShowPlace, TheFirstDialogOverAMaximizedWindowOpensCentredOnItsPanel) {
  if (!WindowManager::up) GTEST_SKIP() << "no window manager (openbox) on this machine";
  KeepFirstShowPlaces();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(50, 50), wxSize(1080, 756));
  auto* left = new wxPanel(frame);
  auto* right = new wxPanel(frame);  // where the property grid stands
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(left, 3, wxEXPAND);
  row->Add(right, 1, wxEXPAND);
  frame->SetSizer(row);
  frame->Maximize();
  frame->Show();
  ASSERT_TRUE(PumpUntil([&] { return frame->IsMaximized() && frame->IsActive(); }, 20000));
  Settled(frame);

  auto* dialog = new wxDialog(right, wxID_ANY, "Editor", wxDefaultPosition, wxSize(320, 240),
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  dialog->CentreOnParent();
  dialog->Show();
  const wxRect shown = Settled(dialog);
  const wxRect panel = right->GetScreenRect();
  const wxPoint mid = shown.GetPosition() + shown.GetSize() / 2;
  const wxPoint theirs = panel.GetPosition() + panel.GetSize() / 2;
  EXPECT_LE(std::abs(mid.x - theirs.x), 40) << mid.x << "," << mid.y << " vs " << theirs.x << "," << theirs.y;
  EXPECT_LE(std::abs(mid.y - theirs.y), 40) << mid.x << "," << mid.y << " vs " << theirs.x << "," << theirs.y;
  SaveScreenShot(frame, "placement-first-dialog-over-maximized");
  dialog->Destroy();
  frame->Destroy();
  PumpEvents(5);
}

}  // namespace
}  // namespace kestrel::test
