// The code control's language aids, driven by real key presses: indent and
// BASIC spelling, completion, call tips, the events, formatting, and the
// syntax marks against the real tool service.
#include <chrono>
#include <thread>

#include <wx/uiaction.h>

#include "CodeCtrlFixture.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "core/controller/AppContext.h"
#include "model/code/LanguageTables.h"

namespace kestrel::test {
namespace {

class CodeCtrlAids : public CodeCtrlTest {
 protected:
  void SetUp() override {
    CodeCtrlTest::SetUp();
    App().node_port = RefusedPort();  // syntax checks fail quietly here
  }
};

struct TypedRow {
  const char* language;
  const char* initial;
  const char* typed;
  const char* expected;
};

TEST_F(CodeCtrlAids, TypedLinesIndentAndTakeTheirSpelling) {
  const TypedRow rows[] = {
      {"BASIC", "", "if a = 1 then\n", "If a = 1 Then\n  "},
      {"BASIC", "", "if a then b = 1\n", "If a Then b = 1\n"},
      {"BASIC", "", "select case x\n", "Select Case x\n    "},
      {"BASIC", "Select Case x\n    ", "case 1\n", "Select Case x\n  Case 1\n    "},
      {"BASIC", "Select Case x\n  Case 1\n    y = 1\n    ", "end select\n",
       "Select Case x\n  Case 1\n    y = 1\nEnd Select\n"},
      {"BASIC", "  If a Then\n    b = 1\n\n      ", "end if\n", "  If a Then\n    b = 1\n\n  End If\n  "},
      {"BASIC", "  JavaScript\n    var a;\n    ", "end javascript\n", "  JavaScript\n    var a;\n  End JavaScript\n  "},
      {"BASIC", "", "x = \"if then\" ' if then\n", "x = \"if then\" ' if then\n"},
      {"BASIC", "", "myWord = len(a)\n", "myWord = Len(a)\n"},
      {"BASIC", "JavaScript\n", "if (a) { msgbox(1) }\n", "JavaScript\nif (a) { msgbox(1) }\n"},
      {"JavaScript", "if (a) {\n  b();\n  ", "} else {\n", "if (a) {\n  b();\n} else {\n  "},
      {"JavaScript", "", "if (a) then\n", "if (a) then\n  "},
  };
  for (const TypedRow& r : rows) {
    MakeCtrl(r.language, r.initial);
    CaretToEnd();
    Type(r.typed);
    EXPECT_EQ(ctrl->RawText(), r.expected) << r.language << ": " << r.initial << r.typed;
  }
}

TEST_F(CodeCtrlAids, DeclaredSpellingSpreadsAndRecasesTheText) {
  MakeCtrl("BASIC", "");
  Type("dim MyVar\nx = \"myvar\" ' myvar\nmyvar = 1\n");
  EXPECT_EQ(ctrl->RawText(), "Dim MyVar\nx = \"myvar\" ' myvar\nMyVar = 1\n");
  EXPECT_EQ(ctrl->UserKeywords().at("myvar"), "MyVar");

  // Changing the declaration re-cases every use once the caret leaves it.
  ctrl->GotoPos(ctrl->GetLineEndPosition(0));
  Settle();
  for (int i = 0; i < 5; ++i) Key(WXK_BACK);
  Type("MYVAR");
  Key(WXK_DOWN);
  EXPECT_EQ(ctrl->RawText(), "Dim MYVAR\nx = \"myvar\" ' myvar\nMYVAR = 1\n");
  ctrl->Undo();  // spelling changes are not in the history: undo takes back only the typing
  EXPECT_EQ(ctrl->RawLine(2), "MYVAR = 1");
}

TEST_F(CodeCtrlAids, OnlyTypedTextIsRespelled) {
  // Text that arrives whole keeps its spelling: a load, a refresh, a
  // replacement, and lines the caret merely passes.
  MakeCtrl("BASIC", "");
  ctrl->SetText("Dim x As Double\nx = Len(a) + mid(b, 1)\ny = Double\n");
  Settle();
  const std::string loaded = ctrl->RawText();
  for (int i = 0; i < 3; ++i) Key(WXK_DOWN);
  Key(WXK_UP);
  EXPECT_EQ(ctrl->RawText(), loaded);
  ctrl->SetTargetStart(ctrl->PositionFromLine(2) + 4);
  ctrl->SetTargetEnd(ctrl->GetLineEndPosition(2));
  ctrl->ReplaceTarget("Double + 1");
  Settle();
  Key(WXK_DOWN);
  Key(WXK_UP);
  EXPECT_EQ(ctrl->RawLine(2), "y = Double + 1");
  // What the user types still takes the language's spelling.
  CaretToEnd();
  Type("z = len(q)\n");
  EXPECT_EQ(ctrl->RawLine(3), "z = Len(q)");
  EXPECT_EQ(ctrl->RawLine(1), "x = Len(a) + mid(b, 1)");
}

TEST_F(CodeCtrlAids, TypingOverASelectionIsOneUndoStep) {
  for (const char* language : {"BASIC", "JavaScript"}) {
    SCOPED_TRACE(language);
    MakeCtrl(language, "first\nx = old text\nlast\n");
    const std::string before = ctrl->RawText();
    const int from = ctrl->PositionFromLine(1) + 4;
    ctrl->SetSelection(from, from + 8);
    Settle();
    Type("len(new) + 1");
    EXPECT_NE(ctrl->RawText(), before);
    Key('z', wxMOD_CONTROL);
    EXPECT_EQ(ctrl->RawText(), before) << "one Ctrl+Z takes the whole typing back";
    // Again, through the view's undo command this time.
    ctrl->SetSelection(from, from + 8);
    Settle();
    Type("len(new) + 1");
    EXPECT_EQ(ctrl->RawLine(1), std::string(language) == "BASIC" ? "x = Len(new) + 1" : "x = len(new) + 1");
    ctrl->Undo();
    EXPECT_EQ(ctrl->RawText(), before);
  }
}

TEST_F(CodeCtrlAids, CompletionListsMembersOfTheWidgetsType) {
  controller->AddWidget(Class("Button_jqm14"));
  const AutoList model = controller->GetCompletion().GetAutoList({"Button1"}, project);
  ASSERT_GT(model.names.size(), 5u);
  MakeCtrl("BASIC", "");
  Type("Button1.");
  ASSERT_TRUE(ctrl->AutoCompActive());
  EXPECT_EQ(ctrl->AutoCompGetMaxHeight(), 5);
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < model.names.size() + 1; ++i) {
    const std::string current = ctrl->AutoCompGetCurrentText().utf8_string();
    if (!rows.empty() && rows.back() == current) break;
    rows.push_back(current);
    ctrl->CmdKeyExecute(wxSTC_CMD_LINEDOWN);
  }
  EXPECT_EQ(rows, model.names);

