/*
 * Builds small project trees in memory, runs the upgrade steps on them and compares the values,
 * types and child order that come out. Most tests hand one step to RunTable, which makes a new
 * project for every row, or call the step directly on a tree from ProjectWith. Two further tests
 * go through OpenProject, where the stored version decides which steps run and in what sequence.
 * Results depend on the palette as well as the project: a conversion needs the new class to be in
 * it, and the first step changes the palette itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ProjectFixture.h"
#include "base/SafeSave.h"
#include "base/TarnBuild.h"
#include "model/object/PaletteLoader.h"
#include "model/project/Migrations.h"
#include "model/project/Persist.h"
#include "model/project/ProjectJson.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace kestrel::TarnLoader;
namespace fs = std::filesystem;

namespace {

// Project > Page > Form1 > the given children.
TarnObjectPtr ProjectWith(const Palette& palette, Json formChildren, Json form = Json::object(),
                          Json page = Json::object()) {
  // These keys are set after the caller's values came in, so they win over a "!type", "id" or
  // "children" given there. The form must be complete before it is put into the page, because the
  // array takes a copy of it.
  form["!type"] = "Form";
  form["id"] = "Form1";
  form["children"] = std::move(formChildren);
  page["!type"] = "Page";
  page["id"] = "Shop";
  page["children"] = Json::array({form});
  // No version is stored here. A step that sets one is checked by its number, while upgrade_jqm14
  // leaves the version alone and its table expects 10.
  Json project = {{"!type", "Project"}, {"children", Json::array({page})}};
  auto p = loadobject(project, palette, nullptr);
  // The tree comes from loadobject and not from OpenProject, so the form links are set here, each
  // Form being its own form. The conversion test later compares a button's Form() with Form1.
  for (const auto& o : walk_project(p))
    if (o->Kind() == BuiltinKind::Form) o->set_form(o);
  return p;
}

// Nested widgets go in through values, under "children", as Grid1 and G1 do below.
Json W(const char* type, const char* id, Json values = Json::object()) {
  values["!type"] = type;
  values["id"] = id;
  return values;
}

// Direct children only, in their order. Conversions can move a control among its siblings, so the
// tests compare whole lists and not just membership.
std::vector<std::string> ChildIds(const TarnObjectPtr& o) {
  std::vector<std::string> ids;
  for (const auto& c : o->Children()) ids.push_back(c->GetText("id"));
  return ids;
}

// One row of RunTable: the step runs on a project whose form holds a single widget of this type
// with the id W1. Names that are not listed in after are not checked.
struct StepCase {
  MigrationStep step;
  const char* type;
  Json before;  // the widget's values
  Json after;   // expected values (a null expects the name to be gone from the value map)
};

// gtest makes a new fixture object for each test, so what a step does to the palette or what the
// host records doesn't reach the next test. Rows within one test do share both.
class Migrations : public ::testing::Test {
 protected:
  Palette palette = MakeTestPalette();
  FakeHost host;

  // An ASSERT in here leaves only RunTable, not the calling test: the remaining rows are skipped,
  // but the test's later statements still run.
  void RunTable(const std::vector<StepCase>& cases, int version) {
    for (const auto& c : cases) {
      auto p = ProjectWith(palette, Json::array({W(c.type, "W1", c.before)}));
      c.step(p, palette, &host);
      EXPECT_EQ(p->GetProperty("version"), version);
      // Looked up by id after the step, so the check holds whether a conversion alters the object
      // or puts another in its place.
      auto w = FindById(p, "W1");
      ASSERT_TRUE(w) << c.before.dump();
      // The comparison includes the JSON type: "90" and 90 differ, so a row also tells whether a
      // step kept a string or made it a number.
      for (auto it = c.after.begin(); it != c.after.end(); ++it) {
        // GetProperty can answer with the class default for a name that isn't stored, so removal
        // can only be seen by asking for the stored value.
        if (it.value().is_null())
          EXPECT_FALSE(w->HasStoredValue(it.key())) << c.before.dump() << " " << it.key();
        else
          EXPECT_EQ(w->GetProperty(it.key()), it.value()) << c.before.dump() << " " << it.key();
      }
    }
  }
};

}  // namespace

// The size is copied only when scrolling counts as on and a scroll size is there. The text "false"
// counts as on, being non-empty, while the boolean false, 0 and "" count as off. A scrollheight of
// " 0 " is treated like a missing one, so height stays 100. The value is copied as it is: "90"
// remains text.
TEST_F(Migrations, Step0to1CopiesScrollSizesAndHidesTheirShadows) {
  RunTable(
      {
          {upgrade_project0to1,
           "Label",
           {{"scrolling", true}, {"scrollheight", 500}, {"height", 100}},
           {{"height", 500}}},
          {upgrade_project0to1,
           "Label",
           {{"scrolling", "false"}, {"scrollwidth", "90"}, {"width", 1}},
           {{"width", "90"}}},
          {upgrade_project0to1,
           "Label",
           {{"scrolling", false}, {"scrollheight", 500}, {"height", 100}},
           {{"height", 100}}},
          {upgrade_project0to1, "Label", {{"scrolling", 0}, {"scrollheight", 500}, {"height", 100}}, {{"height", 100}}},
          {upgrade_project0to1,
           "Label",
           {{"scrolling", "yes"}, {"scrollheight", " 0 "}, {"height", 100}},
           {{"height", 100}}},
          {upgrade_project0to1, "Label", {{"scrolling", "yes"}, {"height", 100}}, {{"height", 100}}},
          {upgrade_project0to1,
           "Label",
           {{"scrolling", ""}, {"scrollheight", 500}, {"height", 100}},
           {{"height", 100}}},
      },
      1);
  // The hiding is done on the palette's class and not on an object of the project, so it is read
  // from the palette's Form.
  auto p = ProjectWith(palette, Json::array());
  upgrade_project0to1(p, palette, &host);
  EXPECT_EQ((*palette.Find("Form")->Shadow("scrollheight"))["type"], "hidden");
  EXPECT_EQ((*palette.Find("Form")->Shadow("scrollwidth"))["type"], "hidden");
}

// The text property with the same backslash must come out unchanged: the step goes by which
// property it is, not by what the value looks like.
TEST_F(Migrations, Step1to2TurnsBackslashesOfFileNamesAround) {
  RunTable(
      {
          {upgrade_project1to2,
           "Label",
           {{"picture", "img\\a\\b.png"}, {"text", "a\\b"}},
           {{"picture", "img/a/b.png"}, {"text", "a\\b"}}},
          {upgrade_project1to2, "Label", {{"picture", ""}}, {{"picture", ""}}},
      },
      2);
  // The same on the page itself, since the table only covers a widget inside the form.
  auto p = ProjectWith(palette, Json::array(), {}, {{"backgroundimage", "x\\y.png"}});
  upgrade_project1to2(p, palette, &host);
  EXPECT_EQ(p->Children()[0]->GetProperty("backgroundimage"), "x/y.png");
}

TEST_F(Migrations, Step2to3FullScreenOfForms) {
  // Only the spelling "True" is changed, to "true"; "False" keeps its capital.
  for (auto [before, after] : {std::pair{"True", "true"}, std::pair{"true", "true"}, std::pair{"False", "False"}}) {
    auto p = ProjectWith(palette, Json::array({W("Label", "L", {{"fullScreen", "True"}})}), {{"fullScreen", before}});
    upgrade_project2to3(p, palette, &host);
    EXPECT_EQ(FindById(p, "Form1")->GetProperty("fullScreen"), after);
    EXPECT_EQ(FindById(p, "L")->GetProperty("fullScreen"), "True");  // forms only
    EXPECT_EQ(p->GetProperty("version"), 3);
  }
}

TEST_F(Migrations, Step3to4WithoutOldControlsAsksNothing) {
  DialogHost dialogs;
  // Button_jqm14 is already a new type and must not count as an old control. The page's theme "z"
  // shows that the page is left alone as well when nothing needs converting.
  auto p = ProjectWith(palette, Json::array({W("Label", "L1"), W("Button_jqm14", "B")}), {}, {{"theme", "z"}});
  upgrade_project3to4(p, palette, &dialogs);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(p->Children()[0]->GetProperty("theme"), "z");
  EXPECT_EQ(p->GetProperty("version"), 4);
}

TEST_F(Migrations, Step3to4ConvertsOldControlsToTheEndOfTheirParent) {
  DialogHost dialogs;
  auto p = ProjectWith(
      palette,
      Json::array({W("Label", "Label1"), W("Button", "Button1", {{"class", "tarnbutton"}}), W("Label", "Label2"),
                   W("Grid", "Grid1", {{"children", Json::array({W("Label", "Cell1"), W("Label", "Cell2")})}})}),
      {}, {{"backgroundimage", "tarn/images/backgroundStripes.png"}});
  // Taken before the step, because the converted button must keep the identity it had.
  std::string uuid = FindById(p, "Button1")->Uuid();
  upgrade_project3to4(p, palette, &dialogs);
  auto form = FindById(p, "Form1");
  // Moving Button1 alone to the end would give Label1, Label2, Grid1, Button1. Grid1 standing
  // after it shows that the grid is moved to the end too, although its type stays Grid.
  EXPECT_EQ(ChildIds(form), (std::vector<std::string>{"Label1", "Label2", "Button1", "Grid1"}));
  auto b = FindById(p, "Button1");
  EXPECT_EQ(b->Type(), "Button_jqm14");
  EXPECT_EQ(b->Uuid(), uuid);
  EXPECT_EQ(b->GetProperty("height"), "auto");
  EXPECT_EQ(b->GetProperty("padding"), "0");
  EXPECT_EQ(b->GetProperty("class"), "");
  EXPECT_EQ(b->GetProperty("theme"), "");
  // The new place in the tree must come with the right links: the button still knows its form, and
  // the grid's cells, checked below, have the grid as their parent.
  EXPECT_EQ(b->Form(), form);
  auto grid = FindById(p, "Grid1");
  EXPECT_EQ(grid->Type(), "Grid");
  EXPECT_EQ(ChildIds(grid), (std::vector<std::string>{"Cell1", "Cell2"}));
  EXPECT_EQ(grid->Children()[0]->Parent(), grid);
  auto page = p->Children()[0];
  // Page changes that go with a conversion: this page had no theme and gets "a", and its stripes
  // picture is dropped.
  EXPECT_EQ(page->GetProperty("theme"), "a");
  EXPECT_EQ(page->GetProperty("backgroundimage"), "");
}

// Each row gives an old type with the values its conversion rewrites. The text "true" in mini
// becomes "ui-mini", but the boolean true is kept. A fontSize of "12" is cleared beside the three
// other font values, yet kept when it stands alone. Scroll options are extended in front, so the
// old ones stay at the end of the list.
TEST_F(Migrations, UpgradeJqm14ChangesByOldType) {
  RunTable(
      {
          {upgrade_jqm14,
           "Button_jqm",
           {{"corners", "true"},
            {"icon", "none"},
            {"backgroundColor", "black"},
            {"mini", "true"},
            {"fontFamily", "Arial"},
            {"fontSize", "12"},
            {"fontStyle", "i"},
            {"fontWeight", "b"}},
           {{"corners", ""},
            {"height", "auto"},
            {"icon", ""},
            {"backgroundColor", ""},
            {"mini", "ui-mini"},
            {"fontFamily", ""},
            {"fontSize", ""},
            {"fontStyle", ""},
            {"fontWeight", ""}}},
          {upgrade_jqm14,
           "Button_jqm",
           {{"icon", "star"}, {"mini", true}, {"fontSize", "12"}},
           {{"icon", "star"}, {"mini", true}, {"fontSize", "12"}}},
          {upgrade_jqm14,
           "TextBox_jqm",
           {{"backgroundColor", "white"}, {"color", "black"}, {"mini", "true"}},
           {{"height", "auto"}, {"backgroundColor", "transparent"}, {"color", ""}, {"mini", "ui-mini"}}},
          {upgrade_jqm14,
           "Textarea_jqm",
           {{"color", "black"}, {"scroll_options", "bounce:true, zoom:false"}},
           {{"color", ""},
            {"height", "40px"},
            {"scroll_options", "mouseWheel:true, scrollbars:true, bounce:true, zoom:false"}}},
          {upgrade_jqm14, "FlipToggle_jqm", {}, {{"height", "auto"}, {"width", "auto"}}},
          {upgrade_jqm14, "Slider_jqm", {{"ThemeSlider", "b"}}, {{"height", "auto"}, {"ThemeSlider", ""}}},
          {upgrade_jqm14, "Select_jqm", {{"overlayTheme", "b"}}, {{"height", "auto"}, {"overlayTheme", ""}}},
          {upgrade_jqm14, "Checkbox_jqm", {}, {{"height", "auto"}}},
          {upgrade_jqm14,
           "TitleBar",
           {{"leftButtonStyle", "x"},
            {"leftButtonNames", "Back"},
            {"leftButtonName", "old"},
            {"rightButtonStyle", ""},
            {"rightButtonName", "old"}},
           {{"leftButtonName", "Back"}, {"rightButtonName", ""}, {"rightButtonIcon", "false"}}},
          {upgrade_jqm14, "Text", {}, {{"height", "auto"}}},
      },
      /*version untouched*/ 10);
  // RunTable doesn't look at the type, so the mapping from old to new names is checked apart, on
  // widgets without further values. Names with and without the _jqm ending can lead to the same
  // kind of new type.
  const std::pair<const char*, const char*> types[] = {{"Slider_jqm", "Slider_jqm14"},
                                                       {"TitleBar", "HeaderBar_jqm14"},
                                                       {"Text", "TextBox_jqm14"},
                                                       {"Textarea", "Textarea_jqm14"},
                                                       {"Checkbox_jqm", "Checkbox_jqm14"}};
  for (auto [old, made] : types) {
    auto p = ProjectWith(palette, Json::array({W(old, "W1")}));
    upgrade_jqm14(p, palette, &host);
    EXPECT_EQ(FindById(p, "W1")->Type(), made) << old;
  }
}

