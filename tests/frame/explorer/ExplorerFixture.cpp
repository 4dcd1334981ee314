/*
 * Gives each explorer test a small installation of its own, a live controller and a visible frame,
 * then offers helpers that act on the tree and read it back. SetUp must finish before OpenFixture,
 * which builds the project in memory and hands it to the controller only when complete. The lookup
 * helpers go from an id through the project's objects to the panel's tree nodes, the point helpers
 * turn nodes into screen positions for simulated clicks, and the listing helpers flatten model,
 * tree or button state into values that tests compare.
 */
#include "ExplorerFixture.h"

#include <filesystem>
#include <functional>

#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {

namespace {

// Pictures of the installation copied into the test's: the name a dump shows
// (none for the twists), the copy and its source. The button's picture has
// 24 pixels, to be scaled to 16.
const struct {
  const char* name;
  // Relative to the test's installation, while the source is relative to InstallTree().
  const char* copy;
  const char* source;
} PICTURES[] = {
    {"button", "toolbox/button.png", "images/ui/toolbar/start-normal-24x24.png"},
    {"grid", "toolbox/grid.png", "toolbox/Grid.png"},
    {"js", "toolbox/images/js.png", "toolbox/images/js.png"},
    {"folder", "toolbox/images/folder.png", "toolbox/images/folder.png"},
    {"", "images/twist-closed.png", "images/twist-closed.png"},
    {"", "images/twist-open.png", "images/twist-open.png"},
};

}  // namespace

void ExplorerTest::SetUp() {
  // The build constants and the working directory outlive a single test, so both are kept here for
  // TearDown to put back.
  saved_ = TarnBuild::Current();
  cwd_ = fs::current_path().string();
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);

  const fs::path toolbox = install.path() / "toolbox";
  fs::create_directories(toolbox);
  for (const char* f : {"Project.json", "Page.json", "Form.json", "Code.json", "Container.json", "Toolbox.json"})
    fs::copy_file(DataDir() / "toolbox" / f, toolbox / f);
  // These land beside the six palette files above. copy_file throws when the target exists, so a
  // fixture file must not share a name with one of them.
  for (const auto& e : fs::directory_iterator(SourceDir() / "tests" / "frame" / "explorer" / "fixture" / "toolbox"))
    fs::copy_file(e.path(), toolbox / e.path().filename());
  for (const auto& p : PICTURES) {
    fs::create_directories((install.path() / p.copy).parent_path());
    fs::copy_file(InstallTree() / p.source, install.path() / p.copy);
  }
  // The button pictures the build renders, when it has.
  const fs::path buttons = InstallTree() / "images" / "ui" / "explorer";
  std::error_code ec;
  // Only the parent is created, because the link itself has to make the last component.
  fs::create_directories(install.path() / "images" / "ui");
  if (fs::is_directory(buttons, ec))
    fs::create_directory_symlink(buttons, install.path() / "images" / "ui" / "explorer");

  // Starts from the current constants and changes three. The override comes before the settings
  // and the controller are obtained, so whatever they read from the constants already points at
  // the test's installation.
  BuildConstants c = saved_;
  c.LEVEL = TarnBuild::REL;
  c.INSTALL_DIR = install.str();
  c.SAMPLES_DIR = (install.path() / "samples").string();
  TarnBuild::OverrideForTest(c);
  settings = Settings::getInstance();

  controller = std::make_unique<IDEController>(settings, &host);
  // Design generation belongs to the generator's own tests; here it is counted.
  controller->SetDesignGenerator([this](IDEController&) -> std::optional<std::string> {
    // Counted before the name is built, so the first run answers "design1", the second "design2".
    // The callback itself creates nothing at that path.
    ++designRuns;
    return (work.path() / ("design" + std::to_string(designRuns))).string();
  });
  frame = new wxFrame(nullptr, wxID_ANY, "Kestrel", wxDefaultPosition, wxSize(420, 640));
  controller->SetFrame(frame);
  panel = new ProjectManagerPanel(frame, controller.get());
  workPanel = new WorkPanel(frame, controller.get());
  // Hidden and left out of the sizer, so the explorer fills the whole frame.
  workPanel->Hide();
  registrations.push_back(controller->append_panel("proj", panel));
  registrations.push_back(controller->append_panel("work", workPanel));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(panel, 1, wxEXPAND);
  frame->SetSizer(sizer);
  // Simulated mouse input goes to whatever is on screen at the point, so the frame has to be shown
  // and on top.
  frame->Show();
  frame->Raise();
  tree = panel->tree();
  PumpEvents(5);
}

