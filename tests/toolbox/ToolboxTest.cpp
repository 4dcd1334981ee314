// The toolbox of the assembled installation tree: it loads without a message,
// every entry finds its rendered icons, every component has what the toolbox,
// the property grid, the help panel and the generator read, and the
// properties that other parts read by name are there.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ToolboxFixture.h"
#include "base/TarnBuild.h"
#include "model/generate/ObjectGenerator.h"
#include "model/object/TarnObject.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace test;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size())
    text.replace(p, from.size(), to);
  return text;
}

TEST(InstalledToolbox, LoadsWithoutMessagesAndEveryEntryFindsItsIcons) {
  for (const auto& b : Installed().boxes) ADD_FAILURE() << b;
  int entries = 0;
  for (const auto& cls : Installed().loaded.palette.Classes()) {
    if (cls->IsBuiltin()) continue;
    ++entries;
    for (const char* art : {"_art", "_art_selected"}) {
      std::string file = cls->GetText(art);
      EXPECT_NE(file, ART_MISSING_IMAGE) << cls->Name() << " " << art;
      EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
  }
  EXPECT_GT(entries, 40);
  // The project explorer's pictures of folders and editable file types.
  for (const char* name :
       {"folder", "bas", "js", "php", "css", "cod", "htm", "html", "json", "jsonp", "md", "txt", "xhtml"})
    EXPECT_TRUE(fs::is_regular_file(InstallTree() / "toolbox" / "images" / (std::string(name) + ".png"))) << name;
}

TEST(InstalledToolbox, EveryComponentHasWhatTheToolboxAndTheGridRead) {
  std::set<std::string> categories;
  for (const auto& c : Installed().loaded.meta["categories"]) categories.insert(c["name"].get<std::string>());
  const auto comps = Components();
  ASSERT_FALSE(comps.empty());
  for (const auto& cls : comps) {
    SCOPED_TRACE(cls->Name());
    const Json& own = cls->OwnAttributes();
    const Json cats = cls->GetAttribute("_category", Json::array());
    ASSERT_TRUE(cats.is_array());
    EXPECT_FALSE(cats.empty());
    for (const auto& c : cats) EXPECT_TRUE(categories.count(c.get<std::string>())) << c;
    for (const char* text : {"_displayname", "_shorthelp", "_longhelp", "_wikipage"})
      EXPECT_FALSE(cls->GetText(text).empty()) << text;
    for (const char* flag : {"_is_container", "_resizable"})
      EXPECT_TRUE(own.contains(flag) && own[flag].is_boolean()) << flag;
    EXPECT_TRUE(cls->GetAttribute("_actypes").is_array());
    for (const char* t : {"_htmltemplate", "_csstemplate", "_headjstemplate", "_jstemplate", "_design_jstemplate"})
      EXPECT_TRUE(own.contains(t) && own[t].is_string()) << t;
    // Containers place their children.
    if (own["_is_container"] == true) {
      EXPECT_NE(cls->GetText("_htmltemplate").find("{_childhtml}"), std::string::npos);
      EXPECT_NE(cls->GetText("_jstemplate").find("{_childjs}"), std::string::npos);
      EXPECT_NE(cls->GetText("_design_jstemplate").find("{_childdesignjs}"), std::string::npos);
    }
    // Every event reaches the handler named after the control (its id as a
    // JavaScript name).
    int events = 0;
    const std::string js = cls->GetText("_jstemplate");
    for (const auto& name : cls->PropertyNames()) {
      const Json* sh = cls->Shadow(name);
      if (!sh || sh->value("type", "") != "js" || name == "script" || name == "cached_js") continue;
      ++events;
      EXPECT_NE(js.find("{id!v}_" + name), std::string::npos) << name << " is not wired";
    }
    EXPECT_GT(events, 0);
    // The short help is a format text whose only field may be _docurl.
    std::string help =
        ReplaceAll(ReplaceAll(ReplaceAll(cls->GetText("_shorthelp"), "{{", ""), "}}", ""), "{_docurl}", "");
    EXPECT_EQ(help.find_first_of("{}"), std::string::npos) << help;
  }
}

TEST(InstalledToolbox, FrameworkFilesThatEntriesAndLibrariesNameAreInstalled) {
  std::vector<std::pair<std::string, std::string>> named;  // who, file
  for (const auto& cls : Installed().loaded.palette.Classes())
    for (const auto& f : cls->GetAttribute("_requiredfiles", Json::array())) named.push_back({cls->Name(), f});
  for (const auto& [lib, data] : Installed().loaded.meta["libraries"].items())
    for (const auto& f : data["requiredfiles"]) named.push_back({lib, f});
  for (const auto& [who, f] : named) {
    if (f.rfind("{_tarndir}", 0) != 0) continue;  // a project file such as {src}
    const std::string path = f.substr(std::string("{_tarndir}").size());
    if (path.rfind("tarn/library/", 0) == 0) {
      EXPECT_TRUE(fs::is_regular_file(InstallTree() / path)) << who << ": " << path;
    }
  }
}

// A fresh control's HTML carries its id, which code, events and the design
// page's element map go by, and its templates expand with nothing set.
TEST(InstalledToolbox, FreshControlsGenerateAnElementWithTheirId) {
  ObjectGenerator gen(nullptr, nullptr);
  for (const auto& cls : Components()) {
    SCOPED_TRACE(cls->Name());
    auto o = MakeObject(cls->Name(), {{"id", "Ctl7"}});
    std::string html;
    ASSERT_NO_THROW(html = gen.Html(*o));
    EXPECT_TRUE(html.find("id='Ctl7'") != std::string::npos) << html;
    EXPECT_NO_THROW(gen.Css(*o));
    EXPECT_NO_THROW(gen.Js(*o));
    EXPECT_NO_THROW(gen.DesignJs(*o));
    EXPECT_NO_THROW(gen.ReqFiles(*o));
  }
}

// Properties that other parts read by name: the migrations, the generator,
// the native build, the desktop package, the hosting deploy and the editors.
TEST(InstalledToolbox, PropertiesReadByNameExist) {
  const std::vector<std::pair<const char*, std::vector<const char*>>> table = {
      {"Project",
       {"deploy_global", "deploy_protocol", "deploy_port", "deploy_server", "deploy_path", "deploy_userName",
        "deploy_password", "deploy_key", "deploy_localPath", "libraries", "version"}},
      {"Page",
       {"title",
        "description",
        "version",
        "language",
        "defaultformsize",
        "firstform",
        "theme",
        "backgroundimage",
        "splashscreen",
        "styleheaders",
        "eslintRules",
        "galeAppId",
        "galeDomain",
        "electronIcon",
        "electronPackage",
        "electronMain",
        "electronDevTools",
        "EULA",
        "platform",
        "release",
        "beta",
        "verbose",
        "phoneGapIcon",
        "phoneGapSplash",
        "googlePlayKey",
        "googlePlayTrack",
        "androidAlias",
        "androidAliasPassword",
        "androidKeystore",
        "androidKeystorePassword",
        "androidPackageType",
        "androidSigningVersion",
        "iosDevelopment",
        "iosDevP12",
        "iosDevP12Password",
        "iosDistP12",
        "iosDistP12Password",
        "iosDistribution",
        "iosPackageType",
        "itunesAccount",
        "itunesAppPassword",
        "phoneGapBuildCounter",
        "configxml",
        "homescreenTitle",
        "icon",
        "PWA_Manifest",
        "disablePWA",
        "contentSecurityPolicy",
        "manifest",
        "useStrict",
        "obfuscation",
        "obfuscatorSettings",
        "pathTo_jqWidgets",
        "pathTo_bootstrap",
        "BootstrapTheme",
        "rtl",
        "splashBackground"}},
      {"Form",
       {"language", "width", "height", "designWidth", "designHeight", "borderWidth", "position", "locked",
        "fullScreen"}},
      {"Code", {"language", "src", "loadType", "obfuscate"}},
      // What the conversion of old jQuery Mobile controls sets.
      {"Button_jqm14",
       {"theme", "corners", "height", "icon", "backgroundColor", "mini", "fontFamily", "fontSize", "fontStyle",
        "fontWeight"}},
      {"TextBox_jqm14", {"height", "backgroundColor", "mini", "color"}},
      {"Textarea_jqm14", {"color"}},
      {"FlipToggle_jqm14", {"height", "width"}},
      {"Slider_jqm14", {"height", "ThemeSlider"}},
      {"Select_jqm14", {"height", "overlayTheme"}},
      {"RadioButton_jqm14", {"height", "fontSize"}},
      {"Checkbox_jqm14", {"height"}},
      {"HeaderBar_jqm14", {"leftButtonName", "leftButtonIcon", "rightButtonName", "rightButtonIcon"}},
  };
  for (const auto& [type, props] : table) {
    auto cls = Installed().loaded.palette.Find(type);
    ASSERT_TRUE(cls) << type;
    for (const char* p : props) EXPECT_TRUE(cls->Shadow(p)) << type << "." << p;
  }
}

// A new project must not look older than the translator, or its caches
// are thrown away at the first opening.
TEST(InstalledToolbox, NewProjectsCarryTheCurrentVersions) {
  auto cls = Installed().loaded.palette.Find("Project");
  ASSERT_TRUE(cls);
  EXPECT_EQ(cls->GetAttribute("language_version", nullptr), TarnBuild::LANGUAGE_VERSION);
}

// The page's file templates hold only placeholders that are filled in.
TEST(InstalledToolbox, PageFileTemplatesReadBack) {
  auto page = Installed().loaded.palette.Find("Page");
  // config.xml: every field names a page property.
  std::set<std::string> props;
  for (const auto& p : page->PropertyNames()) props.insert(p);
  std::string config = page->GetText("configxml");
  std::regex field("\\{([^{}]*)\\}");
  for (auto it = std::sregex_iterator(config.begin(), config.end(), field); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(props.count((*it)[1].str())) << (*it)[1].str();
  // package.json of the desktop package, with its scripts.
  std::string pkg = page->GetText("electronPackage");
  for (const char* p : {"{title}", "{version}", "{description}", "{id}"}) pkg = ReplaceAll(pkg, p, "x");
  ASSERT_NE(pkg.find("\"{dependencies}\""), std::string::npos);
  pkg = ReplaceAll(pkg, "\"{dependencies}\"", "{}");
  Json pj = Json::parse(pkg);
  for (const char* s : {"start", "pack", "dist"}) EXPECT_TRUE(pj["scripts"].contains(s)) << s;
  std::string main = page->GetText("electronMain");
  EXPECT_NE(main.find("{title}"), std::string::npos);
  EXPECT_NE(main.find("{electronDevTools}"), std::string::npos);
  // manifest.json of the web app, with its icons.
  std::string manifest = page->GetText("PWA_Manifest");
  for (const char* p : {"{title}", "{description}", "{icon}"}) manifest = ReplaceAll(manifest, p, "x");
  EXPECT_TRUE(Json::parse(manifest)["icons"].is_array());
}

}  // namespace
}  // namespace kestrel
