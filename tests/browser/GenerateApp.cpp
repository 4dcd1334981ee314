// Generates the application of a project with the real tool service and
// prints the output folder: the browser tests drive the result.
//
//   kestrel_generate_app PROJECT [--install DIR] [--design]
//
// The installation defaults to KESTREL_INSTALL_TREE. Every message box the
// generation shows is printed to standard error and makes the exit status 2.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/ChildProcess.h"
#include "base/TarnBuild.h"
#include "model/generate/Generator.h"
#include "model/object/PaletteLoader.h"
#include "model/project/ProjectLoader.h"
#include "model/translator/Translator.h"

#include "PrintingHost.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

class DriverController : public IGeneratorController {
 public:
  void PostStatusText(const std::string&) override {}
  TarnObjectPtr CurrentProject() const override { return project; }
  IHost* Host() override { return &host; }
  void CommitViews() override {}
  void SetProperty(TarnObject& object, const std::string& name, Json value, bool) override {
    object.SetProperty(name, std::move(value));
  }
  TarnObjectPtr project;
  PrintingHost host;
};

}  // namespace

namespace {

// Generates one project as the desktop run does; answers its output folder.
std::optional<std::string> GenerateOne(DriverController& controller, const TarnLoader::LoadedPalette& loaded,
                                       const std::string& projectFile, const std::string& install, bool design,
                                       const std::shared_ptr<ServiceTranslator>& translator) {
  controller.project = TarnLoader::OpenProject(fs::absolute(projectFile).string(), loaded.palette, &controller.host);
  Generator generator(controller, translator, loaded.meta, install);
  DeployFlags flags;
  flags.desktop = true;
  flags.design = design;
  return generator.Deploy(flags);
}

// The folder outlives this process: under a name a start of the program,
// another test's perhaps, does not take for what a run left behind.
std::string HandOver(const std::string& out) {
  fs::path handed = out;
  const std::string name = handed.filename().string();
  for (const std::string made : {"kestrel-run-", "kestrel-design-"})
    if (name.rfind(made, 0) == 0) handed.replace_filename("kestrel-generated-" + name.substr(made.size()));
  if (handed != fs::path(out)) fs::rename(out, handed);
  return handed.string();
}

// A JSON text of `s`.
std::string Quoted(const std::string& s) { return Json(s).dump(); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> projects;
  std::string install;
  bool design = false, lines = false;
  if (const char* t = std::getenv("KESTREL_INSTALL_TREE")) install = t;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--install" && i + 1 < argc) install = argv[++i];
    else if (a == "--design") design = true;
    else if (a == "--lines") lines = true;
    else projects.push_back(a);
  }
  if (projects.empty() || install.empty() || (!lines && projects.size() > 1)) {
    std::cerr << "usage: kestrel_generate_app PROJECT [--install DIR] [--design]\n"
                 "       kestrel_generate_app --lines PROJECT... [--install DIR] [--design]\n"
                 "  --lines: one JSON line per project: {project, out | error, boxes}\n";
    return 1;
  }
  try {
    ChildOptions o;
    o.argv = {"node", (fs::path(install) / "node" / "tarnserve.js").string()};
    auto service = ChildProcess::Spawn(o);
    int port = std::stoi(service->RequireLine(std::chrono::seconds(120), "the tool service"));
    service->DrainInBackground();
    auto translator = std::make_shared<ServiceTranslator>(std::make_shared<Translator>(port));

    DriverController controller;
    TarnLoader::ToolboxLocations where{install, "", (fs::path(install) / "no-documents").string()};
    auto loaded = TarnLoader::loadpalette("toolbox", where, &controller.host);
    if (lines) {
      // One service and palette for many projects: each line says how its project went.
      for (const auto& p : projects) {
        const int before = controller.host.count;
        std::string result;
        try {
          auto out = GenerateOne(controller, loaded, p, install, design, translator);
          result = out ? "\"out\": " + Quoted(HandOver(*out)) : "\"error\": \"no output\"";
        } catch (const std::exception& e) {
          result = "\"error\": " + Quoted(e.what());
        }
        std::cout << "{\"project\": " << Quoted(p) << ", " << result
                  << ", \"boxes\": " << controller.host.count - before << "}" << std::endl;
      }
      service->Terminate();
      return 0;
    }
    auto out = GenerateOne(controller, loaded, projects.front(), install, design, translator);
    service->Terminate();
    if (!out) return 3;
    std::cout << HandOver(*out) << std::endl;
    return controller.host.count ? 2 : 0;
  } catch (const std::exception& e) {
    std::cerr << "generation failed: " << e.what() << "\n";
    return 4;
  }
}
