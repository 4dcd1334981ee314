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

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

class PrintingHost : public IHost {
 public:
  int MessageBox(const std::string& text, const std::string& caption, int) override {
    std::cerr << "message box [" << caption << "]: " << text << "\n";
    ++count;
    return ANSWER_OK;
  }
  int count = 0;
};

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

// Until the shipped Page entry loads the runtime and starts the application
// itself, the page class is given both here.
void EnsurePageStartsTheApp(const Palette& palette) {
  auto page = palette.Find("Page");
  if (!page) return;
  Json files = page->GetAttribute("_requiredfiles", Json::array());
  bool hasRuntime = false;
  for (const auto& f : files) hasRuntime |= f == "{_tarndir}tarn/tarn.js";
  if (!hasRuntime) {
    files.insert(files.begin(), "{_tarndir}tarn/tarn.js");
    page->SetAttribute("_requiredfiles", files);
  }
  std::string html = page->GetText("_htmltemplate");
  if (html.find("Tarn.startApp") == std::string::npos) {
    const std::string start =
        "{_js}\n"
        "Tarn.setAppInfo({{title: '{title!j}', buildStamp: '{tarnx_timestamp}', buildCounter: {tarnx_buildcounter}, "
        "tarnVersion: '{tarnx_version}'}});\n"
        "{if '$dgnr' not in tarnx_build}(function (start) {{ if (document.readyState === 'loading') "
        "document.addEventListener('DOMContentLoaded', start); else start(); }})(function () {{ "
        "Tarn.startApp('{firstform!j}'); }});{/if}";
    auto at = html.find("{_js}");
    if (at != std::string::npos) page->SetAttribute("_htmltemplate", html.replace(at, 5, start));
  }
}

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
    int port = std::stoi(service->RequireLine(std::chrono::seconds(30), "the tool service"));
    service->DrainInBackground();
    TarnObject::SetTranslatorFactory([port] { return std::make_shared<Translator>(port); });

    DriverController controller;
    TarnLoader::ToolboxLocations where{install, "", (fs::path(install) / "no-documents").string()};
    auto loaded = TarnLoader::loadpalette("toolbox", where, &controller.host);
    EnsurePageStartsTheApp(loaded.palette);
    controller.project = TarnLoader::OpenProject(projectFile, loaded.palette, &controller.host);

    Generator generator(controller, ServiceTranslator::Shared(), loaded.meta, install);
    DeployFlags flags;
    flags.desktop = true;
    flags.design = design;
    auto out = generator.Deploy(flags);
    service->Terminate();
    if (!out) return 3;
    std::cout << *out << std::endl;
    return controller.host.count ? 2 : 0;
  } catch (const std::exception& e) {
    std::cerr << "generation failed: " << e.what() << "\n";
    return 4;
  }
}