  // A partial word narrows the list, case ignored; one match gives one row.
  const std::string name = model.names.front();
  std::string partial = name.substr(0, 3);
  for (auto& ch : partial) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  MakeCtrl("BASIC", "");
  Type("Button1." + partial);
  std::size_t expected = 0;
  for (const auto& n : model.names)
    if (wxString::FromUTF8(n).Lower().StartsWith(wxString::FromUTF8(partial).Lower())) ++expected;
  ASSERT_TRUE(ctrl->AutoCompActive());
  EXPECT_EQ(ctrl->AutoCompGetMaxHeight(), static_cast<int>(std::min<std::size_t>(5, expected)));
  EXPECT_TRUE(wxString::FromUTF8(ctrl->AutoCompGetCurrentText().utf8_string())
                  .Lower()
                  .StartsWith(wxString::FromUTF8(partial).Lower()));

  // A bracket typed to take a plain item stays, whatever brackets stand before it.
  MakeCtrl("BASIC", "");
  Type("x = mid(window.aler");
  ASSERT_TRUE(ctrl->AutoCompActive());
  Type("(");
  EXPECT_EQ(ctrl->RawText(), "x = Mid(window.alert(");

  // No list inside a string, for an unknown name, or in an HTML control.
  const std::pair<const char*, const char*> none[] = {
      {"BASIC", "x = \"Button1."}, {"BASIC", "Nobody."}, {"HTML", "Button1."}};
  for (auto [language, typed] : none) {
    MakeCtrl(language, "");
    Type(typed);
    EXPECT_FALSE(ctrl->AutoCompActive()) << language << " " << typed;
  }
}

TEST_F(CodeCtrlAids, CallTipsForBuiltInWordsAndProjectFunctions) {
  form->SetProperty("script", "Function Total(a, b)\n  Total = a + b\nEnd Function\n");
  ASSERT_TRUE(CALLTIPS().count("mid"));
  MakeCtrl("BASIC", "");
  Type("x = mid(");
  EXPECT_EQ(ctrl->RawText(), "x = Mid(");
  ASSERT_TRUE(ctrl->CallTipActive());
  Type("a, 2)");
  EXPECT_FALSE(ctrl->CallTipActive());

  Type(" + total ");
  EXPECT_TRUE(ctrl->CallTipActive());
  Type(")");
  EXPECT_FALSE(ctrl->CallTipActive());
  Type(" + nothing(");
  EXPECT_FALSE(ctrl->CallTipActive());

  // Undoing the words of the open call takes its tip away.
  MakeCtrl("BASIC", "");
  Type("x = mid(");
  ASSERT_TRUE(ctrl->CallTipActive());
  Key('z', wxMOD_CONTROL);
  EXPECT_EQ(ctrl->RawText().find("Mid("), std::string::npos) << ctrl->RawText();
  EXPECT_FALSE(ctrl->CallTipActive()) << ctrl->RawText();

  // Project functions of scripts are a BASIC control's only.
  MakeCtrl("JavaScript", "");
  ctrl->DisplayCallTip("total");
  EXPECT_FALSE(ctrl->CallTipActive());
}

TEST_F(CodeCtrlAids, EventsCarryTheTextAndTheSortedFunctions) {
  std::vector<std::string> texts;
  std::vector<FunctionEvent> functions;
  frame->Bind(EVT_TEXT_MODIFIED, [&](TextEvent& e) { texts.push_back(e.text); });
  frame->Bind(EVT_FUNCTIONS_MODIFIED, [&](FunctionEvent& e) { functions.push_back(e); });

  MakeCtrl("BASIC", "");
  Type("x");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "x");

