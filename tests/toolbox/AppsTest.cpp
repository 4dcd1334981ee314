// Every component in a generated application, in headless Chromium: the page
// loads without a console error and the component's main event reaches the
// BASIC handler named after the control. And a design page holding one of
// each component, kept as a picture for a person to look at.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "ToolboxFixture.h"
#include "model/generate/ObjectGenerator.h"
#include "model/object/TarnObject.h"
#include "model/translator/Translator.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace test;

// One row of the table that drives both tests of the components' events: what to place on the
// form, and which user actions should lead to which handler.
struct Case {
  const char* type;
  const char* event;                            // the handler is <id>_<event>
  Json values;                                  // set on the control beside its id
  std::vector<std::vector<std::string>> steps;  // what the user does (drive.js)
};

// The control's id is its display name followed by 1.
const std::vector<Case>& Cases() {
  // Each step is a verb followed by its arguments, mostly a CSS selector and then a text or key.
  // Text fields are filled and then left with Tab, because a browser fires the change event when
  // the field loses focus. Popup and Modal are opened by script and waited for before the click,
  // since they start hidden. IFrame has no steps: its load event comes from the page itself.
  static const std::vector<Case> cases = {
      // jQuery Mobile 1.4
      {"Button_jqm14", "onclick", {}, {{"click", "#Button1"}}},
      {"TextBox_jqm14", "onchange", {}, {{"fill", "#TextBox1", "abc"}, {"press", "#TextBox1", "Tab"}}},
      {"Textarea_jqm14", "onchange", {}, {{"fill", "#Textarea1", "abc"}, {"press", "#Textarea1", "Tab"}}},
      {"HeaderBar_jqm14", "onclick", {{"leftButtonName", "Back"}}, {{"click", "#HeaderBar1_left"}}},
      {"FooterBar_jqm14", "onclick", {{"rightButtonName", "Next"}, {"top", 0}}, {{"click", "#FooterBar1_right"}}},
      {"Label_jqm14", "onclick", {}, {{"click", "#Label1"}}},
      {"Image_jqm14", "onclick", {{"src", "pic.png"}}, {{"click", "#Image1"}}},
      {"Select_jqm14", "onchange", {}, {{"select", "#Select1", "Two"}}},
      {"Checkbox_jqm14", "onchange", {}, {{"click", "label[for=Checkbox1]"}}},
      {"RadioButton_jqm14", "onchange", {}, {{"click", "label[for=RadioButton1_1]"}}},
      {"FlipToggle_jqm14", "onchange", {}, {{"click", "#FlipToggle1_outer .ui-flipswitch"}}},
      {"Slider_jqm14", "onchange", {}, {{"fill", "#Slider1", "70"}, {"press", "#Slider1", "Tab"}}},
      {"List_jqm14", "onclick", {}, {{"click", "#List1 li:nth-child(2) a"}}},
      {"Collapsible_jqm14", "onexpand", {}, {{"click", "#Collapsible1 .ui-collapsible-heading-toggle"}}},
      {"NavBar_jqm14", "onclick", {}, {{"click", "#NavBar1 li:nth-child(2) a"}}},
      {"Popup_jqm14",
       "onclose",
       {},
       {{"eval", "$('#Popup1').popup('open')"}, {"wait", "#Popup1_close"}, {"click", "#Popup1_close"}}},
      // Bootstrap 5
      {"Button_bs5", "onclick", {}, {{"click", "#Button1"}}},
      {"Input_bs5", "onchange", {}, {{"fill", "#Input1", "abc"}, {"press", "#Input1", "Tab"}}},
      {"Textarea_bs5", "onchange", {}, {{"fill", "#Textarea1", "abc"}, {"press", "#Textarea1", "Tab"}}},
      {"Select_bs5", "onchange", {}, {{"select", "#Select1", "Two"}}},
      {"Checkbox_bs5", "onchange", {}, {{"click", "#Checkbox1"}}},
      {"Switch_bs5", "onchange", {}, {{"click", "#Switch1"}}},
      {"Card_bs5", "onclick", {}, {{"click", "#Card1"}}},
      {"Alert_bs5", "onclick", {}, {{"click", "#Alert1"}}},
      {"Badge_bs5", "onclick", {}, {{"click", "#Badge1"}}},
      {"Navbar_bs5", "onclick", {}, {{"click", "#Navbar1_items li:nth-child(2) a"}}},
      {"Jumbotron_bs5", "onclick", {{"buttonText", "Go"}}, {{"click", "#Jumbotron1_button"}}},
      {"Progress_bs5", "onclick", {}, {{"click", "#Progress1_outer"}}},
      {"Modal_bs5",
       "onclick",
       {},
       {{"eval", "bootstrap.Modal.getOrCreateInstance(document.getElementById('Modal1')).show()"},
        {"wait", "#Modal1_ok"},
        {"click", "#Modal1_ok"}}},
      {"Image_bs5", "onclick", {{"src", "pic.png"}}, {{"click", "#Image1"}}},
      {"Table_bs5", "onclick", {}, {{"click", "#Table1 tbody tr:nth-child(2) td:nth-child(2)"}}},
      // Plain HTML
      {"Label", "onclick", {}, {{"click", "#Label1"}}},
      {"Button", "onclick", {}, {{"click", "#Button1"}}},
      {"TextBox", "onchange", {}, {{"fill", "#TextBox1", "abc"}, {"press", "#TextBox1", "Tab"}}},
      {"Image", "onclick", {{"src", "pic.png"}}, {{"click", "#Image1"}}},
      {"Grid", "onclick", {}, {{"click", "#Grid1"}}},
      {"Container", "onclick", {}, {{"click", "#Container1"}}},
      {"HTMLview", "onclick", {}, {{"click", "#HTMLview1"}}},
      {"IFrame", "onload", {{"src", "inner.html"}}, {}},
      {"Canvas", "onclick", {}, {{"click", "#Canvas1"}}},
      {"Audio", "onplay", {{"src", "tone.wav"}}, {{"eval", "document.getElementById('Audio1').play()"}}},
      {"Video", "onplay", {{"src", "tone.wav"}}, {{"eval", "document.getElementById('Video1').play()"}}},
  };
  return cases;
}

