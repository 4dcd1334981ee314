/*
 * Checks code completion from its input files to the members offered. After the CSV reader, a
 * model is filled from associations, member rows and palette classes, then asked about chains of
 * names such as window, document, body against a project tree. The first fixture writes small
 * files and builds the palette and tree, but leaves loading to each test. The last one runs the
 * same model over the shipped data and toolbox, where the data must load without warnings and
 * refer only to types that have records.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "model/code/Completion.h"
#include "model/code/Csv.h"
#include "model/host/Host.h"
#include "model/object/PaletteLoader.h"

namespace kestrel {
namespace {

using Strings = std::vector<std::string>;
using Desc = std::optional<std::string>;

TEST(ParseCsv, ReadsTheCommonDialect) {
  // A blank line gives an empty row instead of vanishing, which keeps row numbers in step with
  // such lines, while a final line break adds no row. Blanks around a field are kept. Quotes
  // enclose a field only when they open it; in the middle they are plain characters.
  const std::vector<std::pair<std::string, std::vector<CsvRow>>> cases{
      {"a,b,c\n", {{"a", "b", "c"}}},
      {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"\n\na\n", {{}, {}, {"a"}}},
      {"a,,\n", {{"a", "", ""}}},
      {" a , b ", {{" a ", " b "}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
      {"\"two\nlines\",z", {{"two\nlines", "z"}}},
      {"in\"side,q", {{"in\"side", "q"}}},
  };
  for (const auto& [text, rows] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseCsv(text), rows);
  }
}

// Each association leads from a global name to a type, and each superclass entry lists the types
// whose members are added. Shadowed is also the id of an object in the tree, Nowhere leads to a
// type without a record, and Lonely has supertypes but no rows.
const char* kYaml =
    "associations:\n"
    "  window: Window\n"
    "  Shadowed: Window\n"
    "  emptyAssoc: ''\n"
    "  Nowhere: Missing\n"
    "superclasses:\n"
    "  Window: [EventTarget, Missing]\n"
    "  Lonely: [Window]\n";

// The columns are type, member, the member's own type and description; the last two may be left
// off. The second alert row repeats a member on purpose, and the row order matters because tests
// name rows 12 and 13 by number.
const char* kCsv =
    "Window,document,Document,The page\n"
    "Window,alert,,Shows a message\n"
    "Window,Value,,Upper\n"
    "Window,value,,lower\n"
    "Window,bare\n"
    "Window,alert,,Replaced in place\n"
    "Document,body,Element,Body element\n"
    "Document,title\n"
    "EventTarget,addEventListener,,Adds a listener\n"
    "EventTarget,alert,,Also on the supertype\n"
    "Element,style,Style,Inline style\n"
    "\n"
    "OnlyType\n"
    "\"Quoted, type\",member,,\"A \"\"quoted\"\" description, with comma\"\n"
    "MyButton,extra,,From the rows\n";

// A palette class with every kind of completion hint.
PaletteClassPtr MakeButtonClass(const Palette& palette) {
  // A name with a leading underscore is the shadow that describes the property of the same name.
  // It can give a description, a type for the next step of a chain, another display name, or
  // acignore to hide the property. caption is described in both _acprops and its shadow, to show
  // which one wins.
  Json attributes = {
      {"_type", "MyButton"},
      {"_actypes", {"Element"}},
      {"_acprops", {{"caption", {{"desc", "from _acprops"}, {"actype", "X"}}}, {"onlyAcprops", {{"desc", "d"}}}}},
      {"caption", ""},
      {"_caption", {{"desc", "from the shadow"}, {"actype", "Style"}}},
      {"secret", ""},
      {"_secret", {{"desc", "hidden"}, {"acignore", true}}},
      {"label", ""},
      {"_label", {{"display", "text"}, {"desc", {"Shown", "text"}}}},
      {"plain", 0},
      {"emptyShadowed", ""},
      {"_emptyShadowed", Json::object()},
  };
  return PaletteClass::Make("MyButton", {palette.Find("TarnWidget")}, attributes);
}

TarnObjectPtr MakeObject(const Palette& palette, const std::string& type, const std::string& id) {
  auto object = TarnObject::Create(palette.Find(type));
  object->SetProperty("id", id);
  return object;
}

class CompletionTest : public ::testing::Test {
 protected:
  // The order matters: MyButton takes TarnWidget from the built-in palette as its base, and it
  // must be in the palette before objects of that type are made. The files are written here too,
  // so that Load finds them.
  void SetUp() override {
    dir.Write("lang/autocomplete.js", kYaml);
    dir.Write("lang/autocomplete.csv", kCsv);
    palette = Palette::WithBuiltins();
    palette.Add(MakeButtonClass(palette));
    project = MakeObject(palette, "TarnProject", "project");
    auto page = MakeObject(palette, "TarnPage", "page");
    auto form = MakeObject(palette, "TarnForm", "Form1");
    project->append_child(page);
    page->append_child(form);
    form->append_child(MakeObject(palette, "MyButton", "Button1"));
    form->append_child(MakeObject(palette, "MyButton", "Shadowed"));
    form->append_child(MakeObject(palette, "TarnWidget", "button1"));  // later in the walk
  }
  // Kept out of SetUp so that a test can first install a log capture or a translator, both of
  // which must be in place while the files are read.
  void Load() { model.InitAutoComplete((dir.path() / "lang").string(), palette); }

  test::TempDir dir;
  Palette palette;
  TarnObjectPtr project;
  CompletionModel model;
};

TEST_F(CompletionTest, LooksUpMembersAlongTheChain) {
  Load();
  struct Case {
    Strings names;
    Strings members;
    Desc desc;
  };
  // Names are sorted ignoring case, with Value before value when they differ only in that. alert
  // appears once although EventTarget has it too, and the supertype Missing, which has no record,
  // adds nothing.
  const Strings windowMembers{"addEventListener", "alert", "bare", "document", "Value", "value"};
  // Each name after the first is looked up as a member of the type reached so far, and that
  // member's own type leads on. {"window", "document"} reaches Document and so lists body and
  // title, while the description is that of the document member itself. alert has no type, so a
  // further name after it finds nothing.
  const std::vector<Case> cases{
      {{}, {}, std::nullopt},
      {{"window"}, windowMembers, std::nullopt},
      {{"Window"}, {}, std::nullopt},               // associations are exact in case
      {{"Shadowed"}, windowMembers, std::nullopt},  // the association wins over the object
      {{"window", "document"}, {"body", "title"}, "The page"},
      {{"window", "document", "body"}, {"style"}, "Body element"},
      {{"window", "alert"}, {}, "Replaced in place"},
      {{"window", "alert", "x"}, {}, std::nullopt},
      {{"window", "missing"}, {}, std::nullopt},
      {{"window", "document", "title"}, {}, std::nullopt},
      {{"emptyAssoc"}, {}, std::nullopt},
      {{"Nowhere"}, {}, std::nullopt},
      {{"Button1", "caption"}, {}, "from the shadow"},  // Style has no record
      // The built-in form's names are the model's own: none reaches run time.
      {{"FORM1"}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.names));
    AutoList list = model.GetAutoList(c.names, project);
    EXPECT_EQ(list.names, c.members);
    EXPECT_EQ(list.desc, c.desc);
  }
}

TEST_F(CompletionTest, PaletteClassesOfferTheirPropertiesByTheirShadows) {
  Load();
  // Must stop the test on failure, since at() throws for a missing key.
  ASSERT_TRUE(model.auto_objs.count("MyButton"));
  const ACObject& button = model.auto_objs.at("MyButton");
  EXPECT_EQ(button.actypes, Strings{"Element"});
  // An empty optional means that the name must not be offered. extra comes from a CSV row for
  // MyButton, so rows and palette hints end up in one record; label is offered only under its
  // display name, text.
  const std::vector<std::pair<std::string, std::optional<ACItem>>> members{
      {"extra", ACItem("From the rows", std::nullopt)},
      {"caption", ACItem("from the shadow", "Style")},
      {"onlyAcprops", ACItem("d", std::nullopt)},
      {"secret", std::nullopt},
      {"text", ACItem("Shown\ntext", std::nullopt)},
      {"label", std::nullopt},
      // Names without a shadow, the code and its cache are not offered.
      {"plain", std::nullopt},
      {"emptyShadowed", std::nullopt},
      {"script", std::nullopt},
      {"cached_js", std::nullopt},
      {"cached_js_script_hash", std::nullopt},
      {"children", std::nullopt},
  };
  for (const auto& [name, item] : members) {
    SCOPED_TRACE(name);
    const ACItem* found = button.acprops.Find(name);
    // Found and expected must agree before the next step, which also guarantees that item holds a
    // value when it is dereferenced.
    ASSERT_EQ(found != nullptr, item.has_value());
    if (found) {
      EXPECT_EQ(*found, *item);
    }
  }
  // The first object in walk order whose id matches ignoring case decides.
  AutoList list = model.GetAutoList({"BUTTON1"}, project);
  EXPECT_EQ(GetWidgetType("BUTTON1", project), "MyButton");
  // style is not a member of MyButton itself: it comes from Element, named in _actypes. text is
  // the class's own.
  EXPECT_NE(std::find(list.names.begin(), list.names.end(), "style"), list.names.end());
  EXPECT_NE(std::find(list.names.begin(), list.names.end(), "text"), list.names.end());
  EXPECT_EQ(GetWidgetType("nobody", project), std::nullopt);
  // Without a project there is no tree to walk, so the result is empty even for an id that the
  // fixture uses.
  EXPECT_EQ(GetWidgetType("Button1", nullptr), std::nullopt);
  EXPECT_EQ(CleanClassName(*project), "TarnProject");
}

TEST_F(CompletionTest, RowsAreTakenAsTheyStandAndShortRowsAreLogged) {
  test::LogCapture log;
  Load();
  // Supertypes come with a type's first row; named types without rows get none.
  EXPECT_EQ(model.auto_objs.at("Window").actypes, (Strings{"EventTarget", "Missing"}));
  // A superclass entry alone creates no record; only a row or a palette class does.
  EXPECT_FALSE(model.auto_objs.count("Lonely"));
  EXPECT_EQ(model.auto_objs.at("Document").acprops.Find("title")->desc, std::nullopt);
  EXPECT_EQ(model.auto_objs.at("Quoted, type").acprops.Find("member")->desc, "A \"quoted\" description, with comma");
  // Rows are counted from 1 and blank ones are included: the empty line is row 12 and OnlyType,
  // which has no member, is row 13.
  EXPECT_TRUE(log.Contains("row 12"));
  EXPECT_TRUE(log.Contains("row 13"));
  // The record keeps its members in row order; sorting happens only in the list that GetAutoList
  // returns, where addEventListener comes first.
  EXPECT_EQ(model.auto_objs.at("Window").acprops.Items().front().first, "document");
}

std::string Bracketed(const std::string& text) { return "[" + text + "]"; }

TEST_F(CompletionTest, DescriptionsOfTheRowsAreTranslated) {
  SetTranslator(&Bracketed);
  Load();
  // The translator is global, so it is removed before the checks and cannot affect later tests.
  // The bracketed text found afterwards shows that translation happens while loading, not at
  // lookup.
  SetTranslator(nullptr);
  EXPECT_EQ(model.GetAutoList({"window", "alert"}, project).desc, "[Replaced in place]");
  // A row without a description stays without one instead of giving the translator's "[]".
  EXPECT_EQ(model.auto_objs.at("Window").acprops.Find("bare")->desc, std::nullopt);
}

TEST_F(CompletionTest, MissingOrBrokenFilesLeaveWhatCouldBeRead) {
  struct Case {
    std::string yaml;
    bool csv;
    std::size_t associations;
    std::string logged;
  };
  // An empty yaml text means that no associations file is written, and csv tells whether the rows
  // file is. A file with only one of the two maps still gives that one: "{a: A}" counts as one
  // association although superclasses is missing.
  const std::vector<Case> cases{
      {"", false, 0, "Completion members not loaded"},
      {"associations: {a: A}\n", true, 1, "no \"superclasses\" map"},
      {"superclasses: {}\n", true, 0, "no \"associations\" map"},
      {"associations: [unclosed\n", true, 0, "Completion associations not loaded"},
      {"- just\n- a list\n", true, 0, "is not a map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    test::TempDir other;
    if (!c.yaml.empty()) other.Write("autocomplete.js", c.yaml);
    if (c.csv) other.Write("autocomplete.csv", kCsv);
    test::LogCapture log;
    // A new model for each case, so that nothing read in an earlier one is counted.
    CompletionModel m;
    m.InitAutoComplete(other.str(), palette);
    EXPECT_EQ(m.auto_assoc.size(), c.associations);
    // Palette classes do not depend on either file, so their records exist even when both are
    // missing.
    EXPECT_TRUE(m.auto_objs.count("MyButton"));
    EXPECT_EQ(m.auto_objs.count("Window"), c.csv ? 1u : 0u);
    EXPECT_TRUE(log.Contains(c.logged));
  }
}

TEST(CompletionRecords, PrintThemselvesForLogs) {
  EXPECT_EQ(ACItem().ToString(), "ACItem(desc=None, actype=None)");
  ACObject object;
  object.actypes = {"A", "B"};
  object.acprops.Set("x", ACItem("d", "T"));
  // Supertypes and member names are quoted, but descriptions and types are not; a missing value
  // prints as None, as above.
  EXPECT_EQ(object.ToString(), "ACObject(actypes=['A', 'B'], acprops={'x': ACItem(desc=d, actype=T)})");
}

// The shipped completion data over the shipped toolbox.
class ShippedCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loaded = TarnLoader::loadpalette(
        "toolbox", {test::DataDir().string(), (test::DataDir() / "no-user-toolbox").string(), ""}, &host);
    // Created after the toolbox is loaded, so only messages from loading the completion data are
    // captured. The lines are copied out because the capture ends with this function.
    test::LogCapture log(log::Level::Warning);
    model.InitAutoComplete((test::DataDir() / "lang").string(), loaded.palette);
    warnings = log.lines();
  }
  // Declared before loaded and therefore destroyed after it, since loading is given this host's
  // address.
  test::FakeHost host;
  TarnLoader::LoadedPalette loaded;
  CompletionModel model;
  Strings warnings;
};

bool Has(const Strings& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(ShippedCompletionTest, LoadsCleanlyAndNamesOnlyKnownTypes) {
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  // Gathers type names from associations, supertypes and member types. A name without a record
  // would not fail at run time; the chain would just offer nothing, as Nowhere does in the small
  // data.
  std::set<std::string> named;
  for (const auto& [name, type] : model.auto_assoc) named.insert(type);
  for (const auto& [type, record] : model.auto_objs) {
    named.insert(record.actypes.begin(), record.actypes.end());
    for (const auto& [member, item] : record.acprops.Items())
      if (item.actype) named.insert(*item.actype);
  }
  for (const auto& type : named) EXPECT_TRUE(model.auto_objs.count(type)) << type << " has no record";
}

TEST_F(ShippedCompletionTest, WidgetsAndGlobalObjectsOfferTheirMembers) {
  auto project = MakeObject(loaded.palette, "TarnProject", "p");
  auto form = MakeObject(loaded.palette, "Form", "Form1");
  project->append_child(form);
  for (const char* type :
       {"Button_jqm14", "TextBox_jqm14", "Textarea_jqm14", "HeaderBar_jqm14", "Container", "Grid", "Form"}) {
    SCOPED_TRACE(type);
    // Leaves the whole test, not just this round, before an object is made from a class that is
    // not there.
    ASSERT_TRUE(loaded.palette.Find(type));
    // The prefix gives each object its own id, so a lookup cannot meet an earlier object, Form1
    // included.
    std::string id = std::string("my") + type;
    form->append_child(MakeObject(loaded.palette, type, id));
    Strings members = model.GetAutoList({id}, project).names;
    EXPECT_TRUE(Has(members, "addEventListener"));  // from the supertype
    EXPECT_TRUE(Has(members, "id"));
  }
  // A form is its element: ChangeForm shows it, it has no show of its own.
  EXPECT_FALSE(Has(model.GetAutoList({"Form1"}, project).names, "show"));
  form->append_child(MakeObject(loaded.palette, "Label", "Label2"));
  const Strings label = model.GetAutoList({"Label2"}, project).names;
  EXPECT_TRUE(Has(label, "textContent"));
  EXPECT_FALSE(Has(label, "value")) << "a label's text is its textContent at run time";
  EXPECT_FALSE(Has(label, "cached_js"));
  EXPECT_TRUE(Has(model.GetAutoList({"document", "body"}, project).names, "appendChild"));
  EXPECT_TRUE(Has(model.GetAutoList({"document", "body", "style"}, project).names, "backgroundColor"));
  EXPECT_TRUE(Has(model.GetAutoList({"window", "navigator", "geolocation"}, project).names, "getCurrentPosition"));
  EXPECT_EQ(model.GetAutoList({"Math", "random"}, project).desc, "Random number from 0 up to but not including 1");
  // Associations are read at each lookup, so one added after loading works at once: scores leads
  // to Array, whose record offers push.
  model.auto_assoc["scores"] = "Array";
  EXPECT_TRUE(Has(model.GetAutoList({"scores"}, project).names, "push"));
}

}  // namespace
}  // namespace kestrel
