// New, open, make current and save, through the controller; and the whole
// road from a new project to the same tree and application after reopening.
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "base/SafeSave.h"
#include "core/controller/AppContext.h"
#include "core/config/CredentialStore.h"
#include "core/config/TarnConfig.h"
#include "editors/WorkPanel.h"
#include "model/generate/Generator.h"
#include "model/translator/Translator.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;
using namespace IDECMessages;

// Fixture for tests that drive the controller through whole projects kept as real files below the
// temporary folder work. Set-up already builds the controller and registers the views, so a test
// body can start with a project at once. Messages to the user collect in host.boxes, and a test
// that provokes a question queues the answer with host.Answer first.
class LifecycleTest : public ControllerTest {
 protected:
  // The views are registered with the controller, so it has to exist before them; the port is in
  // place before either is made.
  void SetUp() override {
    ControllerTest::SetUp();
    // Generation asks the tool-service client only for tools the page names.
    App().node_port = RefusedPort();
    Make();
    RegisterViews();
  }
  void TearDown() override {
    ControllerTest::TearDown();
  }
  // Texts of the boxes shown so far, oldest first, so that one comparison checks their number,
  // order and wording together.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& b : host.boxes) out.push_back(b.text);
    return out;
  }
  // Every object as type, id and stored values (run-time ones left out).
  static Json Tree(const TarnObjectPtr& root) {
    // An array in walk order, so two trees are equal only if their objects also come in the same
    // order.
    Json out = Json::array();
    for (const auto& o : TarnLoader::walk_project(root)) {
      Json values = Json::object();
      // Empty keys, keys that start with an underscore, filename and hiddenheaders are left out,
      // so a difference in one of them cannot fail the comparison of two trees.
      for (const auto& item : o->Values().items())
        if (!item.key().empty() && item.key()[0] != '_' && item.key() != "filename" && item.key() != "hiddenheaders")
          values[item.key()] = item.value();
      out.push_back({o->Type(), o->Id(), values});
    }
    return out;
  }
};

// The number in the name rises from 1 until no project file has it: with Project1 and Project2
// taken, the answer is Project3.
TEST_F(LifecycleTest, NewProjectNamesSkipTakenFilesOnly) {
  work.Write("Project1.project", "{}");
  work.Write("Project2.project", "{}");
  EXPECT_EQ(controller->GetNewProjectName(work.str()), (work.path() / "Project3.project").string());
  TempDir other;
  // A folder called Project1.kestrel does not make the number taken; what counts is the .project
  // file next to it.
  fs::create_directories(other.path() / "Project1.kestrel");
  EXPECT_EQ(controller->GetNewProjectName(other.str()), (other.path() / "Project1.project").string());
  // With a base name and a start number the search begins there: App5 is free and comes back at
  // once, although App1 to App4 are free as well.
  EXPECT_EQ(controller->GetNewProjectName(other.str(), "App", 5), (other.path() / "App5.project").string());
}

TEST_F(LifecycleTest, NewProjectLaysOutTheFolderAndStartsUnsaved) {
  TarnObjectPtr project = NewShop("MyApp.project");
  ASSERT_TRUE(project);
  // The project gets a folder of its own, named after the file with .kestrel for .project, and the
  // project file lies inside it: MyApp.project ends up as MyApp.kestrel/MyApp.project.
  const fs::path folder = work.path() / "new" / "MyApp.kestrel";
  EXPECT_TRUE(fs::is_directory(folder / "certificates"));
  EXPECT_EQ(ReadFile(folder / ".gitignore"), ".DS_Store\n/cache\n");
  EXPECT_EQ(project->GetText("filename"), (folder / "MyApp.project").string());
  EXPECT_EQ(controller->GetCurrent(), project);
  EXPECT_EQ(frame->titled, project);
  EXPECT_TRUE(controller->dirty());
  TarnObjectPtr page = project->Children().front();
  EXPECT_EQ(page->Id(), "MyApp");
  EXPECT_EQ(page->GetProperty("title"), "MyApp");
  TarnObjectPtr form = page->Children().front();
  EXPECT_EQ(form->Id(), "Form1");
  EXPECT_EQ(form->GetProperty("position"), "absolute");
  // Without a form size option the form is 320 by 568, the size of the first entry in the
  // palette's list of form sizes.
  EXPECT_EQ(form->GetProperty("width"), 320);
  EXPECT_EQ(form->GetProperty("height"), 568);
  EXPECT_EQ(controller->GetSelection(), Selection{form});
  EXPECT_GE(Count("prop:update_property:title"), 1u) << "every view hears the title";
  // Project, page and form are the three objects a new project starts with.
  EXPECT_EQ(controller->Index().size(), 3u);
  EXPECT_GE(designRuns, 1);
}

