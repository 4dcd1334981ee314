// The explorer's tree: labels, images, expanded state, selection by mouse,
// the enabling of the node commands, the context menu and the search.
#include <filesystem>

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/uiaction.h>

#include "ExplorerFixture.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// Both linked Code objects show their src as the label and a picture for what it names, {js} for
// the script and {folder} for the directory, while Code1 keeps its id. Grid1 and the two top
// levels carry a "+" because they have children and are open; rows without children carry no sign.
TEST_F(ExplorerTest, TreeShowsTheProjectWithLabelsImagesAndExpandedState) {
  OpenFixture();
  EXPECT_EQ(Dump(),
            "Project Properties and Global Code {missing} +\n"
            "  Form1 {missing} +\n"
            "    Button1 (bs5) {button}\n"
            "    Grid1 (jqw) {grid} +\n"
            "      Label1 {missing}\n"
            "      Label2 {missing}\n"
            "  Form2 {missing}\n"
            "  includes/util.js {js}\n"
            "  lib {folder}\n"
            "  Code1 {missing}\n");
  // Passes when the project maps to no node, and also when it maps to the root item. A node for it
  // anywhere further down fails.
  EXPECT_FALSE(NodeOf(project).IsOk() && NodeOf(project) != tree->GetRootItem()) << "the project has no node";
}

TEST_F(ExplorerTest, CollapsedStateSurvivesARebuildAndImagesDoNotPileUp) {
  OpenFixture();
  // Set on the object directly, so the tree still shows Grid1 open until an Update_ reads the
  // property.
  grid1->SetProperty("expanded_pmp", false);
  const int images = panel->imageList()->GetImageCount();
  // Three rounds, so that anything added to the image list per update shows as growth over the
  // count taken before.
  for (int i = 0; i < 3; ++i) panel->Update_(controller->ObjectIndex());
  EXPECT_NE(Dump().find("    Grid1 (jqw) {grid} -\n"), std::string::npos) << Dump();
  EXPECT_EQ(panel->imageList()->GetImageCount(), images);
  EXPECT_FALSE(Truthy(grid1->GetProperty("expanded_pmp"))) << "a rebuild does not store the state";
}

TEST_F(ExplorerTest, ARebuildKeepsTheNodesOfWhatStayedAndShowsWhatANewTreeWould) {
  OpenFixture();
  // Node ids taken before the changes: comparing them afterwards tells a node that was kept from
  // one that was made anew under the same label.
  const wxTreeItemId pageNode = NodeOf(page), buttonNode = NodeOf(button1), form2Node = NodeOf(form2);
  // Changes the tree was not told of: a widget moved to another form, a
  // label removed, an id stored directly, a new form.
  form1->delete_child(*button1);
  form2->append_child(button1);
  grid1->delete_child(*label1);
  code1->StoreValue("id", "Code9");
  TarnObjectPtr form3 = Make("Form", "Form3", page);
  panel->Update_(controller->ObjectIndex());
  const std::string synced = Dump();
  EXPECT_NE(synced.find("  Form2 {missing} +\n    Button1 (bs5) {button}\n"), std::string::npos) << synced;
  // Form3 follows Code9 because it was appended last to the page. The renamed Code object keeps
  // its place and only its label changes.
  EXPECT_NE(synced.find("  Code9 {missing}\n  Form3 {missing}\n"), std::string::npos) << synced;
  EXPECT_FALSE(NodeOf(label1).IsOk());
  EXPECT_EQ(NodeOf(page), pageNode);
  EXPECT_EQ(NodeOf(form2), form2Node);
  EXPECT_NE(NodeOf(button1), buttonNode) << "shown again under its new parent";
  EXPECT_EQ(panel->ObjectOf(NodeOf(button1)), button1);
  // The same as a tree made from nothing.
  panel->Update_({});
  // The empty index just before leaves no node to reuse, so this update builds each row again. An
  // equal dump shows that the incremental path reaches the same labels, order and expanded state
  // as a full build.
  panel->Update_(controller->ObjectIndex());
  EXPECT_EQ(Dump(), synced);
}