  ctrl->AddText("\nSub beta()\nEnd Sub\nSub Alpha()\nEnd Sub\nSub Alpha()\nEnd Sub\n");
  ASSERT_FALSE(functions.empty());  // at once, before the next update
  EXPECT_EQ(functions.back().functionList.size(), 3u);
  Settle();  // the update after the insertion names the caret's function
  const FunctionEvent& e = functions.back();
  EXPECT_EQ(e.GetId(), ctrl->GetId());
  ASSERT_EQ(e.functionList.size(), 3u);
  EXPECT_EQ(e.functionList[0].name, "Alpha");
  EXPECT_EQ(e.functionList[0].line, 3);
  EXPECT_EQ(e.functionList[1].line, 5);  // equal names in text order
  EXPECT_EQ(e.functionList[2].name, "beta");
  EXPECT_EQ(e.currentFunction, "Alpha");
  const std::size_t sent = functions.size();
  ctrl->SendFunctionEvent();  // unchanged: nothing sent
  EXPECT_EQ(functions.size(), sent);

  // A control made without text sends nothing before its first update.
  texts.clear();
  auto* bare = new CodeEditorCtrl(frame, *controller, "BASIC");
  bare->SendTextEvent();
  EXPECT_TRUE(texts.empty());
  bare->AppendText("y");
  bare->SendTextEvent();
  EXPECT_EQ(texts, std::vector<std::string>{"y"});
  bare->Destroy();
}

TEST_F(CodeCtrlAids, FunctionListReplacesOnlyTheArrayAssociations) {
  auto& assoc = controller->GetCompletion().auto_assoc;
  assoc["oldArray"] = "Array";
  assoc["window"] = "Window";
  MakeCtrl("BASIC", "Dim scores(10), name\nFunction Go()\nEnd Function\n");
  ctrl->GotoLine(2);
  auto [list, current] = ctrl->GetFunctionList();
  EXPECT_EQ(current, "Go");
  EXPECT_FALSE(assoc.count("oldArray"));
  EXPECT_EQ(assoc.at("window"), "Window");
  EXPECT_EQ(assoc.at("scores"), "Array");
  EXPECT_FALSE(assoc.count("name"));
  ctrl->GotoLine(0);
  EXPECT_EQ(ctrl->GetFunctionList().second, "");
}

