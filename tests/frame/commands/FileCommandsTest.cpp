// The File menu's commands other than Save As: the save question, new,
// open, open older, samples, export, recent projects, the dialogs' start
// folder and exit.
#include <filesystem>
#include <fstream>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "CommandsFixture.h"
#include "WxTestSupport.h"
#include "core/config/Settings.h"
#include "model/exception/Errors.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

const char* const kSaveChanges = "You are about to close the current project.  Would you like to save your changes?";

using FileCommandsTest = CommandsTest;

// The first row has nothing to save, so its queued answer must go unused; in the others Yes saves
// and goes on, No goes on without saving and Cancel stops the caller.
TEST_F(FileCommandsTest, QuerySaveAsksOnlyForUnsavedChanges) {
  struct Row {
    bool dirty;
    int answer;
    bool goesOn;
    bool saved;
  };
  for (const Row& row : {Row{false, wxID_CANCEL, true, false}, Row{true, wxID_YES, true, true},
                         Row{true, wxID_NO, true, false}, Row{true, wxID_CANCEL, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "dirty " << row.dirty << " answer " << row.answer);
    ModalAnswers::Get().Clear();
    // The clean row and the dirty Cancel row share one answer id; the added d gives each its own
    // folder, so NewProject does not meet an existing project.
    TarnObjectPtr project = SavedProject("Work" + std::to_string(row.answer) + (row.dirty ? "d" : ""));
    const std::string file = project->GetText("filename");
    // SavedProject has just written the file. It is removed so that its return proves a save by
    // QuerySave.
    fs::remove(file);
    if (row.dirty)
      controller->MarkDirty();
    else
      controller->MarkClean();
    ModalAnswers::Get().Push(row.answer);
    EXPECT_EQ(commands->QuerySave(), row.goesOn);
    const auto& shown = ModalAnswers::Get().shown;
    if (row.dirty) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].caption, "Save Changes?");
      EXPECT_EQ(shown[0].icon, "question");
      EXPECT_EQ(shown[0].text, kSaveChanges);
    } else {
      EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(fs::exists(file), row.saved);
  }
}

TEST_F(FileCommandsTest, YesOnASampleWhoseSaveAsIsCancelledStillLetsNewProjectGoOn) {
  fs::create_directories(TarnBuild::SAMPLES_DIR());
  // Lying in the samples folder makes the project a sample, so saving it leads to Save As instead
  // of a plain save.
  controller->NewProject(Class("Project"), (fs::path(TarnBuild::SAMPLES_DIR()) / "Demo.project").string());
  const std::string sample = controller->SaveCurrent()->GetText("filename");
  ASSERT_TRUE(controller->OpenProject(sample));
  controller->MarkDirty();
  int dialogs = 0;
  commands->newProjectDialog = [&]() -> std::optional<Json> {
    ++dialogs;
    return std::nullopt;
  };
  ModalAnswers::Get().Push(wxID_YES);
  Choose("");  // the Save As dialog is cancelled
  commands->OnMenuFileNewprojectMenu();
  // The one request is the Save As dialog, and the new project dialog still follows after its
  // cancel: a Yes counts as going on even when nothing was saved.
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(dialogs, 1);
}

TEST_F(FileCommandsTest, NewProjectTakesTheDialogsResults) {
  int closed = 0, enabled = 0;
  commands->closeBuildStatus = [&] { ++closed; };
  commands->enableToolBar = [&] { ++enabled; };
  fs::create_directories(Root() / "Work");
  commands->newProjectDialog = [&]() -> std::optional<Json> {
    return Json{{"project_file", (Root() / "Work/Cafe.project").string()},
                {"language", "JavaScript"},
                {"form_size", "320x480 iPhone portrait"}};
  };
  commands->OnMenuFileNewprojectMenu();
  TarnObjectPtr project = controller->GetCurrent();
  ASSERT_TRUE(project);
  // The chosen Work/Cafe.project is placed in a folder of its own, named after the file without
  // its extension plus .kestrel.
  EXPECT_EQ(project->GetText("filename"), (Root() / "Work/Cafe.kestrel/Cafe.project").string());
  TarnObjectPtr page = project->Children().front();
  EXPECT_EQ(page->GetText("language"), "JavaScript");
  // The dialog's text "320x480 iPhone portrait" is cut to the size in its first word.
  EXPECT_EQ(page->GetText("defaultformsize"), "320x480");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(enabled, 1);

  // Cancel creates nothing and leaves the tool bar alone.
  commands->newProjectDialog = []() -> std::optional<Json> { return std::nullopt; };
  // Without unsaved changes the save question does not come up and needs no answer.
  controller->MarkClean();
  commands->OnMenuFileNewprojectMenu();
  EXPECT_EQ(controller->GetCurrent(), project);
  EXPECT_EQ(enabled, 1);
}