TEST_F(ExplorerTest, RowHoldsTheSearchAndTheThreeButtonsInOrder) {
  EXPECT_EQ(Dump(), "") << "empty until a project is current";
  std::vector<wxBitmapButton*> buttons = {panel->moveDownButton(), panel->moveUpButton(), panel->deleteButton()};
  const std::vector<std::string> tips = {"Move down", "Move up", "Delete"};
  // x carries the right edge of the control before, starting with the search field, so each button
  // must begin beyond its left neighbour. The buttons vector is therefore listed in screen order.
  int x = panel->search()->GetRect().GetRight();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_GT(buttons[i]->GetPosition().x, x) << tips[i];
    x = buttons[i]->GetRect().GetRight();
    EXPECT_EQ(buttons[i]->GetToolTipText(), tips[i]);
    EXPECT_EQ(buttons[i]->GetSize(), wxSize(24, 24));
    EXPECT_FALSE(buttons[i]->IsEnabled());
    EXPECT_TRUE(buttons[i]->GetBitmapDisabled().IsOk());
  }
  EXPECT_GT(tree->GetPosition().y, panel->search()->GetRect().GetBottom());
}

TEST_F(ExplorerTest, ProjectWithoutFormsShowsThePageAlone) {
  // Built by hand because OpenFixture would add forms. The project and page members are filled in
  // here so that the checks below can look up their nodes.
  project = TarnObject::Create(controller->GetPalette().Find("Project"));
  project->SetProperty("filename", (work.path() / "Empty.project").string());
  page = std::static_pointer_cast<TarnProject>(project)->AddPage(
      TarnObject::Create(controller->GetPalette().Find("Page")));
  controller->AddProject(project);
  EXPECT_EQ(Dump(), "Project Properties and Global Code {missing}\n");
  // With no form to open on, the selection falls to the page, for which no node command is
  // enabled.
  EXPECT_EQ(tree->GetSelection(), NodeOf(page));
  EXPECT_EQ(Enabled(), "");
}

TEST_F(ExplorerTest, LabelsTakeTheFirstMatchingCategorySuffix) {
  struct Row {
    Json categories;
    std::string suffix;
  };
  // Precedence belongs to the suffixes, not to the order of the categories: in the second row
  // "Bootstrap 5" stands first, yet " (iwk)" wins. A category without a suffix, such as "Common",
  // is passed over, and a bare "Bootstrap" or a null value gives none.
  const std::vector<Row> rows = {
      {Json::array({"jqWidgets", "Bootstrap 4"}), " (jqw)"},
      {Json::array({"Bootstrap 5", "iWebKit"}), " (iwk)"},
      {Json::array({"jQuery Mobile 1.3"}), " (jqm13)"},
      {Json::array({"jQuery Mobile (obsolete)"}), " (jqm)"},
      {Json::array({"Bootstrap 3 (obsolete)"}), " (bs3)"},
      {Json::array({"Common", "Bootstrap 5"}), " (bs5)"},
      {Json::array({"Bootstrap"}), ""},
      {Json(), ""},
  };
  for (const auto& row : rows) {
    TarnObjectPtr w = Make("Label", "Label7", nullptr);
    w->StoreValue("_category", row.categories);
    EXPECT_EQ(explorer::NodeLabel(*w), "Label7" + row.suffix) << row.categories.dump();
  }
  TarnObjectPtr code = Make("Code", "Helpers", nullptr);
  EXPECT_EQ(explorer::NodeLabel(*code), "Helpers");
  code->SetProperty("src", "includes/util.js");
  EXPECT_EQ(explorer::NodeLabel(*code), "includes/util.js");
  // Each suffix goes together with its leading space, wherever it stands: "A" loses " (bs5)" and "
  // (iwk)", "B" loses " (jqm13)" and " (jqm)", which leaves "AB".
  EXPECT_EQ(explorer::StripSuffixes("A (bs5) (iwk)B (jqm13) (jqm)"), "AB");
}

