// The explorer's editing: rename, move, delete, cut, copy, paste and drops.
#include <filesystem>

#include <wx/bmpbuttn.h>
#include <wx/dnd.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "ExplorerFixture.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

std::vector<ShownDialog>& Shown() { return ModalAnswers::Get().shown; }

std::string Messages() {
  std::string out;
  for (const auto& d : Shown()) out += (out.empty() ? "" : " | ") + d.text;
  return out;
}

// ---------------------------------------------------------------- rename

class RenameTest : public ExplorerTest {
 protected:
  // The end of a label edit, as the tree's editor reports it; answers whether
  // the tree may take the typed text.
  bool EndEdit(const wxTreeItemId& node, const std::string& text) {
    wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, tree, node);
    event.SetLabel(wxString::FromUTF8(text));
    event.SetEditCanceled(false);
    tree->GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
  }
};

TEST_F(RenameTest, NewIdsAreCheckedInOrder) {
  OpenFixture();
  page->SetProperty("firstform", "Form1");
  struct Row {
    std::string typed;
    std::string message;  // empty: accepted
    std::string caption;
    std::string id;  // Button1's id afterwards
  };
  const std::vector<Row> rows = {
      {"Button2 (bs5)", "", "", "Button2"},
      {"Button1 (bs5)", "", "", "Button1"},
      {"Form1", "This ID is already used by another object.", "Duplicate ID", "Button1"},
      {"Label2", "This ID is already used by another object.", "Duplicate ID", "Button1"},
      {"2go", "ID must start with a letter.", "Bad ID", "Button1"},
      {"my-button", "ID cannot contain spaces or dashes.", "Bad ID", "Button1"},
      {"my button", "ID cannot contain spaces or dashes.", "Bad ID", "Button1"},
      {"\xc3\xa9"
       "1",
       "ID must be a valid javascript identifier.", "Bad ID", "Button1"},
      {"", "ID must start with a letter.", "Bad ID", "Button1"},
      {"_x", "ID must start with a letter.", "Bad ID", "Button1"},
      {"a$b_9", "", "", "a$b_9"},
      {"util", "", "", "util"},  // used by a code module only
      {"Dim", "", "", "Dim"},    // a BASIC keyword is no obstacle here
  };
  for (const auto& row : rows) {
    ModalAnswers::Get().Clear();
    const wxTreeItemId node = NodeOf(button1);
    EXPECT_FALSE(EndEdit(node, row.typed)) << "the node keeps the label the explorer gives it: " << row.typed;
    EXPECT_EQ(button1->Id(), row.id) << row.typed;
    EXPECT_EQ(tree->GetItemText(node), row.id + " (bs5)") << row.typed;
    if (row.message.empty()) {
      EXPECT_TRUE(Shown().empty()) << row.typed << ": " << Messages();
    } else {
      ASSERT_EQ(Shown().size(), 1u) << row.typed;
      EXPECT_EQ(Shown()[0].text, row.message) << row.typed;
      EXPECT_EQ(Shown()[0].caption, row.caption) << row.typed;
      EXPECT_EQ(Shown()[0].icon, "error") << row.typed;
    }
    controller->set_property({button1}, "id", "Button1");
  }
  EXPECT_EQ(page->GetText("firstform"), "Form1") << "only the id changes";
}

TEST_F(RenameTest, RenamingTheStartFormKeepsItTheStartForm) {
  OpenFixture();
  page->SetProperty("firstform", "Form1");
  wxUIActionSimulator sim;
  sim.MouseMove(LabelPoint(NodeOf(form1)));
  PumpEvents();
  sim.MouseDblClick();
  PumpUntil([&] { return tree->GetEditControl() != nullptr; });
  ASSERT_NE(tree->GetEditControl(), nullptr);
  tree->GetEditControl()->SelectAll();
  sim.Text("Main");
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return form1->Id() == "Main"; }));
  EXPECT_TRUE(Shown().empty()) << Messages();
  EXPECT_EQ(page->GetText("firstform"), "Main");
  // Another form's rename leaves the start form alone.
  EXPECT_FALSE(EndEdit(NodeOf(form2), "Other"));
  EXPECT_EQ(form2->Id(), "Other");
  EXPECT_EQ(page->GetText("firstform"), "Main");
  SaveScreenShot(panel, "explorer-renamed-start-form");
}

