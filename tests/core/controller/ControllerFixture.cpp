/*
 * Builds a temporary installation, points the build constants at it, and runs a controller there
 * with recording views and a recording frame. SetUp prepares the files and settings; a test then
 * calls Make, and RegisterViews after it, since the views need both the controller and the frame.
 * The fakes write to one shared log, so the order of calls across views can be checked. TearDown
 * takes the windows down before the controller and then restores the working directory and the
 * constants.
 */
#include "ControllerFixture.h"

#include <filesystem>

#include <wx/image.h>
#include <wx/statusbr.h>

#include "WxTestSupport.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {

FakeView::FakeView(wxWindow* parent, IDEController* c, std::string t, std::vector<std::string>& l,
                   std::vector<std::string> displayable)
    : IDEPanel(parent, c, {}, std::move(displayable), wxSize(400, 400), "FakeView"), tag(std::move(t)), log(l) {}

// The callback runs last, so it finds the call logged and the new selection already in place.
void FakeView::do_select(const Selection& s, const std::string& view) {
  Note("do_select:" + view);
  selections.push_back(s);
  _selection = s;
  if (onSelect) onSelect(*this);
}

Json FakeView::Message(const std::string& method, const MessageArgs& args) {
  Note("Message:" + method);
  Json answer;
  // An answer set up by the test in the table wins; other methods get the panel's default
  // behavior.
  if (table.Call(method, args, answer)) return answer;
  return IDEPanel::Message(method, args);
}

FakeFrame::FakeFrame(std::vector<std::string>& l) : wxFrame(nullptr, wxID_ANY, "Kestrel"), log(l) {
  CreateStatusBar(3);
}

Json FakeFrame::Message(const std::string& method, const MessageArgs& args) {
  log.push_back("frame:Message:" + method);
  Json answer;
  if (table.Call(method, args, answer)) return answer;
  // The frame has no default to fall back on, so a method missing from the table answers null.
  return nullptr;
}

std::string FakeFrame::Status(int field) const { return GetStatusBar()->GetStatusText(field).utf8_string(); }

void ControllerTest::SetUp() {
  saved_ = TarnBuild::Current();
  cwd_ = fs::current_path().string();
  // Image handlers are global to the process, so the PNG handler is added only if an earlier test
  // has not done so.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);

  const fs::path data = DataDir() / "toolbox";
  fs::create_directories(install.path() / "toolbox");
  for (const char* f :
       {"Project.json", "Page.json", "Form.json", "Code.json", "Container.json", "Button_jqm14.json", "Toolbox.json"})
    fs::copy_file(data / f, install.path() / "toolbox" / f);
  // copy_file fails when the target exists, so a fixture entry must not share a name with the
  // entries copied above.
  const fs::path fixture = SourceDir() / "tests" / "core" / "controller" / "fixture";
  for (const auto& e : fs::directory_iterator(fixture / "toolbox"))
    fs::copy_file(e.path(), install.path() / "toolbox" / e.path().filename());
  // The installation's 64-pixel logo as Button_bs4's icon, to be scaled to 16,
  // and its twists.
  fs::copy_file(InstallTree() / BUTTON_ICON, install.path() / "toolbox" / "button.png");
  fs::create_directories(install.path() / "images");
  for (const char* f : {"twist-closed.png", "twist-open.png"})
    fs::copy_file(InstallTree() / "images" / f, install.path() / "images" / f);
  fs::create_directories(install.path() / "locale" / "fr");
  fs::create_directories(install.path() / "locale" / "xx");
  fs::copy_file(fixture / "languages.csv", install.path() / "locale" / "languages.csv");
  fs::create_directory_symlink(DataDir() / "lang", install.path() / "lang");
  for (const char* f : {"tarn/tarn.js", "tarn/library/jquery/jquery.min.js", "tarn/library/jqm14/jquery.mobile.min.css",
                        "tarn/library/jqm14/jquery.mobile.min.js", "jsutils/design.js", "images/designscreen8.png",
                        "tarn/images/192.png"})
    install.Write(f, std::string("/* ") + f + " */");
  // Every runtime file the copied entries require, so that design
  // generations copy without complaint.
  for (const auto& e : fs::directory_iterator(install.path() / "toolbox")) {
    if (e.path().extension() != ".json") continue;
    // Parsing without exceptions turns malformed JSON into a discarded value, which is not an
    // object and is skipped below.
    Json entry = Json::parse(ReadFile(e.path()), nullptr, false);
    if (!entry.is_object() || !entry.contains("_requiredfiles")) continue;
    for (const auto& f : entry["_requiredfiles"]) {
      std::string name = f.get<std::string>();
      // The prefix is ten characters long; what follows it is looked up under the installation.
      // Files already there are kept.
      if (name.rfind("{_tarndir}", 0) == 0) name = name.substr(10);
      if (!fs::exists(install.path() / name)) install.Write(name, "/* " + name + " */");
    }
  }
  install.Write("tarn/library/pwa.js", "// {title} {version}\nvar contentToCache = {contentToCache}");

  // Starts from the saved constants, so those not set here keep their values.
  BuildConstants c = saved_;
  c.LEVEL = TarnBuild::REL;
  c.INSTALL_DIR = install.str();
  c.SAMPLES_DIR = (install.path() / "samples").string();
  TarnBuild::OverrideForTest(c);
  settings = Settings::getInstance();
}

IDEController& ControllerTest::Make() {
  controller = std::make_unique<IDEController>(settings, &host);
  // The real generator is wrapped, not replaced: designs are still generated while designRuns
  // counts the runs.
  auto real = controller->GetDesignGenerator();
  controller->SetDesignGenerator([this, real](IDEController& c) {
    ++designRuns;
    return real(c);
  });
  frame = new FakeFrame(log);
  controller->SetFrame(frame);
  return *controller;
}

void ControllerTest::RegisterViews() {
  proj = new FakeView(frame, controller.get(), "proj", log);
  prop = new FakeView(frame, controller.get(), "prop", log, {"TarnObject"});
  help = new FakeView(frame, controller.get(), "help", log, {"TarnObject"});
  tool = new FakeView(frame, controller.get(), "tool", log, {"TarnForm", "TarnCode", "TarnPage"});
  workPanel = new WorkPanel(frame, controller.get());
  Register("proj", proj);
  Register("prop", prop);
  Register("help", help);
  Register("tool", tool);
  Register("work", workPanel);
}

TarnObjectPtr ControllerTest::NewShop(const std::string& fileName) {
  fs::create_directories(work.path() / "new");
  controller->NewProject(Class("Project"), (work.path() / "new" / fileName).string());
  return controller->GetCurrent();
}

// Counts whole entries such as "proj:do_save"; part of an entry does not match.
std::size_t ControllerTest::Count(const std::string& entry) const {
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

void ControllerTest::TearDown() {
  // The views go first: they hold the controller, not the other way round.
  if (frame) frame->Destroy();
  // Destroy only schedules a top-level window for deletion. Handling events here lets the frame
  // and its child views go while the controller still exists.
  PumpEvents(1);
  controller.reset();
  std::error_code ec;
  // The error code keeps a failed change of directory from throwing, so the constants are restored
  // in any case.
  fs::current_path(cwd_, ec);
  TarnBuild::OverrideForTest(saved_);
}

}  // namespace kestrel::test
