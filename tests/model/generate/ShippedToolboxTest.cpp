// Every shipped component generates: one of each on a form, through the
// page, the design page and the required files, which the installation holds.
#include "GenerateFixture.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

TEST(ShippedToolbox, EveryComponentGeneratesAndItsFilesAreInstalled) {
  TarnLoader::ToolboxLocations where{DataDir().string(), "", (DataDir() / "no-documents").string()};
  FakeHost host;
  auto loaded = TarnLoader::loadpalette("toolbox", where, &host);
  ASSERT_TRUE(host.boxes.empty());
  const Palette& palette = loaded.palette;
  // A local counterpart of Make, which looks its classes up in the fixture toolbox and not in the
  // shipped one loaded here.
  auto make = [&](const std::string& type, Json values) {
    auto o = TarnObject::Create(palette.Find(type));
    for (auto it = values.begin(); it != values.end(); ++it) o->StoreValue(it.key(), it.value());
    return o;
  };
  auto project = make("Project", {{"filename", "/nowhere/Shop.project"}});
  auto page = make("Page", {{"id", "Shop"}});
  project->append_child(page);
  auto form = make("Form", {{"id", "Form1"}, {"language", "BASIC"}, {"script", "Sub Main()\nEnd Sub"}});
  page->append_child(form);
  int widgets = 0;
  for (const auto& cls : palette.Classes()) {
    int level = cls->Level();
    // The palette also holds classes such as Project, Page and Form, which do not belong on a form
    // as widgets.
    if (level != TarnLoader::PAL_WIDGET && level != TarnLoader::PAL_JQUERY14) continue;
    auto w = TarnObject::Create(cls);
    // Each class is used once, so its name with a 1 added gives an id of its own.
    w->StoreValue("id", cls->Name() + "1");
    form->append_child(w);
    ++widgets;
  }
  // Keeps the test from passing on an almost empty palette: at least eleven widgets must have been
  // added.
  ASSERT_GT(widgets, 10);
  auto translator = std::make_shared<FakeTranslator>();
  ObjectGenerator gen(translator, &host);
  std::string html, code, design;
  ASSERT_NO_THROW(html = gen.Html(*project));
  ASSERT_NO_THROW(code = gen.CodeJs(*project));
  ASSERT_NO_THROW(design = gen.PageDesignForm(*page, *form));
  EXPECT_NE(html.find(CODE_JS_TAG), std::string::npos);
  EXPECT_NE(html.find("<title>"), std::string::npos);
  EXPECT_NE(html.find("</body>"), std::string::npos);
  // The form's BASIC code is the single text sent for translation; the widgets add none.
  EXPECT_EQ(translator->translated.size(), 1u);

  fs::path install = InstallTree();
  // Stops here if the framework files are absent, so that the loops below do not report them one
  // by one.
  ASSERT_TRUE(fs::exists(install / "tarn" / "library" / "jquery")) << "framework files not installed";
  for (const auto& name : gen.ReqFiles(*page)) {
    // Web addresses are not installed files, and code.js is made by the generator.
    if (name.rfind("http", 0) == 0 || name == "code.js") continue;
    EXPECT_TRUE(fs::exists(install / name)) << name << " is required but not installed";
  }
  // Goes through the libraries listed in the toolbox data as well, whether or not a widget asked
  // for them.
  for (const auto& [library, entry] : loaded.meta["libraries"].items())
    for (const auto& f : entry["requiredfiles"]) {
      std::string name = f.get<std::string>();
      // The comparison counts as 1 or 0, so the ten characters of the placeholder are erased if
      // the name starts with them and nothing otherwise: {_tarndir}tarn/a.js becomes tarn/a.js.
      name.erase(0, std::string("{_tarndir}").size() * (name.rfind("{_tarndir}", 0) == 0));
      EXPECT_TRUE(fs::exists(install / name)) << library << ": " << name << " is not installed";
    }
}

}  // namespace
}  // namespace kestrel::test
