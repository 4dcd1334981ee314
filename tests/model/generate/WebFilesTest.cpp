// pwa.js, manifest.json and config.xml: escaping of project text, the
// build counter, the cache list and the icons.
#include "GenerateFixture.h"
#include "model/generate/WebManifest.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// Mixes characters that XML and JSON escape differently: an ampersand, angle brackets, both kinds
// of quote, a backslash and a line break.
const char* NASTY_TITLE = "Tom & \"Jerry's\" <b>\\ shop\nsecond line";

TEST_F(GenerateTest, NativeBuildsRaiseTheCounterAndEscapeConfigXml) {
  MakeShop();
  page->StoreValue("title", NASTY_TITLE);
  page->StoreValue("description", "a < b");
  DeployFlags cordova;
  cordova.cordova = true;
  // Two runs, each raising the counter by one and reporting one change, so it goes from 1 to 3 and
  // the widget version below ends in .3.
  Deploy(cordova);
  std::string out = Deploy(cordova);
  EXPECT_EQ(page->GetText("phoneGapBuildCounter"), "3");
  EXPECT_EQ(controller.changes, (std::vector<std::string>{"phoneGapBuildCounter", "phoneGapBuildCounter"}));
  EXPECT_EQ(page->GetText("title"), NASTY_TITLE) << "the page keeps what the user wrote";
  EXPECT_EQ(ReadFile(fs::path(out) / "config.xml"),
            "<?xml version='1.0' encoding='UTF-8'?>\n<widget id='Shop' version='1.0.3'>\n"
            "  <name>Tom &amp; &quot;Jerry&apos;s&quot; &lt;b&gt;\\ shop\nsecond line</name>\n"
            "  <description>a &lt; b</description>\n</widget>");
  EXPECT_NE(ReadFile(fs::path(out) / "index.html").find("buildCounter: 3"), std::string::npos)
      << "index.html carries the new counter";
}

// Two kinds of fault are told apart: a bad placeholder shows a box and makes Deploy return
// nothing, while an unbalanced brace throws GenerateError.
TEST_F(GenerateTest, ConfigXmlFaultsEndTheGenerationWithoutAFolder) {
  MakeShop();
  DeployFlags phonegap;
  phonegap.phonegap = true;
  struct Case {
    const char* templ;
    const char* box;
  } cases[] = {
      {"<widget id='{nope}'/>", "Could not find 'nope' in config.xml."},
      {"<widget id='{0}'/>", "config.xml is not formatted properly."},
      {"<widget id='{}'/>", "config.xml is not formatted properly."},
  };
  for (const auto& c : cases) {
    // The boxes pile up over the rounds, so without this the exact comparison below would also see
    // the previous round's message.
    controller.host.boxes.clear();
    page->StoreValue("configxml", c.templ);
    std::string counter = page->GetText("phoneGapBuildCounter");
    EXPECT_EQ(generator().Deploy(phonegap), std::nullopt) << c.templ;
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
    // The counter is raised before config.xml is filled in, so a failed build uses up a number.
    EXPECT_EQ(std::stoi(page->GetText("phoneGapBuildCounter")), std::stoi(counter) + 1);
    // last_deppath still names the partly filled folder although Deploy returned nothing: code.js
    // is in it, config.xml is not.
    EXPECT_TRUE(fs::exists(fs::path(generator().last_deppath()) / "code.js"));
    EXPECT_FALSE(fs::exists(fs::path(generator().last_deppath()) / "config.xml"));
  }
  page->StoreValue("configxml", "<widget id='{id'/>");
  EXPECT_THROW(generator().Deploy(phonegap), GenerateError);
  page->StoreValue("configxml", "<widget>}</widget>");
  EXPECT_THROW(generator().Deploy(phonegap), GenerateError);
  // Doubled braces stand for one literal brace, so {{literal}} comes out as {literal} while {id}
  // becomes Shop.
  page->StoreValue("configxml", "{{literal}} {id}");
  ASSERT_TRUE(generator().Deploy(phonegap));
  EXPECT_EQ(ReadFile(fs::path(generator().last_deppath()) / "config.xml"), "{literal} Shop");
}