TEST_F(RenameTest, CancelledEditsChangeNothingAndLinkedCodeKeepsItsPath) {
  OpenFixture();
  wxTreeEvent cancelled(wxEVT_TREE_END_LABEL_EDIT, tree, NodeOf(button1));
  cancelled.SetLabel("Other");
  cancelled.SetEditCanceled(true);
  tree->GetEventHandler()->ProcessEvent(cancelled);
  EXPECT_EQ(button1->Id(), "Button1");

  // Confirmed unchanged: the path is no id, yet nothing is said or changed.
  EXPECT_FALSE(EndEdit(NodeOf(util), "includes/util.js"));
  EXPECT_EQ(util->Id(), "util");
  EXPECT_TRUE(Shown().empty()) << Messages();

  EXPECT_FALSE(EndEdit(NodeOf(util), "tools"));
  EXPECT_EQ(util->Id(), "tools");
  EXPECT_EQ(tree->GetItemText(NodeOf(util)), "includes/util.js");
}

TEST_F(RenameTest, DoubleClickEditsALabelButNotThePage) {
  OpenFixture();
  wxUIActionSimulator sim;
  sim.MouseMove(LabelPoint(NodeOf(page)));
  PumpEvents();
  sim.MouseDblClick();
  PumpEvents(5);
  EXPECT_EQ(tree->GetEditControl(), nullptr);

  // Typing a bad id and Return: the box, and the label stays.
  sim.MouseMove(LabelPoint(NodeOf(button1)));
  PumpEvents();
  sim.MouseDblClick();
  PumpUntil([&] { return tree->GetEditControl() != nullptr; });
  ASSERT_NE(tree->GetEditControl(), nullptr);
  tree->GetEditControl()->SelectAll();
  sim.Text("2go");
  sim.Char(WXK_RETURN);
  PumpUntil([&] { return !Messages().empty(); });
  EXPECT_EQ(Messages(), "ID must start with a letter.");
  EXPECT_EQ(tree->GetItemText(NodeOf(button1)), "Button1 (bs5)");
  EXPECT_EQ(button1->Id(), "Button1");

  // Enter on the selected node starts editing; a good id is taken.
  ModalAnswers::Get().Clear();
  tree->SetFocus();
  tree->SelectItem(NodeOf(button1));
  sim.Char(WXK_RETURN);
  PumpUntil([&] { return tree->GetEditControl() != nullptr; });
  ASSERT_NE(tree->GetEditControl(), nullptr);
  tree->GetEditControl()->SelectAll();
  sim.Text("Go9");
  sim.Char(WXK_RETURN);
  PumpUntil([&] { return button1->Id() == "Go9"; });
  EXPECT_TRUE(Shown().empty()) << Messages();
  EXPECT_EQ(button1->Id(), "Go9");
  EXPECT_EQ(tree->GetItemText(NodeOf(button1)), "Go9 (bs5)");
}

// ---------------------------------------------------------------- move, delete

