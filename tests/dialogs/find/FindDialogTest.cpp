// The Find and Replace dialog through its real widgets: clicks and typing
// reach the controller, whose search runs against a work panel that records
// what the views were asked.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/uiaction.h>

#include "../common/DialogShot.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/IDEPanel.h"
#include "dialogs/FindDialog.h"

namespace kestrel::test {
namespace {

// The work panel: answers the view messages from a table and records them.
class RecordingWork : public IDEPanel, public IWorkPanel {
 public:
  RecordingWork(wxWindow* parent, IDEController* c)
      : IDEPanel(parent, c, {}, {"TarnForm", "TarnCode", "TarnPage"}, wxSize(10, 10), "RecordingWork") {}
  // The call is logged before the table is consulted, so a method with no entry still shows up in
  // `calls`. Such a method is answered with JSON false, not null.
  Json Message(const std::string& method, const MessageArgs& args) override {
    calls.push_back({method, args.kwargs});
    Json answer;
    if (table.Call(method, args, answer)) return answer;
    return false;
  }
  std::vector<TarnObjectPtr> objects() const override { return open; }
  std::optional<std::string> display_view() const override { return view; }
  // The object passed in is ignored: all open objects report the same view as `display_view()`, so
  // a test sets the single field `view` to place the dialog in a given view.
  std::optional<std::string> view_of(const TarnObject&) const override { return view; }
  std::optional<double> design_zoom(const TarnObject&) const override { return std::nullopt; }
  void Reset() override {}
  // Names in the order they were asked, repeats included, so a test can compare the whole
  // conversation with a list.
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.first);
    return out;
  }

  // Method name and keyword arguments of each message. The log grows until a test clears it, so
  // clear it just before the action whose messages are to be counted.
  std::vector<std::pair<std::string, Json>> calls;
  MessageTable table;
  std::vector<TarnObjectPtr> open;
  std::optional<std::string> view = "Code";
};

class FindDialogTest : public ::testing::Test {
 protected:
  // The settings come from a shared instance, so the dialog's values are set afresh here;
  // otherwise what one test stores when its dialog closes would seed the next. The frame and the
  // work panel must exist before a dialog is opened, because the maker uses the frame as parent
  // and the search goes to the panel.
  void SetUp() override {
    UseInstallTree();
    settings = Settings::getInstance();
    settings->ide_findDialog_findList.clear();
    settings->ide_findDialog_replaceList.clear();
    settings->ide_findDialog_scope = 0;
    settings->ide_findDialog_dir = 1;
    settings->ide_findDialog_wholeWord = false;
    settings->ide_findDialog_matchCase = false;
    settings->ide_findDialog_maxItems = 10;
    controller = std::make_unique<IDEController>(settings, &host);
    frame = new wxFrame(nullptr, wxID_ANY, "Kestrel", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    controller->SetFrame(frame);
    work = new RecordingWork(frame, controller.get());
    registration = controller->append_panel("work", work);
    // The controller calls this when it needs a dialog. Counting the calls in `made` lets a test
    // tell a reused dialog from a newly built one.
    controller->SetFindDialogMaker([this](IDEController& c) -> IFindDialog* {
      ++made;
      return new Find(frame, c);
    });
    // The lambdas read `selected` and `replaced` when the message arrives, so a test can change
    // either field after SetUp and the next message gets the new answer.
    work->table.Add("GetSelectedText", [this](const MessageArgs&) -> Json { return selected; });
    work->table.Add("FindNext", [](const MessageArgs&) -> Json { return true; });
    work->table.Add("ReplaceAll", [this](const MessageArgs&) -> Json { return replaced; });
    PumpEvents();
  }
  // Destroy on a frame only schedules the deletion. The events are pumped while the controller
  // still exists because the panel was given a plain pointer to it; resetting the controller first
  // would leave that pointer dangling during the deletion.
  void TearDown() override {
    frame->Destroy();
    PumpEvents(2);
    controller.reset();
  }
  // Goes through the controller's message rather than the constructor, so opening again takes the
  // same path as the first time. The result is null if the controller has no dialog or one of
  // another type.
  Find* Open() {
    controller->Message(nullptr, IDECMessages::MSG_FIND_REPLACE);
    PumpEvents(5);
    return dynamic_cast<Find*>(controller->GetFindDialog());
  }
  // Moves the real pointer to the middle of the widget in screen coordinates: an 80x30 button at
  // (100, 200) is clicked at (140, 215). The widget must therefore be visible and uncovered. The
  // move is processed before the click so that the button already knows the pointer is over it.
  void Click(wxWindow* button) {
    wxUIActionSimulator sim;
    sim.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    PumpEvents();
    sim.MouseClick();
    PumpEvents(5);
  }
  // Simulated keys go to whichever window has the focus, so the focus change has to be processed
  // before the text is sent.
  void Type(wxComboBox* box, const std::string& text) {
    box->SetFocus();
    PumpEvents(5);
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    PumpEvents(5);
  }
  // The requests the views were asked to search with.
  std::vector<Json> Searches() const {
    std::vector<Json> out;
    for (const auto& [method, kwargs] : work->calls)
      if (method == "FindNext") out.push_back(kwargs["find_message"]);
    return out;
  }

  std::shared_ptr<Settings> settings;
  FakeHost host;
  std::unique_ptr<IDEController> controller;
  wxFrame* frame = nullptr;
  RecordingWork* work = nullptr;
  ViewRegistration registration;
  // A string is the selected text; false stands for no selection.
  Json selected = "";
  // A number is the count of replacements; null stands for a refusal.
  Json replaced = 0;
  int made = 0;
};

TEST_F(FindDialogTest, OpensOnceSeededWithTheSelectionAndKeepsItsTextOtherwise) {
  selected = "needle";
  Find* find = Open();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->IsShown());
  EXPECT_EQ(find->GetTitle(), "Find and Replace");
  EXPECT_EQ(find->find_text(), "needle");
  EXPECT_EQ(find->findCombo->GetSize().x, 253);
  EXPECT_EQ(find->scopeChoice->GetString(2), "All Code");
  DialogShot(find, "find-dialog");