// Half a second of silence as 8-bit mono PCM.
std::string SilentWav() {
  // 4000 samples at 8000 a second last half a second; with one byte a sample, 4000 is also the
  // size of the data in bytes.
  const uint32_t rate = 8000, samples = 4000;
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) {
    // RIFF numbers are little-endian, so the lowest byte goes first: 8000 is 0x1F40 and is written
    // as 40 1F 00 00.
    for (int i = 0; i < 4; ++i) w.push_back(char((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](uint16_t v) {
    w.push_back(char(v & 0xff));
    w.push_back(char(v >> 8));
  };
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header and 4000 of data
  // make 4036, in a file of 4044.
  u32(36 + samples);
  w += "WAVEfmt ";
  // The format fields must follow in this order: chunk length 16, format 1 for PCM, one channel,
  // sample rate, bytes a second, bytes a frame, bits a sample. Bytes a second equal the rate
  // because a frame is one byte.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  w += "data";
  u32(samples);
  // 8-bit PCM is unsigned, so silence is the middle value 0x80, not zero.
  w.append(samples, char(0x80));
  return w;
}

// Files the cases name, in the project folder.
void WriteProjectFiles(const fs::path& dir) {
  fs::copy_file(InstallTree() / "toolbox" / "Image.png", dir / "pic.png", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "inner.html") << "<!DOCTYPE html><title>inner</title><p>inside</p>";
  // Binary mode keeps the bytes as they are; the temporary stream closes, and so flushes, at the
  // end of the statement.
  std::ofstream(dir / "tone.wav", std::ios::binary) << SilentWav();
}

// For example, "Button1" and "onclick" give Button1_onclick, the Sub that the test's BASIC script
// defines.
std::string Handler(const std::string& id, const std::string& event) { return id + "_" + event; }

class ToolboxApps : public ::testing::Test {
 protected:
  // One tool service serves the whole suite, so its start is paid once. Tests reach it through
  // translator(), which builds a new client on the same port each time.
  static void SetUpTestSuite() { service_ = new ToolServiceChild; }
  static void TearDownTestSuite() { delete service_; }
  std::shared_ptr<ICodeTranslator> translator() const {
    return std::make_shared<ServiceTranslator>(std::make_shared<Translator>(service_->port()));
  }
  static ToolServiceChild* service_;
};
ToolServiceChild* ToolboxApps::service_ = nullptr;

// Checks the table both ways: a component without a row fails here, so a new one cannot go
// untested, and a row must name a class of the palette whose event is declared with type "js".
TEST_F(ToolboxApps, TheTableCoversEveryComponent) {
  std::set<std::string> covered;
  for (const auto& c : Cases()) covered.insert(c.type);
  for (const auto& cls : Components()) EXPECT_TRUE(covered.count(cls->Name())) << cls->Name();
  for (const auto& c : Cases()) {
    auto cls = Installed().loaded.palette.Find(c.type);
    ASSERT_TRUE(cls) << c.type;
    const Json* sh = cls->Shadow(c.event);
    ASSERT_TRUE(sh) << c.type << " " << c.event;
    EXPECT_EQ((*sh)["type"], "js") << c.type << " " << c.event;
  }
}

// Builds and deploys one application per row, then runs them all in a single browser driver call
// and checks the results. Deployment comes first for all rows because the driver takes the
// complete job list from one file.
TEST_F(ToolboxApps, EveryComponentLoadsAndItsMainEventReachesTheBasicHandler) {
  // The message after << is evaluated only on failure, so front() is not called on an empty list.
  ASSERT_TRUE(Installed().boxes.empty()) << Installed().boxes.front();
  TempDir work;
  Json jobs = Json::array();
  std::vector<std::unique_ptr<App>> apps;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.type);
    auto cls = Installed().loaded.palette.Find(c.type);
    ASSERT_TRUE(cls);
    // Must agree with the selectors in the table: a row that clicks #Button1 relies on the display
    // name being "Button".
    const std::string id = cls->GetText("_displayname") + "1";
    const std::string handler = Handler(id, c.event);
    // Each application gets a folder named after its type, as several types share a display name
    // and so an id. The handler does nothing but log its own name, which goes into the job too.
    auto app =
        MakeApp(work.path() / c.type, "Sub " + handler + "(a, b)\n  console.log(\"hit " + handler + "\")\nEnd Sub\n");
    WriteProjectFiles(app->projectDir);
    // A copy, since the table is shared by the tests. A row with empty values holds a null here,
    // which turns into an object when the id is set.
    Json values = c.values;
    values["id"] = id;
    app->form->append_child(MakeObject(c.type, values));
    Generator gen(app->controller, translator(), Installed().loaded.meta, InstallTree().string());
    auto out = gen.Deploy();
    ASSERT_TRUE(out);
    // A message box during generation fails the test but lets the remaining rows go on.
    for (const auto& b : app->controller.host.boxes) ADD_FAILURE() << b.text;
    // Kept below our own folder while the browser runs.
    const fs::path site = work.path() / c.type / "site";
    fs::copy(*out, site, fs::copy_options::recursive);
    fs::remove_all(*out);
    jobs.push_back({{"name", c.type},
                    {"url", "file://" + (site / "index.html").string()},
                    {"handler", handler},
                    {"steps", Json(c.steps)}});
    apps.push_back(std::move(app));
  }
  // The page of the shipped toolbox must load the runtime and start the app,
  // which shows the first form; until it does no control can be reached.
  const std::string index = ReadFile(work.path() / Cases().front().type / "site" / "index.html");
  ASSERT_NE(index.find("tarn/tarn.js"), std::string::npos) << "the page does not load the runtime";
  ASSERT_NE(index.find("Tarn.startApp("), std::string::npos) << "the page does not start the app";
  Json results = RunDriver(jobs, work.path());
  // Without this, a result the driver left out would pass unnoticed, as the loop below only sees
  // those that came back.
  ASSERT_EQ(results.size(), Cases().size());
  for (const auto& r : results) {
    SCOPED_TRACE(r["name"].get<std::string>());
    EXPECT_EQ(r["failure"], "");
    EXPECT_EQ(r["errors"], Json::array());
    // Exactly one: zero means the event never reached BASIC, and two that it was delivered twice.
    EXPECT_EQ(r["hits"], 1) << "calls of the handler";
  }
}