TEST_F(CodeCtrlAids, FormatCodeIndentsBelowTheFirstLineAndSkipsJavaScriptBlocks) {
  const std::pair<const char*, const char*> rows[] = {
      {"Sub a()\nIf x Then\ny = 1\nEnd If\nEnd Sub\n", "Sub a()\n  If x Then\n    y = 1\n  End If\nEnd Sub\n"},
      // The last line is outdented only by a line after it: nothing is added past the end.
      {"Sub a()\nx = 1\nEnd Sub", "Sub a()\n  x = 1\n  End Sub"},
      {"  x = 1\ny = 2", "  x = 1\n  y = 2"},
      {"JavaScript\nvar a;\n      var b;\nEnd JavaScript\nx = 1",
       "JavaScript\nvar a;\n      var b;\nEnd JavaScript\nx = 1"},
  };
  for (auto [text, expected] : rows) {
    MakeCtrl("BASIC", text);
    ctrl->format_code();
    EXPECT_EQ(ctrl->RawText(), expected) << text;
  }
  // With a selection: from its first line on, plus the line after it.
  MakeCtrl("BASIC", "If a Then\nb = 1\nc = 2\nd = 3\n");
  ctrl->SetSelection(0, ctrl->PositionFromLine(1) + 2);
  ctrl->format_code();
  EXPECT_EQ(ctrl->RawText(), "If a Then\n  b = 1\n  c = 2\nd = 3\n");
}

TEST_F(CodeCtrlAids, LogicalLinesJoinContinuations) {
  MakeCtrl("BASIC", "a = 1 + _\n  2 + _\n  3\nb = 4\n");
  using R = std::tuple<std::string, int, int>;
  EXPECT_EQ(ctrl->GetEntireLine(0), R("a = 1 +  2 +  3", 0, 2));
  EXPECT_EQ(ctrl->GetEntireLine(1), R("a = 1 +  2 +  3", 1, 1));
  EXPECT_EQ(ctrl->GetEntireLine(2), R("a = 1 +  2 +  3", 2, 0));
  EXPECT_EQ(ctrl->GetEntireLine(3), R("b = 4", 0, 0));
  EXPECT_TRUE(!ctrl->InFreeFormBlock(0));
}

// ---- the syntax check, against the real tool service

class CodeCtrlSyntax : public CodeCtrlTest {
 protected:
  static void SetUpTestSuite() { service_ = new ToolServiceChild; }
  static void TearDownTestSuite() { delete service_; }
  void SetUp() override {
    CodeCtrlTest::SetUp();
    App().node_port = service_->port();
  }
  bool Marked(int line) {
    const std::string raw = ctrl->RawLine(line);
    const int at = ctrl->PositionFromLine(line) + static_cast<int>(raw.find_first_not_of(' '));
    return ctrl->IndicatorValueAt(0, at) != 0;
  }
  static ToolServiceChild* service_;
};
ToolServiceChild* CodeCtrlSyntax::service_ = nullptr;

TEST_F(CodeCtrlSyntax, LeavingABadLineMarksItAndMendingClearsTheMark) {
  MakeCtrl("BASIC", "");
  // A line that translates into JavaScript the check refuses (a script URL).
  Type("x = 1\nu = \"javascript:go\"");
  Key(WXK_UP);
  ASSERT_EQ(ctrl->Errors().count(1), 1u);
  EXPECT_FALSE(ctrl->Errors().at(1).empty());
  EXPECT_TRUE(Marked(1));
  EXPECT_FALSE(Marked(0));
  EXPECT_EQ(ctrl->IndicatorGetStyle(0), wxSTC_INDIC_SQUIGGLE);
  EXPECT_EQ(ctrl->IndicatorGetAlpha(0), 64);
  EXPECT_TRUE(ctrl->IndicatorGetUnder(0));
  EXPECT_EQ(ctrl->IndicatorGetForeground(0), wxColour("#ff0000"));
  Screenshot("code_editor_ctrl_basic");

  // Hovering over the marked line shows the message.
  ctrl->CallTipCancel();
  const wxPoint p = ctrl->PointFromPosition(ctrl->PositionFromLine(1) + 2);
  wxUIActionSimulator sim;
  sim.MouseMove(ctrl->ClientToScreen(p + wxPoint(2, ctrl->TextHeight(1) / 2)));
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !ctrl->CallTipActive() && std::chrono::steady_clock::now() < until;) {
    PumpEvents(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ctrl->CallTipActive());

  // Mended: the mark and the entry go when the caret leaves the line.
  ctrl->GotoPos(ctrl->GetLineEndPosition(1));
  Settle();
  Key(WXK_HOME, wxMOD_SHIFT);
  Type("u = \"page.html\"");
  Key(WXK_UP);
  EXPECT_EQ(ctrl->Errors().count(1), 0u);
  EXPECT_FALSE(Marked(1));
}