TEST_F(Migrations, UpgradeJqm14KeepsAControlWhoseNewTypeIsMissing) {
  auto p = ProjectWith(palette, Json::array({W("Panel_jqm", "R1"), W("Label", "L1")}));
  upgrade_jqm14(p, palette, &host);
  EXPECT_EQ(FindById(p, "R1")->Type(), "Panel_jqm");
  ASSERT_EQ(host.boxes.size(), 1u);  // the palette's message about the missing type
  EXPECT_NE(host.boxes[0].text.find("Panel_jqm14"), std::string::npos);
  // R1 is still first: a control that can't be converted also keeps its place, unlike the
  // converted ones that go to the end.
  EXPECT_EQ(ChildIds(FindById(p, "Form1")), (std::vector<std::string>{"R1", "L1"}));
}

TEST_F(Migrations, UpgradeJqm14OffersABackup) {
  TempDir dir;
  // The content is deliberately no JSON. The backup has to be a copy of the bytes on disk, not a
  // save of the project in memory.
  std::string file = dir.Write("My.project", "old file").string();
  // A different path is copied to, no choice means the dialog was cancelled, and choosing the
  // project file itself must not copy it onto itself.
  struct Case {
    std::optional<std::string> choice;
    bool copied;
  } cases[] = {{(dir.path() / "saved.project").string(), true}, {std::nullopt, false}, {file, false}};
  for (const auto& c : cases) {
    DialogHost dialogs;
    dialogs.choice = c.choice;
    auto p = ProjectWith(palette, Json::array({W("Button", "B1")}));
    // The step takes the dialog's folder and proposed name from this value: My.project gives
    // My_upgrade_backup.project.
    p->StoreValue("filename", file);
    upgrade_jqm14(p, palette, &dialogs);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].message, "Backup Your Project");
    EXPECT_EQ(dialogs.requests[0].folder, dir.str());
    EXPECT_EQ(dialogs.requests[0].defaultName, "My_upgrade_backup.project");
    EXPECT_EQ(dialogs.requests[0].wildcard, "Tarn/Kestrel Projects (*.project)|*.project");
    EXPECT_TRUE(dialogs.requests[0].confirmOverwrite);
    // The choice may be empty in the other cases, so it is only dereferenced here.
    if (c.copied) {
      EXPECT_EQ(ReadFile(*c.choice), "old file");
    }
    EXPECT_EQ(ReadFile(file), "old file");
    EXPECT_EQ(FindById(p, "B1")->Type(), "Button_jqm14");  // converted either way
  }
  // A host without file dialogs asks a question for the proposed name.
  FakeHost plain;
  // Yes accepts the proposed name, so the copy lands beside the project without a path being
  // chosen.
  plain.Answer(ANSWER_YES);
  auto p = ProjectWith(palette, Json::array({W("Button", "B1")}));
  p->StoreValue("filename", file);
  upgrade_jqm14(p, palette, &plain);
  ASSERT_EQ(plain.boxes.size(), 1u);
  EXPECT_EQ(ReadFile(dir.path() / "My_upgrade_backup.project"), "old file");
}