void ExplorerTest::TearDown() {
  // Destroy defers the deletion of a frame, so events are pumped before the controller goes: the
  // panels were given a raw pointer to it.
  if (frame) frame->Destroy();
  PumpEvents(1);
  controller.reset();
  std::error_code ec;
  fs::current_path(cwd_, ec);
  TarnBuild::OverrideForTest(saved_);
}

TarnObjectPtr ExplorerTest::Make(const std::string& type, const std::string& id, const TarnObjectPtr& parent) {
  TarnObjectPtr object = TarnObject::Create(controller->GetPalette().Find(type));
  object->SetProperty("id", id);
  // Without a parent the object stays detached, and the returned pointer is what keeps it alive.
  if (parent) parent->append_child(object);
  return object;
}

// The page's children are created in the order Form1, Form2, util, lib, Code1, which the move
// tests count on. The three code modules differ in their src: a file, a folder and none set here.
void ExplorerTest::OpenFixture(const std::function<void()>& adjust) {
  folder = (work.path() / "Shop.kestrel").string();
  fs::create_directories(fs::path(folder) / "lib");
  fs::create_directories(fs::path(folder) / "includes");
  work.Write("Shop.kestrel/includes/util.js", "function util() {}\n");
  work.Write("Shop.kestrel/Shop.project", "{}");
  project = TarnObject::Create(controller->GetPalette().Find("Project"));
  project->SetProperty("filename", (fs::path(folder) / "Shop.project").string());
  page = std::static_pointer_cast<TarnProject>(project)->AddPage(
      TarnObject::Create(controller->GetPalette().Find("Page")));
  form1 = Make("Form", "Form1", page);
  button1 = Make("Button_bs5", "Button1", form1);
  button1->SetProperty("onclick", "alert(1)");
  grid1 = Make("Grid_jqw", "Grid1", form1);
  label1 = Make("Label", "Label1", grid1);
  label1->SetProperty("onclick", "kept()");
  label2 = Make("Label", "Label2", grid1);
  form2 = Make("Form", "Form2", page);
  util = Make("Code", "util", page);
  util->SetProperty("src", "includes/util.js");
  lib = Make("Code", "lib", page);
  lib->SetProperty("src", "lib");
  code1 = Make("Code", "Code1", page);
  // Runs when all objects exist but before the controller gets the project, so the explorer first
  // sees the adjusted state.
  if (adjust) adjust();
  controller->AddProject(project);
  PumpEvents();
}

// Walks the project as it is now, so a deleted object gives null; with duplicate ids the first in
// walk order wins.
TarnObjectPtr ExplorerTest::Find(const std::string& id) const {
  for (const auto& o : TarnLoader::walk_project(project))
    if (o->Id() == id) return o;
  return nullptr;
}

std::string ExplorerTest::ImageName(int index) const {
  if (index < 0) return "none";
  if (index == 0) return "missing";
  const wxBitmap shown = panel->imageList()->GetBitmap(index);
  for (const auto& p : PICTURES) {
    if (!*p.name) continue;
    wxImage picture(wxString::FromUTF8((install.path() / p.copy).string()), wxBITMAP_TYPE_PNG);
    // A picture that is 16x16 already skips the resampling, which could alter its pixels before
    // the comparison.
    if (picture.GetWidth() != 16 || picture.GetHeight() != 16) picture.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
    if (SamePicture(shown, wxBitmap(picture))) return p.name;
  }
  return "other";
}

// Writes one line per node, two spaces per level, with the root left out. A form at depth 1 with a
// collapsed grid gives "  Form1 {missing} +" and then "    Grid1 (jqw) {grid} -". Children of
// collapsed nodes are listed too.
std::string ExplorerTest::Dump() const {
  std::string out;
  const wxColour plain = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& parent, int depth) {
    // Each level needs its own cookie, or the recursion would disturb the enumeration of its
    // parent.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId n = tree->GetFirstChild(parent, cookie); n.IsOk(); n = tree->GetNextChild(parent, cookie)) {
      out += std::string(depth * 2, ' ') + tree->GetItemText(n).utf8_string();
      if (tree->IsBold(n)) out += " [bold]";
      const wxColour colour = tree->GetItemTextColour(n);
      if (colour.IsOk() && colour != plain) out += " " + colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
      out += " {" + ImageName(tree->GetItemImage(n)) + "}";
      if (tree->ItemHasChildren(n)) out += tree->IsExpanded(n) ? " +" : " -";
      out += "\n";
      walk(n, depth + 1);
    }
  };
  if (tree->GetRootItem().IsOk()) walk(tree->GetRootItem(), 0);
  return out;
}

