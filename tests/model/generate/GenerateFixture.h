// Shared by the generator tests: a small toolbox of our own (fixtures/), a
// fake translator that counts its calls, a fake controller, a project folder
// and a small installation tree.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "model/generate/Generator.h"
#include "model/object/PaletteLoader.h"
#include "model/translator/Translator.h"

namespace kestrel::test {

class FakeTranslator : public ICodeTranslator {
 public:
  std::string translate(const std::string& code, const TarnObjectPtr& project) override {
    translated.push_back(code);
    projects.push_back(project);
    if (fail) throw TranslatorError("An unexpected error occurred while translating.", "bad code");
    return "/*js*/ " + code;
  }
  std::string transform(const std::string& code, const std::string& method, const std::string&, IHost*) override {
    transforms.push_back(method);
    return method.empty() ? code : "/*" + method + "*/" + code;
  }
  std::vector<std::string> translated;
  std::vector<TarnObjectPtr> projects;
  std::vector<std::string> transforms;
  bool fail = false;
};

class FakeController : public IGeneratorController {
 public:
  void PostStatusText(const std::string& text) override { statuses.push_back(text); }
  TarnObjectPtr CurrentProject() const override { return project; }
  IHost* Host() override { return &host; }
  void CommitViews() override { ++commits; }
  void SetProperty(TarnObject& object, const std::string& name, Json value, bool batch) override {
    object.SetProperty(name, value);
    changes.push_back(name + (batch ? " (batch)" : ""));
  }
  std::string DeployLocalPath() const override { return "/deploy/here"; }

  TarnObjectPtr project;
  FakeHost host;
  std::vector<std::string> statuses;
  std::vector<std::string> changes;
  int commits = 0;
};

// The fixture toolbox.
const TarnLoader::LoadedPalette& FixturePalette();
TarnObjectPtr Make(const std::string& type, Json values = Json::object());

class GenerateTest : public ::testing::Test {
 protected:
  GenerateTest();
  ~GenerateTest() override;

  // Project "Shop" in projectDir: Form1 (BASIC, Button1 with an onclick,
  // Label1) and Code1 (JavaScript).
  void MakeShop();
  TarnObjectPtr Find(const std::string& id) const;
  Generator& generator();
  std::string Deploy(const DeployFlags& flags = {});
  std::vector<std::string> Files(const std::string& folder) const;
  // Message box texts so far.
  std::vector<std::string> Boxes() const;

  TempDir projectDir, installDir;
  FakeController controller;
  std::shared_ptr<FakeTranslator> translator = std::make_shared<FakeTranslator>();
  TarnObjectPtr project, page;
  std::unique_ptr<ObjectGenerator> gen;
  std::vector<std::string> madeFolders;

 private:
  std::unique_ptr<Generator> generator_;
  std::filesystem::path cwd_;
};

}  // namespace kestrel::test
