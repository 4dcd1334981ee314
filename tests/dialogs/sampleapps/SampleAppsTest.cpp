// Every shipped sample: it is exactly what SampleProjects builds, the
// catalogue is a fresh scan of the folder, it opens in the controller without
// a message and without touching its folder, and its generated application
// runs in headless Chromium doing what its description says.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <wx/frame.h>

#include "SampleProjects.h"
#include "ToolboxFixture.h"
#include "WxTestSupport.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "net/SamplesCatalogue.h"
#include "model/generate/CodeTranslator.h"
#include "model/object/TarnObject.h"
#include "model/project/ProjectLoader.h"
#include "model/translator/Translator.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

fs::path Shipped() { return DataDir() / "samples"; }

// Every file below `dir` with its bytes, by relative path.
std::map<std::string, std::string> Files(const fs::path& dir) {
  // Keys are relative paths with forward slashes, so trees in different places can be compared.
  // Empty folders leave no entry and go unnoticed.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).generic_string()] = ReadFile(e.path());
  return out;
}

// Folder and file share the sample's name: category/name/name.project.
fs::path ProjectFile(const SampleCase& s) { return Shipped() / s.category / s.name / (s.name + ".project"); }

TEST(ShippedSamples, AreWhatTheBuilderMakesAndTheCatalogueIsAFreshScan) {
  // A message while loading the toolbox could mean an incomplete palette, and every comparison
  // below would then be misleading. The front() call runs only on failure, when there is at least
  // one box.
  ASSERT_TRUE(Installed().boxes.empty()) << Installed().boxes.front();
  TempDir t;
  WriteSamples(t.path() / "samples", Installed().loaded.palette);
  const auto made = Files(t.path() / "samples"), shipped = Files(Shipped());
  // This pass finds files that are missing or differ; the one after it finds files that should not
  // be there. Comparing inside EXPECT_TRUE keeps whole file contents out of the failure output.
  for (const auto& [name, bytes] : made) {
    auto it = shipped.find(name);
    if (it == shipped.end())
      ADD_FAILURE() << name << " is not shipped (run kestrel_make_samples data/samples)";
    else
      EXPECT_TRUE(it->second == bytes) << name << " differs from what kestrel_make_samples writes";
  }
  for (const auto& [name, bytes] : shipped) EXPECT_TRUE(made.count(name)) << name << " is shipped but not made";
  // The catalogue that ships is what a scan of the shipped folder writes.
  EXPECT_EQ(ReadFile(Shipped() / samples::CATALOGUE_FILE),
            samples::CatalogueText(samples::scan(Shipped().string()), Shipped().string()));
}

TEST(ShippedSamples, CoverTheFrameworksAndBothLanguages) {
  std::set<std::string> languages, frameworks;
  ASSERT_GE(SampleCases().size(), 8u);
  for (const auto& s : SampleCases()) {
    SCOPED_TRACE(s.name);
    const Json project = Json::parse(ReadFile(ProjectFile(s)));
    EXPECT_EQ(project["version"], TarnBuild::PROJECT_VERSION);
    EXPECT_EQ(project["language_version"], TarnBuild::LANGUAGE_VERSION);
    // The language is taken from the project's first child only.
    const Json& page = project["children"][0];
    languages.insert(page["language"].get<std::string>());
    EXPECT_NE(samples::get_description(ProjectFile(s).string()), samples::NO_DESCRIPTION);
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<void(const Json&)> walk = [&](const Json& o) {
      const std::string type = o["!type"];
      // The suffix of the type decides: a name ending in _bs5 counts as bs5 and one ending in
      // _jqm14 as jqm14. Anything else counts as html, except the four structural types, which
      // belong to no framework.
      if (type.size() > 4 && type.ends_with("_bs5"))
        frameworks.insert("bs5");
      else if (type.ends_with("_jqm14"))
        frameworks.insert("jqm14");
      else if (type != "Project" && type != "Page" && type != "Form" && type != "Code")
        frameworks.insert("html");
      // Objects without children have no such key; the empty default ends the walk there.
      for (const auto& c : o.value("children", Json::array())) walk(c);
    };
    walk(project);
  }
  // Compared as whole sets, so an additional language fails as well as a missing one.
  EXPECT_EQ(languages, (std::set<std::string>{"BASIC", "JavaScript"}));
  EXPECT_EQ(frameworks, (std::set<std::string>{"bs5", "html", "jqm14"}));
}

class SampleController : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build constants are global to the program. They are saved for TearDown and replaced
    // before the controller is made, so that it sees the test's folders from the start.
    saved_ = TarnBuild::Current();
    BuildConstants c = saved_;
    c.LEVEL = TarnBuild::REL;
    c.INSTALL_DIR = InstallTree().string();
    c.SAMPLES_DIR = (InstallTree() / "samples").string();
    TarnBuild::OverrideForTest(c);
    controller = std::make_unique<IDEController>(Settings::getInstance(), &host);
    // The design page is the generator's business, tested below.
    controller->SetDesignGenerator([](IDEController&) { return std::optional<std::string>(); });
    frame = new wxFrame(nullptr, wxID_ANY, "samples");
    controller->SetFrame(frame);
  }
  void TearDown() override {
    // wxWidgets deletes a destroyed frame only when events are next handled. Pumping them here
    // makes the frame go before the controller it was given to.
    frame->Destroy();
    PumpEvents(1);
    controller.reset();
    TarnBuild::OverrideForTest(saved_);
  }
  BuildConstants saved_;
  FakeHost host;
  std::unique_ptr<IDEController> controller;
  wxFrame* frame = nullptr;
};

