// The toolbox panel in its three modes, through the protocol, the search box
// and real mouse input.
#include <memory>

#include <wx/checklst.h>
#include <wx/dnd.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/srchctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "ToolboxPanelFixture.h"
#include "WxTestSupport.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"
#include "model/code/Declaration.h"

namespace kestrel::test {
namespace {

using Tree = std::map<std::string, std::vector<std::string>>;

// Works on the recording work panel, so tests can read the messages that the toolbox sends and
// choose the view it reports.
class ToolboxTest : public ToolboxPanelTest {
 protected:
  void SetUp() override {
    ToolboxPanelTest::SetUp();
    Make();
  }
  // Selecting the form in its design view brings up the component tree, the starting point of most
  // tests here.
  void ShowTree() { panel->do_select({form}, "Design"); }
  // Every category with the labels below it.
  Tree Shown() const {
    Tree out;
    // The map sorts by category name, so comparing two trees ignores the order of the categories
    // but not that of the labels below them. Tests that care about category order compare
    // TopLabels instead.
    for (const auto& label : TopLabels()) out[label] = ChildLabels(TopNode(label));
    return out;
  }
  // The category must be in the tree at the moment, since TopNode answers an invalid item for an
  // unknown label.
  bool Open(const std::string& category) const { return panel->tree->IsExpanded(TopNode(category)); }
  // The module is named Module1 each time; a test that needs a second one adds it through the
  // controller under another name.
  TarnObjectPtr AddCode(const std::string& script) { return controller->AddCode(Class("Code"), "Module1", script); }
};

TEST_F(ToolboxTest, ShowsNothingBeforeTheFirstSelectionAndUsesTheControllersImages) {
  // The fixture's own panel has already been through the creation of the project, so the state
  // before a first selection needs a new one.
  auto* fresh = new ToolboxPanel(frame, controller.get());
  EXPECT_FALSE(fresh->tree->IsShown());
  EXPECT_FALSE(fresh->search->IsShown());
  EXPECT_FALSE(fresh->checklist->IsShown());
  EXPECT_EQ(fresh->tree->GetImageList(), controller->GetToolImages());
  // Counted while the panel still exists, to compare with the count after it is gone. A wxWidgets
  // tree deletes an image list that was assigned to it, but not one that was merely set.
  const int images = controller->GetToolImages()->GetImageCount();
  fresh->Destroy();
  PumpEvents(1);
  // The images stay the controller's: a panel going away leaves them whole.
  EXPECT_EQ(controller->GetToolImages()->GetImageCount(), images);
}

TEST_F(ToolboxTest, ModeFollowsTheDisplayedObjectAndTheView) {
  TarnObjectPtr button = controller->AddWidget(Class("Button_tb"), 0, 0, false, form);
  TarnObjectPtr code = AddCode("Sub Main()\nEnd Sub\n");
  struct Row {
    const char* what;
    TarnObjectPtr object;
    std::string view, workView, caption;
    bool tree, search, list;
  };
  // The view comes from the selection in most rows. In the last two it is "Default", and the view
  // that the work panel reports for the form decides between functions and components. A code
  // module lists its functions even when the design view is asked for.
  const std::vector<Row> rows = {
      {"form in design", form, "Design", "", "Toolbox", true, true, false},
      {"widget in design", button, "Design", "", "Toolbox", true, true, false},
      {"nothing selected", nullptr, "Design", "", "Toolbox", true, true, false},
      {"form in code", form, "Code", "", "Functions", true, false, false},
      {"code module asked for design", code, "Design", "", "Functions", true, false, false},
      {"page in code", page, "Code", "", "Libraries", false, false, true},
      {"page in CSS", page, "CSS", "", "Libraries", false, false, true},
      {"form whose editor shows code", form, "Default", "Code", "Functions", true, false, false},
      {"form whose editor shows design", form, "Default", "Design", "Toolbox", true, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // An entry left from an earlier row would answer view_of for the same form and could decide
    // the mode of this one.
    recorder->views.clear();
    if (!row.workView.empty()) recorder->views[row.object.get()] = row.workView;
    frame->captions.clear();
    // A row without an object passes an empty selection, not a selection that holds a null
    // pointer.
    panel->do_select(row.object ? Selection{row.object} : Selection{}, row.view);
    // Exactly one caption is expected for each selection, also when the mode stays the same, as in
    // the first three rows.
    EXPECT_EQ(frame->captions, std::vector<std::string>{row.caption});
    EXPECT_EQ(panel->tree->IsShown(), row.tree);
    EXPECT_EQ(panel->search->IsShown(), row.search);
    EXPECT_EQ(panel->checklist->IsShown(), row.list);
    EXPECT_EQ(panel->_function_mode, row.caption == "Functions");
    // The first label tells which content the tree holds, because the component tree and the
    // function list share one control. The library rows have no such check, since the tree is
    // hidden there.
    if (row.caption == "Functions") {
      EXPECT_EQ(TopLabels().front(), "Go to Top");
    }
    if (row.caption == "Toolbox") {
      EXPECT_EQ(TopLabels().front(), "Common");
    }
  }
}

TEST_F(ToolboxTest, CategoriesOpenByTheStoredStateElseByTheirDefault) {
  // Both entries go against the defaults: Common would start open and Extras closed. Forms and
  // Late have no entry and so show their defaults, open and closed.
  settings->ide_toolboxState = Json{{"Common", false}, {"Extras", true}};
  ShowTree();
  // "Bare" has no components; "Unlisted" is no category of the toolbox.
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Common", "Extras", "Forms", "Late"}));
  EXPECT_EQ(Shown()["Common"], (std::vector<std::string>{"Button", "Label"}));
  EXPECT_EQ(Shown()["Forms"], (std::vector<std::string>{"Input", "Label"}));
  const std::vector<std::pair<std::string, bool>> open = {
      {"Common", false}, {"Extras", true}, {"Forms", true}, {"Late", false}};
  for (const auto& [category, expected] : open) {
    SCOPED_TRACE(category);
    EXPECT_EQ(Open(category), expected);
    EXPECT_TRUE(panel->tree->IsBold(TopNode(category)));
    EXPECT_EQ(panel->KindOf(TopNode(category)), ToolboxPanel::NodeKind::Category);
  }
  // Building follows the state; it does not write it.
  EXPECT_EQ(settings->ide_toolboxState, (Json{{"Common", false}, {"Extras", true}}));

  wxTreeItemId button = ChildNode(TopNode("Common"), "Button");
  // The leaf leads back to the palette's own class object, not just to one with an equal name.
  EXPECT_EQ(panel->ComponentOf(button), Class("Button_tb"));
  // The search result is dereferenced at once, so the controller's tools must contain the category
  // Common.
  const auto& common =
      std::find_if(controller->GetTools().begin(), controller->GetTools().end(), [](const ToolCategory& t) {
        return t.name == "Common";
      })->entries;
  // The second half of a tool entry is its index in the image list. Button is the first component
  // below Common, so its entry is the front one.
  EXPECT_EQ(panel->tree->GetItemImage(button), common.front().second);
}

TEST_F(ToolboxTest, SearchListsMatchesOpenAndEmptyingItRestoresTheState) {
  // Forms is stored as closed, so its matches show that a search opens a category against the
  // state, and the check after the search shows that the state comes back.
  settings->ide_toolboxState = Json{{"Forms", false}};
  ShowTree();
  struct Row {
    std::string term;
    Tree shown;
  };
  // Matching ignores case and looks at the short help as well as the label; categories without a
  // match disappear. The last term looks like format placeholders and has to come out unchanged in
  // the message.
  const std::vector<Row> rows = {
      {"butt", {{"Common", {"Button"}}}},
      // Only the short help says "number"; Extras opens though it starts closed.
      {"NUMBER", {{"Extras", {"Slider"}}}},
      {"label", {{"Common", {"Label"}}, {"Forms", {"Label"}}}},
      {"zzz", {{"Not found: zzz", {}}}},
      {"{0}{term}}", {{"Not found: {0}{term}}", {}}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.term);
    panel->search->SetValue(wxString::FromUTF8(row.term));
    PumpEvents(1);
    EXPECT_TRUE(panel->searching);
    // The whole tree is compared, so a category left over from the previous term would fail the
    // row.
    EXPECT_EQ(Shown(), row.shown);
    for (const auto& [label, children] : row.shown)
      if (!children.empty()) {
        EXPECT_TRUE(Open(label));
      }
  }
  // The loop ended on this term, so its message is still in the tree and can be looked up.
  wxTreeItemId missing = TopNode("Not found: {0}{term}}");
  EXPECT_EQ(panel->tree->GetItemTextColour(missing), wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  EXPECT_EQ(panel->KindOf(missing), ToolboxPanel::NodeKind::None);

  panel->search->SetValue("");
  PumpEvents(1);
  EXPECT_FALSE(panel->searching);
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Common", "Extras", "Forms", "Late"}));
  // The three categories show three sources: Common is open by default, Extras closed by default,
  // and Forms closed by the stored state, although the searches had opened Extras and Forms.
  EXPECT_TRUE(Open("Common"));
  EXPECT_FALSE(Open("Extras"));
  EXPECT_FALSE(Open("Forms"));

  // Typed into the box, the term filters as it grows.
  Click(panel->search->GetScreenRect().GetPosition() + wxPoint(40, panel->search->GetSize().y / 2));
  wxUIActionSimulator sim;
  sim.Text("sli");
  // Simulated keys arrive through the event queue, so the test waits for the full text before it
  // reads the tree.
  PumpUntil([&] { return panel->search->GetValue() == "sli"; });
  EXPECT_EQ(panel->search->GetValue(), "sli");
  EXPECT_EQ(Shown(), (Tree{{"Extras", {"Slider"}}}));
  panel->search->SetValue("");

  // The term survives other modes and filters the next tree.
  panel->search->SetValue("clock");
  panel->do_select({page}, "Design");
  ShowTree();
  // Late starts closed and was not built while the term was set, yet the new tree holds nothing
  // but its match.
  EXPECT_EQ(Shown(), (Tree{{"Late", {"Clock"}}}));
}

TEST_F(ToolboxTest, PressesOnCategoriesToggleThemAndOnlyUnfilteredChangesAreKept) {
  ShowTree();
  // The press below is meant to open the category, so it has to start closed.
  ASSERT_FALSE(Open("Late"));
  Click(ButtonPoint(TopNode("Late")));
  EXPECT_TRUE(Open("Late"));
  // The state began as an empty object and gains just the category that was pressed; the others
  // keep following their defaults.
  EXPECT_EQ(settings->ide_toolboxState, (Json{{"Late", true}}));
  // The button press selects the category: its tooltip is the help.
  ASSERT_FALSE(help->texts.empty());
  EXPECT_EQ(help->texts.back(), std::make_pair(std::string("Late"), std::string("Shown closed unless opened")));

  // A press on the label of a category toggles it too.
  Click(LabelPoint(TopNode("Forms")));
  // Forms is open by default, so one press on its label closes it.
  EXPECT_FALSE(Open("Forms"));
  EXPECT_EQ(settings->ide_toolboxState, (Json{{"Late", true}, {"Forms", false}}));

  // The filter shows its categories open, so the two presses close them. Neither may reach the
  // stored state, which would otherwise lose the user's own choice for Late.
  panel->search->SetValue("i");
  PumpEvents(1);
  Click(LabelPoint(TopNode("Common")));
  Click(ButtonPoint(TopNode("Late")));
  EXPECT_FALSE(Open("Common"));
  EXPECT_FALSE(Open("Late"));
  EXPECT_EQ(settings->ide_toolboxState, (Json{{"Late", true}, {"Forms", false}}));

  panel->search->SetValue("");
  PumpEvents(1);
  // Common follows its default again, while Late and Forms follow what was stored before the
  // search; the presses made under the filter have left no trace.
  EXPECT_TRUE(Open("Common"));
  EXPECT_TRUE(Open("Late"));
  EXPECT_FALSE(Open("Forms"));
}

TEST_F(ToolboxTest, SelectingANodeShowsItsHelp) {
  ShowTree();
  struct Row {
    wxTreeItemId node;
    std::string title, text;
  };
  // The address is asked from the controller, so the expected help text follows whatever it builds
  // for this page name.
  const std::string wiki = controller->get_wiki_page("ButtonWiki");
  // The node ids are taken once for the whole table. That holds because selecting a node does not
  // rebuild the tree, which would make them invalid.
  const std::vector<Row> rows = {
      {ChildNode(TopNode("Common"), "Button"), "Button", "Press it. {Braces} stay. See " + wiki},
      {ChildNode(TopNode("Common"), "Label"), "Label", "A line of text."},
      {TopNode("Extras"), "Extras", "Less used controls"},
  };
  for (const auto& row : rows) {
    panel->tree->SelectItem(row.node);
    // back() on an empty vector is undefined, so the test must stop here if no help arrived.
    ASSERT_FALSE(help->texts.empty());
    EXPECT_EQ(help->texts.back(), std::make_pair(row.title, row.text));
  }
  panel->search->SetValue("zzz");
  PumpEvents(1);
  panel->tree->SelectItem(TopNode("Not found: zzz"));
  // The message row has no description, so the help gets its label as the title and an empty text,
  // which also replaces the previous node's help.
  EXPECT_EQ(help->texts.back(), std::make_pair(std::string("Not found: zzz"), std::string()));
}

TEST_F(ToolboxTest, LibraryListIsSortedTickedAndTogglesTheProjectsLibraries) {
  // "Unknown" is no library of this toolbox. It gets no row in the list, but the toggles below
  // must not drop it from the project.
  project->SetProperty("libraries", Json::array({"Beta", "Unknown"}));
  panel->do_select({page}, "Code");
  std::vector<std::string> rows;
  std::vector<std::string> ticked;
  for (unsigned i = 0; i < panel->checklist->GetCount(); ++i) {
    rows.push_back(panel->checklist->GetString(i).utf8_string());
    if (panel->checklist->IsChecked(i)) ticked.push_back(rows.back());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Alpha", "Beta", "bootstrap 5", "jQuery", "zeta"}));
  EXPECT_EQ(ticked, std::vector<std::string>{"Beta"});

  // Ticking a row from code sends no event in wxWidgets, so the helper sets the tick and then
  // sends the event that a user's click would have caused.
  auto toggle = [&](unsigned row, bool on) {
    panel->checklist->Check(row, on);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, panel->checklist->GetId());
    event.SetEventObject(panel->checklist);
    event.SetInt(static_cast<int>(row));
    panel->checklist->ProcessWindowEvent(event);
  };
  // Cleared first, so that the dirty mark checked below can come only from the toggle.
  controller->MarkClean();
  toggle(0, true);
  // A ticked library goes to the end and the existing order stays: row 0 is Alpha, which lands
  // after Unknown.
  EXPECT_EQ(project->GetProperty("libraries"), Json::array({"Beta", "Unknown", "Alpha"}));
  EXPECT_TRUE(controller->OwnDirty());
  toggle(1, false);
  // Unticking row 1 removes Beta alone.
  EXPECT_EQ(project->GetProperty("libraries"), Json::array({"Unknown", "Alpha"}));

  // Selecting a row puts the library's tooltip into the help panel.
  panel->checklist->SetSelection(3);
  wxCommandEvent select(wxEVT_LISTBOX, panel->checklist->GetId());
  select.SetEventObject(panel->checklist);
  select.SetInt(3);
  panel->checklist->ProcessWindowEvent(select);
  ASSERT_FALSE(help->texts.empty());
  EXPECT_EQ(help->texts.back(), std::make_pair(std::string("jQuery"), std::string("The jQuery library")));
}

TEST(FunctionLabel, DropsOnlyAWholeLeadingKeywordAndWhatFollowsTheParameters) {
  // "Sub" is recognised in that spelling alone, while "function" also counts capitalised or in
  // capitals. The keyword must be a whole word with something after it, and the label ends at the
  // parenthesis that closes the parameters: "Sub Pay(amount As Integer) 'in cents" loses "Sub " in
  // front and the comment behind. A line without parentheses keeps the rest of its text.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Sub Main()", "Main()"},
      {"Function Total(a, b)", "Total(a, b)"},
      {"function init()", "init()"},
      {"FUNCTION Loud()", "Loud()"},
      {"sub lower()", "sub lower()"},
      {"SUB Upper()", "SUB Upper()"},
      // Names that begin like a keyword keep every letter.
      {"function* items()", " items()"},
      {"Subtotal() {", "Subtotal()"},
      // The rest of the line after the parameters is no part of the label.
      {"function helper(a){return a}", "helper(a)"},
      {"Button1_onclick() {", "Button1_onclick()"},
      {"Sub Pay(amount As Integer) 'in cents", "Pay(amount As Integer)"},
      {"Sub NoParens", "NoParens"},
      {"Sub_total()", "Sub_total()"},
      {"Subé()", "Subé()"},
      {"functionality = function(x)", "functionality = function(x)"},
      {"Sub", "Sub"},
      {"", ""},
  };
  for (const auto& [signature, label] : rows) EXPECT_EQ(FunctionLabel(signature), label) << signature;
}

TEST(FunctionPosition, CountsBytesOfTheUtf8TextUpToTheFirstParenthesis) {
  struct Row {
    std::string script, signature;
    std::optional<std::size_t> at;
  };
  // The optional separates a function at position 0, as in the first row, from one that is not
  // found. The empty signature needs care, because a plain string search finds an empty text at
  // position 0.
  const std::vector<Row> rows = {
      {"Sub Main()\nEnd Sub", "Sub Main()", 0},
      // "é" takes 2 bytes and "€" 3: the characters before the function are 5, the bytes 8.
      {"' é€\nSub Main()\nEnd Sub", "Sub Main()", 8},
      {"// €€ é\nfunction init() {\n}", "function init()", 13},
      // Only the text up to "(" must match: the parameters may have changed since.
      {"' é\nFunction Total(a, b, c)", "Function Total(a, b)", 5},
      {"x = 1 ' é\nSub NoParens", "Sub NoParens", 11},
      {"Sub Other()", "Sub Main()", std::nullopt},
      {"Sub Main()", "", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    EXPECT_EQ(FunctionPosition(row.script, row.signature), row.at);
  }
}

TEST_F(ToolboxTest, FunctionListShowsTheCodesFunctionsSortedAndStoresThem) {
  // The array declaration has parentheses too but must not be taken for a function. The names are
  // out of order on purpose, to tell the sorted list from the stored one.
  TarnObjectPtr code = AddCode(
      "Dim a(3)\n"
      "Sub zebra()\nEnd Sub\n"
      "Function Apple(x, y) ' fruit\nEnd Function\n"
      "Sub Mango()\nEnd Sub\n");
  panel->do_select({code}, "Code");
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Go to Top", "Go to Bottom", "Apple(x, y)", "Mango()", "zebra()"}));
  // The node keeps the full signature with its keyword, which the label drops; the comment after
  // the parameters is in neither.
  EXPECT_EQ(panel->DataText(TopNode("Apple(x, y)")), "Function Apple(x, y)");
  std::vector<std::string> stored;
  for (const auto& f : code->Functions()) stored.push_back(f->Id());
  // The stored functions stay in the order of the script; sorting applies to the list shown.
  EXPECT_EQ(stored, (std::vector<std::string>{"zebra", "Apple", "Mango"}));
  // Storing concerns the object on display, so the form stays without functions.
  EXPECT_TRUE(form->Functions().empty());

  TarnObjectPtr empty = controller->AddCode(Class("Code"), "Module2", "Dim b\n");
  panel->do_select({empty}, "Code");
  // Without functions the two jump entries remain.
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Go to Top", "Go to Bottom"}));

  // A live edit of the shown code rebuilds the list; other properties do not.
  panel->do_pre_commit({empty}, "script", "Sub Fresh()\nEnd Sub\n");
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Go to Top", "Go to Bottom", "Fresh()"}));
  EXPECT_EQ(empty->Functions().size(), 1u);
  // Two calls that must change nothing: a different property of the shown module, and the script
  // of a module that is not shown.
  panel->do_pre_commit({empty}, "id", "Sub Other()\n");
  panel->do_pre_commit({code}, "script", "Sub Other()\n");
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Go to Top", "Go to Bottom", "Fresh()"}));
  ShowTree();
  // In component mode a script edit must not turn the tree into a function list, even for the
  // selected form.
  panel->do_pre_commit({form}, "script", "Sub Other()\n");
  EXPECT_EQ(TopLabels().front(), "Common");
}

TEST_F(ToolboxTest, ClickingAFunctionCommitsJumpsAndShowsTheCodeTabThenHelpOnTheSecondClick) {
  // The accented letter and the euro sign take 2 and 3 bytes, so counting characters instead of
  // bytes would give a wrong position: Alpha starts at byte 39 but at character 36.
  const std::string script = "' café €\nSub Form1_onshow()\nEnd Sub\nSub Alpha(x)\nEnd Sub\n";
  form->SetProperty("script", script);
  recorder->views[form.get()] = "Design";
  panel->do_select({form}, "Code");
  // The selection may have sent messages of its own; the log should start with the click.
  recorder->log.clear();

  Click(LabelPoint(TopNode("Alpha(x)")));
  // find on a std::string counts bytes, the unit that the jump is expected to use.
  const std::size_t at = script.find("Sub Alpha(");
  EXPECT_EQ(recorder->log,
            (std::vector<std::string>{"do_commit", "GotoPos:[" + std::to_string(at) + "]", "ShowTab:[\"Code\"]"}));
  // Nothing visible stays selected (the tree may select its hidden root when idle).
  const wxTreeItemId selected = panel->tree->GetSelection();
  // With nothing left selected, a later click on the same entry is a new selection and can be
  // noticed again.
  EXPECT_TRUE(!selected.IsOk() || selected == panel->root);
  EXPECT_TRUE(help->texts.empty());

  recorder->log.clear();
  Click(LabelPoint(TopNode("Alpha(x)")));
  // A second click on the same entry does not jump again but shows its help: the short label as
  // the title and the full signature as the text.
  EXPECT_TRUE(recorder->log.empty());
  ASSERT_FALSE(help->texts.empty());
  EXPECT_EQ(help->texts.back(), std::make_pair(std::string("Alpha(x)"), std::string("Sub Alpha(x)")));

  // Moving to another entry counts as a first click, so each of these commits, jumps and shows the
  // tab. Their messages carry no arguments and are logged by name alone.
  Click(LabelPoint(TopNode("Go to Bottom")));
  Click(LabelPoint(TopNode("Go to Top")));
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"do_commit", "GotoBottom", "ShowTab:[\"Code\"]", "do_commit",
                                                     "GotoTop", "ShowTab:[\"Code\"]"}));

  // The code changed under the list: no jump, but the commit and the tab.
  form->SetProperty("script", "' nothing here\n");
  recorder->log.clear();
  Click(LabelPoint(TopNode("Form1_onshow()")));
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"do_commit", "ShowTab:[\"Code\"]"}));
}