TEST_F(Migrations, Step4to5) {
  auto p = ProjectWith(
      palette,
      Json::array({W("Generic", "G1", {{"children", Json::array({W("Label", "In")})}}), W("RadioButton_jqm14", "R1")}),
      {{"width", "320"}, {"height", 480}}, {{"splashscreen", "{_tarndir}tarn/images/SplashScreen.png"}});
  upgrade_project4to5(p, palette, &host);
  auto form = FindById(p, "Form1");
  // The width was the text "320" and must arrive as a number; the numeric height is taken over as
  // it is.
  EXPECT_EQ(form->GetProperty("designWidth"), 320);
  EXPECT_EQ(form->GetProperty("designHeight"), 480);
  // G1 came before R1. Becoming a Container moves it to the end, and its own child goes with it.
  EXPECT_EQ(ChildIds(form), (std::vector<std::string>{"R1", "G1"}));
  EXPECT_EQ(FindById(p, "G1")->Type(), "Container");
  EXPECT_EQ(ChildIds(FindById(p, "G1")), std::vector<std::string>{"In"});
  EXPECT_EQ(FindById(p, "R1")->GetProperty("fontSize"), "16");
  EXPECT_EQ(p->Children()[0]->GetProperty("splashscreen"), "tarn/images/SplashScreen.png");
  EXPECT_EQ(p->GetProperty("version"), 5);

  // A width that isn't a whole number makes the step throw instead of falling back to some size.
  // The last part of OpeningAnOldProjectRunsEveryStepUpToTen shows what an opening makes of that.
  for (Json bad : {Json("100%"), Json(""), Json(12.5), Json(nullptr)}) {
    auto q = ProjectWith(palette, Json::array(), {{"width", bad}});
    EXPECT_ANY_THROW(upgrade_project4to5(q, palette, &host)) << bad.dump();
  }
}

