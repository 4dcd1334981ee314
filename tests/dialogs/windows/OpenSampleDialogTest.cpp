// "Choose a Sample" over a small samples folder: the first opening, search,
// the remembered categories, and what Open, the close box and Cancel store.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/srchctrl.h>
#include <wx/uiaction.h>

#include "DialogFixture.h"
#include "WxTestSupport.h"
#include "core/config/Settings.h"
#include "dialogs/OpenSampleDialog.h"
#include "model/exception/Errors.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// The description goes into the JSON text unescaped, so it must hold no quotes or backslashes. It
// sits on the page, the project's first child, and not on the project itself.
std::string Project(const std::string& description) {
  return "{\"!type\": \"Project\", \"children\": [{\"!type\": \"Page\", \"description\": \"" + description + "\"}]}";
}

// The small tree has one category with a readme, one without, and one nested inside another. Each
// sample is a folder holding a project file of the same name.
class OpenSample : public DialogTest {
 protected:
  void SetUp() override {
    // Must run first, as it sets the samples folder that install/samples in the writes below
    // refers to.
    DialogTest::SetUp();
    // The readme supplies the category's description. Games gets none, so that the default text
    // can be tested.
    tmp.Write("install/samples/Basics/readme.txt", "Basic things\n");
    tmp.Write("install/samples/Basics/Alpha/Alpha.project", Project("The first app"));
    tmp.Write("install/samples/Basics/HelloWorld/HelloWorld.project", Project("Say hello"));
    // More contains only a further sample folder, which makes it a category inside Basics.
    tmp.Write("install/samples/Basics/More/Deep/Deep.project", Project("A deep one"));
    tmp.Write("install/samples/Games/Pong/Pong.project", Project("A bouncing ball game"));
  }
  std::string PathOf(const std::string& rel) const { return (samplesDir / rel).string(); }
  Settings& settings() { return *controller->GetSettings(); }

  std::unique_ptr<OpenSampleDialog> Make() { return std::make_unique<OpenSampleDialog>(frame, *controller); }

  // The visible tree as "name" lines, "+" marking an expanded category, "*" the selection.
  static std::vector<std::string> Shown(const OpenSampleDialog& d) {
    std::vector<std::string> out;
    wxTreeListCtrl* tree = d.tree();
    // A std::function is needed because the lambda calls itself for the children. It goes into
    // collapsed categories too, so their samples are listed as well and only the missing "+" shows
    // that they are closed.
    std::function<void(wxTreeListItem, std::string)> walk = [&](wxTreeListItem parent, std::string indent) {
      for (wxTreeListItem i = tree->GetFirstChild(parent); i.IsOk(); i = tree->GetNextSibling(i)) {
        std::string line = indent + tree->GetItemText(i).utf8_string();
        if (tree->IsExpanded(i)) line += " +";
        if (tree->IsSelected(i)) line += " *";
        out.push_back(line);
        walk(i, indent + "  ");
      }
    };
    walk(tree->GetRootItem(), "");
    return out;
  }

  // Walks the whole tree depth first, collapsed parts included, and returns the first item of that
  // name. An unknown name gives an invalid item, so callers have to use names that exist.
  static wxTreeListItem Find(const OpenSampleDialog& d, const std::string& name) {
    wxTreeListCtrl* tree = d.tree();
    for (wxTreeListItem i = tree->GetFirstItem(); i.IsOk(); i = tree->GetNextItem(i))
      if (tree->GetItemText(i).utf8_string() == name) return i;
    return {};
  }
};

using Lines = std::vector<std::string>;