TEST_F(GenerateTest, ManifestJsonIsValidForAnyTitle) {
  MakeShop();
  page->StoreValue("homescreenTitle", NASTY_TITLE);
  page->StoreValue("description", "tab\there {icon}");
  std::string out = Deploy();
  // Parsing is itself a check: a raw quote, tab or line break inside a string would make
  // Json::parse throw.
  Json m = Json::parse(ReadFile(fs::path(out) / "manifest.json"));
  // Double quotes in the title arrive as single ones, so the pair around Jerry's turns into
  // apostrophes.
  EXPECT_EQ(m["name"], "Tom & 'Jerry's' <b>\\ shop\nsecond line");
  EXPECT_EQ(m["description"], "tab\there {icon}") << "one pass: a placeholder in a value stays";
  EXPECT_EQ(m["icons"][0]["src"], "tarn/images/192.png");
}

TEST_F(GenerateTest, ManifestDefaultsAndIcons) {
  MakeShop();
  std::string out = Deploy();
  Json m = Json::parse(ReadFile(fs::path(out) / "manifest.json"));
  EXPECT_EQ(m["name"], "Shop");
  EXPECT_EQ(m["description"], "Shop");
  EXPECT_EQ(ReadFile(fs::path(out) / "tarn/images/192.png"), "/* tarn/images/192.png */");

  projectDir.Write("img/icon.png", "png");
  page->StoreValue("icon", "img/icon.png");
  out = Deploy();
  EXPECT_EQ(ReadFile(fs::path(out) / "img/icon.png"), "png");

  // A missing file and two paths that climb out of the root get the same box, and generation goes
  // on. In the third, tarn/.. cancels out and the second .. leaves the root.
  for (const char* icon : {"img/missing.png", "../../etc/passwd", "tarn/../../secret.png"}) {
    controller.host.boxes.clear();
    page->StoreValue("icon", icon);
    out = Deploy();
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Could not find: ") + icon});
  }
  // Joining tarn/../../secret.png to the output folder leads to its parent, which is where a copy
  // would have landed.
  EXPECT_FALSE(fs::exists(fs::path(out).parent_path() / "secret.png"));

  page->StoreValue("PWA_Manifest", "{\"name\": \"{title}\"}");
  EXPECT_THROW(Deploy(), GenerateError);
  EXPECT_TRUE(fs::exists(fs::path(generator().last_deppath()) / "manifest.json"));
  page->StoreValue("PWA_Manifest", "not json {title}");
  EXPECT_THROW(Deploy(), GenerateError);
}

TEST_F(GenerateTest, CacheListLeavesOutWorkersPhpAndItsOwnFiles) {
  MakeShop();
  projectDir.Write("sw.js", "");
  projectDir.Write("api.php", "");
  projectDir.Write("it's.txt", "");
  page->StoreValue("manifest", "sw.js\napi.php\nit's.txt");
  std::string out = Deploy();
  std::string pwa = ReadFile(fs::path(out) / "pwa.js");
  EXPECT_EQ(pwa.find("'sw.js'"), std::string::npos);
  EXPECT_EQ(pwa.find("api.php"), std::string::npos);
  EXPECT_EQ(pwa.find("'pwa.js'"), std::string::npos);
  EXPECT_EQ(pwa.find("'manifest.json'"), std::string::npos);
  EXPECT_NE(pwa.find("  'it\\'s.txt',\n"), std::string::npos) << "a quote in a name cannot end the text";
  EXPECT_NE(pwa.find("  'tarn/tarn.js',\n"), std::string::npos);
  // rfind with position 0 can match at the very start and nowhere else, so this asks whether
  // pwa.js begins with this comment.
  EXPECT_EQ(pwa.rfind("// Shop ", 0), 0u);

  page->StoreValue("disablePWA", "true");
  out = Deploy();
  EXPECT_FALSE(fs::exists(fs::path(out) / "pwa.js"));
  EXPECT_FALSE(fs::exists(fs::path(out) / "manifest.json"));
}

TEST_F(GenerateTest, MissingPwaTemplateFallsBackToTheBuiltInOne) {
  MakeShop();
  fs::remove(installDir.path() / "tarn/library/pwa.js");
  std::string out = Deploy();
  std::string pwa = ReadFile(fs::path(out) / "pwa.js");
  EXPECT_NE(pwa.find("var tarnContentToCache = [\n"), std::string::npos);
  EXPECT_EQ(pwa.find("{title}"), std::string::npos);
}

TEST(WebText, Escapes) {
  EXPECT_EQ(XmlEscape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  EXPECT_EQ(JsonStringBody("q\"b\\n\nt\tc\x01"), "q\\\"b\\\\n\\nt\\tc\\u0001");
}

}  // namespace
}  // namespace kestrel::test