TEST_F(Migrations, Steps5to10) {
  RunTable(
      {
          {upgrade_project5to6,
           "Label",
           {{"_borderscss", "x"}, {"_fontscss", "y"}, {"text", "t"}},
           {{"_borderscss", nullptr}, {"_fontscss", nullptr}, {"text", "t"}}},
      },
      6);
  // Only the exact text hidden='true' is turned into a style; hidden='false' passes through
  // untouched.
  RunTable(
      {
          {upgrade_project6to7, "Label", {{"hidden", "hidden='true'"}}, {{"hidden", "display:none; "}}},
          {upgrade_project6to7, "Label", {{"hidden", "hidden='false'"}}, {{"hidden", "hidden='false'"}}},
      },
      7);
  // Doubled braces become single ones and the placeholders get new names, for example {{"i":
  // "{spicon}"}} becomes {"i": "{icon}"}. For disablePWA, the text "true" and the boolean false
  // both end as "", while the text "false" stays.
  RunTable(
      {
          {upgrade_project7to8,
           "Label",
           {{"PWA_Manifest", "{{\"n\": \"{hstitle}\", \"d\": \"{spdesc}\", \"i\": \"{spicon}\"}}"},
            {"electronPackage", "{{\"a\": 1}}"},
            {"disablePWA", "true"}},
           {{"PWA_Manifest", "{\"n\": \"{title}\", \"d\": \"{description}\", \"i\": \"{icon}\"}"},
            {"electronPackage", "{\"a\": 1}"},
            {"disablePWA", ""}}},
          {upgrade_project7to8, "Label", {{"disablePWA", "false"}}, {{"disablePWA", "false"}}},
          {upgrade_project7to8, "Label", {{"disablePWA", false}}, {{"disablePWA", ""}}},
      },
      8);
  // The page's own electronPackage goes, so the class default shows again.
  auto p = ProjectWith(palette, Json::array(), {}, {{"electronPackage", "mine"}, {"electronMain", "{{x}}"}});
  upgrade_project8to9(p, palette, &host);
  auto page = p->Children()[0];
  EXPECT_FALSE(page->HasStoredValue("electronPackage"));
  EXPECT_EQ(page->GetProperty("electronPackage"), "{\"name\": \"{id}\"}");
  EXPECT_EQ(page->GetProperty("electronMain"), "{x}");
  // The default seen through GetProperty must not get into the record, or a save would fix it as
  // the page's own value.
  EXPECT_EQ(_persist(*page).record.contains("electronPackage"), false);
  EXPECT_EQ(p->GetProperty("version"), 9);

  const std::string A = "<preference name='AndroidWindowSplashScreenAnimatedIcon' value='www/{phoneGapSplash}' />";
  const std::string B = "<preference name='AndroidWindowSplashScreenBackground' value='{splashBackground}' />";
  const std::string C =
      "<preference name='AndroidWindowSplashScreenAnimatedIcon' value='resources/splashTemplate.png' />";
  // The first row repeats the A and B pair; one pair remains, with A replaced by C. The spaces
  // around the = of xmlns go and the icon gets the template path. The last row has A without B and
  // is left as it is.
  RunTable(
      {
          {upgrade_project9to10,
           "Label",
           {{"configxml",
             "<w xmlns = \"x\">\n<icon src='{icon}' />\n" + A + "\n" + B + "\n" + A + "\n" + B + "\n</w>"}},
           {{"configxml", "<w xmlns=\"x\">\n<icon src='resources/iconTemplate.png' />\n" + C + "\n" + B + "\n</w>"}}},
          {upgrade_project9to10, "Label", {{"configxml", A + "\n" + B}}, {{"configxml", C + "\n" + B}}},
          {upgrade_project9to10, "Label", {{"configxml", A}}, {{"configxml", A}}},
      },
      10);
}