// The names come in the fixed order of the add calls below, so a test can compare one string such
// as "delete down copy cut". A mismatch between button and menu is recorded as a failure, but the
// string is still returned.
std::string ExplorerTest::Enabled() const {
  std::string out;
  auto add = [&](bool on, const char* name) {
    if (!on) return;
    if (!out.empty()) out += " ";
    out += name;
  };
  wxMenu* menu = panel->contextMenu();
  // The buttons and their menu items go together.
  EXPECT_EQ(panel->deleteButton()->IsEnabled(), menu->IsEnabled(ProjectManagerPanel::ID_DELETE));
  EXPECT_EQ(panel->moveUpButton()->IsEnabled(), menu->IsEnabled(ProjectManagerPanel::ID_MOVE_UP));
  EXPECT_EQ(panel->moveDownButton()->IsEnabled(), menu->IsEnabled(ProjectManagerPanel::ID_MOVE_DOWN));
  EXPECT_TRUE(menu->IsEnabled(ProjectManagerPanel::ID_VIEW_CODE));
  EXPECT_TRUE(menu->IsEnabled(ProjectManagerPanel::ID_VIEW_DESIGN));
  add(panel->deleteButton()->IsEnabled(), "delete");
  add(panel->moveUpButton()->IsEnabled(), "up");
  add(panel->moveDownButton()->IsEnabled(), "down");
  add(menu->IsEnabled(ProjectManagerPanel::ID_COPY), "copy");
  add(menu->IsEnabled(ProjectManagerPanel::ID_CUT), "cut");
  add(menu->IsEnabled(ProjectManagerPanel::ID_PASTE), "paste");
  return out;
}

wxTreeItemId ExplorerTest::Node(const std::string& id) const {
  // The page is reached by the word "page", since OpenFixture gives it no id. An unknown id yields
  // an invalid item, to be tested with IsOk.
  TarnObjectPtr object = id == "page" ? page : Find(id);
  return object ? panel->NodeOf(object.get()) : wxTreeItemId();
}

wxPoint ExplorerTest::LabelPoint(const wxTreeItemId& node) const {
  // Scrolling comes first because it changes the rectangle. The centre of the label is then
  // converted, as the simulator takes screen coordinates.
  tree->EnsureVisible(node);
  wxRect rect;
  tree->GetBoundingRect(node, rect, true);
  return tree->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

wxPoint ExplorerTest::ButtonPoint(const wxTreeItemId& node) const {
  tree->EnsureVisible(node);
  wxRect rect;
  tree->GetBoundingRect(node, rect, true);
  const int y = rect.y + rect.height / 2;
  // Probes the row's middle pixel by pixel up to the label until the hit test reports this node's
  // button. The answer lies 2 pixels inside: a first hit at x = 19 gives 21.
  for (int x = 0; x < rect.x; ++x) {
    int flags = 0;
    wxTreeItemId hit = tree->HitTest(wxPoint(x, y), flags);
    if (hit == node && (flags & wxTREE_HITTEST_ONITEMBUTTON)) return tree->ClientToScreen(wxPoint(x + 2, y));
  }
  // Records a failure without stopping the test; the caller then gets the point (0, 0).
  ADD_FAILURE() << "no expand button found";
  return {};
}

void ExplorerTest::Click(const wxPoint& screen, int button) {
  wxUIActionSimulator sim;
  sim.MouseMove(screen);
  // Lets the pointer's move be handled before the button goes down.
  PumpEvents();
  sim.MouseClick(button);
  PumpEvents(5);
}

// Reads direct children from the model, as NodeLabels does from the tree; comparing both shows
// whether the explorer followed a change.
std::vector<std::string> ExplorerTest::ChildIds(const TarnObjectPtr& parent) const {
  std::vector<std::string> out;
  for (const auto& c : parent->Children()) out.push_back(c->Id());
  return out;
}

std::vector<std::string> ExplorerTest::NodeLabels(const wxTreeItemId& parent) const {
  std::vector<std::string> out;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId n = tree->GetFirstChild(parent, cookie); n.IsOk(); n = tree->GetNextChild(parent, cookie))
    out.push_back(tree->GetItemText(n).utf8_string());
  return out;
}

}  // namespace kestrel::test