TEST_F(ExplorerTest, CommandEnablingFollowsTheSelectedNode) {
  OpenFixture();
  struct Row {
    std::string id;
    bool clipboard;
    std::string enabled;
  };
  // Up and down follow the place among the siblings: the page's children run Form1, Form2, util,
  // lib, Code1, so Form1 lacks up, Code1 lacks down and Form2 has both. Paste needs a filled
  // clipboard and a form or container as target, so Button1 never gets it. Copy and cut are for
  // widgets, not for forms or code.
  const std::vector<Row> rows = {
      {"page", true, ""},
      {"Form1", false, "delete down"},
      {"Form1", true, "delete down paste"},
      {"Form2", true, "delete up down paste"},
      {"Code1", true, "delete up"},
      {"Button1", true, "delete down copy cut"},
      {"Grid1", true, "delete up copy cut paste"},
      {"Grid1", false, "delete up copy cut"},
      {"Label1", false, "delete down copy cut"},
  };
  for (const auto& row : rows) {
    // An empty list empties the clipboard, so no row inherits the content of the one before. It is
    // set ahead of the selection so that both are in place when the commands are read.
    controller->CopyToClipboard(row.clipboard ? std::vector<TarnObjectPtr>{label2} : std::vector<TarnObjectPtr>{});
    panel->do_select({row.id == "page" ? page : Find(row.id)}, "Design");
    EXPECT_EQ(Enabled(), row.enabled) << row.id << (row.clipboard ? " with clipboard" : "");
  }
  // The only child of its parent can be deleted but not moved.
  label2->Parent()->delete_child(*label2);
  panel->Update_(controller->ObjectIndex());
  panel->do_select({label1}, "Design");
  // The last row of the loop left the clipboard empty, and Label1 is no longer followed by a
  // sibling, so "down" is gone too.
  EXPECT_EQ(Enabled(), "delete copy cut");

  // Two widgets selected in the design editor: no node, nothing enabled.
  controller->select({button1, grid1}, "Design");
  EXPECT_FALSE(tree->GetSelection().IsOk());
  EXPECT_EQ(Enabled(), "");
}

TEST_F(ExplorerTest, LeftPressOnALabelSelectsButOnAnExpandButtonOnlyToggles) {
  OpenFixture([this] { form1->SetProperty("expanded_pmp", false); });
  // Opening selected the first form, which expanded it: the state was stored
  // from inside the selection's broadcast.
  EXPECT_TRUE(tree->IsExpanded(Node("Form1")));
  EXPECT_TRUE(Truthy(form1->GetProperty("expanded_pmp")));
  // Moves the selection off Form1, so that the button presses can be seen to leave it alone and
  // the later label press really changes it.
  controller->select({page}, "Design");
  tree->Collapse(Node("Form1"));
  controller->MarkClean();

  // The button toggles the form; nothing is selected, the state is stored.
  Click(ButtonPoint(Node("Form1")));
  EXPECT_TRUE(tree->IsExpanded(Node("Form1")));
  EXPECT_TRUE(Truthy(form1->GetProperty("expanded_pmp")));
  // MarkClean ran after the collapse above, so the dirty flag can only come from storing the
  // toggled state.
  EXPECT_TRUE(controller->OwnDirty());
  EXPECT_EQ(controller->GetSelection(), Selection{page});
  wxMilliSleep(600);  // not a double click
  Click(ButtonPoint(Node("Form1")));
  EXPECT_FALSE(tree->IsExpanded(Node("Form1")));
  EXPECT_FALSE(Truthy(form1->GetProperty("expanded_pmp")));

  // A press on the label of the collapsed form selects it and expands it.
  controller->MarkClean();
  wxMilliSleep(600);
  Click(LabelPoint(Node("Form1")));
  EXPECT_EQ(controller->GetSelection(), Selection{form1});
  // A form is selected with the view "Default", whereas a press on a widget's label, as for
  // Button1 below, asks for "Design".
  EXPECT_EQ(controller->GetSelectedView().value_or(""), "Default");
  EXPECT_TRUE(tree->IsExpanded(Node("Form1")));
  EXPECT_TRUE(Truthy(form1->GetProperty("expanded_pmp")));
  EXPECT_TRUE(controller->OwnDirty());
  EXPECT_EQ(Enabled(), "delete down");

  wxMilliSleep(600);
  Click(LabelPoint(Node("Button1")));
  EXPECT_EQ(controller->GetSelection(), Selection{button1});
  EXPECT_EQ(controller->GetSelectedView().value_or(""), "Design");
  EXPECT_EQ(tree->GetSelection(), Node("Button1"));

  // Keyboard moves are not reported to the controller, but the commands
  // follow the node they would act on.
  wxUIActionSimulator sim;
  sim.Char(WXK_DOWN);
  // The simulated key arrives through the event loop, so the tree has not moved yet when Char
  // returns.
  PumpUntil([&] { return tree->GetSelection() == Node("Grid1"); });
  EXPECT_EQ(tree->GetSelection(), Node("Grid1"));
  EXPECT_EQ(controller->GetSelection(), Selection{button1});
  // These are Grid1's commands. For Button1, which the controller still holds, the text would be
  // "delete down copy cut".
  EXPECT_EQ(Enabled(), "delete up copy cut");
}