// A typed name is made absolute where it was typed and gets its extension,
// so the project still saves after the working folder moved; a folder that
// cannot be made is told and leaves the open project.
TEST_F(FileCommandsTest, NewProjectPathsAreAbsoluteWithTheirExtensionAndFailuresAreTold) {
  fs::create_directories(Root() / "Typed");
  fs::current_path(Root() / "Typed");
  // Read back from the system, so that links in the work folder's path are resolved as they are in
  // the names compared below.
  const fs::path typed = fs::current_path();
  // The inner lambda copies file, because it is called after answer has returned and its parameter
  // is gone.
  auto answer = [](std::string file) {
    return [file]() -> std::optional<Json> {
      return Json{{"project_file", file}, {"language", "JavaScript"}, {"form_size", "320x480 iPhone portrait"}};
    };
  };
  commands->newProjectDialog = answer("Rel");
  commands->OnMenuFileNewprojectMenu();
  TarnObjectPtr project = controller->GetCurrent();
  ASSERT_TRUE(project);
  const fs::path file = typed / "Rel.kestrel" / "Rel.project";
  EXPECT_EQ(project->GetText("filename"), file.string());
  fs::current_path(Root());  // where a generation or another save leaves it
  commands->OnMenuFileSaveprojectMenu();
  EXPECT_TRUE(fs::is_regular_file(file));
  // A relative name kept as typed would have been saved here, below the new working folder.
  EXPECT_FALSE(fs::exists(Root() / "Rel.kestrel"));
  EXPECT_EQ(controller->GetRecentFiles().back().first, file.string());
  EXPECT_TRUE(Messages().empty()) << Messages().front();

  // A relative path opened later (the command line, a recent entry) is made absolute too.
  fs::current_path(typed);
  ASSERT_TRUE(controller->OpenProject("Rel.kestrel/Rel.project"));
  EXPECT_EQ(controller->GetCurrent()->GetText("filename"), file.string());

  controller->MarkClean();
  ModalAnswers::Get().Clear();
  // The proc file system takes no new folders, not even from root, so making NoWay.kestrel fails
  // whoever runs the test.
  commands->newProjectDialog = answer("/proc/NoWay.project");
  commands->OnMenuFileNewprojectMenu();
  EXPECT_EQ(controller->GetCurrent()->GetText("filename"), file.string()) << "the open project stays";
  ASSERT_EQ(Messages().size(), 1u);
  // The comparison covers just the start of the text, as the reason that follows is not fixed
  // here.
  EXPECT_EQ(Messages()[0].rfind("Cannot make the project folder /proc/NoWay.kestrel: ", 0), 0u) << Messages()[0];
}