  selected = false;  // no selection: the box keeps its text
  EXPECT_EQ(Open(), find);
  EXPECT_EQ(find->find_text(), "needle");
  Click(find->cancelButton);
  EXPECT_FALSE(find->IsShown());
  selected = "other";
  EXPECT_EQ(Open(), find);
  EXPECT_TRUE(find->IsShown());
  EXPECT_EQ(find->find_text(), "other");
  // Three calls of Open, one construction: hiding by Cancel keeps the dialog alive for the next
  // request.
  EXPECT_EQ(made, 1);

  // A box that gets the focus selects its text; the close box only hides.
  find->replaceCombo->SetFocus();
  PumpEvents(5);
  find->findCombo->SetFocus();
  PumpEvents(5);
  // The start values are no valid selection, so the comparison cannot pass by chance. "other" has
  // five characters, hence 0 to 5 when all of it is selected.
  long from = -1, to = -1;
  find->findCombo->GetSelection(&from, &to);
  EXPECT_EQ(std::pair(from, to), std::pair(0L, 5L));
  find->Close();
  PumpEvents();
  EXPECT_FALSE(find->IsShown());
  EXPECT_EQ(controller->GetFindDialog(), find);
}

// Scope 0 is kept only in the code view. In another view it becomes 1 while something is open, and
// with nothing open both 0 and 1 become 2. A stored 2 stays 2.
TEST_F(FindDialogTest, ShowingOutsideACodeViewWidensTheScope) {
  TarnObjectPtr open = controller->NewForm();
  ASSERT_NE(open, nullptr);
  struct Row {
    std::optional<std::string> view;
    bool anyOpen;
    int stored, shown;
  } rows[] = {
      {"Design", true, 0, 1},  {"CSS", true, 2, 2},  {"Design", false, 0, 2},
      {"Design", false, 1, 2}, {"Code", true, 0, 0}, {std::nullopt, false, 0, 2},
  };
  for (const auto& row : rows) {
    settings->ide_findDialog_scope = row.stored;
    work->view = row.view;
    work->open = row.anyOpen ? std::vector<TarnObjectPtr>{open} : std::vector<TarnObjectPtr>{};
    // The dialog of the row before is destroyed and its deletion pumped, so that Open builds a new
    // one from this row's stored scope. The first row has none to destroy.
    if (controller->GetFindDialog()) dynamic_cast<Find*>(controller->GetFindDialog())->Destroy();
    PumpEvents();
    Find* find = Open();
    EXPECT_EQ(find->scopeChoice->GetSelection(), row.shown) << row.view.value_or("none") << " " << row.stored;
  }
}