TEST_F(ToolboxTest, AJumpInACodeModuleAsksForNoTab) {
  // The comment line takes 1 + 1 + 3 + 1 = 6 bytes, which is the position expected below.
  TarnObjectPtr code = AddCode("' €\nfunction init() {\n}\n");
  panel->do_select({code}, "Code");
  recorder->log.clear();
  Click(LabelPoint(TopNode("init()")));
  // The commit and the jump are the same as for a form; just the ShowTab message is absent.
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"do_commit", "GotoPos:[6]"}));
}

TEST_F(ToolboxTest, DragCarriesTheComponentsTypeNameAsText) {
  std::vector<std::pair<std::string, int>> drags;
  // Records the drag instead of running it, since a real drag and drop call blocks until the drop.
  panel->start_drag = [&](wxDataObject& data, int flags) {
    auto* text = dynamic_cast<wxTextDataObject*>(&data);
    ASSERT_NE(text, nullptr);
    drags.emplace_back(text->GetText().utf8_string(), flags);
  };
  // Sends the tree's event directly, so the result can be checked as soon as the call returns.
  auto beginDrag = [&](const wxTreeItemId& item) {
    wxTreeEvent event(wxEVT_TREE_BEGIN_DRAG, panel->tree, item);
    panel->tree->ProcessWindowEvent(event);
  };
  ShowTree();
  beginDrag(ChildNode(TopNode("Forms"), "Input"));
  // A category is no component: the single entry expected below shows that this call started
  // nothing.
  beginDrag(TopNode("Forms"));
  EXPECT_EQ(drags, (std::vector<std::pair<std::string, int>>{{"Input_tb", wxDrag_AllowMove}}));

  // A real drag gesture starts the same drag.
  drags.clear();
  wxUIActionSimulator sim;
  const wxPoint from = LabelPoint(ChildNode(TopNode("Common"), "Button"));
  sim.MouseMove(from);
  PumpEvents();
  sim.MouseDown();
  PumpEvents();
  // A drag starts once the pointer has moved some way with the button held, so the pointer goes
  // out in eight small steps, from 2 to 30 pixels, with events handled between them.
  for (int dy = 2; dy <= 30; dy += 4) {
    sim.MouseMove(from + wxPoint(dy, dy));
    PumpEvents(1);
  }
  sim.MouseUp();
  PumpUntil([&] { return !drags.empty(); });
  EXPECT_EQ(drags, (std::vector<std::pair<std::string, int>>{{"Button_tb", wxDrag_AllowMove}}));

  drags.clear();
  panel->do_select({form}, "Code");
  beginDrag(TopNode("Go to Top"));
  // The entries of the function list cannot be dragged.
  EXPECT_TRUE(drags.empty());
}