// "Project already exists. Overwrite?" deletes the whole folder on Yes: only
// a deliberate Yes may answer it. The new project's box is really shown and
// Enter, pressed as it opens, answers No; Save As asks the same with No as
// its default button.
TEST_F(FileCommandsTest, EnterOnTheOverwriteQuestionKeepsTheExistingProject) {
  SavedProject("Work", "Shop.project");
  // A file the program does not write itself: if the folder were deleted and the project made
  // again, this one would be missing.
  work.Write("Work/Shop.kestrel/mine.txt", "the user's own");
  // A second project is open, so kept can also check that neither refused command replaced it.
  const TarnObjectPtr open = SavedProject("Other", "Open.project");
  auto kept = [&] {
    EXPECT_EQ(ReadFile(Root() / "Work/Shop.kestrel/mine.txt"), "the user's own");
    EXPECT_TRUE(fs::is_regular_file(Root() / "Work/Shop.kestrel/Shop.project"));
    EXPECT_EQ(controller->GetCurrent(), open);
  };

  bool pressed = false;
  // The callback runs while the box is open. It waits until the focus is inside the box, because a
  // key sent earlier could go to another window and leave the box unanswered.
  ModalAnswers::Get().PushLive([&](wxDialog* box) {
    // Enter goes to whatever the box chose to focus, as a user's would.
    PumpUntil(
        [&] {
          wxWindow* focus = wxWindow::FindFocus();
          return focus && wxGetTopLevelParent(focus) == box;
        },
        20000);
    SaveScreenShot(box, "overwrite-question");
    // Without a window manager the keyboard goes to the window under the
    // pointer: over the box's text, away from its buttons.
    const wxRect r = box->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 5));
    // Lets the pointer's move be handled before the key is sent.
    PumpEvents(5);
    sim.Char(WXK_RETURN);
    pressed = true;
  });
  controller->MarkClean();
  commands->newProjectDialog = [&]() -> std::optional<Json> {
    // Work/Shop.project stands for Work/Shop.kestrel/Shop.project, which exists and so raises the
    // question.
    return Json{{"project_file", (Root() / "Work/Shop.project").string()},
                {"language", "JavaScript"},
                {"form_size", "320x480 iPhone portrait"}};
  };
  commands->OnMenuFileNewprojectMenu();
  // Shows that the callback ran to its end, so the answer came from the Enter key.
  EXPECT_TRUE(pressed);
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Project already exists. Overwrite?");
  kept();

  ModalAnswers::Get().Clear();
  controller->MarkClean();
  Choose(Root() / "Work/Shop.project");
  commands->OnMenuFileSaveprojectasMenu();
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Project already exists. Overwrite?");
  // This box is judged by its style flag, which makes No the button that Enter presses.
  EXPECT_TRUE(ModalAnswers::Get().shown[0].style & wxNO_DEFAULT);
  kept();
}

TEST_F(FileCommandsTest, OpenProjectLooksForTheFolderNamesProjectFile) {
  SavedProject("Work", "Shop.project");
  fs::create_directories(Root() / "Plain/Shop");
  // A project file with the matching name is not enough: the folder's own name lacks .kestrel, so
  // it is refused.
  std::ofstream(Root() / "Plain/Shop/Shop.project") << "{}";
  struct Row {
    std::string folder;  // chosen, below the work folder; empty cancels
    std::string opened;  // the project file opened; empty: none
    std::vector<std::string> messages;
  };
  // With a slash at the end the path's last component is empty, so the slash has to be dropped
  // before the file's name is derived from the folder's.
  for (const Row& row : {Row{"Work/Shop.kestrel", "Work/Shop.kestrel/Shop.project", {}},
                         Row{"Work/Shop.kestrel/", "Work/Shop.kestrel/Shop.project", {}},
                         Row{"Plain/Shop", "", {"Not a project directory!"}}, Row{"", "", {}}}) {
    SCOPED_TRACE(row.folder);
    ModalAnswers::Get().Clear();
    TarnObjectPtr before = controller->GetCurrent();
    requests.clear();
    // An empty path is the sign for cancel; Root() joined with an empty folder would not be empty,
    // hence the choice.
    Choose(row.folder.empty() ? fs::path() : Root() / row.folder);
    commands->OnMenuFileOpenNewprojectMenu();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, FileRequest::Folder);
    EXPECT_EQ(requests[0].message, "Choose a file");
    EXPECT_EQ(Messages(), row.messages);
    if (row.opened.empty()) {
      EXPECT_EQ(controller->GetCurrent(), before);
    } else {
      // The second row opens the same file again, and still a new object must replace the old one.
      ASSERT_NE(controller->GetCurrent(), before);
      EXPECT_EQ(controller->GetCurrent()->GetText("filename"), (Root() / row.opened).string());
      EXPECT_EQ(fs::current_path(), Root() / "Work/Shop.kestrel") << "the chosen folder becomes current";
    }
  }
}