// The whole road from an old file: opened, upgraded in memory, the file untouched.
TEST_F(Migrations, OpeningAnOldProjectRunsEveryStepUpToTen) {
  TempDir dir;
  Json rec = {{"!type", "Project"},
              {"version", 3},
              {"children", Json::array({Json{{"!type", "Page"},
                                             {"id", "Shop"},
                                             {"disablePWA", "true"},
                                             {"children", Json::array({W("Form", "Form1", {{"width", "320"}})})}}})}};
  std::string text = DumpJson(rec);
  std::string file = dir.Write("Old.project", text).string();
  auto p = OpenProject(file, palette, &host);
  // Two values stand for the run of steps: designWidth comes from step 4 to 5, and the emptied
  // disablePWA from step 7 to 8.
  EXPECT_EQ(p->GetProperty("version"), 10);
  EXPECT_EQ(FindById(p, "Form1")->GetProperty("designWidth"), 320);
  EXPECT_EQ(p->Children()[0]->GetProperty("disablePWA"), "");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(ReadFile(file), text);

  // A version 10 file runs nothing: an old value stays as it is.
  rec["version"] = 10;
  file = dir.Write("New.project", DumpJson(rec)).string();
  EXPECT_EQ(OpenProject(file, palette, &host)->Children()[0]->GetProperty("disablePWA"), "true");

  // A failing step makes the project unreadable.
  rec["version"] = 4;
  // With version 4 the first step to run is 4 to 5, which needs a whole number for the width and
  // throws on "wide".
  rec["children"][0]["children"][0]["width"] = "wide";
  file = dir.Write("Bad.project", DumpJson(rec)).string();
  EXPECT_THROW(OpenProject(file, palette, &host), ProjectFormatError);
}