TEST_F(ExplorerTest, MovesReorderModelAndTreeWithTheSubtree) {
  OpenFixture();
  controller->select({grid1}, "Design");
  tree->Collapse(Node("Grid1"));
  EXPECT_FALSE(Truthy(grid1->GetProperty("expanded_pmp")));
  controller->MarkClean();

  // The Move up button, clicked.
  Click(panel->moveUpButton()->GetScreenRect().GetPosition() + wxPoint(12, 12));
  EXPECT_EQ(ChildIds(form1), (std::vector<std::string>{"Grid1", "Button1"}));
  EXPECT_EQ(NodeLabels(Node("Form1")), (std::vector<std::string>{"Grid1 (jqw)", "Button1 (bs5)"}));
  EXPECT_EQ(NodeLabels(Node("Grid1")), (std::vector<std::string>{"Label1", "Label2"}));
  EXPECT_FALSE(tree->IsExpanded(Node("Grid1"))) << "the state moves with the node";
  EXPECT_EQ(tree->GetSelection(), Node("Grid1"));
  EXPECT_EQ(controller->GetSelection(), Selection{grid1});
  EXPECT_TRUE(controller->OwnDirty());
  EXPECT_EQ(Enabled(), "delete down copy cut");

  struct Row {
    std::string id, action;
    std::vector<std::string> order;  // the page's children afterwards
  };
  const std::vector<Row> rows = {
      {"Form2", "moveup", {"Form2", "Form1", "util", "lib", "Code1"}},
      {"Form2", "moveup", {"Form2", "Form1", "util", "lib", "Code1"}},  // already first
      {"Form1", "movedn", {"Form2", "util", "Form1", "lib", "Code1"}},
      {"Code1", "movedn", {"Form2", "util", "Form1", "lib", "Code1"}},  // already last
      {"util", "moveup", {"util", "Form2", "Form1", "lib", "Code1"}},
  };
  for (const auto& row : rows) {
    controller->select({Find(row.id)}, "Design");
    panel->OnBtnMoveButton(row.action);
    EXPECT_EQ(ChildIds(page), row.order) << row.id << " " << row.action;
    std::vector<std::string> labels;
    for (const auto& id : row.order) labels.push_back(tree->GetItemText(Node(id)).utf8_string());
    EXPECT_EQ(NodeLabels(NodeOf(page)), labels) << row.id << " " << row.action;
  }
  EXPECT_NE(Dump().find("includes/util.js {js}"), std::string::npos) << "the moved node keeps its image";
  EXPECT_NE(Dump().find("  Form1 {missing} +\n    Grid1 (jqw) {grid} -"), std::string::npos) << Dump();
}

TEST_F(ExplorerTest, DeleteAsksOnlyForFormsAndCodeModules) {
  OpenFixture();
  controller->select({form2}, "Design");
  ModalAnswers::Get().Push(wxID_NO);
  Click(panel->deleteButton()->GetScreenRect().GetPosition() + wxPoint(12, 12));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, "Are you sure you want to delete this item?");
  EXPECT_EQ(Shown()[0].caption, "Delete?");
  EXPECT_EQ(Shown()[0].icon, "question");
  EXPECT_TRUE(Find("Form2"));
  EXPECT_TRUE(Node("Form2").IsOk());

  ModalAnswers::Get().Push(wxID_YES);
  panel->OnBtnDeleteButton();
  EXPECT_FALSE(Find("Form2"));
  EXPECT_FALSE(NodeOf(form2).IsOk());
  EXPECT_EQ(tree->GetSelection(), NodeOf(page));

  ModalAnswers::Get().Clear();
  controller->select({grid1}, "Design");
  panel->OnBtnDeleteButton();
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(Find("Grid1"));
  EXPECT_FALSE(Find("Label1"));
  EXPECT_EQ(tree->GetSelection(), Node("Form1"));

  // A locked form shown in the work panel keeps its widgets.
  form1->SetProperty("locked", true);
  controller->select({button1}, "Design");
  panel->OnBtnDeleteButton();
  EXPECT_TRUE(Find("Button1"));
  EXPECT_TRUE(Node("Button1").IsOk());
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "Form locked!");
}

// ---------------------------------------------------------------- clipboard

TEST(PastePosition, ShiftsNumbersAndNumericTextsOnly) {
  struct Row {
    Json in, out;
  };
  const std::vector<Row> rows = {
      {"15%", "25.0%"},  {"2.5%", "12.5%"},  {"-15%", "-5.0%"}, {"1e2%", "110.0%"},
      {" 5 %", "15.0%"}, {"abc%", "abc%"},   {"%", "%"},        {"1,5%", "1,5%"},
      {"40", 50},        {"0", 10},          {"auto", "auto"},  {"12px", "12px"},
      {"-5", "-5"},      {"", ""},           {7, 17},           {-20, -10},
      {2.5, 12.5},       {nullptr, nullptr}, {true, true},      {"99999999999999999999999", "99999999999999999999999"},
  };
  for (const auto& row : rows) EXPECT_EQ(explorer::ShiftedPosition(row.in), row.out) << row.in.dump();
}

class PasteTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    OpenFixture();
    grid1->SetProperty("left", "15%");
    grid1->SetProperty("top", 40);
    grid1->SetProperty("onclick", "gridClick()");
  }
  void PasteInto(const TarnObjectPtr& target) {
    controller->select({target}, "Design");
    panel->Paste();
  }
};

TEST_F(PasteTest, PasteIntoTheShownFormMovesTheCopyAndRenamesClashingChildren) {
  TarnObjectPtr taken = Make("Label", "Label1Copy", form2);
  panel->Update_(controller->ObjectIndex());
  EXPECT_EQ(controller->current_object(), form1);
  controller->select({grid1}, "Design");
  panel->Copy();
  ASSERT_EQ(controller->GetClipboard(), std::vector<TarnObjectPtr>{grid1});

  const int runs = designRuns;
  PasteInto(form1);
  ASSERT_EQ(form1->Children().size(), 3u);
  TarnObjectPtr copy = form1->Children().back();
  EXPECT_NE(copy, grid1);
  EXPECT_EQ(copy->Type(), "Grid_jqw");
  EXPECT_EQ(copy->Id(), "Grid1Copy");
  EXPECT_NE(copy->Uuid(), grid1->Uuid());
  EXPECT_EQ(copy->GetProperty("left"), "25.0%");
  EXPECT_EQ(copy->GetProperty("top"), 50);
  EXPECT_EQ(copy->GetText("onclick"), "") << "the copy's event code is emptied";
  EXPECT_EQ(ChildIds(copy), (std::vector<std::string>{"Label1Copy1", "Label2Copy"}));
  EXPECT_EQ(copy->Children()[0]->GetText("onclick"), "kept()") << "children keep theirs";
  EXPECT_EQ(grid1->GetText("onclick"), "gridClick()");
  EXPECT_EQ(ChildIds(grid1), (std::vector<std::string>{"Label1", "Label2"}));

  // The folder holds the files of the copied classes already: no new one.
  EXPECT_EQ(designRuns, runs);
  EXPECT_EQ(controller->GetSelection(), Selection{copy});
  EXPECT_EQ(controller->GetSelectedView().value_or(""), "Design");
  EXPECT_EQ(NodeLabels(NodeOf(copy)), (std::vector<std::string>{"Label1Copy1", "Label2Copy"}));
  EXPECT_EQ(tree->GetSelection(), NodeOf(copy));
}

TEST_F(PasteTest, PasteIntoAnotherFormKeepsThePosition) {
  controller->CopyToClipboard({grid1});
  PasteInto(form2);
  ASSERT_EQ(form2->Children().size(), 1u);
  TarnObjectPtr copy = form2->Children().front();
  EXPECT_EQ(copy->GetProperty("left"), "15%");
  EXPECT_EQ(copy->GetProperty("top"), 40);
  EXPECT_EQ(ChildIds(copy), (std::vector<std::string>{"Label1Copy", "Label2Copy"}));
}

TEST_F(PasteTest, TwoWidgetsGoIntoTheSelectedContainer) {
  controller->CopyToClipboard({button1, label2});
  PasteInto(grid1);
  EXPECT_EQ(ChildIds(grid1), (std::vector<std::string>{"Label1", "Label2", "Button1Copy", "Label2Copy"}));
  EXPECT_EQ(controller->GetSelection().size(), 2u);
  EXPECT_EQ(NodeLabels(Node("Grid1")),
            (std::vector<std::string>{"Label1", "Label2", "Button1Copy (bs5)", "Label2Copy"}));
}

TEST_F(PasteTest, ACutWidgetStaysAliveAndPastesAgainAndAgain) {
  std::weak_ptr<TarnObject> watch = grid1;
  controller->select({grid1}, "Design");
  panel->Cut();
  EXPECT_EQ(ChildIds(form1), (std::vector<std::string>{"Button1"}));
  EXPECT_FALSE(NodeOf(grid1).IsOk());
  EXPECT_TRUE(Shown().empty()) << "a cut asks nothing";
  grid1.reset();
  label1.reset();
  label2.reset();
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(controller->GetClipboard().front(), watch.lock());

  PasteInto(form2);
  PasteInto(form2);
  ASSERT_EQ(form2->Children().size(), 2u);
  EXPECT_EQ(ChildIds(form2), (std::vector<std::string>{"Grid1", "Grid1Copy"}));
  EXPECT_EQ(ChildIds(form2->Children()[0]), (std::vector<std::string>{"Label1", "Label2"}));
  EXPECT_EQ(ChildIds(form2->Children()[1]), (std::vector<std::string>{"Label1Copy", "Label2Copy"}));
  EXPECT_NE(form2->Children()[0], watch.lock());
}