TEST_F(ToolboxTest, NodeMenuOpensTheWikiPageOfTheNode) {
  std::vector<std::string> opened;
  // Replaces the fixture's handler, which would fail the test on a request for a page.
  panel->open_wiki = [&](const std::string& term) { opened.push_back(term); };
  int popups = 0;
  panel->popup_menu = [&](wxMenu& menu) {
    ++popups;
    ASSERT_EQ(menu.GetMenuItemCount(), 1u);
    wxMenuItem* item = menu.FindItemByPosition(0);
    EXPECT_EQ(item->GetItemLabelText(), "Open Wiki Page");
    menu.SendEvent(item->GetId());
  };
  auto menuOn = [&](const wxTreeItemId& item) {
    wxTreeEvent event(wxEVT_TREE_ITEM_MENU, panel->tree, item);
    panel->tree->ProcessWindowEvent(event);
  };
  ShowTree();
  menuOn(ChildNode(TopNode("Common"), "Button"));  // defines its wiki page
  menuOn(ChildNode(TopNode("Common"), "Label"));   // does not
  menuOn(TopNode("Extras"));
  // Button opens the page that its component names; a node without one falls back on its label,
  // and so does a category.
  EXPECT_EQ(opened, (std::vector<std::string>{"ButtonWiki", "Label", "Extras"}));

  // A real right click on a node opens the menu too.
  opened.clear();
  // The events above were made by hand; this press shows that the native control really sends
  // them.
  wxUIActionSimulator sim;
  sim.MouseMove(LabelPoint(ChildNode(TopNode("Forms"), "Input")));
  PumpEvents();
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  PumpUntil([&] { return !opened.empty(); });
  EXPECT_EQ(opened, std::vector<std::string>{"Input"});

  panel->do_select({form}, "Code");
  popups = 0;
  menuOn(TopNode("Go to Top"));
  // The popups are counted because an empty list of pages could also mean a menu from which
  // nothing was chosen.
  EXPECT_EQ(popups, 0);
}

