/*
 * Builds a throwaway installation and a toolbox panel in a small frame, and gives tests the means
 * to read its tree, press on it and check its pixels. SetUp fills the installation and swaps the
 * build constants; Make then creates the controller and the windows on a new project, so it has to
 * run second. Lookups turn a label into a tree item, the point helpers turn the item into screen
 * coordinates, and Click presses there. Pictures start at the panel's top left corner, and
 * InPicture converts window rectangles to that same origin for the drawing checks.
 */
#include "ToolboxPanelFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "WxTestSupport.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {

CaptionFrame::CaptionFrame() : wxFrame(nullptr, wxID_ANY, "Kestrel", wxPoint(20, 20), wxSize(320, 520)) {}

HelpRecorder::HelpRecorder(wxWindow* parent, IDEController* c)
    : IDEPanel(parent, c, {}, {"TarnObject"}, wxSize(10, 10), "HelpRecorder") {}

Json HelpRecorder::Message(const std::string& method, const MessageArgs& args) {
  // A missing argument is recorded as an empty string; other messages get the same null answer but
  // leave no trace.
  if (method == "SetHelpText") texts.emplace_back(args.Arg(0, "").get<std::string>(), args.Arg(1, "").get<std::string>());
  return nullptr;
}

WorkRecorder::WorkRecorder(wxWindow* parent, IDEController* c)
    : IDEPanel(parent, c, {}, {"TarnForm", "TarnCode", "TarnPage"}, wxSize(10, 10), "WorkRecorder") {}

Json WorkRecorder::Message(const std::string& method, const MessageArgs& args) {
  // The arguments are dumped as a JSON array: GotoPos with 6 becomes "GotoPos:[6]", while a
  // message without arguments is logged by its bare name.
  log.push_back(args.args.empty() ? method : method + ":" + args.args.dump());
  return nullptr;
}