TEST_F(LifecycleTest, NewProjectNamesThePageAfterTheFileAndFlowsWithAResponsiveSize) {
  fs::create_directories(work.path() / "new");
  // The size option is read as width, height and an optional R: 1024x768xR gives the form a width
  // of 1024 and the position static, where the default size gives absolute.
  controller->NewProject(Class("Project"), (work.path() / "new" / "my-app.project").string(),
                         Json{{"defaultformsize", "1024x768xR"}});
  TarnObjectPtr page = controller->GetCurrent()->Children().front();
  // The id is made from the file name with the hyphen turned into an underscore, while the title
  // keeps the name as it was typed.
  EXPECT_EQ(page->Id(), "my_app");
  EXPECT_EQ(page->GetProperty("title"), "my-app");
  TarnObjectPtr form = page->Children().front();
  EXPECT_EQ(form->GetProperty("position"), "static");
  EXPECT_EQ(form->GetProperty("width"), 1024);
}

TEST_F(LifecycleTest, NewProjectRefusalsLeaveTheCurrentProject) {
  TarnObjectPtr first = NewShop();
  // Starts the list afresh, so that the comparison below sees only the boxes of the three refused
  // calls.
  host.boxes.clear();
  // A folder that already has a project file.
  work.Write("full/Other.project", "{}");
  controller->NewProject(Class("Project"), (work.path() / "full" / "New.project").string());
  // A name the platform refuses.
  controller->NewProject(Class("Project"), (work.path() / "odd" / "tab\tname.project").string());
  // An existing project folder, and the answer No.
  work.Write("again/Keep.kestrel/marker", "x");
  // The answer has to be queued before the call, because the question comes up while NewProject is
  // still running.
  host.Answer(ANSWER_NO);
  // The folder again holds Keep.kestrel but no .project file of its own, so the check for another
  // project passes and the overwrite question is reached.
  controller->NewProject(Class("Project"), (work.path() / "again" / "Keep.project").string());
  EXPECT_EQ(controller->GetCurrent(), first);
  // After No the old folder must be untouched, which the marker file inside it proves.
  EXPECT_TRUE(fs::exists(work.path() / "again" / "Keep.kestrel" / "marker"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "This folder already has a .project file. Choose another folder.",
                         "Invalid characters in the project filename.  Filenames cannot be empty, \".\" or \"..\", "
                         "nor contain control characters or a slash: \"tab\tname.project\".",
                         "Project already exists. Overwrite?"}));
  // Yes replaces the folder.
  host.Answer(ANSWER_YES);
  controller->NewProject(Class("Project"), (work.path() / "again" / "Keep.project").string());
  // The marker is gone, so the old folder was removed as a whole and not merely written into.
  EXPECT_FALSE(fs::exists(work.path() / "again" / "Keep.kestrel" / "marker"));
  EXPECT_NE(controller->GetCurrent(), first);
  // What the message does not name is allowed: blanks, letters beyond ASCII.
  host.boxes.clear();
  TarnObjectPtr before = controller->GetCurrent();
  // The folder wide does not exist beforehand, so this also shows that missing parent folders are
  // made.
  controller->NewProject(Class("Project"), (work.path() / "wide" / "Café Shop.project").string());
  EXPECT_TRUE(Texts().empty());
  EXPECT_NE(controller->GetCurrent(), before);
  EXPECT_EQ(fs::path(controller->GetCurrent()->GetText("filename")).filename(), "Café Shop.project");
}