TEST_F(ToolboxTest, HoverChangesOnlyColours) {
  ShowTree();
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  wxTreeItemId button = ChildNode(TopNode("Common"), "Button");
  wxTreeItemId label = ChildNode(TopNode("Common"), "Label");
  // A busy display delivers the motion late: each step waits for the tree
  // to have handled a motion at the point it moved to.
  // Shared with the handler, which stays bound until the tree is destroyed.
  auto lastMotion = std::make_shared<wxPoint>(-1, -1);
  panel->tree->Bind(wxEVT_MOTION, [lastMotion](wxMouseEvent& e) {
    *lastMotion = e.GetPosition();
    // Passes the event on; otherwise it would end here and the panel's hover handling would not
    // see it.
    e.Skip();
  });
  wxUIActionSimulator sim;
  auto moveTo = [&](wxPoint screen) {
    sim.MouseMove(screen);
    // Motion events carry client coordinates, while the simulator moves in screen coordinates.
    const wxPoint at = panel->tree->ScreenToClient(screen);
    EXPECT_TRUE(PumpUntil([&] { return *lastMotion == at; }));
    PumpEvents(2);
  };
  moveTo(LabelPoint(button));
  EXPECT_EQ(panel->hoveritem, button);
  EXPECT_EQ(panel->tree->GetItemBackgroundColour(button), face);
  EXPECT_EQ(panel->tree->GetItemTextColour(button), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));

  moveTo(LabelPoint(label));
  EXPECT_EQ(panel->hoveritem, label);
  // Moving on must give the previous row its normal colours back, or the highlights would pile up.
  EXPECT_EQ(panel->tree->GetItemBackgroundColour(button), window);
  EXPECT_EQ(panel->tree->GetItemTextColour(button), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  EXPECT_EQ(panel->tree->GetItemBackgroundColour(label), face);

  // The search box lies outside the tree, so this move makes the pointer leave it.
  sim.MouseMove(panel->search->GetScreenRect().GetPosition() + wxPoint(5, 5));
  EXPECT_TRUE(PumpUntil([&] { return !panel->hoveritem.IsOk(); }));
  EXPECT_EQ(panel->tree->GetItemBackgroundColour(label), window);
  // Help belongs to selecting a node; passing over it sends none.
  EXPECT_TRUE(help->texts.empty());

  panel->do_select({form}, "Code");
  moveTo(LabelPoint(TopNode("Go to Top")));
  // The function list has no hover highlight, so no item is remembered there.
  EXPECT_FALSE(panel->hoveritem.IsOk());
}

