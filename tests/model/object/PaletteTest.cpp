// Palette classes, the palette loader and the shipped toolbox.
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "model/exception/Errors.h"
#include "model/object/PaletteLoader.h"
#include "model/object/TarnObject.h"

namespace kestrel {
namespace {

using TarnLoader::loadpalette;
using TarnLoader::ToolboxLocations;
using test::FakeHost;
using test::TempDir;

TEST(PaletteClasses, C3OrderAndAttributeLookup) {
  Palette pal = Palette::WithBuiltins();
  auto widget = pal.Find("TarnWidget");
  auto a = PaletteClass::Make("A", {widget}, {{"x", "a"}, {"onlyA", 1}});
  auto b = PaletteClass::Make("B", {widget}, {{"x", "b"}, {"onlyB", 2}});
  auto d = PaletteClass::Make("D", {a, b}, {});
  // D itself comes first, then A before B as listed, and TarnWidget waits until both classes
  // deriving from it are placed. Hence x is found in A, while onlyB falls through to B.
  EXPECT_EQ(d->MroNames(), (std::vector<std::string>{"D", "A", "B", "TarnWidget", "TarnObject"}));
  EXPECT_EQ(d->GetAttribute("x"), "a");
  EXPECT_EQ(d->GetAttribute("onlyB"), 2);
  EXPECT_EQ(d->Kind(), BuiltinKind::Widget);
  EXPECT_TRUE(d->DerivesFrom("B"));
  EXPECT_FALSE(d->DerivesFrom("TarnForm"));

  // A form mixed after a widget base: made as the first built-in of the order.
  auto f = PaletteClass::Make("F", {a, pal.Find("TarnForm")}, {});
  EXPECT_EQ(f->Kind(), BuiltinKind::Widget);
  // The same two bases the other way round: TarnForm now comes before TarnWidget, so the kind is
  // Form.
  EXPECT_EQ(PaletteClass::Make("G", {pal.Find("TarnForm"), a}, {})->Kind(), BuiltinKind::Form);

  // Bases listed against their own order, and a base named twice.
  EXPECT_THROW(PaletteClass::Make("Bad", {widget, a}, {}), ProjectFormatError);
  EXPECT_THROW(PaletteClass::Make("Twice", {a, a}, {}), ProjectFormatError);

  // A change made in place on a base is seen by every class deriving from it.
  a->SetAttribute("_x", {{"type", "str"}});
  (*d->FindAttributeMutable("_x"))["type"] = "hidden";
  EXPECT_EQ((*a->Shadow("x"))["type"], "hidden");
}

// Upper-cases what it translates, so tests see which texts went through.
std::string Upper(const std::string& s) {
  std::string out = s;
  // toupper is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast on the way in.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The install and the documents folder are separate temporary trees, so a test can put the same
// type in both and see which wins.
class Loader : public ::testing::Test {
 protected:
  TempDir install, docs;
  FakeHost host;
  // Must stay below the two folders, since members are made in order of declaration and this one
  // reads their paths. The empty middle field means no explicit user folder, so "Kestrel Toolbox"
  // in the documents folder is used.
  ToolboxLocations where{install.str(), "", docs.str()};

  void Entry(const TempDir& root, const std::string& rel, const Json& j) { root.Write(rel, j.dump(2)); }
  TarnLoader::LoadedPalette Load() { return loadpalette("toolbox", where, &host); }
};

TEST_F(Loader, ReadingOrderAndOverrides) {
  Entry(install, "toolbox/b/Deep.json", {{"_type", "Deep"}, {"_base", "TarnWidget"}, {"v", "deep"}});
  Entry(install, "toolbox/Btn.json", {{"_type", "Btn"}, {"_base", "TarnWidget"}, {"v", "install"}});
  Entry(install, "toolbox/a/Btn.json", {{"_type", "Btn"}, {"_base", "TarnWidget"}, {"v", "install a"}});
  Entry(install, "toolbox/Toolbox.json", {{"categories", {{{"name", "Common"}, {"tooltip", "tip"}}}}});
  install.Write("toolbox/notes.txt", "not read");
  Entry(docs, "Kestrel Toolbox/Btn.json", {{"_type", "Btn"}, {"_base", "TarnWidget"}, {"v", "user"}});
  Entry(docs, "Kestrel Toolbox/Toolbox.json", {{"libraries", Json::object()}});

  auto files = TarnLoader::ToolboxFiles("toolbox", where);
  // Within a root the files of a folder come first by name, then its subfolders; the user's folder
  // follows the whole install tree. notes.txt is left out, which makes six.
  ASSERT_EQ(files.size(), 6u);
  EXPECT_NE(files[0].find("toolbox/Btn.json"), std::string::npos);
  EXPECT_NE(files[1].find("toolbox/Toolbox.json"), std::string::npos);
  EXPECT_NE(files[2].find("toolbox/a/Btn.json"), std::string::npos);
  EXPECT_NE(files[3].find("toolbox/b/Deep.json"), std::string::npos);
  EXPECT_NE(files[4].find("Kestrel Toolbox/Btn.json"), std::string::npos);

  auto loaded = Load();
  EXPECT_TRUE(host.boxes.empty());
  // Btn is defined three times and the last one read wins: install, then install a, then user. Its
  // path moves along with it.
  EXPECT_EQ(loaded.palette.Find("Btn")->GetAttribute("v"), "user");
  EXPECT_EQ(loaded.palette.Find("Btn")->Path(), (docs.path() / "Kestrel Toolbox").string());
  EXPECT_EQ(loaded.meta, Json({{"libraries", Json::object()}}));  // replaced whole
  // Built-ins first, then entries by first appearance.
  std::vector<std::string> names;
  for (auto& c : loaded.palette.Classes()) names.push_back(c->Name());
  // Btn keeps the place of its first appearance, before Deep, though the definition in force was
  // read after Deep.
  EXPECT_EQ(names, (std::vector<std::string>{"TarnWidget", "TarnForm", "TarnCode", "TarnPage", "TarnProject",
                                             "TarnObject", "Btn", "Deep"}));

  // An explicit user folder replaces the default one; a missing one is passed over.
  where.userToolbox = (install.path() / "nowhere").string();
  // With the documents folder out of play, the last Btn read is the one in toolbox/a.
  EXPECT_EQ(Load().palette.Find("Btn")->GetAttribute("v"), "install a");
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(Loader, BadFilesAreReportedAndSkipped) {
  install.Write("toolbox/Broken.json", "{ not json");
  install.Write("toolbox/Empty.json", "{}");
  install.Write("toolbox/Null.json", "null");
  // A lone byte e9 is not valid UTF-8, so the file is refused though its JSON is otherwise well
  // formed.
  install.Write("toolbox/Latin1.json",
                std::string("{\"_type\": \"L\", \"_base\": \"TarnWidget\", \"t\": \"caf\xe9\"}"));
  Entry(install, "toolbox/NoType.json", {{"_base", "TarnWidget"}});
  Entry(install, "toolbox/Ok.json", {{"_type", "Ok"}, {"_base", "TarnWidget"}});
  // Nested deeper than any real file: refused while parsing, not a crash at every start.
  install.Write("toolbox/Nested.json", "{\"_type\": \"N\", \"_base\": \"TarnWidget\", \"x\": " +
                                           std::string(200000, '[') + std::string(200000, ']') + "}");
  auto loaded = Load();
  EXPECT_TRUE(loaded.palette.Contains("Ok"));
  EXPECT_FALSE(loaded.palette.Contains("L"));
  EXPECT_FALSE(loaded.palette.Contains("N"));
  ASSERT_EQ(host.boxes.size(), 4u);
  std::set<std::string> starts;
  // Cuts each text where the temporary folder's path begins, leaving a start that does not change
  // from run to run. The double space in the second text is the place of the entry's name, empty
  // here.
  for (auto& b : host.boxes) starts.insert(b.text.substr(0, b.text.find(install.str())));
  EXPECT_EQ(starts, (std::set<std::string>{"Object Format error in ", "Cannot load the toolbox entry  from "}));
  EXPECT_NE(host.boxes[0].text.find("Broken.json: "), std::string::npos);
}

TEST_F(Loader, UnreadableFileIsReported) {
  // A link to nothing: listed as a file, but it cannot be opened.
  auto p = install.path() / "toolbox" / "Dangling.json";
  // The link needs its folder first; creating a link does not ask whether its target exists.
  std::filesystem::create_directories(p.parent_path());
  std::filesystem::create_symlink(install.path() / "missing.json", p);
  Load();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Cannot open file: " + p.string());
}

// A and B name each other and Self names itself; Lost has a base that does not exist, and OnLost
// falls with it because its own base is never made. B also lists TarnWidget, but one sound base
// does not save it. Good stands apart and must survive.
TEST_F(Loader, BasesInACircleOrUnknownAreRefused) {
  Entry(install, "toolbox/A.json", {{"_type", "A"}, {"_base", "B"}});
  Entry(install, "toolbox/B.json", {{"_type", "B"}, {"_base", {"TarnWidget", "A"}}});
  Entry(install, "toolbox/Self.json", {{"_type", "Self"}, {"_base", "Self"}});
  Entry(install, "toolbox/Lost.json", {{"_type", "Lost"}, {"_base", "Nowhere"}});
  Entry(install, "toolbox/OnLost.json", {{"_type", "OnLost"}, {"_base", "Lost"}});
  Entry(install, "toolbox/Good.json", {{"_type", "Good"}, {"_base", "TarnWidget"}});
  auto loaded = Load();
  for (const char* n : {"A", "B", "Self", "Lost", "OnLost"}) EXPECT_FALSE(loaded.palette.Contains(n)) << n;
  EXPECT_TRUE(loaded.palette.Contains("Good"));
  ASSERT_EQ(host.boxes.size(), 5u);  // one per entry left out
  std::string all;
  for (auto& b : host.boxes) all += b.text + "\n";
  EXPECT_NE(all.find("circle"), std::string::npos) << all;
  EXPECT_NE(all.find("unknown base Nowhere"), std::string::npos) << all;
}

TEST_F(Loader, EntriesAreFinished) {
  install.Write("toolbox/icon.png", "png");
  // The derived entry comes first in reading order: its base is made on its behalf.
  Entry(install, "toolbox/A_Derived.json",
        {{"_type", "Derived"}, {"_base", "ZBase"}, {"_art", "icon.png"}, {"_art_selected", "gone.png"}});
  Entry(install, "toolbox/ZBase.json",
        {{"_type", "ZBase"},
         {"_base", {"TarnWidget"}},
         {"_htmltemplate", {"<div>", "{id}", "</div>"}},
         {"_csstemplate", {"a {{", "}}"}},
         {"_requiredfiles", {"x.js", "y.css"}},
         {"_category", {"Common"}},
         {"choices", {"one", "two"}},
         {"_choices", {{"type", "enum"}, {"keys", {"One", "Two"}}, {"values", {"one", "two"}}}}});
  auto loaded = Load();
  ASSERT_TRUE(host.boxes.empty()) << host.boxes[0].text;
  auto base = loaded.palette.Find("ZBase");
  auto derived = loaded.palette.Find("Derived");
  // Lists become text: joined by line breaks for the HTML template, but with nothing between the
  // parts for the CSS, so "a {{" and "}}" give "a {{}}". _requiredfiles and _category stay lists.
  EXPECT_EQ(base->GetAttribute("_htmltemplate"), "<div>\n{id}\n</div>");
  EXPECT_EQ(base->GetAttribute("_csstemplate"), "a {{}}");
  EXPECT_EQ(base->GetAttribute("_requiredfiles"), Json({"x.js", "y.css"}));
  EXPECT_EQ(base->GetAttribute("_category"), Json({"Common"}));
  // A list given as a property's value is joined too, while the keys inside its shadow stay a
  // list.
  EXPECT_EQ(base->GetAttribute("choices"), "one\ntwo");
  EXPECT_EQ((*base->Shadow("choices"))["keys"], Json({"One", "Two"}));
  EXPECT_EQ(derived->GetAttribute("_htmltemplate"), "<div>\n{id}\n</div>");
  EXPECT_EQ(derived->GetAttribute("_base"), "ZBase");
  // A picture name is resolved against the folder of the entry's file; one that is not there, or
  // not named at all, gives ART_MISSING_IMAGE.
  EXPECT_EQ(derived->GetAttribute("_art"), (install.path() / "toolbox" / "icon.png").string());
  EXPECT_EQ(derived->GetAttribute("_art_selected"), ART_MISSING_IMAGE);
  EXPECT_EQ(base->GetAttribute("_art"), ART_MISSING_IMAGE);
  EXPECT_EQ(derived->GetAttribute("_type"), "Derived");
  EXPECT_EQ(derived->MroNames(), (std::vector<std::string>{"Derived", "ZBase", "TarnWidget", "TarnObject"}));
}

TEST_F(Loader, TextsAreTranslatedByTheirShadows) {
  SetTranslator(&Upper);
  Entry(install, "toolbox/T.json",
        {{"_type", "T"},
         {"_base", "TarnWidget"},
         {"_shorthelp", "short"},
         {"_longhelp", {"long", ""}},
         {"plain", "plain"},
         {"_plain", {{"desc", "d1"}, {"keys", {"k"}}, {"values", {"v"}}, {"i18n", false}}},
         {"label", "label"},
         {"_label", {{"desc", "d2"}, {"i18n", true}}},
         {"note", "note"},
         {"_note", {{"desc", "d3"}, {"_desc", {{"i18n", false}}}}}});
  Entry(install, "toolbox/Toolbox.json",
        {{"categories", {{{"name", "Common"}, {"tooltip", "tip"}}, {{"name", "X"}, {"tooltip", ""}}}},
         {"libraries", {{"lib", {{"tooltip", "libtip"}, {"requiredfiles", {"a.js"}}}}}}});
  auto loaded = Load();
  // The translator is set outside the fixture, so it has to be taken back here, or later tests
  // would read upper-case texts.
  SetTranslator(nullptr);
  auto t = loaded.palette.Find("T");
  // _shorthelp and _longhelp are translated without any flag; the list is joined as well, so
  // "long" and "" give LONG and a line break.
  EXPECT_EQ(t->GetAttribute("_shorthelp"), "SHORT");
  EXPECT_EQ(t->GetAttribute("_longhelp"), "LONG\n");
  EXPECT_EQ(t->GetAttribute("plain"), "plain");
  EXPECT_EQ(t->GetAttribute("label"), "LABEL");
  // i18n false holds back the value of plain itself, but the desc and keys in its shadow are still
  // translated. The values stay as written.
  EXPECT_EQ(*t->Shadow("plain"), Json({{"desc", "D1"}, {"keys", {"K"}}, {"values", {"v"}}, {"i18n", false}}));
  // Here the flag sits one level deeper, under _desc, and so holds back the description itself.
  EXPECT_EQ((*t->Shadow("note"))["desc"], "d3");
  EXPECT_EQ(loaded.meta["categories"][0]["tooltip"], "TIP");
  // The name stays untranslated, since entries refer to a category by it in _category.
  EXPECT_EQ(loaded.meta["categories"][0]["name"], "Common");
  EXPECT_EQ(loaded.meta["libraries"]["lib"]["tooltip"], "LIBTIP");
}

// ---------------------------------------------------------------- shipped toolbox

class ShippedToolbox : public ::testing::Test {
 protected:
  // Loads the toolbox once for all tests of the suite; they share it and must leave it unchanged.
  // The user folder is given explicitly, so the default one in the documents folder is not looked
  // for.
  static void SetUpTestSuite() {
    host_ = new FakeHost;
    loaded_ = new TarnLoader::LoadedPalette(
        loadpalette("toolbox", {test::DataDir().string(), (test::DataDir() / "no-user-toolbox").string(), ""}, host_));
  }
  static void TearDownTestSuite() {
    delete loaded_;
    delete host_;
  }
  static FakeHost* host_;
  static TarnLoader::LoadedPalette* loaded_;
};
FakeHost* ShippedToolbox::host_ = nullptr;
TarnLoader::LoadedPalette* ShippedToolbox::loaded_ = nullptr;

TEST_F(ShippedToolbox, LoadsWithoutMessagesAndHoldsTheNamedEntries) {
  for (auto& b : host_->boxes) ADD_FAILURE() << b.text;
  const auto& pal = loaded_->palette;
  for (const char* n : {"Page", "Form", "Code", "Container", "Grid", "Button_jqm14", "TextBox_jqm14", "Textarea_jqm14",
                        "HeaderBar_jqm14"})
    EXPECT_TRUE(pal.Contains(n)) << n;
  // Exactly one entry per level, so FirstOfLevel below has a single class to choose.
  for (int level : {TarnLoader::PAL_PROJECT, TarnLoader::PAL_PAGE, TarnLoader::PAL_FORM, TarnLoader::PAL_CODE})
    EXPECT_EQ(pal.OfLevel(level).size(), 1u) << level;
  EXPECT_EQ(pal.FirstOfLevel(TarnLoader::PAL_PAGE)->Kind(), BuiltinKind::Page);
  EXPECT_EQ(pal.FirstOfLevel(TarnLoader::PAL_FORM)->Kind(), BuiltinKind::Form);
  EXPECT_EQ(pal.FirstOfLevel(TarnLoader::PAL_CODE)->Kind(), BuiltinKind::Code);
  EXPECT_EQ(pal.FirstOfLevel(TarnLoader::PAL_PROJECT)->Kind(), BuiltinKind::Project);

  const Json& meta = loaded_->meta;
  ASSERT_TRUE(meta["categories"].is_array());
  std::set<std::string> categories;
  for (auto& c : meta["categories"]) categories.insert(c["name"].get<std::string>());
  // Classes without _category read as an empty list and are passed over; each name given has to be
  // one of the categories in the meta data.
  for (const auto& cls : pal.Classes())
    for (auto& c : cls->GetAttribute("_category", Json::array())) EXPECT_TRUE(categories.count(c)) << cls->Name();
  for (auto& [name, lib] : meta["libraries"].items()) EXPECT_TRUE(lib["requiredfiles"].is_array()) << name;
}

TEST_F(ShippedToolbox, EveryPropertyHasAShadowAndEnumsPairUp) {
  for (const auto& cls : loaded_->palette.Classes()) {
    if (cls->IsBuiltin()) continue;
    SCOPED_TRACE(cls->Name());
    // Compares pointers: a base must be the very class the palette holds under that name, not
    // another one of the same name.
    for (const auto& base : cls->Bases()) EXPECT_TRUE(loaded_->palette.Find(base->Name()) == base);
    for (auto it = cls->OwnAttributes().begin(); it != cls->OwnAttributes().end(); ++it) {
      const std::string& name = it.key();
      // Names without a leading underscore are the properties; those with one are shadows or
      // settings of the class.
      if (name[0] != '_') {
        const Json* sh = cls->Shadow(name);
        ASSERT_TRUE(sh) << name;
        for (const char* k : {"type", "desc", "group"}) EXPECT_TRUE(sh->contains(k)) << name << " " << k;
      }
      // The type is read with a default, so shadows without one are passed over. Keys and values
      // pair up by position, so differing lengths would leave a choice without its partner.
      if (name[0] == '_' && it.value().is_object() && it.value().value("type", "") == "enum") {
        EXPECT_EQ(it.value()["keys"].size(), it.value()["values"].size()) << name;
        EXPECT_FALSE(it.value()["keys"].empty()) << name;
      }
    }
  }
  auto page = loaded_->palette.Find("Page");
  for (const char* s : {"language", "defaultformsize"}) {
    const Json* sh = page->Shadow(s);
    ASSERT_TRUE(sh) << s;
    EXPECT_TRUE((*sh)["keys"].is_array());
    EXPECT_TRUE((*sh)["values"].is_array());
  }
  for (auto& v : (*page->Shadow("defaultformsize"))["values"]) {
    // A size is two numbers with an x between: stoi stops at the x, so 320x480 would give 320 from
    // the whole text and 480 from the part after the x.
    std::string size = v.get<std::string>();
    EXPECT_GT(std::stoi(size), 0) << size;
    EXPECT_GT(std::stoi(size.substr(size.find('x') + 1)), 0) << size;
  }
}

TEST_F(ShippedToolbox, TemplatesExpandForFreshObjects) {
  FakeHost host;
  const auto& pal = loaded_->palette;
  for (const auto& cls : pal.Classes()) {
    if (cls->IsBuiltin()) continue;
    SCOPED_TRACE(cls->Name());
    // Made straight from the class, without record or parent, so the templates must expand from
    // the defaults and the presets alone.
    auto o = TarnObject::Create(cls);
    // What generation sets before the object's variables.
    TemplateVars vars;
    for (const char* n : {"_childhtml", "_childcss", "_childheadjs", "_childjs", "_childdesignjs", "_css", "_headjs",
                          "_js", "_reqheaders", "_dbheaders", "css", "headjs", "javascript"})
      vars.Set(n, "");
    // What page generation adds.
    vars.Set("tarnx_build", "").Set("tarnx_buildcounter", 1).Set("tarnx_timestamp", "").Set("tarnx_version", "");
    vars.Set("_jqmInUse", false).Set("_basicInUse", false).Set("_tarndir", "");
    // Comes after the presets so that the object's own values lie over them.
    vars.AddObject(o);
    for (const char* t : {"_htmltemplate", "_csstemplate", "_headjstemplate", "_jstemplate", "_design_jstemplate"}) {
      std::string text = cls->GetText(t);
      EXPECT_NO_THROW(o->jf().format(text, vars)) << t;
    }
    // The names of required files are templates too and are expanded with the same variables.
    for (auto& f : cls->GetAttribute("_requiredfiles", Json::array()))
      EXPECT_NO_THROW(o->jf().format(f.get<std::string>(), vars));
  }
  auto page = TarnObject::Create(pal.Find("Page"));
  // This is the template before any expansion, so the three pieces have to stand in it literally.
  std::string html = page->GetClassAttribute("_htmltemplate").get<std::string>();
  for (const char* needed : {"<script src='code.js'></script>", "<title>", "</body>"})
    EXPECT_NE(html.find(needed), std::string::npos) << needed;
}

}  // namespace
}  // namespace kestrel