TEST_F(SampleController, EverySampleOpensWithoutAMessageAndLeavesItsFolderAlone) {
  ASSERT_TRUE(host.boxes.empty()) << host.boxes.front().text;
  const auto before = Files(Shipped());
  for (const auto& s : SampleCases()) {
    SCOPED_TRACE(s.name);
    const fs::path file = InstallTree() / "samples" / s.category / s.name / (s.name + ".project");
    TarnObjectPtr project = controller->OpenProject(file.string());
    ASSERT_TRUE(project);
    // Opening must also mark the project as a sample.
    EXPECT_EQ(project->GetProperty("_sample"), true);
    for (const auto& b : host.boxes) ADD_FAILURE() << b.text;
    // Emptied after each sample, so that a message is reported once and under the sample that
    // caused it.
    host.boxes.clear();
  }
  EXPECT_TRUE(Files(Shipped()) == before) << "opening changed the samples folder";
}

// Each sample is copied, opened, generated and placed in a site folder of its own, which adds one
// job to the list. A single Node.js run then works through all jobs, and its results are matched
// to the samples by position.
TEST(SampleApps, EveryGeneratedSampleRunsAsItsDescriptionSays) {
  ToolServiceChild service;
  TempDir work;
  const fs::path shots = InstallTree().parent_path() / "screenshots";
  fs::create_directories(shots);
  Json jobs = Json::array();
  for (const auto& s : SampleCases()) {
    SCOPED_TRACE(s.name);
    // A copy: generating must not write into the installation.
    const fs::path copy = work.path() / s.name;
    fs::copy(Shipped() / s.category / s.name, copy, fs::copy_options::recursive);
    AppController controller;
    controller.project =
        TarnLoader::OpenProject((copy / (s.name + ".project")).string(), Installed().loaded.palette, &controller.host);
    ASSERT_TRUE(controller.project);
    // The translator talks to the tool service by port, so the service must stay alive while
    // samples are generated.
    Generator gen(controller, std::make_shared<ServiceTranslator>(std::make_shared<Translator>(service.port())),
                  Installed().loaded.meta, InstallTree().string());
    auto out = gen.Deploy();
    ASSERT_TRUE(out);
    for (const auto& b : controller.host.boxes) ADD_FAILURE() << b.text;
    const fs::path site = work.path() / (s.name + "-site");
    // Copying and then removing also works when the two folders lie on different file systems,
    // where a rename would fail.
    fs::copy(*out, site, fs::copy_options::recursive);
    fs::remove_all(*out);
    jobs.push_back({{"name", s.name},
                    {"root", site.string()},
                    {"steps", s.check.steps},
                    {"expect", s.check.expect},
                    {"screenshot", (shots / ("sample-" + s.name + ".png")).string()}});
  }
  const fs::path jobFile = work.path() / "jobs.json";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the child process reads it.
  std::ofstream(jobFile) << jobs.dump(2);
  ChildOptions o;
  o.argv = {"node", (SourceDir() / "tests" / "dialogs" / "sampleapps" / "run-samples.js").string(), jobFile.string()};
  auto child = ChildProcess::Spawn(o);
  // The output is read to its end before waiting. In the other order, a child with much to print
  // could block on a full pipe and never exit.
  const std::string text = child->ReadAll();
  ASSERT_EQ(child->Wait(), 0) << text;
  const Json results = Json::parse(text);
  // Results carry on by index below, so a differing count has to stop the test here.
  ASSERT_EQ(results.size(), SampleCases().size());
  for (size_t i = 0; i < results.size(); ++i) {
    const Json& r = results[i];
    const SampleCase& s = SampleCases()[i];
    SCOPED_TRACE(s.name);
    EXPECT_EQ(r["failure"], "");
    EXPECT_EQ(r["errors"], Json::array());
    EXPECT_EQ(r["outside"], Json::array());
    EXPECT_EQ(r["dialogs"], s.check.dialogs);
    ASSERT_EQ(r["found"].size(), s.check.expect.size());
    // Each expectation is a pair: the first part labels the failure message, the second is the
    // text wanted. It may appear anywhere in what was found, so surrounding text does no harm.
    for (size_t k = 0; k < s.check.expect.size(); ++k) {
      const std::string want = s.check.expect[k][1], found = r["found"][k];
      EXPECT_NE(found.find(want), std::string::npos) << s.check.expect[k][0] << ": " << found;
    }
  }
}

}  // namespace
}  // namespace kestrel::test