TEST_F(FindDialogTest, TypedTextAndOptionsTravelAsTheRequest) {
  Find* find = Open();
  find->findCombo->SetValue("");
  Click(find->findNextButton);  // empty: nothing is sent
  Click(find->replaceButton);
  Click(find->replaceAllButton);
  // The only message allowed so far is the question for the selection that opening asks; a
  // FindNext, Replace or ReplaceAll here would mean an empty search text got through.
  EXPECT_TRUE(work->calls.empty() || work->Methods() == std::vector<std::string>{"GetSelectedText"});
  work->calls.clear();

  Type(find->findCombo, "alpha");
  Type(find->replaceCombo, "beta");
  Click(find->wholeWord);
  // Setting a selection from code sends no event in wxWidgets, so these two values can reach the
  // request only if the dialog reads its widgets when a button is pressed.
  find->direction->SetSelection(0);
  find->scopeChoice->SetSelection(0);
  Click(find->findNextButton);
  ASSERT_EQ(Searches().size(), 1u);
  EXPECT_EQ(Searches()[0], (Json{{"find", "alpha"},
                                 {"replace", "beta"},
                                 {"match_case", false},
                                 {"whole_word", true},
                                 {"dir", 0},
                                 {"scope", 0}}));
  // The controller keeps the last request, equal to the one the view received.
  EXPECT_EQ(*controller->GetFindRequest(), Searches()[0]);

  // Replace: the view replaces its selection, then the search goes on.
  work->calls.clear();
  Click(find->replaceButton);
  ASSERT_FALSE(work->calls.empty());
  EXPECT_EQ(work->calls[0].first, "Replace");
  EXPECT_EQ(work->calls[0].second["find_message"]["replace"], "beta");
  EXPECT_EQ(Searches().size(), 1u);

  // Replace All reports the count, also 0; a refusal (no count) shows nothing.
  for (Json answer : {Json(4), Json(0), Json()}) {
    host.boxes.clear();
    replaced = answer;
    Click(find->replaceAllButton);
    if (answer.is_null()) {
      EXPECT_TRUE(host.boxes.empty());
    } else {
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0].text, answer.dump() + " occurrence(s) replaced.");
      EXPECT_EQ(host.boxes[0].caption, "Occurrence(s) Replaced");
    }
  }
}

// With room for three, "word" leaves word, four, three. "WORD" then takes the place of "word"
// instead of pushing "three" out, and the newer spelling is the one kept.
TEST_F(FindDialogTest, HistoriesKeepTheNewestFirstWithoutCaseDuplicatesAndAreStoredOnClose) {
  settings->ide_findDialog_maxItems = 3;
  Find* find = Open();
  for (const char* word : {"one", "two", "three", "four", "word", "WORD"}) {
    find->findCombo->SetValue(word);
    Click(find->findNextButton);
  }
  std::vector<std::string> items;
  for (unsigned i = 0; i < find->findCombo->GetCount(); ++i)
    items.push_back(find->findCombo->GetString(i).utf8_string());
  EXPECT_EQ(items, (std::vector<std::string>{"WORD", "four", "three"}));
  EXPECT_EQ(find->find_text(), "WORD");

  Click(find->matchCase);
  find->scopeChoice->SetSelection(2);
  find->direction->SetSelection(0);
  wxUIActionSimulator sim;
  // Escape is sent as a key press, so the focus must be inside the dialog for it to arrive.
  find->findCombo->SetFocus();
  PumpEvents();
  sim.Char(WXK_ESCAPE);
  PumpUntil([&] { return !find->IsShown(); });
  EXPECT_FALSE(find->IsShown());
  EXPECT_EQ(settings->ide_findDialog_findList, items);
  EXPECT_TRUE(settings->ide_findDialog_matchCase);
  EXPECT_FALSE(settings->ide_findDialog_wholeWord);
  EXPECT_EQ(settings->ide_findDialog_scope, 2);
  EXPECT_EQ(settings->ide_findDialog_dir, 0);
  // The replace box stayed empty through all the searches, and an empty text makes no history
  // entry.
  EXPECT_TRUE(settings->ide_findDialog_replaceList.empty());
  EXPECT_FALSE(controller->accelerators_disabled());
}

}  // namespace
}  // namespace kestrel::test