TEST_F(LifecycleTest, OpeningAMissingFileKeepsTheProjectAndTheRecentFiles) {
  TarnObjectPtr first = NewShop();
  // Saving first leaves no unsaved work, so a question about it cannot add to the single box
  // counted below.
  controller->SaveCurrent();
  const auto recent = controller->GetRecentFiles();
  host.boxes.clear();
  EXPECT_EQ(controller->OpenProject((work.path() / "gone.project").string()), nullptr);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "Missing/Corrupt Project");
  EXPECT_EQ(host.boxes[0].text, "The project at " + (work.path() / "gone.project").string() + " is either missing or corrupt.");
  EXPECT_EQ(host.boxes[0].style, MB_OK | MB_ICON_ERROR);
  EXPECT_EQ(controller->GetCurrent(), first);
  EXPECT_EQ(controller->GetRecentFiles(), recent);
  // A file that exists but does not parse ends like a missing one: a null result, and the current
  // project stays.
  work.Write("broken.project", "{ not json");
  EXPECT_EQ(controller->OpenProject((work.path() / "broken.project").string()), nullptr);
  EXPECT_EQ(controller->GetCurrent(), first);
}

TEST_F(LifecycleTest, OpeningRestoresTheRememberedTabs) {
  TarnObjectPtr project = NewShop();
  controller->AddForm(Class("Form"));  // Form2
  const std::string file = project->GetText("filename");
  controller->SaveCurrent();
  fs::create_directories(work.path() / "other");
  controller->NewProject(Class("Project"), (work.path() / "other" / "Other.project").string());
  // The remembered tabs map a page id to a list of pairs of object id and view. Gone names no
  // object of the project and is dropped, so two of the three Shop entries come back.
  settings->tabState = R"({"Other": [["X", "Code"]], "Shop": [["Form2", "Code"], ["Gone", "Design"], ["Form1", "Design"]]})";
  host.Answer(ANSWER_YES);  // leave the unsaved Other
  TarnObjectPtr opened = controller->OpenProject(file);
  ASSERT_TRUE(opened);
  // Opening and restoring tabs must not count as a change, or the user would be asked to save a
  // project just opened.
  EXPECT_FALSE(controller->dirty());
  auto open = controller->open_objects();
  // Form1 is the first tab although the stored list has it last, because it is selected before
  // Form2 is brought back.
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0]->Id(), "Form1") << "the first form is selected on opening";
  EXPECT_EQ(open[1]->Id(), "Form2");
  EXPECT_EQ(workPanel->view_of(*open[1]), "Code");
  EXPECT_EQ(controller->current_object()->Id(), "Form1");
  EXPECT_EQ(controller->current_view(), "Design");
  // The newest entry of the recent files is the last one, not the first.
  EXPECT_EQ(controller->GetRecentFiles().back().first, file);

  // Opening again remembers the tabs of the open project, other pages kept.
  controller->select({open[1]}, "Design");
  controller->select({open[0]}, "Code");
  controller->OpenProject(file);
  Json state = Json::parse(settings->tabState);
  // Form1 was selected last and ends the stored list, although it is the first tab. The views are
  // those just chosen, not the ones restored earlier.
  EXPECT_EQ(state["Shop"], Json::parse(R"([["Form2", "Design"], ["Form1", "Code"]])"));
  EXPECT_EQ(state["Other"], Json::parse(R"([["Form1", "Design"]])")) << "stored when Shop was opened";
}

TEST_F(LifecycleTest, SamplesLoseTheirHostingIdsAndNeedSaveAs) {
  NewShop();
  controller->GetCurrent()->Children().front()->SetProperty("galeAppId", "app-7");
  const fs::path source = controller->GetCurrent()->GetText("filename");
  // Saved before the copy so that the hosting id is in the file; only then does its absence after
  // opening show that the opening removed it.
  controller->SaveCurrent();
  // What makes a project a sample is its place below the samples folder of the installation; an
  // ordinary project copied there is treated as one.
  const fs::path sample = install.path() / "samples" / "Shop.project";
  fs::create_directories(sample.parent_path());
  fs::copy_file(source, sample);
  TarnObjectPtr opened = controller->OpenProject(sample.string());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Children().front()->GetProperty("galeAppId"), "");
  EXPECT_EQ(opened->Children().front()->GetProperty("galeDomain"), "");
  // Dropping the ids while opening does not mark the project as changed.
  EXPECT_FALSE(controller->dirty());
  // Caught by hand because EXPECT_THROW checks only the type, and the message matters here too.
  try {
    controller->SaveCurrent();
    ADD_FAILURE() << "a sample saves only with the sample flag";
  } catch (const ProjectError& e) {
    EXPECT_STREQ(e.what(), "No file name");
  }
  EXPECT_NO_THROW(controller->SaveCurrent(true));
}