// One picture per test: the screen shows a frame's later states unreliably.
// Each checks what its picture shows.
TEST_F(ToolboxTest, ScreenshotOfComponents) {
  // Late starts closed, so storing it as open shows in the picture that the state is followed.
  settings->ide_toolboxState = Json{{"Late", true}};
  ShowTree();
  const wxImage shot = Screenshot("toolbox-components");
  // The tree over the search box; every category drawn, the stored state's
  // open, and each open one's components drawn with their icons.
  const wxRect search = InPicture(panel->search, panel->search->GetClientRect());
  const wxRect tree = InPicture(panel->tree, panel->tree->GetClientRect());
  EXPECT_TRUE(panel->search->IsShownOnScreen());
  // The tree must end above the search box, without covering it.
  EXPECT_LE(tree.GetBottom(), search.y);
  EXPECT_TRUE(wxRect(shot.GetSize()).Contains(search));
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Common", "Extras", "Forms", "Late"}));
  EXPECT_TRUE(Open("Late"));
  int components = 0;
  for (const auto& category : TopLabels()) {
    SCOPED_TRACE(category);
    const wxTreeItemId node = TopNode(category);
    ExpectRowDrawn(shot, node);
    // Rows below a closed category have no rectangle on screen, so looking for them in the picture
    // would fail.
    if (!Open(category)) continue;
    for (const auto& label : ChildLabels(node)) {
      ExpectRowDrawn(shot, ChildNode(node, label));
      ExpectIconDrawn(shot, ChildNode(node, label));
      ++components;
    }
  }
  // Keeps the test from passing with nothing examined, should the categories all be closed.
  EXPECT_GE(components, 2);
}

