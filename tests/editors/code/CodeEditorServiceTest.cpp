// The code view commands that ask the tool service or the CSS formatter:
// Format Code, View JavaScript, ESLint, and the syntax marks of a view.
#include <filesystem>

#include <wx/uiaction.h>

#include "CodeViewFixture.h"
#include "WxTestSupport.h"
#include "core/controller/IDEController.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "editors/CSSEditor.h"
#include "editors/CSSEditorFormat.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// The machine's node, as the build links it into the installation.
fs::path NodeProgram() { return InstallTree() / "node" / "bin" / "node"; }

using CodeEditorService = CodeViewServiceTest;

// Covers both outcomes of Format Code on a script: accepted text is replaced as one undo step,
// while rejected text stays and the error goes to the status bar.
TEST_F(CodeEditorService, FormatCodeOnJavaScriptUsesTheFormatterWithTheIndent) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "function f(){return 1}");
  SetLanguage(code, "JavaScript");
  CodeEditor* view = View(code);
  view->INDENT_SPACES = 4;
  // The caret starts at the end, so the position 0 expected after the command can only come from
  // the formatting itself.
  view->GotoBottom();
  view->Message("FormatCode");
  // The four spaces before the return come from INDENT_SPACES, and the semicolon and final newline
  // are the formatter's own additions.
  EXPECT_EQ(view->Text(), "function f() {\n    return 1;\n}\n");
  EXPECT_EQ(view->ctrl()->GetCurrentPos(), 0);
  view->Message("Undo");
  EXPECT_EQ(view->Text(), "function f(){return 1}") << "one undoable step";

  // A text the formatter rejects stays, and the status bar says why.
  view->SetText("function (");
  // An unfinished function cannot be parsed. The check looks only for the error's name in the
  // status text, so the rest of the wording may vary.
  view->FormatCode();
  EXPECT_EQ(view->Text(), "function (");
  EXPECT_NE(frame->Status(0).find("SyntaxError"), std::string::npos) << frame->Status(0);
}

TEST_F(CodeEditorService, CssFormattingKeepsPseudoClasses) {
  // The installation's node and our script.
  fs::create_directories(install.path() / "node" / "bin");
  // Both links must exist before the first FormatCss call below, which names no node program of
  // its own.
  fs::create_symlink(NodeProgram(), install.path() / "node" / "bin" / "node");
  fs::create_symlink(DataDir() / "node" / "css-format.js", install.path() / "node" / "css-format.js");
  EXPECT_EQ(FormatCss("a:hover{color:red}", 2), std::optional<std::string>("a:hover {\n  color: red\n}"));
  // A node program that cannot be started gives an empty optional rather than an exception or the
  // unformatted text.
  EXPECT_FALSE(FormatCss("a{}", 2, "/nonexistent/node"));

  // The page's script language is JavaScript here, yet its CSS view must still format its text as
  // a style sheet.
  SetLanguage(page, "JavaScript");
  CodeEditor* css = View(page, "CSS");
  css->SetText("a:hover{color:red}");
  // Three differs from the 2 passed to FormatCss above, so the result shows that the view hands on
  // its own indent.
  css->INDENT_SPACES = 3;
  css->FormatCode();
  EXPECT_EQ(css->Text(), "a:hover {\n   color: red\n}");
  Settle();
  Screenshot(workPanel, "css_view");
}

TEST_F(CodeEditorService, ViewJavascriptTranslatesTheSelectedBasicLines) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "Dim a\nb = 2\n");
  SetLanguage(code, "BASIC");
  CodeEditor* view = View(code);
  auto* c = view->ctrl();
  c->SetSelection(c->PositionFromLine(1), c->PositionFromLine(1) + 3);
  ModalAnswers::Get().Clear();
  view->ViewJavascript();
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "JavaScript");
  const std::string js = ModalAnswers::Get().shown[0].text;
  EXPECT_NE(js.find("b = 2"), std::string::npos) << js;
  EXPECT_EQ(js.find("var a"), std::string::npos) << "only the selected line: " << js;

  SetLanguage(code, "JavaScript");
  // Without a selection the command takes the whole text, so both lines are expected in the box
  // below.
  c->SetEmptySelection(0);
  ModalAnswers::Get().Clear();
  view->ViewJavascript();
  EXPECT_EQ(ModalAnswers::Get().shown.at(0).text, "Dim a\nb = 2\n") << "JavaScript is shown as it is";

  // BASIC that does not translate: the translator's message, not silence.
  SetLanguage(code, "BASIC");
  view = View(code);
  view->SetText("Dim a\ny = (1 + * 2\n");
  view->ctrl()->SetEmptySelection(0);
  ModalAnswers::Get().Clear();
  view->ViewJavascript();
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text,
            "An unexpected error occurred while translating.  Your code may contain a syntax error.\n\n"
            "Line 2: Expected a value but found '*'");
}

