// Save Project As on real folder trees: what it refuses, what it replaces,
// what it copies, and where the project ends up.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <wx/msgdlg.h>

#include "CommandsFixture.h"
#include "WxTestSupport.h"
#include "base/StrFormat.h"
#include "model/project/ProjectPaths.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// Runs the Save Project As command on real folders and compares the outcome on disk, in the
// project, in the recent files and in the window title. Each row of the table gives a set-up, a
// chosen path, queued answers and the expected boxes and paths, and one parameterized test body
// takes it through save, arrange, choose, run and compare. An empty saved field switches that body
// from checking a moved project to checking that nothing about the open one changed. Two plain
// tests on the same fixture cover a sample project and a cancelled dialog.
struct SaveAsCase {
  // Rows are filled by position, so adding or moving a field here shifts the values in the table.
  // Fields with a default at the end may be left out, as the refused saves do from saved onwards.
  std::string name;
  std::string base = "Shop.project";  // the open project's file, in Work/Shop.kestrel
  // Extra set-up below the work folder, with the open project's page.
  std::function<void(const fs::path& root, const TarnObjectPtr& page, IDEController& controller)> arrange;
  // The project does not land at this path itself but in a folder named after it:
  // Other/Shop2.project ends up as Other/Shop2.kestrel/Shop2.project.
  std::string choose;                 // the chosen path below the work folder
  std::vector<int> answers;           // the message boxes' answers, in order
  std::vector<std::string> messages;  // the boxes shown; "{root}" is the work folder
  std::vector<std::string> present;   // paths below the work folder
  std::vector<std::string> absent;
  std::string saved{};            // the project's new file below the work folder; empty: not saved elsewhere
  std::string pageId{};           // the id in the title after a save
  // Only the legacy .tlx row overrides this; there the expected proposal is the project's own
  // folder, Work/Shop.kestrel.
  std::string proposed = "Work";  // the folder the dialog proposes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SaveAsCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const SaveAsCase& c, std::ostream* os) { *os << c.name; }

// The work folder is known only while a test runs, but the rows are built before that, so they
// carry a marker. "{root}/Other/shared" becomes the real path of Other/shared just before the
// comparison.
std::string Rooted(std::string text, const fs::path& root) {
  return Substitute(std::move(text), "{root}", root.string());
}

// WithParamInterface lets TEST_P and TEST_F share one fixture. The TEST_F tests have no parameter
// and must not call GetParam().
class SaveAsTest : public CommandsTest, public ::testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAsTest, BuildsTheNewFolderOrRefuses) {
  const SaveAsCase& c = GetParam();
  TarnObjectPtr project = SavedProject("Work", c.base);
  const std::string before = project->GetText("filename");
  TarnObjectPtr page = project->Children().front();
  // No part of the project refers to this file. Finding it in the new folder shows that the
  // folder's other files are copied too, and its text at the end shows that the source was left as
  // it was.
  work.Write("Work/Shop.kestrel/notes.txt", "kept");
  // Runs once the project is on disk, because some set-ups change its manifest and save it again.
  // Rows that pass nullptr have nothing to arrange.
  if (c.arrange) c.arrange(Root(), page, *controller);
  // Has to follow the set-up: boxes shown by its own saves would otherwise be counted among the
  // command's.
  ModalAnswers::Get().Clear();
  const auto recentBefore = controller->GetRecentFiles();
  // A marker title: a refused save must leave it standing, a completed one must replace it.
  frame->SetTitle("before");

  // Answers and path are queued before the command starts, since its dialogs take them while it
  // runs.
  for (int answer : c.answers) ModalAnswers::Get().Push(answer);
  Choose(Root() / c.choose);
  commands->OnMenuFileSaveprojectasMenu();