TEST_F(ToolboxTest, ScreenshotOfASearchWithoutMatches) {
  ShowTree();
  panel->search->SetValue("zzz");
  // Taking the picture handles events for a while, which also lets the search run.
  const wxImage shot = Screenshot("toolbox-not-found");
  // The term in its box, and one grey row saying nothing matched.
  EXPECT_EQ(panel->search->GetValue(), "zzz");
  EXPECT_EQ(TopLabels(), std::vector<std::string>{"Not found: zzz"});
  ExpectRowDrawn(shot, TopNode("Not found: zzz"));
  // An index of -1 means no icon, as fits a message row.
  EXPECT_EQ(panel->tree->GetItemImage(TopNode("Not found: zzz")), -1);
}

TEST_F(ToolboxTest, ScreenshotOfLibraries) {
  project->SetProperty("libraries", Json::array({"jQuery"}));
  panel->do_select({page}, "Code");
  const wxImage shot = Screenshot("toolbox-libraries");
  // The list alone fills the panel: every library, the project's ticked.
  EXPECT_FALSE(panel->tree->IsShown());
  EXPECT_FALSE(panel->search->IsShown());
  ASSERT_TRUE(panel->checklist->IsShownOnScreen());
  const wxRect list = InPicture(panel->checklist, panel->checklist->GetClientRect());
  EXPECT_TRUE(wxRect(shot.GetSize()).Contains(list));
  // Allows 10 pixels for borders; apart from these the list has to take the panel's whole width.
  EXPECT_GE(list.width, shot.GetWidth() - 10);
  EXPECT_GE(list.height, shot.GetHeight() / 2);
  std::vector<std::string> rows, ticked;
  for (unsigned i = 0; i < panel->checklist->GetCount(); ++i) {
    rows.push_back(panel->checklist->GetString(i).utf8_string());
    if (panel->checklist->IsChecked(i)) ticked.push_back(rows.back());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Alpha", "Beta", "bootstrap 5", "jQuery", "zeta"}));
  EXPECT_EQ(ticked, std::vector<std::string>{"jQuery"});
}

TEST_F(ToolboxTest, ScreenshotOfFunctions) {
  form->SetProperty("script", "Sub Form1_onshow()\nEnd Sub\nFunction Total(a, b)\nEnd Function\n");
  panel->do_select({form}, "Code");
  const wxImage shot = Screenshot("toolbox-functions");
  // No search box; the two jumps, then the form's functions, each drawn.
  EXPECT_FALSE(panel->search->IsShown());
  // The functions come sorted after the two fixed entries, by their labels without the keywords.
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Go to Top", "Go to Bottom", "Form1_onshow()", "Total(a, b)"}));
  for (const auto& label : TopLabels()) {
    SCOPED_TRACE(label);
    ExpectRowDrawn(shot, TopNode(label));
  }
}

// Uses the real work panel, so a test can follow an action to its effect on the form or the
// editor. The recorder is null here and must not be touched.
class ToolboxOnWorkTest : public ToolboxPanelTest {
 protected:
  void SetUp() override {
    ToolboxPanelTest::SetUp();
    Make(true);
    // Selects through the controller rather than the toolbox alone, so that the work panel shows
    // the form too.
    controller->select({form}, "Design");
    PumpEvents();
  }
  // The type names of the form's direct children in order, to see what was added.
  std::vector<std::string> Types() const {
    std::vector<std::string> out;
    for (const auto& c : form->Children()) out.push_back(c->Type());
    return out;
  }
};

TEST_F(ToolboxOnWorkTest, DoubleClickOnAComponentAddsItToTheFormShown) {
  ASSERT_TRUE(panel->tree->IsShown());
  Click(LabelPoint(ChildNode(TopNode("Forms"), "Input")), true);
  EXPECT_EQ(Types(), std::vector<std::string>{"Input_tb"});
  // The new widget is selected; the toolbox still shows the form's components.
  EXPECT_EQ(TopLabels().front(), "Common");

  // A double click on a category has no component to add, so the form keeps its single widget.
  Click(LabelPoint(TopNode("Extras")), true);
  EXPECT_EQ(Types(), std::vector<std::string>{"Input_tb"});

  // The lock must stop the addition and tell the user; the fake host records the message box, so
  // nothing waits for an answer.
  form->SetProperty("locked", true);
  Click(LabelPoint(ChildNode(TopNode("Common"), "Button")), true);
  EXPECT_EQ(Types(), std::vector<std::string>{"Input_tb"});
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "Form locked!");
}

