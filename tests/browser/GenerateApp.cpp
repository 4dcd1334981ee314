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

#include "core/base/ChildProcess.h"
#include "core/base/TarnBuild.h"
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

int main(int argc, char** argv) {
  std::string projectFile, install;
  bool design = false;
  if (const char* t = std::getenv("KESTREL_INSTALL_TREE")) install = t;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--install" && i + 1 < argc) install = argv[++i];
    else if (a == "--design") design = true;
    else projectFile = a;
  }
  if (projectFile.empty() || install.empty()) {
    std::cerr << "usage: kestrel_generate_app PROJECT [--install DIR] [--design]\n";
    return 1;
  }
  projectFile = fs::absolute(projectFile).string();
  try {
    ChildOptions o;
    o.argv = {"node", (fs::path(install) / "node" / "tarnserve.js").string()};
    auto service = ChildProcess::Spawn(o);
    int port = std::stoi(service->RequireLine(std::chrono::seconds(120), "the tool service"));
    service->DrainInBackground();
    TarnObject::SetTranslatorFactory([port] { return std::make_shared<Translator>(port); });

    DriverController controller;
    TarnLoader::ToolboxLocations where{install, "", (fs::path(install) / "no-documents").string()};
    auto loaded = TarnLoader::loadpalette("toolbox", where, &controller.host);
    controller.project = TarnLoader::OpenProject(projectFile, loaded.palette, &controller.host);

    Generator generator(controller, ServiceTranslator::Shared(), loaded.meta, install);
    DeployFlags flags;
    flags.desktop = true;
    flags.design = design;
    auto out = generator.Deploy(flags);
    service->Terminate();
    if (!out) return 3;
    // The folder outlives this process: under a name a start of the program,
    // another test's perhaps, does not take for what a run left behind.
    fs::path handed = *out;
    const std::string name = handed.filename().string();
    for (const std::string made : {"kestrel-run-", "kestrel-design-"})
      if (name.rfind(made, 0) == 0) handed.replace_filename("kestrel-generated-" + name.substr(made.size()));
    if (handed != fs::path(*out)) fs::rename(*out, handed);
    std::cout << handed.string() << std::endl;
    return controller.host.count ? 2 : 0;
  } catch (const std::exception& e) {
    std::cerr << "generation failed: " << e.what() << "\n";
    return 4;
  }
}