TEST_F(OpenSample, FirstOpeningExpandsTheFirstCategoryAndSelectsTheFirstSample) {
  auto d = Make();
  EXPECT_EQ(d->GetTitle(), "Choose a Sample");
  // Making the dialog leaves a catalogue file in the samples folder.
  EXPECT_TRUE(fs::exists(samplesDir / "samples.json"));
  // Subcategories before samples, HelloWorld first.
  EXPECT_EQ(Shown(*d), (Lines{"Basics +", "  More +", "    Deep *", "  HelloWorld", "  Alpha", "Games", "  Pong"}));
  EXPECT_EQ(d->openCategories(), (std::set<std::string>{"Basics"})) << "showing the selection is not remembered";
  // The line feed at the end of the readme is not part of the description.
  EXPECT_EQ(d->tree()->GetItemText(Find(*d, "Basics"), 1), "Basic things");
  EXPECT_EQ(d->tree()->GetItemText(Find(*d, "Pong"), 1), "A bouncing ball game");
  EXPECT_EQ(d->tree()->GetItemText(Find(*d, "Games"), 1), "No description is available.");
  EXPECT_EQ(d->openButton()->GetLabel(), "Open");
  EXPECT_TRUE(d->openButton()->IsEnabled());
  EXPECT_GE(d->GetSize().x, 550);
  EXPECT_GE(d->GetSize().y, 450);
  EXPECT_FALSE(d->results);
  Screenshot(d.get(), "open-sample-dialog");
  EXPECT_EQ(d->tree()->GetColumnWidth(0), 300);
  EXPECT_EQ(d->tree()->GetColumnWidth(1), 400);
}

TEST_F(OpenSample, ASearchShowsMatchesExpandedAndClearingRestoresTheRememberedState) {
  auto d = Make();
  d->search()->SetValue("BOUNCING");  // through the field's own text event
  // Case is ignored, and the match is in Pong's description. Deep, selected until now, is filtered
  // out, which leaves no selection and disables Open.
  EXPECT_EQ(Shown(*d), (Lines{"Games +", "  Pong"}));
  EXPECT_FALSE(d->openButton()->IsEnabled());
  // Opening and closing while searching changes nothing remembered.
  d->tree()->Collapse(Find(*d, "Games"));
  d->Search("o");  // in names (HelloWorld, Pong) and descriptions (Deep's)
  // Alpha is missing because neither its name nor "The first app" holds an "o". Games is open
  // again although it was collapsed a moment ago, as a search shows its matches expanded.
  EXPECT_EQ(Shown(*d), (Lines{"Basics +", "  More +", "    Deep", "  HelloWorld", "Games +", "  Pong"}));
  d->search()->SetValue("");
  // Only the remembered category Basics is open again. More closes, since it was never remembered
  // and no selection returns to hold it open.
  EXPECT_EQ(Shown(*d), (Lines{"Basics +", "  More", "    Deep", "  HelloWorld", "  Alpha", "Games", "  Pong"}));
  EXPECT_EQ(d->openCategories(), (std::set<std::string>{"Basics"}));
  // Category names are not searched.
  d->Search("games");
  // Pong's description holds "game" but not "games", so only the category name could have matched.
  EXPECT_EQ(Shown(*d), Lines{});
  Screenshot(d.get(), "open-sample-dialog-search");
}

TEST_F(OpenSample, TheCloseBoxStoresTheChoiceButAnswersCancel) {
  auto d = Make();
  // Basics is already open from the first opening, so two categories are now remembered.
  d->tree()->Expand(Find(*d, "Games"));
  d->tree()->Select(Find(*d, "Pong"));
  d->Close();  // the close box's event
  EXPECT_EQ(d->GetReturnCode(), wxID_CANCEL);
  EXPECT_EQ(d->results, PathOf("Games/Pong/Pong.project"));
  // The full path is stored, the same one that the results hold, although the return code says
  // cancel.
  EXPECT_EQ(settings().ide_openSampleDialog_selection, PathOf("Games/Pong/Pong.project"));
  // Copied into a set so that the stored order does not matter.
  std::set<std::string> stored(settings().ide_openSampleDialog_openCategories.begin(),
                               settings().ide_openSampleDialog_openCategories.end());
  EXPECT_EQ(stored, (std::set<std::string>{"Basics", "Games"}));

  // The next opening selects the stored sample and opens the stored categories.
  auto again = Make();
  EXPECT_EQ(Shown(*again), (Lines{"Basics +", "  More", "    Deep", "  HelloWorld", "  Alpha", "Games +", "  Pong *"}));
}