TEST_F(ToolboxOnWorkTest, DoubleClickInTheFunctionListAddsNothing) {
  controller->set_property({form}, "script", "Sub Form1_onshow()\nEnd Sub\n");
  controller->select({form}, "Code");
  PumpEvents();
  // Without the function list on display the double click below would prove nothing.
  ASSERT_TRUE(panel->_function_mode);
  Click(LabelPoint(TopNode("Form1_onshow()")), true);
  EXPECT_TRUE(form->Children().empty());
}

TEST_F(ToolboxOnWorkTest, AJumpMovesTheCaretOfTheFormsCodeView) {
  const std::string script = "Sub Form1_onshow()\nEnd Sub\n\nSub Alpha(x)\nEnd Sub\n";
  controller->set_property({form}, "script", script);
  controller->select({form}, "Code");
  PumpEvents();
  // The static cast holds because this fixture asks Make for the real work panel; the dynamic cast
  // then checks that the form's page is a tabbed editor.
  auto* editor = dynamic_cast<TabbedEditor*>(static_cast<WorkPanel*>(workPanel)->PageOf(*form));
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->ViewName(), "Code");

  Click(LabelPoint(TopNode("Alpha(x)")));
  // The script is plain ASCII, so bytes and characters agree: 19 for the first line, 8 for the
  // second and 1 for the empty one put Alpha at 28.
  EXPECT_EQ(controller->Message(nullptr, IDECMessages::MSG_GET_CURRENT_POS), Json(script.find("Sub Alpha(")));
  EXPECT_EQ(editor->ViewName(), "Code");
  // After the jump the editor still shows the code and the toolbox still lists the functions, so
  // another entry can be clicked straight away.
  EXPECT_TRUE(panel->_function_mode);
}

}  // namespace
}  // namespace kestrel::test
