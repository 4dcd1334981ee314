// The code control's styles, lexers, margins, folding and cursor, on a real
// styled text control under Xvfb.
#include <filesystem>

#include <wx/uiaction.h>

#include "CodeCtrlFixture.h"
#include "WxTestSupport.h"
#include "model/code/LanguageTables.h"

namespace kestrel::test {
namespace {

// Takes colour names as well as hex values; the tables below use both.
wxColour C(const char* text) { return wxColour(text); }

using CodeCtrlStyles = CodeCtrlTest;

TEST_F(CodeCtrlStyles, MarginWidthFollowsTheTextSizeRoundedHalfToEven) {
  // The widths fit 5 * round(0.75 * size) + 1 with halves going to the even number. Size 10 gives
  // 7.5, then 8 and 41; size 14 gives 10.5, then 10 and 51, where rounding halves up would give
  // 56.
  const std::pair<int, int> rows[] = {{10, 41}, {11, 41}, {12, 46}, {14, 51}, {6, 21}, {2, 11}};
  for (auto [size, width] : rows) EXPECT_EQ(LineNumberMarginWidth(size), width) << size;

  settings->ide_codeFontSize = 12;
  MakeCtrl("BASIC");
  EXPECT_EQ(ctrl->GetMarginWidth(1), 46);
  EXPECT_EQ(ctrl->GetMarginType(1), wxSTC_MARGIN_NUMBER);
  EXPECT_EQ(ctrl->GetMarginWidth(2), 12);
  EXPECT_EQ(ctrl->GetMarginMask(2), wxSTC_MASK_FOLDERS);
  EXPECT_TRUE(ctrl->GetMarginSensitive(2));
  settings->ide_codeFontSize = 14;
  // The new size reaches the margin of an existing control through Restyle: 0.75 * 14 is 10.5,
  // rounded to 10, so the width is 51.
  ctrl->Restyle();
  EXPECT_EQ(ctrl->GetMarginWidth(1), 51);
  // Line numbers are two points smaller than the code: 14 gives 12 here, and 11 gives 9 in the
  // theme test.
  EXPECT_EQ(ctrl->StyleGetSize(wxSTC_STYLE_LINENUMBER), 12);
}

TEST_F(CodeCtrlStyles, LexerByLanguageAndSetLanguage) {
  // An unknown language and an empty one both end up with the C++ lexer, the same as JavaScript
  // and PHP.
  const std::pair<const char*, int> rows[] = {{"BASIC", wxSTC_LEX_VBSCRIPT}, {"JavaScript", wxSTC_LEX_CPP},
                                              {"PHP", wxSTC_LEX_CPP},        {"CoffeeScript", wxSTC_LEX_COFFEESCRIPT},
                                              {"CSS", wxSTC_LEX_CSS},        {"HTML", wxSTC_LEX_HTML},
                                              {"XML", wxSTC_LEX_XML},        {"Text", wxSTC_LEX_NULL},
                                              {"Other", wxSTC_LEX_CPP},      {"", wxSTC_LEX_CPP}};
  for (auto [language, lexer] : rows) {
    MakeCtrl(language);
    EXPECT_EQ(ctrl->GetLexer(), lexer) << language;
  }
  // Creating a control for CSS picks the CSS lexer, but switching an existing one to CSS does not.
  // Of the three switches tried here, the ones to BASIC and CoffeeScript replace the lexer.
  MakeCtrl("JavaScript", "a {}");
  ctrl->SetLanguage("CSS");  // lexer kept, only re-coloured
  EXPECT_EQ(ctrl->GetLexer(), wxSTC_LEX_CPP);
  EXPECT_EQ(ctrl->language(), "CSS");
  ctrl->SetLanguage("BASIC");
  EXPECT_EQ(ctrl->GetLexer(), wxSTC_LEX_VBSCRIPT);
  ctrl->SetLanguage("CoffeeScript");
  EXPECT_EQ(ctrl->GetLexer(), wxSTC_LEX_COFFEESCRIPT);
}

TEST_F(CodeCtrlStyles, StylesByNumberInBothThemes) {
  struct Row {
    int style;
    const char *fore, *back;
    bool bold;
  };
  // Numbers such as 18 and 40 have no colours of their own and must show the default pair, so a
  // gap in the styling would be noticed here.
  const Row plain[] = {{wxSTC_STYLE_DEFAULT, "#000000", "#ffffff", false},
                       {wxSTC_STYLE_LINENUMBER, "#000000", "#C0C0C0", false},
                       {0, "#000000", "#ffffff", false},
                       {1, "#006400", "#ffffff", false},
                       {3, "#0000CC", "#ffffff", true},
                       {4, "#9370DB", "#ffffff", false},
                       {6, "black", "#ffffff", false},
                       {10, "#0000AA", "#ffffff", false},
                       {12, "#0000AA", "#ffffff", false},
                       {18, "#000000", "#ffffff", false},
                       {40, "#000000", "#ffffff", false}};
  const Row reverse[] = {{wxSTC_STYLE_DEFAULT, "#ffffff", "#000000", false},
                         {1, "#808080", "#000000", false},
                         {3, "#00ced1", "#000000", true},
                         {6, "#f0f0f0", "#000000", false},
                         {11, "#7fff00", "#000000", false},
                         {50, "#ffffff", "#000000", false}};
  auto check = [&](const auto& rows) {
    for (const Row& r : rows) {
      EXPECT_EQ(ctrl->StyleGetForeground(r.style), C(r.fore)) << r.style;
      EXPECT_EQ(ctrl->StyleGetBackground(r.style), C(r.back)) << r.style;
      EXPECT_EQ(ctrl->StyleGetBold(r.style), r.bold) << r.style;
      // The line number style has its own smaller size, checked separately below.
      if (r.style != wxSTC_STYLE_LINENUMBER) {
        EXPECT_EQ(ctrl->StyleGetSize(r.style), 11) << r.style;
      }
    }
  };
  MakeCtrl("BASIC");
  check(plain);
  EXPECT_EQ(ctrl->StyleGetSize(wxSTC_STYLE_LINENUMBER), 9);
  EXPECT_EQ(ctrl->StyleGetFaceName(3), "DejaVu Sans Mono");
  EXPECT_EQ(ctrl->StyleGetFaceName(wxSTC_STYLE_CONTROLCHAR), "new century schoolbook");
  EXPECT_EQ(ctrl->GetCaretWidth(), 2);
  EXPECT_EQ(ctrl->GetEOLMode(), wxSTC_EOL_LF);
  EXPECT_EQ(ctrl->GetMouseDwellTime(), 500);
  EXPECT_FALSE(ctrl->GetUseTabs());
  EXPECT_EQ(ctrl->GetIndent(), 2);

  settings->ide_codeReverse = true;
  // The control was made in the plain theme, so Restyle must replace colours already set,
  // backgrounds included.
  ctrl->Restyle();
  check(reverse);
  settings->ide_codeReverse = true;
  // The same rows must hold for a control created in the reverse theme and with another lexer: the
  // colours go by style number, not by language.
  MakeCtrl("JavaScript");
  check(reverse);
}

TEST_F(CodeCtrlStyles, KeywordsColourInEveryCaseAndJavaScriptCommentsKeepTheirNumbers) {
  MakeCtrl("BASIC", "IF a THEN MsgBox(\"x\") ' note\n");
  // Styles the whole text at once, so the style numbers read below do not depend on what has been
  // painted.
  ctrl->Colourise(0, -1);
  EXPECT_EQ(ctrl->GetStyleAt(0), 3);    // IF: set 0, matched in lower case
  EXPECT_EQ(ctrl->GetStyleAt(10), 10);  // MsgBox: set 1
  // Counted from 0, position 17 is the opening quote; the comment starts with the apostrophe at
  // 22, so 23 lies inside it.
  EXPECT_EQ(ctrl->GetStyleAt(17), 4);   // string
  EXPECT_EQ(ctrl->GetStyleAt(23), 1);   // comment
  EXPECT_EQ(ctrl->StyleGetForeground(1), C("#006400"));

  MakeCtrl("JavaScript", "/* block */\n/** doc */\nx = 1;\n");
  ctrl->Colourise(0, -1);
  EXPECT_EQ(ctrl->GetStyleAt(2), 1);
  // The first line takes 12 characters with its newline, so 14 is the second star of the doc
  // comment. Its style number, 3, is the one BASIC uses for keywords, which is why the comment
  // turns out bold.
  EXPECT_EQ(ctrl->GetStyleAt(14), 3);
  EXPECT_TRUE(ctrl->StyleGetBold(3));

  MakeCtrl("Text", "If a Then\n");
  ctrl->Colourise(0, -1);
  // The Text language has no lexer that knows keywords, so even a BASIC keyword keeps style 0.
  EXPECT_EQ(ctrl->GetStyleAt(0), 0);
}

TEST_F(CodeCtrlStyles, HtmlOverridesLastUntilRestyle) {
  // A new HTML control puts its own colours over the common table. Restyle writes the common table
  // again without them: style 1 goes from (0, 150, 0) back to #006400, and style 9 from grey to
  // black.
  MakeCtrl("HTML", "<p class=\"a\">&amp;<!-- c --></p>");
  const std::pair<int, wxColour> rows[] = {
      {1, wxColour(0, 150, 0)}, {2, wxColour(0, 150, 0)}, {3, wxColour(0, 0, 150)},  {4, wxColour(0, 0, 150)},
      {6, wxColour(255, 0, 0)}, {7, wxColour(255, 0, 0)}, {10, wxColour(255, 0, 0)}, {9, wxColour(150, 150, 150)}};
  for (const auto& [style, colour] : rows) EXPECT_EQ(ctrl->StyleGetForeground(style), colour) << style;
  EXPECT_TRUE(ctrl->StyleGetBold(3));
  ctrl->Restyle();
  EXPECT_EQ(ctrl->StyleGetForeground(1), C("#006400"));
  EXPECT_EQ(ctrl->StyleGetForeground(9), C("#000000"));
}

TEST_F(CodeCtrlStyles, FaceFallsBackToAMonospaceFaceOnlyAtConstruction) {
  // Construction checks the face and falls back to Monospace, while Restyle takes the setting as
  // it stands. The Consolas case relies on that font not being installed on the machine that runs
  // the test.
  settings->ide_codeFont = "No Such Face";
  MakeCtrl("BASIC");
  EXPECT_EQ(ctrl->MonospaceFace(), "Monospace");
  settings->ide_codeFont = "Consolas";  // the default, absent here
  MakeCtrl("BASIC");
  EXPECT_EQ(ctrl->StyleGetFaceName(0), "Monospace");
  // A proportional face of the system is refused at construction, kept by Restyle.
  settings->ide_codeFont = "DejaVu Sans";
  MakeCtrl("BASIC");
  EXPECT_EQ(ctrl->MonospaceFace(), "Monospace");
  ctrl->Restyle();
  EXPECT_EQ(ctrl->StyleGetFaceName(0), "DejaVu Sans");
}

TEST_F(CodeCtrlStyles, KeywordCaseTableBelongsToEachControl) {
  MakeCtrl("BASIC");
  CodeEditorCtrl* other = new CodeEditorCtrl(frame, *controller, "JavaScript");
  // Set again after the JavaScript control exists: with a table shared between controls, this call
  // would change the other one's entry to "Throw" as well. The global table must also keep its
  // lower-case spelling.
  ctrl->SetLanguage("BASIC");
  EXPECT_EQ(ctrl->KeywordCase().at("throw"), "Throw");
  EXPECT_EQ(other->KeywordCase().at("throw"), "throw");
  EXPECT_EQ(VB_KW_DICT().at("throw"), "throw");
  // TearDown destroys just the control in ctrl, so this one is removed here.
  other->Destroy();
}

TEST_F(CodeCtrlStyles, ReverseThemeShowsTheWhiteBeam) {
  MakeCtrl("BASIC");
  EXPECT_FALSE(ctrl->HasWhiteBeam());  // no image: the standard beam in both themes
  settings->ide_codeReverse = true;
  EXPECT_TRUE(ctrl->CurrentCursor().IsOk());

  const std::filesystem::path beam = InstallTree() / "images" / "white_beam_cursor.png";
  ASSERT_TRUE(std::filesystem::exists(beam)) << "rendered at build time";
  // Copied before the next control is made, so the image is in place whenever that control looks
  // for it. The control above was made without it and had no white beam.
  std::filesystem::copy_file(beam, install.path() / "images" / "white_beam_cursor.png");
  MakeCtrl("BASIC");
  ASSERT_TRUE(ctrl->HasWhiteBeam());
  wxSetCursorEvent event(5, 5);
  // The handler is called directly with a hand-made event, so the result does not depend on where
  // the pointer is. One control answers both requests, and the setting changed in between must be
  // enough to give a different cursor.
  ctrl->OnSetCursor(event);
  settings->ide_codeReverse = false;  // read at each request
  wxSetCursorEvent plain(5, 5);
  ctrl->OnSetCursor(plain);
  EXPECT_TRUE(event.GetCursor().IsOk() && plain.GetCursor().IsOk());
  EXPECT_FALSE(event.GetCursor().IsSameAs(plain.GetCursor()));
}

TEST_F(CodeCtrlStyles, KeysTheControlLeavesGoToTheParent) {
  std::vector<int> reached;
  // wxWidgets does not pass key-down events up to the parent by itself, so F5 arrives here only if
  // the control hands it on. The left arrow must not arrive.
  frame->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) { reached.push_back(e.GetKeyCode()); });
  MakeCtrl("BASIC", "ab");
  Key(WXK_F5);
  Key(WXK_LEFT);  // the control moves the caret and consumes it
  EXPECT_EQ(reached, std::vector<int>{WXK_F5});
}