const char* ShowForms = "document.querySelectorAll('.tarn-form').forEach(function(f) { f.style.display = 'block'; })";

// One of each component on a form, laid out in a grid of cells.
TEST_F(ToolboxApps, ADesignPageWithEveryComponentRenders) {
  TempDir work;
  auto app = MakeApp(work.path(), "");
  WriteProjectFiles(app->projectDir);
  const int cellW = 330, cellH = 190, columns = 4;
  auto comps = Components();
  app->form->StoreValue("width", cellW * columns);
  // Adding columns - 1 rounds the row count up: 10 components in 4 columns give 13 / 4 = 3 rows, a
  // height of 570.
  app->form->StoreValue("height", cellH * int((comps.size() + columns - 1) / columns));
  app->form->StoreValue("fullScreen", "false");
  int i = 0;
  for (const auto& cls : comps) {
    // The index runs along the rows: number 5 is in column 1 of row 1, so it stands at left 340,
    // top 200. The 10 pixels keep it off the cell's edge.
    Json v = {{"id", app->project->UniqueId(cls->GetText("_displayname"), true)},
              {"left", (i % columns) * cellW + 10},
              {"top", (i / columns) * cellH + 10}};
    const Json* width = cls->FindAttribute("width");
    // A width that is not a number, or is over 310, becomes 310 so the component stays inside its
    // cell. The height below is cut to 170 only when it is a larger number; other kinds of height
    // are left alone.
    if (width && (!width->is_number() || width->get<int>() > cellW - 20)) v["width"] = cellW - 20;
    const Json* height = cls->FindAttribute("height");
    if (height && height->is_number() && height->get<int>() > cellH - 20) v["height"] = cellH - 20;
    // Image components get the picture copied above; others with a src get an empty one, so they
    // load no file.
    if (cls->FindAttribute("src")) v["src"] = cls->Name().find("Image") != std::string::npos ? "pic.png" : "";
    app->form->append_child(MakeObject(cls->Name(), v));
    ++i;
  }
  Generator gen(app->controller, translator(), Installed().loaded.meta, InstallTree().string());
  auto out = gen.Deploy({.design = true});
  ASSERT_TRUE(out);
  // Only messages that mention tarn/library fail the test; others are let through.
  for (const auto& b : app->controller.host.boxes) EXPECT_EQ(b.text.find("tarn/library"), std::string::npos) << b.text;
  ObjectGenerator og(translator(), &app->controller.host, app->projectDir.string());
  // Written into the deployed folder, so that relative paths in the page resolve against the files
  // generated there.
  const fs::path pageFile = fs::path(*out) / (app->form->Uuid() + ".html");
  std::ofstream(pageFile) << og.PageDesignForm(*app->page, *app->form);
  const fs::path picture = ArtifactDir() / "toolbox-design-page.png";
  // The artifacts folder outlasts the run, so an older picture must go first, or the existence
  // check at the end could pass on it.
  fs::remove(picture);
  // The viewport is 1340 wide, the form's 1320 and 20 to spare.
  Json results = RunDriver(Json::array({{{"name", "design"},
                                         {"url", "file://" + pageFile.string()},
                                         {"viewport", {{"width", cellW * columns + 20}, {"height", 800}}},
                                         // What the editor's design script does with the form.
                                         {"steps", Json::array({Json::array({"eval", ShowForms})})},
                                         {"screenshot", picture.string()}}}),
                           work.path());
  EXPECT_EQ(results[0]["failure"], "");
  EXPECT_EQ(results[0]["errors"], Json::array());
  EXPECT_TRUE(fs::exists(picture));
  fs::remove_all(*out);
}

}  // namespace
}  // namespace kestrel
