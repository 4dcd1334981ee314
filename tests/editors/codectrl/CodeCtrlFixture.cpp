/*
 * Puts a code control into a shown frame and drives it with simulated mouse and key input, so that
 * tests go through the toolkit's own event handling. One control lives at a time in ctrl, and the
 * other helpers work on it, so MakeCtrl comes before any typing. Each input helper ends by
 * settling, which lets a test check the result straight away.
 */
#include "CodeCtrlFixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include "WxTestSupport.h"
#include "core/controller/AppContext.h"
#include "model/code/LanguageTables.h"

namespace fs = std::filesystem;

namespace kestrel::test {

void CodeCtrlTest::SetUp() {
  ControllerTest::SetUp();
  settings->ide_codeFont = "DejaVu Sans Mono";
  settings->ide_codeFontSize = 11;
  settings->ide_codeIndent = 2;
  settings->ide_codeReverse = false;
  settings->ide_precheckSyntax = false;
  InitLanguageTables();
  Make();
  RegisterViews();
  project = NewShop();
  page = project->Children().front();
  form = page->Children().front();
  frame->SetSize(700, 400);
  frame->Show();
  Settle();
}

void CodeCtrlTest::TearDown() {
  if (ctrl) ctrl->Destroy();
  // Settle updates ctrl when it is set, so the pointer has to be cleared before the call below.
  ctrl = nullptr;
  Settle();
  ControllerTest::TearDown();
}

CodeEditorCtrl* CodeCtrlTest::MakeCtrl(const std::string& language, std::optional<std::string> text) {
  // A second call in the same test replaces the control, and pointers kept from the first call are
  // no longer valid.
  if (ctrl) ctrl->Destroy();
  CodeEditorCtrl::Options o;
  o.text = std::move(text);
  o.pos = wxPoint(0, 0);
  o.size = frame->GetClientSize();
  ctrl = new CodeEditorCtrl(frame, *controller, language, o);
  ctrl->Raise();
  ctrl->SetFocus();
  // Keys go to the window under the pointer on a display without a window
  // manager: keep it over the text, away from where tips and lists pop up.
  wxUIActionSimulator sim;
  sim.MouseMove(ctrl->ClientToScreen(wxPoint(o.size.x - 30, o.size.y - 30)));
  Settle();
  return ctrl;
}

void CodeCtrlTest::Settle() {
  for (int i = 0; i < 4; ++i) {
    PumpEvents(2);
    if (ctrl) ctrl->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Handles what the last Update in the loop may have queued.
  PumpEvents(2);
}

void CodeCtrlTest::Type(const std::string& text) {
  ctrl->SetFocus();
  wxUIActionSimulator sim;
  for (char c : text) {
    if (c == '\n')
      sim.Char(WXK_RETURN);
    else
      sim.Text(std::string(1, c).c_str());
    // Pumped after each character, so the control has reacted to one key before the next arrives.
    PumpEvents(2);
  }
  Settle();
}

void CodeCtrlTest::Key(int keycode, int modifiers) {
  ctrl->SetFocus();
  wxUIActionSimulator sim;
  sim.Char(keycode, modifiers);
  Settle();
}

void CodeCtrlTest::CaretToEnd() {
  ctrl->SetFocus();
  ctrl->DocumentEnd();
  Settle();
}

void CodeCtrlTest::Screenshot(const std::string& name) {
  Settle();
  ctrl->Update();
  const wxSize size = ctrl->GetClientSize();
  wxBitmap bitmap(size);
  {
    // The pixels are copied from the window itself, hence the settling and Update above. The block
    // ends both device contexts before the bitmap is converted, since a bitmap should not be read
    // while a memory context still holds it.
    wxClientDC dc(ctrl);
    wxMemoryDC mem(bitmap);
    mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  }
  const fs::path dir = InstallTree().parent_path() / "screenshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  bitmap.ConvertToImage().SaveFile(wxString::FromUTF8((dir / (name + ".png")).string()), wxBITMAP_TYPE_PNG);
}

}  // namespace kestrel::test
