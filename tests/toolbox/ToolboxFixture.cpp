/*
 * Gives the toolbox tests the installed palette, objects made from its classes, a minimal
 * application to put them in and a way to run pages in the browser driver. Installed loads the
 * palette once for the whole process, and MakeObject, MakeApp and Components draw on that shared
 * copy, so tests must leave it unchanged.
 */
#include "ToolboxFixture.h"

#include <fstream>

#include "model/object/TarnObject.h"

namespace fs = std::filesystem;

namespace kestrel::test {

const InstalledToolbox& Installed() {
  static const InstalledToolbox toolbox = [] {
    FakeHost host;
    TarnLoader::ToolboxLocations where;
    where.installDir = InstallTree().string();
    where.userToolbox = (InstallTree() / "no-user-toolbox").string();
    InstalledToolbox t{TarnLoader::loadpalette("toolbox", where, &host), {}};
    // Message boxes raised while loading are kept as text, because the host ends with this lambda;
    // tests check the list for load errors.
    for (const auto& b : host.boxes) t.boxes.push_back(b.text);
    return t;
  }();
  return toolbox;
}

std::vector<PaletteClassPtr> Components() {
  std::vector<PaletteClassPtr> out;
  for (const auto& cls : Installed().loaded.palette.Classes())
    if (cls->Level() == TarnLoader::PAL_WIDGET || cls->Level() == TarnLoader::PAL_JQUERY14) out.push_back(cls);
  return out;
}

// An unknown type throws, so a misspelt name ends the test at once rather than giving a null
// object.
TarnObjectPtr MakeObject(const std::string& type, const Json& values) {
  auto cls = Installed().loaded.palette.Find(type);
  if (!cls) throw std::runtime_error("no toolbox class " + type);
  auto o = TarnObject::Create(cls);
  for (auto it = values.begin(); it != values.end(); ++it) o->StoreValue(it.key(), it.value());
  return o;
}

// Builds the tree from the top: project, then page "App", then form "Form1", which the page names
// as its first form. Callers add components to the form before generating.
std::unique_ptr<App> MakeApp(const fs::path& folder, const std::string& formScript) {
  auto app = std::make_unique<App>();
  app->projectDir = folder / "App.kestrel";
  fs::create_directories(app->projectDir);
  const auto& pal = Installed().loaded.palette;
  app->project = TarnObject::Create(pal.FirstOfLevel(TarnLoader::PAL_PROJECT));
  app->project->StoreValue("filename", (app->projectDir / "App.project").string());
  app->page = TarnObject::Create(pal.FirstOfLevel(TarnLoader::PAL_PAGE));
  app->page->StoreValue("id", "App");
  app->page->StoreValue("title", "App");
  app->page->StoreValue("language", "BASIC");
  app->page->StoreValue("firstform", "Form1");
  // The web-app files are the generator's business, not the components'.
  app->page->StoreValue("disablePWA", "true");
  app->project->append_child(app->page);
  app->form = TarnObject::Create(pal.FirstOfLevel(TarnLoader::PAL_FORM));
  app->form->StoreValue("id", "Form1");
  app->form->StoreValue("language", "BASIC");
  app->form->StoreValue("script", formScript);
  app->page->append_child(app->form);
  app->controller.project = app->project;
  return app;
}

Json RunDriver(const Json& jobs, const fs::path& workDir) {
  const fs::path jobFile = workDir / "jobs.json";
  // The temporary stream closes at the end of this statement, so the job file is complete before
  // the child starts.
  std::ofstream(jobFile) << jobs.dump(2);
  ChildOptions o;
  o.argv = {"node", (SourceDir() / "tests" / "toolbox" / "drive.js").string(), jobFile.string()};
  auto child = ChildProcess::Spawn(o);  // its standard error goes to the test's
  // Read to the end before waiting: a child blocked on a full output pipe would never exit.
  std::string out = child->ReadAll();
  int status = child->Wait();
  // A non-zero status throws before the output is parsed, as it may then be cut short.
  if (status != 0) throw std::runtime_error("drive.js failed with status " + std::to_string(status));
  return Json::parse(out);
}

fs::path ArtifactDir() {
  fs::path dir = InstallTree().parent_path() / "artifacts";
  fs::create_directories(dir);
  return dir;
}

}  // namespace kestrel::test