TEST_F(PasteTest, ARefusedWidgetIsSkippedAndTheRestStillRuns) {
  form2->SetProperty("locked", true);
  controller->CopyToClipboard({button1});
  const int runs = designRuns;
  PasteInto(form2);
  EXPECT_TRUE(form2->Children().empty());
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text, "Form locked!");
  EXPECT_EQ(designRuns, runs);
  EXPECT_EQ(controller->GetSelection(), Selection{form2});
}

// ---------------------------------------------------------------- drops

class DropTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    OpenFixture();
  }
  bool Drop(const std::vector<fs::path>& paths) {
    auto* target = dynamic_cast<wxFileDropTarget*>(panel->GetDropTarget());
    EXPECT_NE(target, nullptr);
    wxArrayString files;
    for (const auto& p : paths) files.Add(wxString::FromUTF8(p.string()));
    return target && target->OnDropFiles(10, 10, files);
  }
  fs::path Outside(const std::string& relative, const std::string& content) {
    return work.Write("outside/" + relative, content);
  }
  TarnObjectPtr Module(const std::string& id) const {
    for (const auto& c : page->Children())
      if (c->Kind() == BuiltinKind::Code && c->Id() == id) return c;
    return nullptr;
  }
};

TEST_F(DropTest, DroppedFilesBecomeLinkedCodeModules) {
  const std::string placeholder = "Binary content.  Do not edit.";
  struct Row {
    std::string file, content, id, script;
  };
  const std::vector<Row> rows = {
      {"notes.txt", "first line\r\nsecond\n", "notes_txt", "first line\nsecond\n"},
      {"photo.jpg", "\xff\xd8\xff", "photo_jpg", placeholder},
      {"A.JS", "var a;", "A_JS", placeholder},  // the extension test is case-sensitive
      {"2d.js", "var d;", "_2d_js", "var d;"},
      {"data.db", "SQLite", "data_db", placeholder},
  };
  page->SetProperty("manifest", "cache.txt");
  for (const auto& row : rows) {
    EXPECT_TRUE(Drop({Outside(row.file, row.content)})) << row.file;
    TarnObjectPtr code = Module(row.id);
    ASSERT_TRUE(code) << row.file;
    EXPECT_EQ(code->GetText("script"), row.script) << row.file;
    EXPECT_EQ(code->GetText("src"), row.file);
    EXPECT_EQ(ReadFile(fs::path(folder) / row.file), row.content) << row.file;
    EXPECT_EQ(controller->GetSelection(), Selection{code});
    EXPECT_EQ(tree->GetItemText(NodeOf(code)), row.file);
  }
  EXPECT_EQ(page->GetText("manifest"), "cache.txt\ndata.db");
  EXPECT_TRUE(Shown().empty()) << Messages();
}