TEST_F(ExplorerTest, RightPressSelectsTheRowAndOpensTheContextMenu) {
  OpenFixture();
  wxMenu* menu = panel->contextMenu();
  std::vector<std::string> labels;
  for (const auto* item : menu->GetMenuItems())
    labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
  EXPECT_EQ(labels, (std::vector<std::string>{"View Code", "View Design", "-", "Move Up", "Move Down", "-", "Cut",
                                              "Copy", "Paste", "Delete"}));

  // The popup runs its own event loop and holds up the click until it closes. Escape is therefore
  // queued from the open event, to be delivered once the menu is up, and the flag keeps it to one
  // Escape.
  bool opened = false;
  tree->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    e.Skip();
    if (opened) return;
    opened = true;
    panel->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
  });
  Click(LabelPoint(Node("Grid1")), wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(opened);
  EXPECT_EQ(tree->GetSelection(), Node("Grid1"));
  EXPECT_EQ(controller->GetSelection(), Selection{grid1});
  EXPECT_EQ(Enabled(), "delete up copy cut");

  // View Code and View Design select the node's object in those views.
  wxCommandEvent code(wxEVT_MENU, ProjectManagerPanel::ID_VIEW_CODE);
  // Sent straight to the panel, without the menu: the handler takes its object from the node
  // selected in the tree, here still Grid1.
  panel->GetEventHandler()->ProcessEvent(code);
  EXPECT_EQ(controller->GetSelectedView().value_or(""), "Code");
  wxCommandEvent design(wxEVT_MENU, ProjectManagerPanel::ID_VIEW_DESIGN);
  panel->GetEventHandler()->ProcessEvent(design);
  EXPECT_EQ(controller->GetSelectedView().value_or(""), "Design");
  EXPECT_EQ(controller->GetSelection(), Selection{grid1});
}

TEST_F(ExplorerTest, SearchHighlightsMatchingLabelsRegardlessOfCase) {
  OpenFixture();
  // A lower-case id beside "Button1", so that the upper-case "BUT" has to match both spellings.
  // Make does not tell the tree, hence the Update_.
  TarnObjectPtr button2 = Make("Button_bs5", "button2", form2);
  panel->Update_(controller->ObjectIndex());
  panel->search()->SetValue("BUT");
  PumpEvents();
  EXPECT_EQ(Dump(),
            "Project Properties and Global Code {missing} +\n"
            "  Form1 {missing} +\n"
            "    Button1 (bs5) [bold] #0078D7 {button}\n"
            "    Grid1 (jqw) {grid} +\n"
            "      Label1 {missing}\n"
            "      Label2 {missing}\n"
            "  Form2 {missing} +\n"
            "    button2 (bs5) [bold] #0078D7 {button}\n"
            "  includes/util.js {js}\n"
            "  lib {folder}\n"
            "  Code1 {missing}\n");
  EXPECT_TRUE(panel->search()->IsCancelButtonVisible());

  // Suffixes are part of the label.
  panel->search()->SetValue("(jqw)");
  EXPECT_NE(Dump().find("Grid1 (jqw) [bold]"), std::string::npos);
  // Button1 was highlighted by the search before, so this also shows that a new text clears the
  // old matches.
  EXPECT_EQ(Dump().find("Button1 (bs5) [bold]"), std::string::npos);

  // The cancel button empties the text, which clears every highlight.
  wxCommandEvent cancel(wxEVT_SEARCHCTRL_CANCEL_BTN, panel->search()->GetId());
  cancel.SetEventObject(panel->search());
  panel->search()->GetEventHandler()->ProcessEvent(cancel);
  EXPECT_EQ(panel->search()->GetValue(), "");
  EXPECT_EQ(Dump().find("[bold]"), std::string::npos);
  EXPECT_EQ(Dump().find("#0078D7"), std::string::npos);
}