TEST_F(LifecycleTest, SavingWritesAnEmptyFileNameAndOnlyChangedLinkedFiles) {
  TarnObjectPtr project = NewShop();
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  // One file for each case: lib.js differs from its module's text, same.js already holds it, and
  // outside.js lies outside the project folder.
  std::ofstream(folder / "lib.js") << "old text";
  std::ofstream(folder / "same.js") << "kept";
  std::ofstream(work.path() / "outside.js") << "outside";
  TarnObjectPtr lib = controller->AddCode(Class("Code"), "Lib", "new text", "lib.js");
  controller->AddCode(Class("Code"), "Same", "kept", "same.js");
  // The project folder is new/Shop.kestrel, so two steps up lead to the temporary folder where
  // outside.js lies.
  controller->AddCode(Class("Code"), "Out", "changed", "../../outside.js");
  // Set two hours back, so that a rewrite would show as a jump to the present even on a file
  // system with coarse times.
  fs::last_write_time(folder / "same.js", fs::file_time_type::clock::now() - std::chrono::hours(2));
  // Read back instead of computed, since the file system may round the time it was given.
  const auto sameTime = fs::last_write_time(folder / "same.js");
  EXPECT_EQ(controller->SaveCurrent(), project);
  EXPECT_FALSE(controller->dirty());
  EXPECT_EQ(ReadFile(folder / "lib.js"), "new text");
  EXPECT_EQ(fs::last_write_time(folder / "same.js"), sameTime);
  EXPECT_EQ(ReadFile(work.path() / "outside.js"), "outside") << "a linked file outside the project folder is not written";
  Json stored = Json::parse(ReadFile(folder / "Shop.project"));
  // The name is blank on disk only; in memory the full path is still there, as checked below. If
  // the blank stayed in memory, the next save would end in ProjectError for lack of a file name.
  EXPECT_EQ(stored["filename"], "");
  EXPECT_EQ(stored["language_version"], TarnBuild::LANGUAGE_VERSION);
  EXPECT_EQ(project->GetText("filename"), (folder / "Shop.project").string());
  // After a save the working directory of the process is the project folder, which matters to
  // whatever uses relative paths afterwards.
  EXPECT_EQ(fs::current_path(), folder);
  EXPECT_EQ(settings->recentFiles.size(), controller->GetRecentFiles().size());
}