// ---- folding, by clicks in the fold margin

class CodeCtrlFolding : public CodeCtrlTest {
 protected:
  void SetUp() override {
    CodeCtrlTest::SetUp();
    MakeCtrl("JavaScript",
             "function a() {\n"  // 0
             "  if (x) {\n"      // 1
             "    y();\n"        // 2
             "  }\n"             // 3
             "  z();\n"          // 4
             "}\n"               // 5
             "function b() {\n"  // 6
             "  w();\n"          // 7
             "}\n");             // 8
    // Fold levels are worked out while the text is styled, so this has to come before the first
    // click on a fold.
    ctrl->Colourise(0, -1);
    Settle();
  }
  void ClickFold(int line, int modifiers = 0) {
    const wxPoint p = ctrl->PointFromPosition(ctrl->PositionFromLine(line));
    // Six pixels into the fold margin, the middle of its width of 12, past the two margins before
    // it.
    const int x = ctrl->GetMarginWidth(0) + ctrl->GetMarginWidth(1) + 6;
    const int y = p.y + ctrl->TextHeight(line) / 2;
    wxUIActionSimulator sim;
    sim.MouseMove(ctrl->ClientToScreen(wxPoint(x, y)));
    Settle();
    // The modifiers stay down until the click has been handled, as the control could otherwise see
    // a plain click. They are released in the reverse order.
    if (modifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
    if (modifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
    sim.MouseClick();
    Settle();
    if (modifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
    if (modifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
    Settle();
  }
  std::string Visible() {
    std::string out;
    // One digit per line, 1 for shown. The text ends in a newline, so the empty last line is left
    // out and the nine lines of code give nine digits.
    for (int l = 0; l < ctrl->GetLineCount() - 1; ++l) out += ctrl->GetLineVisible(l) ? '1' : '0';
    return out;
  }
};

TEST_F(CodeCtrlFolding, PlainShiftAndCtrlClicks) {
  ASSERT_TRUE(ctrl->GetFoldLevel(0) & wxSTC_FOLDLEVELHEADERFLAG);
  ClickFold(0);
  EXPECT_EQ(Visible(), "100000111");
  ClickFold(0);
  EXPECT_EQ(Visible(), "111111111");

  ClickFold(1);  // nested header collapsed
  ClickFold(0);  // outer collapsed
  EXPECT_EQ(Visible(), "100000111");
  ClickFold(0, wxMOD_SHIFT);  // direct lines shown, nested fold stays collapsed
  EXPECT_EQ(Visible(), "110011111");
  EXPECT_FALSE(ctrl->GetFoldExpanded(1));

  ClickFold(0, wxMOD_CONTROL);  // expanded -> everything below hidden
  EXPECT_EQ(Visible(), "100000111");
  EXPECT_FALSE(ctrl->GetFoldExpanded(1));
  ClickFold(0, wxMOD_CONTROL);  // collapsed -> everything shown and expanded
  EXPECT_EQ(Visible(), "111111111");
  EXPECT_TRUE(ctrl->GetFoldExpanded(1));
  ClickFold(2);  // not a header: nothing
  EXPECT_EQ(Visible(), "111111111");
  Screenshot("code_editor_ctrl_javascript");
}

TEST_F(CodeCtrlFolding, ShiftCtrlClickFoldsAndUnfoldsEveryTopLevelFold) {
  ClickFold(4, wxMOD_SHIFT | wxMOD_CONTROL);
  EXPECT_EQ(Visible(), "100000100");
  EXPECT_FALSE(ctrl->GetFoldExpanded(6));
  ClickFold(0, wxMOD_SHIFT | wxMOD_CONTROL);
  EXPECT_EQ(Visible(), "111111111");

  MakeCtrl("JavaScript", "a();\nb();\n");
  // Styled first, so that FoldAll works from computed fold levels and finds no header because the
  // text has none.
  ctrl->Colourise(0, -1);
  ctrl->FoldAll();  // no headers: unchanged
  EXPECT_TRUE(ctrl->GetLineVisible(0) && ctrl->GetLineVisible(1));
}

}  // namespace
}  // namespace kestrel::test