TEST_F(OpenSample, CancelStoresNothing) {
  auto d = Make();
  d->tree()->Expand(Find(*d, "Games"));
  wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
  cancel.SetEventObject(d->FindWindow(wxID_CANCEL));
  d->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
  EXPECT_EQ(d->GetReturnCode(), wxID_CANCEL);
  EXPECT_FALSE(d->results);
  // Both values are still as the fixture's SetUp left them, although Deep was selected and Games
  // had been expanded.
  EXPECT_EQ(settings().ide_openSampleDialog_selection, "");
  EXPECT_TRUE(settings().ide_openSampleDialog_openCategories.empty());
}

TEST_F(OpenSample, CollapsingEverythingStoresAnEmptyListSoTheFirstCategoryOpensAgain) {
  auto d = Make();
  d->tree()->Collapse(Find(*d, "Basics"));
  EXPECT_TRUE(d->openCategories().empty());
  d->Close();
  // An empty list looks the same as one never stored, so the next opening falls back to the first
  // category.
  EXPECT_TRUE(settings().ide_openSampleDialog_openCategories.empty());
  auto again = Make();
  EXPECT_TRUE(again->tree()->IsExpanded(Find(*again, "Basics")));
}

TEST_F(OpenSample, EnterOnASampleOpensIt) {
  auto d = Make();
  d->Show();
  PumpEvents(10);
  // The tree list is a composite control, and its inner view is the part that receives keys.
  d->tree()->GetView()->SetFocus();
  PumpEvents(5);
  wxUIActionSimulator sim;
  sim.Char(WXK_RETURN);
  // The key press arrives through the event queue, so this waits up to 50 rounds for the dialog to
  // hide.
  for (int i = 0; i < 50 && d->IsShown(); ++i) PumpEvents(2);
  EXPECT_EQ(d->GetReturnCode(), wxID_OK);
  // Deep is the sample that was selected when the dialog first opened.
  EXPECT_EQ(d->results, PathOf("Basics/More/Deep/Deep.project"));
}

TEST_F(OpenSample, StoredSelectionsThatNoLongerFit) {
  // A stored file that is gone: the first sample is selected.
  settings().ide_openSampleDialog_selection = PathOf("Gone/Gone.project");
  {
    // This dialog lives only in the inner block and is gone before the second one is made.
    auto d = Make();
    EXPECT_TRUE(d->tree()->IsSelected(Find(*d, "Deep")));
  }
  // A file that exists but is not in the catalogue: nothing selected, Open disabled.
  tmp.Write("elsewhere/Other.project", Project("x"));
  // The file exists, which separates this case from the one above: there is no falling back to the
  // first sample.
  settings().ide_openSampleDialog_selection = (tmp.path() / "elsewhere" / "Other.project").string();
  auto d = Make();
  EXPECT_FALSE(d->tree()->GetSelection().IsOk());
  EXPECT_FALSE(d->openButton()->IsEnabled());
}

TEST_F(OpenSample, AnEmptyOrMissingCatalogueRefusesToOpen) {
  fs::remove_all(samplesDir);
  try {
    // The error leaves the constructor, so no dialog is handed back and nothing has to be cleaned
    // up here.
    Make();
    ADD_FAILURE() << "no error";
  } catch (const OpenSampleDialogError& e) {
    EXPECT_EQ(e.description(), "No sample categories found!");
  }
  // Categories without a sample are not shown either.
  fs::create_directories(samplesDir / "Empty" / "Sub");
  // Folders alone do not count: with no project file below them, the result is the same error as
  // with no folder at all.
  EXPECT_THROW(Make(), OpenSampleDialogError);
}

}  // namespace
}  // namespace kestrel::test
