// "Create a Project" over temporary folders: the proposed path, Browse,
// the remembered language and what Create and Cancel hand back.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "DialogFixture.h"
#include "WxTestSupport.h"
#include "core/config/Settings.h"
#include "dialogs/NewProjectDialog.h"
#include "model/object/TarnObject.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// The proposed path depends on the open project and on what lies in the folders. Tests therefore
// change those and make a new dialog, which works the proposal out again.
class NewProject : public DialogTest {
 protected:
  std::unique_ptr<NewProjectDialog> Make() { return std::make_unique<NewProjectDialog>(frame, *controller); }
  // The temporary dialog lives until the end of the statement, so the text is copied out before
  // the dialog is deleted.
  std::string Proposed() { return Make()->fileText()->GetValue().utf8_string(); }
  // An open project whose file is `file` (written when `write`).
  void OpenProjectAt(const fs::path& file, bool write = true, bool sample = false) {
    // Write takes a path below the temporary folder, so the full path is cut down to that part
    // first.
    if (write) tmp.Write(fs::relative(file, tmp.path()).string(), "{}");
    auto project = TarnObject::Create(controller->GetPalette().FirstOfLevel(TarnLoader::PAL_PROJECT));
    project->StoreValue("filename", file.string());
    project->StoreValue("_sample", sample);
    controller->SetCurrent(project);
  }
  // The folder in which a project is proposed when none is open.
  fs::path home() const { return documentsDir.parent_path(); }
};

TEST_F(NewProject, ProposesAFreeProjectNameInTheRightFolder) {
  const fs::path home = this->home();
  // No project: the folder above the documents folder.
  EXPECT_EQ(Proposed(), (home / "Project1.project").string());
  // Project1's own folder is taken, then its file too.
  fs::create_directories(home / "Project1.kestrel");
  // The folder Project1.kestrel is enough to take the number 1, even with no project file in it.
  EXPECT_EQ(Proposed(), (home / "Project2.project").string());
  tmp.Write("home/Project2.project", "{}");
  // The home folder now holds a project file, so the proposal moves up one level, to the temporary
  // folder, where the number 1 is still free.
  EXPECT_EQ(Proposed(), (tmp.path() / "Project1.project").string()) << "a folder holding a project file is skipped";
  // Makes the home folder usable again for the last case. Project1.kestrel stays, which is why
  // that case expects Project2.
  fs::remove(home / "Project2.project");

  // A project in a folder of its own: beside that folder.
  fs::create_directories(tmp.path() / "work");
  // X.kestrel holds X.project, so the proposal goes to its parent, the work folder.
  OpenProjectAt(tmp.path() / "work" / "X.kestrel" / "X.project");
  EXPECT_EQ(Proposed(), (tmp.path() / "work" / "Project1.project").string());
  // A start folder without a project file is kept.
  OpenProjectAt(tmp.path() / "loose" / "Y.project", false);
  // OpenProjectAt wrote nothing here, so the folder has to be made by hand. It exists but holds no
  // project file.
  fs::create_directories(tmp.path() / "loose");
  EXPECT_EQ(Proposed(), (tmp.path() / "loose" / "Project1.project").string());
  // A sample's folder belongs to the installation: the no-project default.
  OpenProjectAt(samplesDir / "Cat" / "S" / "S.project", true, true);
  // Without the sample flag the proposal would be looked for near S.project. With it, the result
  // is the one for no open project, and the leftover Project1.kestrel pushes the number to 2.
  EXPECT_EQ(Proposed(), (home / "Project2.project").string());
}

TEST_F(NewProject, BrowseKeepsTheFileName) {
  auto d = Make();
  std::vector<std::pair<std::string, std::string>> asked;
  std::optional<std::string> answer;
  // Stands in for the folder chooser. The answer is captured by reference, so the test changes it
  // between two calls, and an empty optional plays the part of a cancelled chooser.
  d->chooseFolder = [&](const std::string& message, const std::string& folder) {
    asked.push_back({message, folder});
    return answer;
  };
  const std::string before = d->fileText()->GetValue().utf8_string();
  d->_on_browse();  // cancelled
  EXPECT_EQ(d->fileText()->GetValue().utf8_string(), before);
  answer = (tmp.path() / "other place").string();
  d->_on_browse();
  // Only the folder changes, while the file name Project1.project is carried over.
  EXPECT_EQ(d->fileText()->GetValue().utf8_string(), (tmp.path() / "other place" / "Project1.project").string());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(std::string("Choose a directory for the project"), home().string()));
  // The second question still starts at the home folder, because the cancelled first one left the
  // path as it was.
  EXPECT_EQ(asked[1].second, home().string());
}