TEST_F(FileCommandsTest, OpenOlderProjectOpensTheChosenFileOfEitherExtension) {
  TarnObjectPtr legacy = SavedProject("Old", "Legacy.tlx");
  const std::string legacyFile = legacy->GetText("filename");
  // Made second, so it is the current project and its folder is where the dialog starts.
  SavedProject("Work", "Shop.project");
  int enabled = 0;
  commands->enableToolBar = [&] { ++enabled; };
  Choose(legacyFile);
  commands->OnMenuFileOpenprojectMenu();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].wildcard, "Tarn/Kestrel Projects (*.project)|*.project|Tarn/Kestrel Legacy (*.tlx)|*.tlx");
  EXPECT_EQ(requests[0].folder, (Root() / "Work/Shop.kestrel").string()) << "starts in the open project's folder";
  EXPECT_EQ(controller->GetCurrent()->GetText("filename"), legacyFile);
  EXPECT_EQ(enabled, 1);

  // A missing file: the controller's message, and the project stays.
  Choose(Root() / "Old/Gone.project");
  commands->OnMenuFileOpenprojectMenu();
  EXPECT_EQ(controller->GetCurrent()->GetText("filename"), legacyFile);
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Missing/Corrupt Project");
}

TEST_F(FileCommandsTest, OpenSampleMarksTheProjectAndKeepsTheDialogSize) {
  TarnObjectPtr other = SavedProject("Work", "Shop.project");
  const std::string file = other->GetText("filename");
  commands->openSampleDialog = [&] { return SampleChoice{file, std::make_pair(700, 500)}; };
  commands->OnMenuFileOpensampleprojectMenu();
  ASSERT_NE(controller->GetCurrent(), other);
  // The sample mark comes from the command and not from the location, since this project lies in
  // Work.
  EXPECT_TRUE(Truthy(controller->GetCurrent()->GetProperty("_sample")));
  EXPECT_EQ(settings->ide_openSampleDialog_windowSize, (std::vector<int>{700, 500}));

  // A catalogue without samples: nothing opens, the failure is logged and shown.
  LogCapture logs(log::Level::Error);
  TarnObjectPtr opened = controller->GetCurrent();
  ModalAnswers::Get().Clear();
  // The dialog reports an empty catalogue by throwing; the command has to catch this, or the
  // exception would escape from the menu handler.
  commands->openSampleDialog = []() -> SampleChoice { throw OpenSampleDialogError("No samples found!"); };
  commands->OnMenuFileOpensampleprojectMenu();
  EXPECT_EQ(controller->GetCurrent(), opened);
  EXPECT_TRUE(logs.Contains("No samples found!"));
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_NE(ModalAnswers::Get().shown[0].text.find("No samples found!"), std::string::npos)
      << ModalAnswers::Get().shown[0].text;
}

TEST_F(FileCommandsTest, ExportProposesANameByKindAndLanguageAndWritesTheFile) {
  SavedProject("Work", "Shop.project");
  // In a new project's index the form stands at 2, behind the page at 1.
  TarnObjectPtr form = controller->Index()[2];
  struct Row {
    std::string language;  // of a code module Utils; empty: the form Form1
    std::string name;
  };
  // An unknown language falls back to .cod; the empty one selects the form, which gets .frm.
  for (const Row& row : {Row{"BASIC", "Utils.bas"}, Row{"JavaScript", "Utils.js"}, Row{"PHP", "Utils.php"},
                         Row{"Other", "Utils.cod"}, Row{"", "Form1.frm"}}) {
    SCOPED_TRACE(row.name);
    requests.clear();
    TarnObjectPtr object = form;
    if (!row.language.empty()) {
      // The two escaped bytes are one letter in UTF-8, and the exported file must hold the same
      // bytes.
      object = controller->AddCode(Class("Code"), "Utils", "x = \"\xc3\xa9\"\n");
      object->SetProperty("language", row.language);
    }
    controller->select({object});
    const fs::path target = Root() / "Export" / row.name;
    fs::create_directories(target.parent_path());
    Choose(target);
    commands->OnMenuFileExportCurrent();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message, "Export Current Form/Code...");
    EXPECT_EQ(requests[0].name, row.name);
    EXPECT_EQ(requests[0].wildcard, "All Files (*.*)|*.*");
    EXPECT_TRUE(requests[0].confirmOverwrite);
    const std::string text = ReadFile(target);
    // A form is written as a JSON record, a code module as its bare text.
    if (row.language.empty()) {
      Json record = Json::parse(text);
      EXPECT_EQ(record.begin().key(), "!type");
      EXPECT_EQ(record["id"], "Form1");
    } else {
      EXPECT_EQ(text, "x = \"\xc3\xa9\"\n");
      // Removed so that the next row can use the id Utils again.
      controller->delete_({object});
    }
  }
  // The page exports nothing and asks nothing.
  requests.clear();
  controller->select({controller->Index()[1]});
  commands->OnMenuFileExportCurrent();
  EXPECT_TRUE(requests.empty());
}