TEST_F(ExplorerTest, SearchScrollsToTheFirstMatchInTreeOrder) {
  OpenFixture();
  TarnObjectPtr last;
  // Enough forms to make the tree taller than its panel. Both matches go under the last one,
  // Extra39, which puts them at the far end.
  for (int i = 0; i < 40; ++i) last = Make("Form", "Extra" + std::to_string(i), page);
  TarnObjectPtr first = Make("Label", "zeta1", last);
  Make("Label", "zeta2", last);
  panel->Update_(controller->ObjectIndex());
  tree->ScrollTo(NodeOf(page));
  PumpEvents();
  // Were the match already in view, the visibility check after the search would prove nothing, so
  // the test stops here.
  ASSERT_FALSE(tree->IsVisible(NodeOf(first)));
  panel->search()->SetValue("ZETA");
  PumpEvents();
  EXPECT_TRUE(tree->IsVisible(NodeOf(first)));
  EXPECT_TRUE(tree->IsBold(NodeOf(first)));
}

TEST_F(ExplorerTest, ProtocolKeepsTheTreeInStepAndIgnoresObjectsWithoutNodes) {
  OpenFixture();
  // A new widget appended by the controller gets its node; renaming relabels it.
  TarnObjectPtr added = controller->AddWidget(controller->GetPalette().Find("Button_bs5"), 0, 0, false, form2);
  ASSERT_TRUE(added);
  // Button1 is taken, so the new widget is given the next number. Adding it also selects it.
  EXPECT_EQ(tree->GetItemText(NodeOf(added)), "Button2 (bs5)");
  EXPECT_EQ(tree->GetSelection(), NodeOf(added));
  controller->set_property({added}, "id", "Ok");
  EXPECT_EQ(tree->GetItemText(NodeOf(added)), "Ok (bs5)");
  // Only a change that affects the label may alter it; "value" does not.
  controller->set_property({added}, "value", "Press");
  EXPECT_EQ(tree->GetItemText(NodeOf(added)), "Ok (bs5)");

  // Objects the tree never showed: nothing happens, nothing asserts.
  TarnObjectPtr stray = Make("Label", "Stray", nullptr);
  // These calls go to the panel directly, as the controller's broadcasts would, so that an object
  // without a node reaches each handler.
  panel->update_property({stray}, "id", "Stray2");
  panel->do_delete({stray});
  panel->do_select({stray}, "Design");
  panel->Modify("moveup", stray);
  EXPECT_EQ(tree->GetSelection(), NodeOf(added));

  // A deleted container takes its subtree with it; the parent becomes selected.
  controller->delete_({grid1});
  EXPECT_FALSE(NodeOf(grid1).IsOk());
  EXPECT_FALSE(NodeOf(label1).IsOk());
  EXPECT_EQ(tree->GetSelection(), Node("Form1"));
  EXPECT_EQ(NodeLabels(Node("Form1")), (std::vector<std::string>{"Button1 (bs5)"}));
}

TEST_F(ExplorerTest, Screenshot) {
  // The pictures the build renders, where the fixture has none.
  for (const char* type : {"Page", "Form", "Code", "Label"}) {
    const fs::path art = InstallTree() / "toolbox" / (std::string(type) + ".png");
    // Set before OpenFixture, so that the nodes find the pictures when they are first made. A type
    // without a rendered file stays as it is.
    if (fs::exists(art)) controller->GetPalette().Find(type)->SetAttribute("_art", art.string());
  }
  OpenFixture();
  panel->search()->SetValue("form");
  controller->select({button1}, "Design");
  frame->Update();
  // The window has to be painted before its pixels are copied, since the blit takes what is on the
  // surface at that moment.
  PumpEvents(10);
  const fs::path dir = InstallTree().parent_path() / "screenshots";
  fs::create_directories(dir);
  wxClientDC dc(frame);
  const wxSize size = frame->GetClientSize();
  wxBitmap bitmap(size);
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  // A bitmap still selected into a device context must not be used elsewhere, so it is released
  // before being saved.
  memory.SelectObject(wxNullBitmap);
  EXPECT_TRUE(bitmap.SaveFile(wxString::FromUTF8((dir / "explorer.png").string()), wxBITMAP_TYPE_PNG));
}

}  // namespace
}  // namespace kestrel::test
