// Shared by the toolbox tests: the palette of the assembled installation
// tree, the real tool service, generated applications and the Chromium
// driver (drive.js).
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ChildProcess.h"
#include "model/generate/Generator.h"
#include "model/object/PaletteLoader.h"

namespace kestrel::test {

// The installation tree's toolbox, loaded once; the message boxes it cost.
struct InstalledToolbox {
  TarnLoader::LoadedPalette loaded;
  std::vector<std::string> boxes;
};
const InstalledToolbox& Installed();

// The components: every entry that the toolbox shows (levels 4 and 9).
std::vector<PaletteClassPtr> Components();

class AppController : public IGeneratorController {
 public:
  void PostStatusText(const std::string&) override {}
  TarnObjectPtr CurrentProject() const override { return project; }
  IHost* Host() override { return &host; }
  void CommitViews() override {}
  void SetProperty(TarnObject& object, const std::string& name, Json value, bool) override {
    object.SetProperty(name, std::move(value));
  }
  TarnObjectPtr project;
  FakeHost host;
};

// A project of one page and one BASIC form in `folder`/App.kestrel.
struct App {
  std::filesystem::path projectDir;
  TarnObjectPtr project, page, form;
  AppController controller;
};
std::unique_ptr<App> MakeApp(const std::filesystem::path& folder, const std::string& formScript);
TarnObjectPtr MakeObject(const std::string& type, const Json& values = Json::object());

// Runs drive.js over the jobs; one result map per job, in order.
Json RunDriver(const Json& jobs, const std::filesystem::path& workDir);

// Where artefacts for a person to look at go: build/artifacts.
std::filesystem::path ArtifactDir();

}  // namespace kestrel::test
