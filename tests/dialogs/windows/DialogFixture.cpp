/*
 * Gives each dialog test a controller and a visible frame over temporary folders, and can save a
 * picture of a window. SetUp keeps the build constants and the documents folder before replacing
 * them, since both are global, and TearDown puts them back after the controller is gone. Tests
 * that add sample files or projects do so after SetUp, which fills in the folder paths they build
 * on.
 */
#include "DialogFixture.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "WxTestSupport.h"
#include "core/controller/AppContext.h"
#include "core/config/Settings.h"

namespace fs = std::filesystem;

namespace kestrel::test {

void DialogTest::SetUp() {
  saved_ = TarnBuild::Current();
  savedDocuments_ = App().DOCUMENTS_DIR;
  samplesDir = tmp.path() / "install" / "samples";
  documentsDir = tmp.path() / "home" / "Documents";
  fs::create_directories(documentsDir);
  BuildConstants c = saved_;
  c.LEVEL = TarnBuild::REL;
  c.INSTALL_DIR = InstallTree().string();
  c.SAMPLES_DIR = samplesDir.string();
  TarnBuild::OverrideForTest(c);
  App().DOCUMENTS_DIR = documentsDir.string();
  // Tests change these values through the controller, so every test begins from the same ones.
  auto settings = Settings::getInstance();
  settings->ide_openSampleDialog_openCategories.clear();
  settings->ide_openSampleDialog_selection.clear();
  settings->ide_openSampleDialog_windowSize = {550, 450};
  settings->ide_newProjectDialog_language = "JavaScript";
  controller = std::make_unique<IDEController>(settings, &host);
  // A message box during construction stops the setup, and the first box's text goes into the
  // failure.
  ASSERT_TRUE(host.boxes.empty()) << host.boxes.front().text;
  frame = new wxFrame(nullptr, wxID_ANY, "Kestrel", wxDefaultPosition, wxSize(800, 600));
  frame->Show();
  controller->SetFrame(frame);
}

void DialogTest::TearDown() {
  // The frame goes first, and pumping completes its queued deletion while the controller still
  // exists.
  frame->Destroy();
  PumpEvents(1);
  controller.reset();
  App().DOCUMENTS_DIR = savedDocuments_;
  TarnBuild::OverrideForTest(saved_);
}

void DialogTest::Screenshot(wxWindow* window, const std::string& name) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  window->Show();
  window->Raise();
  window->Update();
  PumpEvents(10);
  const wxSize size = window->GetClientSize();
  wxClientDC dc(window);
  wxBitmap bitmap(size);
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  // The bitmap has to be released from the drawing context before it is converted and saved.
  memory.SelectObject(wxNullBitmap);
  const fs::path dir = InstallTree().parent_path() / "screenshots";
  fs::create_directories(dir);
  bitmap.ConvertToImage().SaveFile((dir / (name + ".png")).string(), wxBITMAP_TYPE_PNG);
}

}  // namespace kestrel::test