  // Asserted rather than expected, because the lines below read requests[0].
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, FileRequest::Save);
  EXPECT_EQ(requests[0].message, "Save Project As");
  EXPECT_EQ(fs::path(requests[0].folder), Root() / c.proposed) << "a saved project proposes the folder holding its own";
  EXPECT_EQ(requests[0].name, "Shop.project") << "a legacy name is proposed as .project";
  EXPECT_TRUE(requests[0].confirmOverwrite);

  std::vector<std::string> expected;
  for (const auto& m : c.messages) expected.push_back(Rooted(m, Root()));
  // The generator's own refusal of manifest entries outside the project is
  // not this command's.
  std::vector<std::string> shown;
  // rfind with position 0 matches only at the start of the text, so a box that mentions the phrase
  // further on is still compared.
  for (const auto& m : Messages())
    if (m.rfind("The project names the file", 0) != 0) shown.push_back(m);
  // Compares the whole list, so an extra box, a missing one or a different order fails the row.
  EXPECT_EQ(shown, expected);
  for (const auto& p : c.present) EXPECT_TRUE(fs::exists(Root() / p)) << p;
  for (const auto& p : c.absent) EXPECT_FALSE(fs::exists(Root() / p)) << p;
  // Holds for completed saves as well: Save As leaves the old project file in place, and saving
  // into its own folder writes that same file.
  EXPECT_TRUE(fs::exists(before)) << "the open project's file stays";
  EXPECT_EQ(ReadFile(Root() / "Work/Shop.kestrel/notes.txt"), "kept");

  // A refusal or a No must leave the open project's path, the recent files and the title as they
  // were before the command.
  if (c.saved.empty()) {
    EXPECT_EQ(project->GetText("filename"), before);
    EXPECT_EQ(controller->GetRecentFiles(), recentBefore);
    EXPECT_EQ(frame->GetTitle(), "before");
  } else {
    const std::string file = (Root() / c.saved).string();
    EXPECT_EQ(project->GetText("filename"), file);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(Truthy(project->GetProperty("_sample")));
    EXPECT_FALSE(controller->dirty());
    // Stops the test on an empty list, where back() would be undefined behaviour. The entry just
    // saved is expected last, with its path as the first of the pair.
    ASSERT_FALSE(controller->GetRecentFiles().empty());
    EXPECT_EQ(controller->GetRecentFiles().back().first, file);
    // The page id follows the new file name: saving Shop as Work/Shop2.project gives "Tarn/Kestrel
    // - Shop2 (...)", with the full path in the brackets.
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Tarn/Kestrel - " + c.pageId + " (" + file + ")");
    EXPECT_TRUE(fs::exists(fs::path(file).parent_path() / "index.html")) << "the application is generated there";
  }
}

// The manifest entry points beside the project folder, not into it: "../shared" seen from
// Work/Shop.kestrel is Work/shared, and seen from Other/Shop2.kestrel it is Other/shared. That is
// why the save has to bring the folder along.
void SharedFolder(const fs::path& root, const TarnObjectPtr& page, IDEController& controller) {
  fs::create_directories(root / "Work/shared");
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // next line runs.
  std::ofstream(root / "Work/shared/lib.js") << "lib";
  // The blank line and the web address name no local file; the rows using this manifest expect no
  // box about either.
  controller.set_property({page}, "manifest", "../shared\n  \nhttps://example.invalid/x.js\n");
  controller.SaveCurrent();
}

// keep.txt tells replacing from merging: after Yes it must be gone, after No it must still be
// there.
void ExistingShop2(const fs::path& root, const TarnObjectPtr&, IDEController&) {
  fs::create_directories(root / "Work/Shop2.kestrel");
  std::ofstream(root / "Work/Shop2.kestrel/keep.txt") << "x";
}

// The shared folder, and one of that name beside the new project folder.
void SharedFolderTaken(const fs::path& root, const TarnObjectPtr& page, IDEController& controller) {
  // Makes the source first, then a target of the same name. old.txt and lib.js show which of the
  // two folders survived the answer.
  SharedFolder(root, page, controller);
  fs::create_directories(root / "Other/shared");
  std::ofstream(root / "Other/shared/old.txt") << "old";
}