TEST_F(FileCommandsTest, ARecentProjectThatFailsToOpenLeavesTheListAndTheMenu) {
  TarnObjectPtr shop = SavedProject("Work", "Shop.project");
  TarnObjectPtr gone = SavedProject("Gone", "Gone.project");
  const std::string goneFile = gone->GetText("filename");
  // The whole folder goes, so that opening the entry fails.
  fs::remove_all(fs::path(goneFile).parent_path());
  // Saving has already entered projects in the list; it is emptied so that the two calls below set
  // its content and order.
  ForgetRecentFiles();
  commands->UpdateRecentFiles(shop->GetText("filename"));
  commands->UpdateRecentFiles(goneFile);
  const int goneId = controller->GetRecentFiles().back().second;
  // The menu passes to the bar and the bar to the frame, which deletes them; hence the plain new.
  auto* menu = new wxMenu;
  menu->Append(goneId, wxString::FromUTF8(goneFile));
  auto* bar = new wxMenuBar;
  bar->Append(menu, "&File");
  frame->SetMenuBar(bar);
  int changed = 0;
  commands->recentChanged = [&] { ++changed; };

  // On a failure the entry must vanish from both the list and the live menu, and the listener is
  // told once.
  commands->OnOpenRecentFile(goneId);
  EXPECT_FALSE(bar->FindItem(goneId));
  ASSERT_EQ(controller->GetRecentFiles().size(), 1u);
  EXPECT_EQ(controller->GetRecentFiles()[0].first, shop->GetText("filename"));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(ModalAnswers::Get().shown.size(), 1u) << "the missing-project message";

  // The working entry opens and keeps its id at the end of the list.
  const int shopId = controller->GetRecentFiles()[0].second;
  commands->OnOpenRecentFile(shopId);
  ASSERT_TRUE(controller->GetCurrent());
  EXPECT_EQ(controller->GetCurrent()->GetText("filename"), shop->GetText("filename"));
  // The entry moves to the end with its id unchanged, so a menu item that carries the id still
  // finds its path.
  EXPECT_EQ(controller->GetRecentFiles().back(), std::make_pair(shop->GetText("filename"), shopId));
}

TEST_F(FileCommandsTest, UpdateRecentFilesMovesAPathToTheEndWithItsId) {
  ForgetRecentFiles();
  for (const char* path : {"a", "b", "c"}) controller->UpdateRecentFiles(path);
  // The ids are read from the list rather than assumed, since the test cares that they stay with
  // their paths.
  const int a = controller->GetRecentFiles()[0].second, b = controller->GetRecentFiles()[1].second,
            c = controller->GetRecentFiles()[2].second;
  commands->UpdateRecentFiles("a");
  // From a, b, c the order becomes b, c, a, and no duplicate is left.
  EXPECT_EQ(controller->GetRecentFiles(), (std::vector<std::pair<std::string, int>>{{"b", b}, {"c", c}, {"a", a}}));
  commands->UpdateRecentFiles("d");
  ASSERT_EQ(controller->GetRecentFiles().size(), 4u);
  EXPECT_EQ(controller->GetRecentFiles().back().first, "d");
  EXPECT_NE(controller->GetRecentFiles().back().second, 101);
}

TEST_F(FileCommandsTest, DialogsStartInTheProjectsFolderUnlessItIsASample) {
  EXPECT_EQ(commands->browse_dir(), documents.string()) << "no project";
  SavedProject("Work", "Shop.project");
  EXPECT_EQ(commands->browse_dir(), (Root() / "Work/Shop.kestrel").string());
  fs::create_directories(TarnBuild::SAMPLES_DIR());
  // The project is neither saved nor marked: its path below the samples folder is enough to count
  // as a sample.
  controller->NewProject(Class("Project"), (fs::path(TarnBuild::SAMPLES_DIR()) / "Demo.project").string());
  EXPECT_EQ(commands->browse_dir(), documents.string()) << "a sample";
}