// A save of a project nothing changed in writes nothing; every change of the
// project or of its files on disk since makes the next save a whole one.
TEST_F(LifecycleTest, ASaveAfterAnyChangeWritesItAndOnlyThen) {
  TarnObjectPtr project = NewShop();
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  const fs::path file = folder / "Shop.project";
  std::ofstream(folder / "lib.js") << "old text";
  TarnObjectPtr lib = controller->AddCode(Class("Code"), "Lib", "new text", "lib.js");
  controller->SaveCurrent();
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  // Gives both files the old time; a file that still has it after a save was not written.
  auto age = [&] {
    fs::last_write_time(file, old);
    fs::last_write_time(folder / "lib.js", old);
  };
  age();
  // Counted here because the first save was broadcast as well; only the difference matters.
  const auto saves = Count("help:do_save");
  // Neither the unsaved flag nor the altered file times are reason enough to write: the contents
  // are unchanged, so both files keep the old time.
  controller->MarkDirty();
  controller->SaveCurrent();
  EXPECT_EQ(fs::last_write_time(file), old);
  EXPECT_EQ(fs::last_write_time(folder / "lib.js"), old);
  EXPECT_EQ(Count("help:do_save"), saves + 1) << "the views hear of the save all the same";
  EXPECT_FALSE(controller->OwnDirty());

  // A case makes one change and then tells whether the save brought the files up to date. Both are
  // functions because they have to run inside the loop, between the saves, and not while the table
  // is built.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> saved;
  };
  auto stored = [&] { return Json::parse(ReadFile(file)); };
  // The cases share one project and their changes add up. From the second case on the module holds
  // "newer text", so the fourth compares lib.js with the module's present text and not with a
  // fixed string.
  const std::vector<Case> cases = {
      {"a value", [&] { project->Children().front()->StoreValue("title", "Changed"); },
       [&] { return ReadFile(file).find("\"Changed\"") != std::string::npos; }},
      {"a linked file's text", [&] { controller->set_property({lib}, "script", "newer text"); },
       [&] { return ReadFile(folder / "lib.js") == "newer text"; }},
      {"the project file edited outside", [&] { std::ofstream(file) << "{}"; },
       [&] { return stored().contains("children"); }},
      {"a linked file edited outside", [&] { std::ofstream(folder / "lib.js") << "edited outside"; },
       [&] { return ReadFile(folder / "lib.js") == lib->GetText("script"); }},
      {"a widget added", [&] { controller->AddWidget(Class("Button_jqm14"), 5, 5); },
       [&] { return ReadFile(file).find("\"Button_jqm14\"") != std::string::npos; }},
  };
  for (const auto& c : cases) {
    // The save of the previous case wrote files, so their times are set back before the next check
    // that nothing is written.
    age();
    controller->SaveCurrent();  // the files as this save leaves them
    controller->SaveCurrent();
    // With nothing written up to here, what saved() finds afterwards is the work of the save that
    // follows the change.
    EXPECT_EQ(fs::last_write_time(file), old) << "before " << c.what;
    c.change();
    controller->SaveCurrent();
    EXPECT_TRUE(c.saved()) << c.what;
  }
}

TEST_F(LifecycleTest, AFailedSaveLeavesEveryUnsavedFlagSet) {
  TarnObjectPtr project = NewShop();
  // A do_save broadcast would clear this flag, so it serves as a witness that none was sent.
  help->SetDirty(true);
  FailNextSaveBeforeRenameForTest();
  // A save commits the views, writes the files and then broadcasts do_save. The failure falls
  // between the steps, which leaves one do_commit and no do_save, so no view forgets what is still
  // unsaved.
  EXPECT_THROW(controller->SaveCurrent(), SaveError);
  EXPECT_TRUE(help->is_dirty()) << "do_save was not broadcast";
  EXPECT_TRUE(controller->OwnDirty());
  EXPECT_EQ(Count("help:do_save"), 0u);
  EXPECT_EQ(Count("help:do_commit"), 1u) << "the views committed first";
  // The full path must also be in place after a failure, or the next attempt would stop for want
  // of a file name.
  EXPECT_EQ(project->GetText("filename"), (work.path() / "new" / "Shop.kestrel" / "Shop.project").string());

  // A blank file name stops the save with ProjectError instead of SaveError, and the flags of the
  // views again survive.
  project->StoreValue("filename", "");
  EXPECT_THROW(controller->SaveCurrent(), ProjectError);
  EXPECT_TRUE(help->is_dirty());
}