TEST_F(CodeCtrlSyntax, ContinuedLinesAreMarkedTogetherAndJavaScriptBlocksNever) {
  MakeCtrl("BASIC", "");
  Type("u = _\n  \"javascript:go\"\n");
  // Line 1 was left: the logical line covers both physical lines.
  EXPECT_TRUE(ctrl->Errors().count(0) && ctrl->Errors().count(1));
  EXPECT_TRUE(Marked(0));
  EXPECT_TRUE(Marked(1));

  MakeCtrl("BASIC", "JavaScript\n");
  CaretToEnd();
  Type("dim x\nEnd JavaScript\n");
  EXPECT_FALSE(ctrl->Errors().count(1));
  EXPECT_EQ(ctrl->RawLine(1), "dim x");  // not case-normalised either
}

TEST_F(CodeCtrlSyntax, PrecheckChecksEveryLineOfAnInsertion) {
  settings->ide_precheckSyntax = true;
  MakeCtrl("BASIC", "");
  ctrl->AddText("x = 1\nu = \"javascript:go\"\ny = 2\n");
  Settle();
  EXPECT_EQ(ctrl->Errors().size(), 1u);
  EXPECT_TRUE(ctrl->Errors().count(1));
  EXPECT_FALSE(ctrl->TextModified());

  settings->ide_precheckSyntax = false;
  MakeCtrl("BASIC", "");
  ctrl->AddText("x = 1\nu = \"javascript:go\"\ny = 2\n");
  Settle();
  EXPECT_TRUE(ctrl->Errors().empty());
}

// A line that does not translate is a syntax error: its mark carries the
// translator's own message, without the line number of the lone line.
TEST_F(CodeCtrlSyntax, ALineThatDoesNotTranslateIsMarkedWithTheTranslatorsMessage) {
  const struct {
    const char* typed;
    int line;
    const char* message;
  } cases[] = {
      {"if x then else else\n", 0, "Unexpected 'else'"},
      {"y = (1 + * 2\n", 0, "Expected a value but found '*'"},
      {"a = 1\nx = = 3 +* )\n", 1, "Expected a value but found '='"},
      {"Label2.textContent = \"oops\n", 0, "Unterminated string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    MakeCtrl("BASIC", "");
    LogCapture logs(log::Level::Error);
    Type(c.typed);
    EXPECT_EQ(ctrl->LastKnownLine(), c.line + 1) << "the update finished";
    ASSERT_EQ(ctrl->Errors().count(c.line), 1u);
    EXPECT_EQ(ctrl->Errors().at(c.line), c.message);
    EXPECT_TRUE(Marked(c.line));
    EXPECT_FALSE(logs.Contains("The syntax check failed"));
  }
  Screenshot("code_editor_ctrl_untranslatable_line");
}

TEST_F(CodeCtrlSyntax, AFailedRequestIsLoggedAndTheUpdateFinishes) {
  App().node_port = RefusedPort();
  MakeCtrl("BASIC", "");
  LogCapture logs(log::Level::Error);
  Type("a = 1\nb = 2\nc = 3\n");
  EXPECT_EQ(ctrl->LastKnownLine(), 3);
  std::size_t failures = 0;
  for (const auto& l : logs.lines()) failures += l.find("The syntax check failed") != std::string::npos;
  EXPECT_EQ(failures, 1u);  // once per run of failures, not per caret move
}

}  // namespace
}  // namespace kestrel::test