TEST_F(DropTest, RefusedDropsEndTheDropAndCopyNothing) {
  Make("Code", "logo_png", page);
  work.Write("Shop.kestrel/readme.txt", "ours");
  fs::create_directories(fs::path(folder) / "media");
  fs::create_directories(work.path() / "outside" / "media");
  struct Row {
    std::vector<fs::path> paths;
    std::string message;
    fs::path untouched;  // a file in the project folder that must keep its content
    std::string content;
  };
  const std::vector<Row> rows = {
      {{Outside("logo.png", "png")}, "File already exists", fs::path(folder) / "logo.png", ""},
      {{Outside("Shop.project", "theirs")}, "Already exists!", fs::path(folder) / "Shop.project", "{}"},
      {{Outside("readme.txt", "theirs")}, "Already exists!", fs::path(folder) / "readme.txt", "ours"},
      {{work.path() / "outside" / "media"}, "Already exists!", fs::path(), ""},
      {{work.path()}, "Cannot copy a folder into itself!", fs::path(), ""},
      {{fs::path(folder)}, "Cannot copy a folder into itself!", fs::path(), ""},
  };
  for (const auto& row : rows) {
    ModalAnswers::Get().Clear();
    const auto before = page->Children().size();
    EXPECT_FALSE(Drop(row.paths)) << row.paths.front();
    EXPECT_EQ(Messages(), row.message) << row.paths.front();
    EXPECT_EQ(page->Children().size(), before) << row.paths.front();
    if (!row.untouched.empty() && row.content.empty()) {
      EXPECT_FALSE(fs::exists(row.untouched));
    }
    if (!row.content.empty()) {
      EXPECT_EQ(ReadFile(row.untouched), row.content);
    }
  }

  // The paths before a refused one stay added.
  ModalAnswers::Get().Clear();
  EXPECT_FALSE(Drop({Outside("first.txt", "1"), Outside("logo.png", "png"), Outside("third.txt", "3")}));
  EXPECT_TRUE(Module("first_txt"));
  EXPECT_FALSE(Module("third_txt"));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "third.txt"));
}

TEST_F(DropTest, AFileThatCannotBeReadOrCopiedIsReportedAndNotLinked) {
  const fs::path notText = Outside("latin1.txt", "caf\xe9");
  const fs::path gone = work.path() / "outside" / "gone.png";
  fs::create_symlink(work.path() / "outside" / "missing.png", gone);
  struct Row {
    fs::path path;
    std::string id;
    std::string said;  // a part of the message
  };
  const std::vector<Row> rows = {
      {notText, "latin1_txt", "is not UTF-8 text"},
      {gone, "gone_png", "Cannot copy " + gone.string()},
  };
  for (const auto& row : rows) {
    ModalAnswers::Get().Clear();
    EXPECT_FALSE(Drop({row.path})) << row.path;
    ASSERT_EQ(Shown().size(), 1u) << row.path;
    EXPECT_NE(Shown()[0].text.find(row.said), std::string::npos) << Messages();
    EXPECT_NE(Shown()[0].text.find(row.path.filename().string()), std::string::npos) << Messages();
    EXPECT_FALSE(Module(row.id)) << row.path;
  }
}

TEST_F(DropTest, TheProjectsOwnFileDroppedAgainIsLinkedAsItIs) {
  const fs::path own = work.Write("Shop.kestrel/readme.txt", "ours");
  EXPECT_TRUE(Drop({own}));
  TarnObjectPtr code = Module("readme_txt");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->GetText("script"), "ours");
  EXPECT_EQ(ReadFile(own), "ours");
  EXPECT_TRUE(Shown().empty()) << Messages();
}

TEST_F(DropTest, ADroppedFolderIsCopiedWholeAndNamesWithSpacesAreReported) {
  Outside("assets/my file.js", "a");
  Outside("assets/sub/ok.js", "b");
  Outside("assets/sub/two words.css", "c");
  EXPECT_TRUE(Drop({work.path() / "outside" / "assets"}));
  TarnObjectPtr code = Module("assets");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->GetText("src"), "assets");
  EXPECT_EQ(code->GetText("script"), "Binary content.  Do not edit.");
  EXPECT_EQ(ReadFile(fs::path(folder) / "assets" / "sub" / "ok.js"), "b");
  EXPECT_TRUE(fs::exists(fs::path(folder) / "assets" / "my file.js"));
  std::vector<std::string> texts;
  for (const auto& d : Shown()) texts.push_back(d.text);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Illegal filename: my file.js", "Illegal filename: two words.css"}));
  EXPECT_NE(Dump().find("  assets {folder}"), std::string::npos) << Dump();
}

TEST_F(DropTest, AnUnreadableTextFileEndsTheDropThroughTheErrorHandler) {
  LogCapture logs;
  EXPECT_FALSE(Drop({Outside("bad.txt", "\xff\xfe bad")}));
  EXPECT_FALSE(Module("bad_txt"));
  EXPECT_TRUE(logs.Contains("An exception has occurred!"));
}

}  // namespace
}  // namespace kestrel::test
