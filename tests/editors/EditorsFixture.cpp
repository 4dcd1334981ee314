/*
 * Puts a real work panel on a shown 1000 by 640 frame and lets tests work it as a user would.
 * SetUp fills the test's install folder with pictures before it makes the controller and views,
 * then takes the first page and form of a new project. Click and ClickAt move the real pointer,
 * whereas PressClose and MiddleClick hand notebook events to the tab row. All four pump events
 * before they return, so a test can check the result on its next line.
 */
#include "EditorsFixture.h"

#include <filesystem>
#include <functional>

#include <wx/aui/auibook.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#ifdef __WXGTK3__
#include <dlfcn.h>
#endif

#include "WxTestSupport.h"
#include "editors/EditorImages.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {

void EditorsTest::SetUp() {
  ControllerTest::SetUp();
  // The rendered pictures of the build's installation.
  std::error_code ec;
  // Pictures already in the test's folder are kept. With ec, a missing images folder gives an
  // empty loop instead of an exception.
  for (const auto& e : fs::directory_iterator(InstallTree() / "images", ec))
    if (e.path().extension() == ".png" && !fs::exists(install.path() / "images" / e.path().filename()))
      fs::copy_file(e.path(), install.path() / "images" / e.path().filename(), ec);
  for (const char* name : {"Form", "Page", "Code"})
    for (const std::string suffix : {".png", "-selected.png"}) {
      const fs::path from = InstallTree() / "toolbox" / (name + suffix);
      // Without an overwrite option copy_file leaves an existing target alone and reports it in
      // ec, which is ignored here.
      if (fs::exists(from)) fs::copy_file(from, install.path() / "toolbox" / (name + suffix), ec);
    }
  Make();
  RegisterViews();
  for (wxWindow* fake : {static_cast<wxWindow*>(proj), static_cast<wxWindow*>(prop), static_cast<wxWindow*>(help),
                         static_cast<wxWindow*>(tool)})
    fake->Hide();
  frame->SetClientSize(1000, 640);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(workPanel, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  frame->Layout();
  project = NewShop();
  page = project->Children().front();
  form = page->Children().front();
  PumpEvents(5);
}

void EditorsTest::TearDown() {
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so there may be no frame yet.
  if (frame) frame->Hide();
  ControllerTest::TearDown();
}

std::vector<std::string> EditorsTest::Tabs() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < workPanel->nb->GetPageCount(); ++i) out.push_back(workPanel->nb->GetPageText(i).utf8_string());
  return out;
}

std::string EditorsTest::ActiveTab() const {
  const int i = workPanel->nb->GetSelection();
  return i == wxNOT_FOUND ? std::string() : workPanel->nb->GetPageText(i).utf8_string();
}

EditorBar* EditorsTest::BarOf(const TarnObject& object) const {
  BaseEditor* page = workPanel->PageOf(object);
  return page ? page->_editor_bar : nullptr;
}

void EditorsTest::ClickAt(wxWindow* window, wxPoint point) {
  PumpEvents(2);
  wxUIActionSimulator sim;
  sim.MouseMove(window->ClientToScreen(point));
  // The window handles the pointer's arrival before the button goes down.
  PumpEvents(2);
  sim.MouseClick();
  PumpEvents(5);
}

void EditorsTest::Click(wxWindow* window) {
  const wxSize size = window->GetClientSize();
  ClickAt(window, wxPoint(size.x / 2, size.y / 2));
}

wxRect EditorsTest::TabRect(int index, wxWindow** row) const {
  wxAuiTabCtrl* ctrl = nullptr;
  int at = 0;
  // wxAUI sets the tab rectangles while it paints the row, so pending paints are done first. If no
  // tab is found, the result is empty and *row keeps the caller's value.
  workPanel->nb->Update();
  if (!workPanel->nb->FindTab(workPanel->nb->GetPage(index), &ctrl, &at) || !ctrl) return {};
  ctrl->Update();
  *row = ctrl;
  return ctrl->GetPage(at).rect;
}

namespace {
void SendTabEvent(WorkPanel* work, int index, wxEventType type) {
  wxAuiTabCtrl* ctrl = nullptr;
  int at = 0;
  ASSERT_TRUE(work->nb->FindTab(work->nb->GetPage(index), &ctrl, &at));
  wxAuiNotebookEvent event(type, ctrl->GetId());
  // The event carries the position within the tab row, not the notebook's page index that the
  // caller passed.
  event.SetSelection(at);
  event.SetInt(wxAUI_BUTTON_CLOSE);
  event.SetEventObject(ctrl);
  ctrl->GetEventHandler()->ProcessEvent(event);
  PumpEvents(3);
}
}  // namespace

void EditorsTest::PressClose(int index) { SendTabEvent(workPanel, index, wxEVT_AUINOTEBOOK_BUTTON); }

void EditorsTest::MiddleClick(int index) { SendTabEvent(workPanel, index, wxEVT_AUINOTEBOOK_TAB_MIDDLE_UP); }

bool SamePixels(const wxBitmap& a, const wxBitmap& b) {
  if (!a.IsOk() || !b.IsOk()) return a.IsOk() == b.IsOk();
  const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
  if (x.GetSize() != y.GetSize()) return false;
  // Three bytes, red, green and blue, for each pixel; alpha is not compared.
  const size_t n = static_cast<size_t>(x.GetWidth()) * x.GetHeight() * 3;
  return std::equal(x.GetData(), x.GetData() + n, y.GetData());
}

wxBitmap Installed(const std::string& name) { return InstalledImage(name); }

wxImage Screenshot(wxWindow* window, const std::string& name) { return SaveScreenShot(window, name); }

}  // namespace kestrel::test