// The tab is a real control character, expected in the box exactly as it was in the chosen name.
const std::string kInvalid =
    "Invalid characters in the project filename.  Filenames cannot be empty, \".\" or \"..\", nor contain control "
    "characters or a slash: \"Bad\tName.project\".";
// Both rows with this question differ only in the answer. After No, Other/Shop2.kestrel is
// expected to exist but without Shop2.project, and old.txt stays.
const std::string kReplaceFolder =
    "Are you sure? This existing folder will be replaced with a new version on your disk drive: {root}/Other/shared";

// The lambda at the end turns the name field into the test name, as in
// Cases/SaveAsTest.BuildsTheNewFolderOrRefuses/InvalidName. Names must therefore be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAsTest,
    ::testing::Values(
        SaveAsCase{"FolderHoldingAProjectFile",
                   "Shop.project",
                   [](const fs::path& root, const TarnObjectPtr&, IDEController&) {
                     fs::create_directories(root / "Other");
                     // The name differs from the chosen New.project on purpose: a .project file of
                     // another name directly in the chosen folder is enough for the refusal.
                     std::ofstream(root / "Other/x.project") << "{}";
                   },
                   "Other/New.project",
                   {},
                   {"This folder already has a .project file. Choose another folder."},
                   {"Other/x.project"},
                   {"Other/New.kestrel"}},
        SaveAsCase{"InvalidName",
                   "Shop.project",
                   nullptr,
                   "Work/Bad\tName.project",
                   {},
                   {kInvalid},
                   {},
                   {"Work/Bad\tName.kestrel"}},
        SaveAsCase{"OverwriteAnsweredNo",
                   "Shop.project",
                   ExistingShop2,
                   "Work/Shop2.project",
                   {wxID_NO},
                   {"Project already exists. Overwrite?"},
                   {"Work/Shop2.kestrel/keep.txt"},
                   {"Work/Shop2.kestrel/Shop2.project"}},
        SaveAsCase{"OverwriteAnsweredYes",
                   "Shop.project",
                   ExistingShop2,
                   "Work/Shop2.project",
                   {wxID_YES},
                   {"Project already exists. Overwrite?"},
                   {"Work/Shop2.kestrel/Shop2.project", "Work/Shop2.kestrel/notes.txt"},
                   {"Work/Shop2.kestrel/keep.txt"},
                   "Work/Shop2.kestrel/Shop2.project",
                   "Shop2"},
        SaveAsCase{"ANameWithoutExtension",
                   "Shop.project",
                   nullptr,
                   "Work/Shop2",
                   {},
                   {},
                   {"Work/Shop2.kestrel/notes.txt", "Work/Shop2.kestrel/.gitignore", "Work/Shop2.kestrel/code.js"},
                   {"Work/Shop2.kestrel/Shop.project", "Work/Shop2.kestrel/Shop2"},
                   "Work/Shop2.kestrel/Shop2.project",
                   "Shop2"},
        SaveAsCase{"ManifestFolderBesideTheProject",
                   "Shop.project",
                   SharedFolder,
                   "Other/Shop2.project",
                   {},
                   {},
                   {"Other/shared/lib.js", "Work/shared/lib.js"},
                   {},
                   "Other/Shop2.kestrel/Shop2.project",
                   "Shop2"},
        SaveAsCase{"ManifestFolderReplacementAnsweredNo",
                   "Shop.project",
                   SharedFolderTaken,
                   "Other/Shop2.project",
                   {wxID_NO},
                   {kReplaceFolder},
                   {"Other/shared/old.txt", "Other/Shop2.kestrel"},
                   {"Other/shared/lib.js", "Other/Shop2.kestrel/Shop2.project"}},
        SaveAsCase{"ManifestFolderReplacementAnsweredYes",
                   "Shop.project",
                   SharedFolderTaken,
                   "Other/Shop2.project",
                   {wxID_YES},
                   {kReplaceFolder},
                   {"Other/shared/lib.js"},
                   {"Other/shared/old.txt"},
                   "Other/Shop2.kestrel/Shop2.project",
                   "Shop2"},
        SaveAsCase{"ManifestFileOutsideTheNewFolderAsksFirst",
                   "Shop.project",
                   [](const fs::path& root, const TarnObjectPtr& page, IDEController& c) {
                     std::ofstream(root / "Work/data.db") << "new";
                     fs::create_directories(root / "Other");
                     std::ofstream(root / "Other/data.db") << "mine";
                     // The entry means Work/data.db for the old folder and Other/data.db for the
                     // new one. The second already exists, so the command must ask, and No must
                     // keep the project file from being written.
                     c.set_property({page}, "manifest", "../data.db");
                     c.SaveCurrent();
                   },
                   "Other/Shop2.project",
                   {wxID_NO},
                   {"Are you sure? This existing file will be replaced with a new version on your disk drive: "
                    "{root}/Other/data.db"},
                   {"Other/data.db"},
                   {"Other/Shop2.kestrel/Shop2.project"}},
        SaveAsCase{"ManifestEntriesAboveTheChosenFolderAreLeftAlone",
                   "Shop.project",
                   [](const fs::path& root, const TarnObjectPtr& page, IDEController& c) {
                     // The extra level makes the relative entry resolve differently:
                     // "../../top.txt" is the root's top.txt from Work/Shop.kestrel, but
                     // Work/top.txt from Work/Deep/Shop2.kestrel. That lies above the chosen
                     // folder, so no copy may appear there.
                     fs::create_directories(root / "Work/Deep");
                     std::ofstream(root / "top.txt") << "top";
                     // The second entry is the absolute path of the same file, which must stay
                     // where it is too.
                     c.set_property({page}, "manifest", "../../top.txt\n" + (root / "top.txt").string());
                     c.SaveCurrent();
                   },
                   "Work/Deep/Shop2.project",
                   {},
                   {},
                   {"top.txt", "Work/Deep/Shop2.kestrel/Shop2.project"},
                   {"Work/top.txt"},
                   "Work/Deep/Shop2.kestrel/Shop2.project",
                   "Shop2"},
        SaveAsCase{"ItsOwnFolderSavesInPlace",
                   "Shop.project",
                   nullptr,
                   "Work/Shop.project",
                   {},
                   {},
                   {"Work/Shop.kestrel/notes.txt", "Work/Shop.kestrel/index.html"},
                   {"Work/Shop.kestrel/Shop.kestrel"},
                   "Work/Shop.kestrel/Shop.project",
                   "Shop"},
        SaveAsCase{"IntoItsOwnFolder",
                   "Shop.project",
                   nullptr,
                   "Work/Shop.kestrel/Inner.project",
                   {},
                   {"This folder already has a .project file. Choose another folder."},
                   {},
                   {"Work/Shop.kestrel/Inner.kestrel"}},
        SaveAsCase{"IntoAFolderInsideIt",
                   "Shop.project",
                   [](const fs::path& root, const TarnObjectPtr&, IDEController&) {
                     // An empty folder holds no .project file, so this row gets past that refusal
                     // and reaches the one about nesting. A copy placed below its own source would
                     // become part of what is being copied.
                     fs::create_directories(root / "Work/Shop.kestrel/sub");
                   },
                   "Work/Shop.kestrel/sub/Inner.project",
                   {},
                   {"A project cannot be saved into a folder inside its own folder, nor into a folder that holds it: "
                    "{root}/Work/Shop.kestrel/sub/Inner.kestrel"},
                   {},
                   {"Work/Shop.kestrel/sub/Inner.kestrel"}},
        SaveAsCase{"AFolderHoldingTheHomeFolderIsNotReplaced",
                   "Shop.project",
                   [](const fs::path& root, const TarnObjectPtr&, IDEController&) {
                     fs::create_directories(root / "Work/Home.kestrel/me");
                     // Places the home folder inside the folder that would be replaced. The queued
                     // Yes must not matter: the only box expected is the refusal, not the
                     // overwrite question.
                     setenv("HOME", (root / "Work/Home.kestrel/me").c_str(), 1);
                   },
                   "Work/Home.project",
                   {wxID_YES},
                   {"This folder holds your home folder and cannot be replaced: {root}/Work/Home.kestrel"},
                   {"Work/Home.kestrel/me"},
                   {"Work/Home.kestrel/Home.project"}},
        SaveAsCase{"ALegacyProjectKeepsTheChosenExtension",
                   "Shop.tlx",
                   nullptr,
                   "Other/Legacy.tlx",
                   {},
                   {},
                   {"Other/Legacy.kestrel/Legacy.tlx"},
                   {"Other/Legacy.kestrel/Shop.tlx", "Other/Legacy.kestrel/Legacy.project"},
                   "Other/Legacy.kestrel/Legacy.tlx",
                   "Legacy",
                   "Work/Shop.kestrel"}),
    [](const ::testing::TestParamInfo<SaveAsCase>& info) { return info.param.name; });