TEST_F(NewProject, CreateHandsBackTheChoicesAndRemembersTheLanguage) {
  // Two languages and two sizes are needed to tell a choice from a default.
  ASSERT_GE(controller->GetLanguages().size(), 2u);
  ASSERT_GE(controller->GetFormSizes().size(), 2u);
  const auto& [firstLabel, firstValue] = controller->GetLanguages()[0];
  const auto& [secondLabel, secondValue] = controller->GetLanguages()[1];
  // The second language is remembered so that picking the first one later is a real change.
  controller->GetSettings()->ide_newProjectDialog_language = secondValue;
  auto d = Make();
  EXPECT_EQ(d->GetTitle(), "Create a Project");
  EXPECT_EQ(d->createButton()->GetLabel(), "Create");
  EXPECT_GE(d->GetSize().x, 550);
  EXPECT_GE(d->GetSize().y, 400);
  ASSERT_EQ(d->radios().size(), controller->GetLanguages().size());
  EXPECT_EQ(d->radios()[0]->GetLabel().utf8_string(), firstLabel);
  EXPECT_TRUE(d->radios()[1]->GetValue()) << "the remembered language";
  ASSERT_EQ(d->sizeList()->GetItemCount(), int(controller->GetFormSizes().size()));
  EXPECT_EQ(d->sizeList()->GetItemText(0, 1).utf8_string(), controller->GetFormSizes()[0].first);
  // The first size is selected from the start, so Create can be used without touching the list.
  EXPECT_EQ(d->sizeList()->GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
  Screenshot(d.get(), "new-project-dialog");

  // The user picks the first language with a click and creates.
  d->Show();
  PumpEvents(5);
  // A real click is used because SetValue would set the button without sending the event a user
  // causes.
  wxUIActionSimulator sim;
  wxRadioButton* first = d->radios()[0];
  // Eight pixels in from the left edge at half height, which aims at the round mark in front of
  // the label.
  sim.MouseMove(first->GetScreenPosition() + wxPoint(8, first->GetSize().y / 2));
  sim.MouseClick();
  // Simulated input arrives through the event queue at its own pace, so this waits up to 20 rounds
  // and stops as soon as the button is set.
  for (int i = 0; i < 20 && !first->GetValue(); ++i) PumpEvents(2);
  ASSERT_TRUE(first->GetValue());
  d->on_ok();
  EXPECT_EQ(d->GetReturnCode(), wxID_OK);
  // The whole map is compared, so an extra key would fail too. Language and form size come back as
  // their values and not as the labels shown.
  EXPECT_EQ(d->results, (std::map<std::string, std::string>{{"project_file", (home() / "Project1.project").string()},
                                                            {"language", firstValue},
                                                            {"form_size", controller->GetFormSizes()[0].second}}));
  EXPECT_EQ(controller->GetSettings()->ide_newProjectDialog_language, firstValue);
}

TEST_F(NewProject, ABareNameGoesIntoTheProposedFolderAndAPathStaysAsTyped) {
  // The program's own working folder must not decide where a bare name goes.
  fs::create_directories(tmp.path() / "work" / "X.kestrel");
  OpenProjectAt(tmp.path() / "work" / "X.kestrel" / "X.project");
  // A bare name is put into the work folder, which lies above X.kestrel. The extension is neither
  // added nor removed, and "sub/Shop" stays relative because it already has a folder part.
  const struct {
    std::string typed, expected;
  } cases[] = {
      {"Greeter", (tmp.path() / "work" / "Greeter").string()},
      {"Greeter.project", (tmp.path() / "work" / "Greeter.project").string()},
      {(tmp.path() / "else" / "Shop").string(), (tmp.path() / "else" / "Shop").string()},
      {"sub/Shop", "sub/Shop"},
  };
  for (const auto& c : cases) {
    // A new dialog for each row keeps the results of one row out of the next.
    auto d = Make();
    d->fileText()->SetValue(wxString::FromUTF8(c.typed));
    d->on_ok();
    EXPECT_EQ(d->results["project_file"], c.expected) << c.typed;
  }
}

TEST_F(NewProject, CancelHandsBackNothing) {
  auto d = Make();
  // Picks a language first, so that Cancel has a choice to throw away.
  d->radios().back()->SetValue(true);
  wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
  // Sends the button's own event, which then travels up to the dialog as a click's event would.
  d->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
  EXPECT_TRUE(d->results.empty());
  EXPECT_EQ(controller->GetSettings()->ide_newProjectDialog_language, "JavaScript");
}

TEST_F(NewProject, CreateIsDisabledWithoutASizeRow) {
  auto d = Make();
  EXPECT_TRUE(d->createButton()->IsEnabled());
  // A state of 0 under the selected mask takes the selection off row 0 and puts it on no other
  // row.
  d->sizeList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
  PumpEvents(2);
  EXPECT_FALSE(d->createButton()->IsEnabled());
  // Called directly, past the disabled button, on_ok must still refuse to fill the results without
  // a size.
  d->on_ok();
  EXPECT_TRUE(d->results.empty());
  d->sizeList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  PumpEvents(2);
  EXPECT_TRUE(d->createButton()->IsEnabled());
  d->on_ok();
  // Row 1 was selected, so the value of the second form size comes back.
  EXPECT_EQ(d->results["form_size"], controller->GetFormSizes()[1].second);
}

}  // namespace
}  // namespace kestrel::test