// Runs ESLint from two modules and a CSS view. The modules share one report window through the
// controller, so the order matters: the second run is what closes the first module's window.
TEST_F(CodeEditorService, EslintUsesThePageRulesAndKeepsOneReportWindow) {
  TarnObjectPtr one = controller->AddCode(Class("Code"), "One", "var a = 1\n");
  TarnObjectPtr two = controller->AddCode(Class("Code"), "Two", "let b = 2;\n");
  SetLanguage(one, "JavaScript");
  SetLanguage(two, "JavaScript");

  // This is not JSON, so the run must end with a message box before any report window is made.
  page->SetProperty("eslintRules", "{semi:");
  ModalAnswers::Get().Clear();
  CodeEditor* first = View(one);
  first->RunESLint();
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Bad ESLint Rules");
  // Searching backwards from position 0 can only match at the very start, so this tests a prefix.
  // What follows it, the detail of the error, is left open.
  EXPECT_EQ(ModalAnswers::Get().shown[0].text.rfind("Your custom ESLint rules are not valid JSON.\n\n", 0), 0u);
  EXPECT_EQ(first->report(), nullptr);

  // Module One holds "var a = 1" with no semicolon, so this single rule is enough to get a finding
  // that names "semi".
  page->SetProperty("eslintRules", R"({"semi": "error"})");
  first->RunESLint();
  ASSERT_TRUE(first->report());
  EXPECT_EQ(controller->EslintReport(), first->report());
  EXPECT_EQ(first->report()->GetTitle(), "ESLint");
  EXPECT_NE(first->report()->text->GetValue().find("semi"), wxNOT_FOUND) << first->report()->text->GetValue();
  Settle();
  // Opened centred on the view, where it is really shown.
  PumpUntil([&] { return first->report()->IsShownOnScreen(); });
  Settle();
  const wxRect shown = first->report()->GetScreenRect(), view = first->GetScreenRect();
  // The midpoints of the two screen rectangles are compared. Each axis may be off by less than 40
  // pixels, so small differences in placement do not fail the test.
  const wxPoint mid = shown.GetPosition() + shown.GetSize() / 2, viewMid = view.GetPosition() + view.GetSize() / 2;
  EXPECT_LT(std::abs(mid.x - viewMid.x), 40) << mid.x << " vs " << viewMid.x;
  EXPECT_LT(std::abs(mid.y - viewMid.y), 40) << mid.y << " vs " << viewMid.y;
  Screenshot(first->report(), "code_view_eslint_report");

  page->SetProperty("eslintRules", "");
  CodeEditor* second = View(two);
  second->Message("RunESLint");
  Settle();
  EXPECT_EQ(controller->EslintReport(), second->report());
  // report() must turn null once its window is gone. A view that kept the old pointer would fail
  // here.
  EXPECT_EQ(first->report(), nullptr) << "the first module's report window was closed";
  EXPECT_EQ(second->report()->text->GetValue(), "Hooray! No problems found.");

  // The CSS view keeps its own window and replaces its text while it is shown.
  CodeEditor* css = View(page, "CSS");
  css->SetText("a { }");
  css->RunESLint();
  // The pointer is kept so that the second run can be shown to reuse the same window instead of
  // opening another.
  ClipboardMessageDialog* cssReport = css->report();
  ASSERT_TRUE(cssReport);
  EXPECT_EQ(controller->EslintReport(), second->report()) << "the CSS view leaves the shared window alone";
  css->RunESLint();
  EXPECT_EQ(css->report(), cssReport);
}

// Types through the real event loop, because the check of a line is set off by the caret leaving
// it. Setting the text directly would not take the same path.
TEST_F(CodeEditorService, ABasicViewColoursAndMarksABadLine) {
  SetLanguage(form, "BASIC");
  controller->set_property({form}, "script", "Function Greet(name)\n  MsgBox \"Hello \" & name\nEnd Function\n");
  CodeEditor* view = View(form);
  auto* c = view->ctrl();
  EXPECT_EQ(c->GetLexer(), wxSTC_LEX_VBSCRIPT);
  // A bad line typed, then the caret leaves it: the check marks it.
  c->SetFocus();
  c->DocumentEnd();
  Settle();
  wxUIActionSimulator sim;
  sim.MouseMove(c->ClientToScreen(wxPoint(c->GetClientSize().x - 30, c->GetClientSize().y - 30)));
  // It translates into JavaScript the check refuses (a script URL).
  for (char ch : std::string("u = \"javascript:go\"")) {
    // One key is sent at a time and the events are pumped after each, so that the control has
    // handled a character before the next one arrives.
    sim.Text(std::string(1, ch).c_str());
    PumpEvents(2);
  }
  sim.Char(WXK_RETURN);
  Settle();
  c->Update();
  Settle();
  const int line = 3;
  ASSERT_EQ(c->RawLine(line), "u = \"javascript:go\"");
  EXPECT_EQ(c->Errors().count(line), 1u);
  // Errors() is the view's record and the indicator is what is drawn. Both are tested, since one
  // could be set without the other.
  EXPECT_NE(c->IndicatorValueAt(0, c->PositionFromLine(line)), 0) << "the bad line has its squiggle";

  // A line that does not translate at all is marked with the translator's message.
  for (char ch : std::string("y = (1 + * 2")) {
    sim.Text(std::string(1, ch).c_str());
    PumpEvents(2);
  }
  sim.Char(WXK_RETURN);
  Settle();
  ASSERT_EQ(c->RawLine(line + 1), "y = (1 + * 2");
  // This must be an ASSERT: at() on the next line would throw if the line had no entry.
  ASSERT_EQ(c->Errors().count(line + 1), 1u);
  EXPECT_EQ(c->Errors().at(line + 1), "Expected a value but found '*'");
  EXPECT_NE(c->IndicatorValueAt(0, c->PositionFromLine(line + 1)), 0) << "the untranslatable line has its squiggle";
  // Styling is otherwise done as needed for display. Colouring from 0 to the end makes the style
  // at position 0 reliable to read.
  c->Colourise(0, -1);
  EXPECT_EQ(c->GetStyleAt(0), 3) << "Function is a keyword";
  Screenshot(workPanel, "code_view_basic");
}

}  // namespace
}  // namespace kestrel::test
