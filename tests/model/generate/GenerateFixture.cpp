/*
 * Builds the ground the generator tests stand on: a toolbox read once, objects made from its
 * classes, a project tree and a small installation on disk. The constructor links project, page
 * and controller before it makes the ObjectGenerator, so a test can add children to the page at
 * once. MakeShop adds the sample form and code module, Deploy runs a Generator made on first use,
 * and Files and Boxes read back what a run left. The destructor goes back to the starting
 * directory and then deletes the output folders.
 */
#include "GenerateFixture.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace kestrel::test {

const TarnLoader::LoadedPalette& FixturePalette() {
  // A function static, so the toolbox is loaded at the first call and shared from then on. If the
  // lambda throws, the static stays unset and the next call loads again.
  static const TarnLoader::LoadedPalette loaded = [] {
    TarnLoader::ToolboxLocations where;
    where.installDir = (SourceDir() / "tests" / "model" / "generate" / "fixtures").string();
    where.documentsDir = where.installDir + "/no-such-documents";
    FakeHost host;
    auto p = TarnLoader::loadpalette("toolbox", where, &host);
    // The loader reports trouble through message boxes, so the first one becomes an exception with
    // its text.
    if (!host.boxes.empty()) throw std::runtime_error("fixture toolbox: " + host.boxes.front().text);
    return p;
  }();
  return loaded;
}

TarnObjectPtr Make(const std::string& type, Json values) {
  auto cls = FixturePalette().palette.Find(type);
  if (!cls) throw std::runtime_error("no fixture class " + type);
  auto o = TarnObject::Create(cls);
  for (auto it = values.begin(); it != values.end(); ++it) o->StoreValue(it.key(), it.value());
  return o;
}

GenerateTest::GenerateTest() : cwd_(fs::current_path()) {
  for (const char* f : {"tarn/tarn.js", "tarn/library/jquery/jquery.min.js", "tarn/library/jqm14/jquery.mobile.min.css",
                        "tarn/label.css", "tarn/library/a/a.js", "tarn/library/a/a.css", "tarn/library/a/readme.txt",
                        "tarn/library/b.js", "tarn/library/jswasm/sqlite3-worker1.js", "tarn/images/192.png",
                        "jsutils/design.js", "images/designscreen8.png"})
    installDir.Write(f, std::string("/* ") + f + " */");
  installDir.Write("tarn/library/pwa.js", "// {title} {version}\nvar contentToCache = {contentToCache}");
  project = Make("Project", {{"filename", (projectDir.path() / "Shop.project").string()}});
  page = Make("Page", {{"id", "Shop"}, {"title", "Shop"}});
  project->append_child(page);
  controller.project = project;
  gen = std::make_unique<ObjectGenerator>(translator, &controller.host, projectDir.str());
}

GenerateTest::~GenerateTest() {
  // With an error_code the filesystem calls report failure without throwing, which a destructor
  // must not do. The current directory is changed first, since some platforms refuse to remove a
  // folder that is in use.
  std::error_code ec;
  fs::current_path(cwd_, ec);
  for (const auto& f : madeFolders) fs::remove_all(f, ec);
  if (generator_ && !generator_->last_deppath().empty()) fs::remove_all(generator_->last_deppath(), ec);
}

void GenerateTest::MakeShop() {
  auto form = Make("Form", {{"id", "Form1"},
                            {"language", "BASIC"},
                            {"script", "Function Button1_onclick()\n  Label1.textContent = \"Hi\"\nEnd Function"}});
  form->append_child(
      Make("Button_jqm14", {{"id", "Button1"}, {"value", "Go & see"}, {"onclick", "Button1_onclick()"}}));
  form->append_child(Make("Label", {{"id", "Label1"}, {"left", 10}, {"top", "50%"}}));
  page->append_child(form);
  // The string holds a closing script tag on purpose: CodeJs must escape its slash.
  page->append_child(Make("Code", {{"id", "Code1"}, {"script", "var x = '</script>';"}}));
}

TarnObjectPtr GenerateTest::Find(const std::string& id) const {
  for (const auto& o : TarnLoader::walk_project(project))
    if (o->Id() == id) return o;
  return nullptr;
}

Generator& GenerateTest::generator() {
  // Made on first use and then kept, so several Deploy calls in a test go through the same
  // Generator.
  if (!generator_)
    generator_ = std::make_unique<Generator>(controller, translator, FixturePalette().meta, installDir.str());
  return *generator_;
}

std::string GenerateTest::Deploy(const DeployFlags& flags) {
  auto out = generator().Deploy(flags);
  if (!out) throw std::runtime_error("Deploy gave no folder");
  if (flags.design) madeFolders.push_back(*out);
  return *out;
}

std::vector<std::string> GenerateTest::Files(const std::string& folder) const {
  std::vector<std::string> out;
  // Paths are relative with forward slashes, and sorted because directory iteration has no fixed
  // order.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> GenerateTest::Boxes() const {
  std::vector<std::string> out;
  for (const auto& b : controller.host.boxes) out.push_back(b.text);
  return out;
}

}  // namespace kestrel::test
