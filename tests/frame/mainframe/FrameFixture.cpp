/*
 * Sets up a real main window for each test, with lookups for its menu items and dock sizes. SetUp
 * points the build constants at the install tree and a temporary folder, Make creates the
 * controller if needed and then the window, and TearDown removes them in the reverse order. Tests
 * that need several windows in turn call CloseFrame, reset the controller and call Make again on
 * the same settings object.
 */
#include "FrameFixture.h"

#include <filesystem>

#include <wx/aui/framemanager.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "WxTestSupport.h"
#include "frame/DockManager.h"

namespace fs = std::filesystem;

namespace kestrel::test {

AnsweringView::AnsweringView(wxWindow* parent, IDEController* c, std::vector<std::string>& l)
    : IDEPanel(parent, c, {}, {}, wxSize(100, 100), "AnsweringView"), log(l) {}

// The name is logged before the lookup, so calls the table does not know are recorded too; those
// answer a null Json.
Json AnsweringView::Message(const std::string& method, const MessageArgs& args) {
  log.push_back(method);
  Json answer;
  if (table.Call(method, args, answer)) return answer;
  return nullptr;
}

void FrameTest::SetUp() {
  saved_ = TarnBuild::Current();
  cwd_ = fs::current_path().string();
  // wxImage keeps its handlers for the whole process, so without the check each test would add
  // another one.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler);
  BuildConstants c = saved_;
  c.LEVEL = TarnBuild::REL;
  c.INSTALL_DIR = InstallTree().string();
  c.SAMPLES_DIR = (work.path() / "samples").string();
  TarnBuild::OverrideForTest(c);
  settings = Settings::getInstance();
}

MainFrame& FrameTest::Make(const std::string& projectFile) {
  if (!controller) controller = std::make_unique<IDEController>(settings, &host);
  frame = new MainFrame(nullptr, *controller, settings, projectFile);
  frame->openBrowser = [this](const std::string& a) { opened.push_back(a); };
  // Replaced before events are pumped, because start-up without a project runs this command while
  // Make is still pumping.
  frame->commands["OnMenuFileOpensampleprojectMenu"] = [this](wxCommandEvent&) {
    commands.emplace_back("OnMenuFileOpensampleprojectMenu");
  };
  frame->Show();
  PumpEvents(4);
  return *frame;
}

bool FrameTest::CloseFrame() {
  if (!frame) return true;
  // After a veto the pointer stays valid; otherwise it is dropped before the pump lets the
  // deferred deletion happen.
  const bool gone = frame->Close();
  if (gone) {
    frame = nullptr;
    PumpEvents(2);
  }
  return gone;
}

std::string FrameTest::SavedProject(const std::string& name) {
  if (!controller) controller = std::make_unique<IDEController>(settings, &host);
  // Counts across tests, so two projects named Shop land in in-1 and in-2.
  static int serial = 0;
  const fs::path folder = work.path() / ("in-" + std::to_string(++serial));
  fs::create_directories(folder);
  controller->NewProject(controller->GetPalette().Find("Project"), (folder / (name + ".project")).string());
  EXPECT_TRUE(controller->GetCurrent()) << name;
  if (!controller->GetCurrent()) return {};
  controller->SaveCurrent();
  return controller->GetCurrent()->GetText("filename");
}

wxMenuItem* FrameTest::Item(const std::string& menu, const std::string& label) const {
  wxMenuBar* bar = frame->GetMenuBar();
  const int m = bar->FindMenu(wxString::FromUTF8(menu));
  if (m == wxNOT_FOUND) return nullptr;
  wxMenu* wanted = bar->GetMenu(m);
  for (wxMenuItem* item : wanted->GetMenuItems())
    if (!item->IsSeparator() && item->GetItemLabelText().Trim(false) == wxString::FromUTF8(label)) return item;
  return nullptr;
}

bool FrameTest::Enabled(const std::string& menu, const std::string& label) const {
  wxMenuItem* item = Item(menu, label);
  EXPECT_NE(item, nullptr) << menu << " > " << label;
  return item && item->IsEnabled();
}

// Answers -1 when the pane has no dock.
int FrameTest::PaneDockSize(const std::string& pane) {
  auto& mgr = static_cast<DockManager&>(frame->Manager());
  wxAuiDockInfo* dock = mgr.DockOf(wxString::FromUTF8(pane));
  return dock ? dock->size : -1;
}

void FrameTest::SetDockSize(const std::string& pane, int size) {
  auto& mgr = static_cast<DockManager&>(frame->Manager());
  wxAuiDockInfo* dock = mgr.DockOf(wxString::FromUTF8(pane));
  ASSERT_NE(dock, nullptr) << pane;
  dock->size = size;
  mgr.Update();
}

void FrameTest::Screenshot(wxWindow* window, const std::string& name) { SaveScreenShot(window, name); }

void FrameTest::TearDown() {
  if (frame) {
    // Keeps a modified project from raising the save question.
    frame->QuerySave = [] { return true; };
    frame->Destroy();
    frame = nullptr;
  }
  PumpEvents(2);
  controller.reset();
  // The error_code overload keeps a failed change of folder from throwing here.
  std::error_code ec;
  fs::current_path(cwd_, ec);
  TarnBuild::OverrideForTest(saved_);
}

}  // namespace kestrel::test