std::optional<std::string> WorkRecorder::view_of(const TarnObject& object) const {
  // Views are keyed by the object's address, and an object without an entry answers no view at all
  // rather than an empty name.
  auto it = views.find(&object);
  return it == views.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void ToolboxPanelTest::SetUp() {
  // Kept before the override below, because TearDown puts exactly these constants back.
  saved_ = TarnBuild::Current();
  // Image handlers are global to the process and SetUp runs for each test, so the handler is added
  // only while it is missing.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const fs::path toolbox = install.path() / "toolbox";
  fs::create_directories(toolbox);
  for (const char* f : {"Project.json", "Page.json", "Form.json", "Code.json"})
    fs::copy_file(DataDir() / "toolbox" / f, toolbox / f);
  // copy_file throws when the target exists, so a fixture file must not share its name with the
  // four files above or with icon.png.
  for (const auto& e : fs::directory_iterator(SourceDir() / "tests" / "frame" / "toolbox" / "fixture" / "toolbox"))
    fs::copy_file(e.path(), toolbox / e.path().filename());
  // The installation's own pictures: one component icon for every fixture
  // component, and the tree's twists.
  fs::copy_file(InstallTree() / "toolbox" / "Audio.png", toolbox / "icon.png");
  fs::create_directories(install.path() / "images");
  for (const char* f : {"twist-closed.png", "twist-open.png"})
    fs::copy_file(InstallTree() / "images" / f, install.path() / "images" / f);

  BuildConstants c = saved_;
  c.LEVEL = TarnBuild::REL;
  c.INSTALL_DIR = install.str();
  TarnBuild::OverrideForTest(c);
  settings = Settings::getInstance();
  // Starts without stored open or closed categories, so a test sees the defaults unless it sets
  // its own state.
  settings->ide_toolboxState = Json::object();
  ModalAnswers::Get().Clear();
}

// The windows are children of the frame and are deleted with it; the fixture's raw pointers to
// them do not own anything.
void ToolboxPanelTest::Make(bool realWork) {
  controller = std::make_unique<IDEController>(settings, &host);
  const std::string designFolder = work.str();
  controller->SetDesignGenerator([designFolder](IDEController&) { return std::optional<std::string>(designFolder); });
  frame = new CaptionFrame();
  controller->SetFrame(frame);
  help = new HelpRecorder(frame, controller.get());
  panel = new ToolboxPanel(frame, controller.get());
  // A test that expects a wiki page replaces this; in the others an unexpected request becomes a
  // failure instead of opening a browser.
  panel->open_wiki = [](const std::string&) { ADD_FAILURE() << "a browser was asked for"; };
  if (realWork) {
    workPanel = new WorkPanel(frame, controller.get());
  } else {
    // The recorder pointer stays null with the real work panel, which is why the clearing at the
    // end of Make tests it first.
    recorder = new WorkRecorder(frame, controller.get());
    workPanel = recorder;
  }
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(panel, 1, wxEXPAND);
  // With proportion 0 the recorder keeps its small fixed width and the toolbox gets the rest; the
  // real work panel shares the space evenly with it.
  sizer->Add(workPanel, realWork ? 1 : 0, wxEXPAND);
  sizer->Add(help, 0);
  frame->SetSizer(sizer);
  registrations.push_back(controller->append_panel("help", help));
  registrations.push_back(controller->append_panel("tool", panel));
  registrations.push_back(controller->append_panel("work", workPanel));
  frame->Show();

  fs::create_directories(work.path() / "new");
  controller->NewProject(Class("Project"), (work.path() / "new" / "Shop.project").string());
  project = controller->GetCurrent();
  // Relies on a new project coming with a page that holds a form: front() on an empty list would
  // be undefined.
  page = project->Children().front();
  form = page->Children().front();
  frame->Layout();
  PumpEvents();
  // Drops what the set-up itself caused, so that the records hold just what a test triggers.
  frame->captions.clear();
  help->texts.clear();
  if (recorder) recorder->log.clear();
}

void ToolboxPanelTest::TearDown() {
  // Destroying a frame is deferred until events are handled, so the pump must come before the
  // controller goes: the panels were built with a pointer to it.
  if (frame) frame->Destroy();
  PumpEvents(1);
  controller.reset();
  TarnBuild::OverrideForTest(saved_);
}

std::vector<std::string> ToolboxPanelTest::ChildLabels(const wxTreeItemId& parent) const {
  std::vector<std::string> out;
  wxTreeItemIdValue cookie;
  for (auto c = panel->tree->GetFirstChild(parent, cookie); c.IsOk(); c = panel->tree->GetNextChild(parent, cookie))
    out.push_back(panel->tree->GetItemText(c).utf8_string());
  return out;
}

std::vector<std::string> ToolboxPanelTest::TopLabels() const { return ChildLabels(panel->root); }

// Answers the first direct child with the label, or an invalid item. The parent matters, since
// "Label" appears under both Common and Forms.
wxTreeItemId ToolboxPanelTest::ChildNode(const wxTreeItemId& parent, const std::string& label) const {
  wxTreeItemIdValue cookie;
  for (auto c = panel->tree->GetFirstChild(parent, cookie); c.IsOk(); c = panel->tree->GetNextChild(parent, cookie))
    if (panel->tree->GetItemText(c).utf8_string() == label) return c;
  return wxTreeItemId();
}

wxTreeItemId ToolboxPanelTest::TopNode(const std::string& label) const { return ChildNode(panel->root, label); }

wxPoint ToolboxPanelTest::LabelPoint(const wxTreeItemId& item) const {
  wxRect r;
  EXPECT_TRUE(panel->tree->GetBoundingRect(item, r, true));
  // Goes at most 20 pixels into the label: a width of 60 gives 20, a width of 30 gives 15, so
  // short labels are still hit.
  return panel->tree->ClientToScreen(wxPoint(r.x + std::min(r.width / 2, 20), r.y + r.height / 2));
}

wxPoint ToolboxPanelTest::ButtonPoint(const wxTreeItemId& item) const {
  wxRect r;
  EXPECT_TRUE(panel->tree->GetBoundingRect(item, r, true));
  // Left of the label along the row's middle, where the tree says its button is.
  for (int x = 0; x < r.x; ++x) {
    int flags = 0;
    wxTreeItemId hit = panel->tree->HitTest(wxPoint(x, r.y + r.height / 2), flags);
    if (hit == item && (flags & wxTREE_HITTEST_ONITEMBUTTON))
      return panel->tree->ClientToScreen(wxPoint(x + 2, r.y + r.height / 2));
  }
  ADD_FAILURE() << "no expand button found";
  return {};
}

void ToolboxPanelTest::Click(const wxPoint& screen, bool twice) {
  wxUIActionSimulator sim;
  sim.MouseMove(screen);
  // Lets the tree handle the motion before the button goes down.
  PumpEvents();
  if (twice) sim.MouseDblClick();
  else sim.MouseClick();
  PumpEvents(5);
}

wxImage ToolboxPanelTest::Screenshot(const std::string& name) {
  frame->Raise();
  panel->Refresh();
  // The toolkit paints on its frame clock: let some real time pass.
  for (int i = 0; i < 10; ++i) {
    PumpEvents(1);
    wxMilliSleep(60);
  }
  // From the frame's own window: the screen's picture is kept by the drawing
  // library after the first read and goes stale.
  const wxPoint at = frame->ScreenToClient(panel->GetScreenPosition());
  const wxSize size = panel->GetSize();
  wxBitmap bitmap(size);
  {
    // The inner block ends the memory DC and so releases the bitmap, which must not be selected
    // into a DC while it is saved and converted.
    wxMemoryDC memory(bitmap);
    wxClientDC source(frame);
    memory.Blit(0, 0, size.x, size.y, &source, at.x, at.y);
  }
  fs::create_directories(KESTREL_SCREENSHOT_DIR);
  bitmap.SaveFile(wxString::FromUTF8(std::string(KESTREL_SCREENSHOT_DIR) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
  return bitmap.ConvertToImage();
}

wxRect ToolboxPanelTest::InPicture(wxWindow* w, const wxRect& client) const {
  return wxRect(panel->ScreenToClient(w->ClientToScreen(client.GetPosition())), client.GetSize());
}

namespace {
// Sum of the three channel differences, from 0 to 765: (10, 20, 30) against (13, 20, 25) gives 3 +
// 0 + 5 = 8.
int Distance(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by) {
  return std::abs(a.GetRed(ax, ay) - b.GetRed(bx, by)) + std::abs(a.GetGreen(ax, ay) - b.GetGreen(bx, by)) +
         std::abs(a.GetBlue(ax, ay) - b.GetBlue(bx, by));
}

// Pixels of `r` that stand out from its most common colour: text drawn there.
int Ink(const wxImage& shot, const wxRect& r) {
  std::map<unsigned long, int> counts;
  for (int y = r.y; y < r.GetBottom(); ++y)
    for (int x = r.x; x < r.GetRight(); ++x)
      ++counts[(unsigned long)shot.GetRed(x, y) << 16 | shot.GetGreen(x, y) << 8 | shot.GetBlue(x, y)];
  // Without pixels max_element would answer end(), which must not be dereferenced.
  if (counts.empty()) return 0;
  const auto ground = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  wxImage one(1, 1);
  one.SetRGB(0, 0, ground >> 16, (ground >> 8) & 0xff, ground & 0xff);
  int ink = 0;
  // Faint smoothing at the letters' edges is not counted: on white, grey 204 differs by 153 and
  // counts, grey 205 by 150 and does not.
  for (int y = r.y; y < r.GetBottom(); ++y)
    for (int x = r.x; x < r.GetRight(); ++x) ink += Distance(shot, x, y, one, 0, 0) > 150;
  return ink;
}
}  // namespace

void ToolboxPanelTest::ExpectRowDrawn(const wxImage& shot, const wxTreeItemId& item) const {
  const std::string label = panel->tree->GetItemText(item).utf8_string();
  wxRect text;
  ASSERT_TRUE(panel->tree->GetBoundingRect(item, text, true)) << label << " is not shown";
  const wxRect r = InPicture(panel->tree, text);
  // The pixel reads that follow need coordinates inside the picture.
  ASSERT_TRUE(wxRect(shot.GetSize()).Contains(r)) << label << " lies outside the picture";
  EXPECT_GE(Ink(shot, r), 10) << label << " is not drawn";
}

void ToolboxPanelTest::ExpectIconDrawn(const wxImage& shot, const wxTreeItemId& item) const {
  const std::string label = panel->tree->GetItemText(item).utf8_string();
  const int index = panel->tree->GetItemImage(item);
  ASSERT_GE(index, 0) << label << " has no icon";
  int w = 0, h = 0;
  ASSERT_TRUE(controller->GetToolImages()->GetSize(index, w, h));
  const wxImage icon = controller->GetToolImages()->GetBitmap(index).ConvertToImage();
  ASSERT_EQ(icon.GetSize(), wxSize(w, h));
  wxRect text;
  ASSERT_TRUE(panel->tree->GetBoundingRect(item, text, true));
  // Left of the label, centred on its row; the tree's margins may differ a little.
  const wxRect r = InPicture(panel->tree, text);
  // For a label at (60, 100) of height 20 and a 16 by 16 icon this is (40, 102).
  const wxPoint expected(r.x - w - 4, r.y + (r.height - h) / 2);
  // Tries 9 by 17 offsets around the expected place; the first one that matches ends the check.
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -8; dx <= 8; ++dx) {
      const wxPoint at = expected + wxPoint(dx, dy);
      if (!wxRect(shot.GetSize()).Contains(wxRect(at, wxSize(w, h)))) continue;
      // Only the icon's opaque pixels are its own: edges are blended with the row.
      bool same = true;
      int opaque = 0;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x) {
          if ((icon.HasAlpha() && icon.GetAlpha(x, y) < 250) || (icon.HasMask() && icon.IsTransparent(x, y))) continue;
          ++opaque;
          same = Distance(shot, at.x + x, at.y + y, icon, x, y) <= 40;
        }
      // A nearly transparent icon would match anywhere, so at least an eighth of its pixels must
      // have been compared, 32 for a 16 by 16 icon.
      if (same && opaque >= w * h / 8) return;
    }
  ADD_FAILURE() << "the icon of " << label << " is not drawn beside its label";
}

}  // namespace kestrel::test