// Follows a sample from the samples folder to a place of the user's own: the first plain save must
// ask for a path, the second must not.
TEST_F(SaveAsTest, ASampleProposesThePageIdBesideTheDocumentsFolderAndStopsBeingOne) {
  fs::create_directories(TarnBuild::SAMPLES_DIR());
  controller->NewProject(Class("Project"), (fs::path(TarnBuild::SAMPLES_DIR()) / "Demo.project").string());
  // The path is read back from the saved project, not assembled here, since a project gets a
  // folder of its own.
  const std::string sampleFile = controller->SaveCurrent()->GetText("filename");
  // The sample mark is looked for on a project opened from the samples folder, so the file just
  // saved is opened again first.
  ASSERT_TRUE(controller->OpenProject(sampleFile));
  ASSERT_TRUE(Truthy(controller->GetCurrent()->GetProperty("_sample")));
  // Written straight to disk beside the project file; it must travel to the new folder with it.
  std::ofstream(fs::path(sampleFile).parent_path() / "pic.png") << "png";

  Choose(Root() / "Mine" / "Demo.project");
  commands->OnMenuFileSaveprojectMenu();
  ASSERT_EQ(requests.size(), 1u) << "a plain save of a sample is a Save As";
  EXPECT_EQ(fs::path(requests[0].folder), documents.parent_path());
  EXPECT_EQ(requests[0].name, "Demo.project");
  const std::string saved = (Root() / "Mine/Demo.kestrel/Demo.project").string();
  EXPECT_EQ(controller->GetCurrent()->GetText("filename"), saved);
  EXPECT_TRUE(fs::exists(Root() / "Mine/Demo.kestrel/pic.png"));
  EXPECT_FALSE(Truthy(controller->GetCurrent()->GetProperty("_sample")));

  // The next save writes in place.
  fs::remove(saved);
  // The project file was deleted just before, so its return proves that this save wrote it, and
  // the unchanged request count proves that no dialog came up.
  commands->OnMenuFileSaveprojectMenu();
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(SaveAsTest, CancellingTheDialogChangesNothing) {
  TarnObjectPtr project = SavedProject();
  const std::string before = project->GetText("filename");
  // Collects paths only: files added, removed or renamed show up in the comparison, changed
  // contents do not.
  const auto tree = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(Root())) names.push_back(e.path().string());
    return names;
  };
  const auto treeBefore = tree();
  // An empty choice stands for a cancelled dialog.
  Choose("");
  commands->SaveProjectAs();
  EXPECT_EQ(project->GetText("filename"), before);
  EXPECT_EQ(tree(), treeBefore);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrel::test