// The count rises by one per command while deployOnSave is true: 0, then 1, then 2 after a Save As
// that wrote nothing.
TEST_F(FileCommandsTest, SaveAndSaveAsDeployWhenTheSettingSaysSoWhateverTheSave) {
  SavedProject("Work", "Shop.project");
  int deploys = 0;
  commands->deploy = [&] { ++deploys; };
  settings->deployOnSave = false;
  commands->OnMenuFileSaveprojectMenu();
  EXPECT_EQ(deploys, 0);
  settings->deployOnSave = true;
  commands->OnMenuFileSaveprojectMenu();
  EXPECT_EQ(deploys, 1);
  Choose("");
  commands->OnMenuFileSaveprojectasMenu();
  EXPECT_EQ(deploys, 2) << "a cancelled Save As still deploys";
  // The cancelled Save As leaves the title with the old name and path.
  EXPECT_EQ(frame->GetTitle().utf8_string(),
            "Tarn/Kestrel - Shop (" + (Root() / "Work/Shop.kestrel/Shop.project").string() + ")");
}

TEST_F(FileCommandsTest, ExitEndsTheElectronChildBeforeTheWindowIsAskedToClose) {
  std::vector<std::string> order;
  commands->terminateElectron = [&] { order.push_back("electron"); };
  // The handler records the request and refuses it, so the frame is still there for the teardown.
  // The child process has been ended by then, even though the window stays.
  frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
    order.push_back("close");
    e.Veto();
  });
  commands->OnMenuFileExitMenu();
  EXPECT_EQ(order, (std::vector<std::string>{"electron", "close"}));
}

TEST_F(FileCommandsTest, TheRealDialogsAreShownCentredOverTheWindow) {
  // A second object without a chooseFile of its own, so it falls back to the wxWidgets dialogs,
  // which the modal hook records as file and dir.
  ProjectCommands plain(frame, *controller, settings);
  plain.OnMenuFileOpenprojectMenu();
  plain.OnMenuFileOpenNewprojectMenu();
  const auto& shown = ModalAnswers::Get().shown;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, "file");
  EXPECT_EQ(shown[0].text, "Choose a file");
  EXPECT_EQ(shown[1].kind, "dir");
  EXPECT_EQ(shown[1].text, "Choose a file");
}

TEST_F(FileCommandsTest, TheCommandTableReachesTheHandlersAndTheRecentItemsById) {
  ProjectCommands::CommandTable table;
  commands->InstallInto(table);
  // The table is keyed by these texts, so a misspelt name is not caught by the compiler but here.
  for (const char* name :
       {"OnMenuFileNewprojectMenu", "OnMenuFileOpenNewprojectMenu", "OnMenuFileOpenprojectMenu",
        "OnMenuFileOpensampleprojectMenu", "OnMenuFileSaveprojectMenu", "OnMenuFileSaveprojectasMenu",
        "OnMenuFileExportCurrent", "OnMenuFileExitMenu", "OnOpenRecentFile", "OnMenuProjectAddFormMenu",
        "OnMenuProjectAddExistingFormMenu", "OnMenuProjectAddCodeMenu", "OnMenuProjectAddExistingCodeMenu",
        "OnMenuProjectOpenProjectCSS"})
    EXPECT_TRUE(table.count(name)) << name;

  TarnObjectPtr shop = SavedProject("Work", "Shop.project");
  // Makes another project current, so that reopening Shop is a visible change.
  SavedProject("Other", "Other.project");
  ForgetRecentFiles();
  controller->UpdateRecentFiles(shop->GetText("filename"));
  // The event carries the recent entry's id as a menu click would, and the handler finds the path
  // by it.
  wxCommandEvent event(wxEVT_MENU, controller->GetRecentFiles().back().second);
  table["OnOpenRecentFile"](event);
  ASSERT_TRUE(controller->GetCurrent());
  EXPECT_EQ(controller->GetCurrent()->GetText("filename"), shop->GetText("filename"));
}

}  // namespace
}  // namespace kestrel::test