// With the shipped toolbox, which has none of the old classes: an old
// project's controls are converted in their place, and a save and a second
// opening keep them.
TEST(MigrationsShippedToolbox, AVersion3ProjectKeepsItsOldControls) {
  TarnLoader::ToolboxLocations where{DataDir().string(), "", (DataDir() / "no-documents").string()};
  FakeHost quiet;
  auto loaded = TarnLoader::loadpalette("toolbox", where, &quiet);
  const Palette& palette = loaded.palette;
  // The precondition of this test: if the palette had the old class, the conversion checked below
  // would not be the one for classes it lacks.
  ASSERT_FALSE(palette.Find("Button_jqm"));
  TempDir dir;
  const std::string file = (dir.path() / "Old.project").string();
  // Each row checks one value, either set by the conversion or, like the value of Textarea and
  // Generic, carried over. Generic is converted by step 4 to 5 and the others by step 3 to 4, so
  // the project has to start at version 3.
  struct Case {
    const char* oldType;
    const char* newType;
    Json values;
    const char* key;  // a value the conversion sets
    Json expected;
  } cases[] = {
      {"Button_jqm", "Button_jqm14", {{"value", "Go"}, {"mini", "true"}}, "mini", "ui-mini"},
      {"TextBox_jqm",
       "TextBox_jqm14",
       {{"value", "typed"}, {"backgroundColor", "white"}},
       "backgroundColor",
       "transparent"},
      {"Text", "TextBox_jqm14", {{"value", "old text"}}, "height", "auto"},
      {"Textarea", "Textarea_jqm14", {{"value", "lines"}}, "value", "lines"},
      {"TitleBar", "HeaderBar_jqm14", {{"value", "Title"}}, "leftButtonName", ""},
      {"Generic", "Container", {{"value", "box"}}, "value", "box"},
  };
  Json kids = Json::array();
  int n = 0;
  for (const auto& c : cases) {
    Json r = c.values;
    r["!type"] = c.oldType;
    // The ids run from W1 to W6 in row order, which lets check find row i again as "W" plus i + 1.
    r["id"] = "W" + std::to_string(++n);
    r["children"] = Json::array();
    kids.push_back(r);
  }
  Json form = {{"!type", "Form"}, {"id", "Form1"}, {"children", kids}};
  Json page = {{"!type", "Page"}, {"id", "Shop"}, {"children", Json::array({form})}};
  Json project = {{"!type", "Project"}, {"version", 3}, {"children", Json::array({page})}};
  dir.Write("Old.project", DumpJson(project));

  FakeHost host;
  host.defaultAnswer = ANSWER_NO;  // no backup
  auto opened = TarnLoader::OpenProject(file, palette, &host);
  // Used for the upgraded project and again for the reopened one, so both must meet the same
  // expectations. A failed ASSERT leaves only the lambda.
  auto check = [&](const TarnObjectPtr& p, const char* when) {
    auto f = FindById(p, "Form1");
    ASSERT_TRUE(f) << when;
    // Must hold before the loop, which indexes the children by row.
    ASSERT_EQ(f->Children().size(), std::size(cases)) << when;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      const auto& w = f->Children()[i];  // in their old order
      EXPECT_EQ(w->Type(), c.newType) << when << " " << c.oldType;
      EXPECT_EQ(w->GetText("id"), "W" + std::to_string(i + 1)) << when;
      EXPECT_EQ(w->GetProperty(c.key), c.expected) << when << " " << c.oldType;
      // The conversion's marker may not stay on the control; the saved file is searched for the
      // same name further down.
      EXPECT_FALSE(w->HasStoredValue(OLD_TYPE)) << when;
    }
  };
  check(opened, "opened");
  // Compared with the build's constant and not with a literal 10, so this line follows when the
  // project version grows.
  EXPECT_EQ(opened->GetProperty("version"), TarnBuild::PROJECT_VERSION);
  Save(*opened, file);
  EXPECT_EQ(ReadFile(file).find(OLD_TYPE), std::string::npos);
  // A new host, so that anything the first opening asked doesn't count. No boxes here means the
  // saved project needs no backup question and reports no missing type.
  FakeHost again;
  check(TarnLoader::OpenProject(file, palette, &again), "reopened");
  EXPECT_TRUE(again.boxes.empty());
}