TEST_F(LifecycleTest, CanWriteTestsTheFileAndItsFolder) {
  EXPECT_TRUE(controller->CanWrite((work.path() / "probe.project").string()));
  EXPECT_FALSE(fs::exists(work.path() / "probe.project")) << "a file made for the test is removed";
  // The folder is as empty as before, so the probe left no side file under another name either.
  EXPECT_TRUE(fs::is_empty(work.path()));
  EXPECT_TRUE(host.boxes.empty());
  // A folder that does not exist is reported in the same words as a read-only one.
  EXPECT_FALSE(controller->CanWrite("/no/such/folder/a.project"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "Read-Only File(s)");
  EXPECT_EQ(host.boxes[0].text, "Cannot open a project in a read-only location.");
}

TEST_F(LifecycleTest, ANewProjectBuiltThroughTheControllerReopensAsTheSameTreeAndApplication) {
  TarnObjectPtr project = NewShop();
  TarnObjectPtr page = project->Children().front();
  TarnObjectPtr form1 = page->Children().front();
  TarnObjectPtr ok = controller->AddWidget(Class("Button_jqm14"), 20, 30);
  // A letter beyond ASCII, so that the way through the file and back covers the encoding too.
  controller->set_property({ok}, "value", "Go ñ");
  controller->set_property({form1}, "script", "function Button1_onclick() { alert('hi'); }");
  controller->set_property({ok}, "onclick", "Button1_onclick()");
  TarnObjectPtr form2 = controller->AddForm(Class("Form"));
  TarnObjectPtr box = controller->AddWidget(Class("Container"), 5, 5);
  // Puts a button inside the container, one level below the form's direct children, so that the
  // tree comparison covers nesting.
  controller->AddWidget(Class("Button_jqm14"), 0, 0, false, box);
  controller->set_property({page}, "title", "Shop window");
  controller->AddCode(Class("Code"), "Helpers", "var shared = 1;");
  // The container is the only direct child of the second form; the nested button belongs to the
  // container.
  ASSERT_EQ(form2->Children().size(), 1u);
  EXPECT_TRUE(controller->dirty());

  // Generates the application and returns its text files by name. The build stamp is cut out
  // first, because it may differ between two runs of the same project.
  auto generate = [&] {
    auto out = controller->generator().Deploy(DeployFlags{});
    EXPECT_TRUE(out);
    std::map<std::string, std::string> files;
    static const std::regex stamp("buildStamp: '[^']*'");
    // A file that was not generated is left out of the map. Comparing two maps then fails if only
    // one of the runs produced it.
    for (const char* f : {"index.html", "code.js", "Helpers.js"})
      if (fs::exists(fs::path(*out) / f)) files[f] = std::regex_replace(ReadFile(fs::path(*out) / f), stamp, "");
    return files;
  };
  const auto app = generate();
  ASSERT_TRUE(app.count("index.html"));
  EXPECT_NE(app.at("code.js").find("function Button1_onclick()"), std::string::npos)
      << "an open code view does not write its old text over the script";
  EXPECT_NE(app.at("index.html").find("Shop window"), std::string::npos);

  const std::string file = project->GetText("filename");
  controller->SaveCurrent();
  EXPECT_FALSE(controller->dirty());
  // After the save: it stamps the language version, and the file keeps the
  // translation cache of the generation.
  const Json tree = Tree(project);
  TarnObjectPtr reopened = controller->OpenProject(file);
  ASSERT_TRUE(reopened);
  // A different object shows that the tree was read from the file and not handed back from memory.
  EXPECT_NE(reopened, project);
  EXPECT_EQ(Tree(reopened), tree);
  EXPECT_EQ(generate(), app);
  EXPECT_FALSE(controller->dirty());
  // The project has eight objects by now; the button inside the container is not in the index,
  // which leaves seven.
  EXPECT_EQ(controller->Index().size(), 7u) << "project, page, the forms with their direct children, the module";
  // Lists each box by its text, so a failure names the message and not just a count.
  for (const auto& b : host.boxes) ADD_FAILURE() << "unexpected message: " << b.text;
  std::error_code ec;
  // The generated output is removed by hand. The overload with an error code keeps a failed
  // removal from throwing and so failing the test.
  fs::remove_all(controller->generator().last_deppath(), ec);
}

// A typed password the keyring refuses is not lost silently: the first save
// says so, later ones only log it.
TEST_F(LifecycleTest, SettingsThatCannotBeSavedAreToldOnce) {
  auto secrets = std::make_shared<MemoryCredentialStore>();
  secrets->SetReachable(false);
  TarnConfig::SetCredentialStore(secrets);
  NewShop();
  // A password has to be set, since it is the value the unreachable store must refuse.
  settings->gale_password = "typed";
  host.boxes.clear();
  controller->SaveCurrent();
  controller->SaveCurrent();
  // Put back before the assertions: a failing ASSERT_EQ leaves the test at once, and the
  // unreachable store would stay in force for the tests after it.
  TarnConfig::SetCredentialStore(nullptr);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Some settings could not be saved. Either the system's keyring, which keeps the "
                                "passwords, is missing or locked, or the settings file " + TarnConfig::StoreFile() +
                                " cannot be written.");
}

}  // namespace
}  // namespace kestrel::test
