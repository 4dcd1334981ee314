// The code and CSS views in the real work panel: loading and committing,
// find steps, navigation, handler stubs, comments, menus, drops, restyling.
#include <filesystem>
#include <fstream>

#include <wx/clipbrd.h>

#include "CodeViewFixture.h"
#include "WxTestSupport.h"
#include "model/code/Unicode.h"
#include "core/config/Settings.h"
#include "editors/CSSEditor.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

using CodeEditorTest = CodeViewTest;

// Gives the captions in the order the boxes were shown, so one comparison checks their number,
// order and kind. Call ModalAnswers' Clear first, or boxes from earlier steps are counted too.
std::vector<std::string> Captions() {
  std::vector<std::string> out;
  for (const auto& d : ModalAnswers::Get().shown) out.push_back(d.caption);
  return out;
}

TEST_F(CodeEditorTest, LoadsWithoutAnUndoStepAndCommitsThroughTheController) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "x = 1\n");
  CodeEditor* view = View(code);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Text(), "x = 1\n");
  EXPECT_EQ(view->Message("CanUndo"), false);
  view->Message("Undo");
  EXPECT_EQ(view->Text(), "x = 1\n") << "the loaded text is no undo step";
  EXPECT_FALSE(view->is_dirty());

  // The text is added to the control only: the view turns dirty, and the script property changes
  // no sooner than do_commit. Six bytes loaded and six added give the length of 12 below.
  view->ctrl()->AppendTextRaw("y = 2\n");
  EXPECT_TRUE(view->is_dirty());
  EXPECT_EQ(view->Message("GetLength"), 12);
  view->do_commit();
  EXPECT_EQ(code->GetText("script"), "x = 1\ny = 2\n");
  EXPECT_FALSE(view->is_dirty());

  // Another view's change of the script reaches this one.
  controller->set_property({code}, "script", "z = 3");
  EXPECT_EQ(view->Text(), "z = 3");
}

TEST_F(CodeEditorTest, ObjectKeywordsFollowTheProjectAtEachSelection) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "x = 1\n");
  CodeEditor* view = View(code);
  ASSERT_TRUE(view);
  // The keywords are stored under their lower-case form with the real spelling as the value.
  // Comparing the value too means that "Go" must be found under "go" and still be written "Go".
  auto has = [&](const std::string& name) {
    const auto& k = view->ctrl()->ObjectKeywords();
    auto it = k.find(unicode::ToLower(name));
    return it != k.end() && it->second == name;
  };
  const std::string formId = form->Id();
  // The keywords are filled in while events run, so the test waits for them instead of looking
  // once.
  ASSERT_TRUE(PumpUntil([&] { return has(formId); }));
  EXPECT_FALSE(has("Lib")) << "a code module is no object keyword";
  // A widget added, then renamed: each selection sees the project as it is.
  TarnObjectPtr button = controller->AddWidget(Class("Button_jqm14"), 0, 0, false, form);
  ASSERT_TRUE(button);
  // Adding the widget is not what the test relies on: the code is selected afterwards, and that
  // selection brings the new id into the keywords.
  controller->select({code});
  ASSERT_TRUE(PumpUntil([&] { return has(button->Id()); }));
  controller->set_property({button}, "id", "Go");
  // Going over the form makes the selection of the code a real change again, after the rename.
  controller->select({form});
  controller->select({code});
  ASSERT_TRUE(PumpUntil([&] { return has("Go"); }));
  // The new name arriving is not enough: the list must be rebuilt, not only added to, so that old
  // ids drop out.
  EXPECT_FALSE(has("Button1"));
  EXPECT_TRUE(has(formId));
}

// The text has its matches at 3, 6 and 9 and is 12 long, and every search starts at 6. The test
// plays the controller's part between the steps, so the view's answers can be checked one by one.
TEST_F(CodeEditorTest, FindStepsStopAtTheStartAfterWrapping) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "---x--x--x--");
  CodeEditor* view = View(code);
  // Each step: a find (answer and caret after it), or the controller's wrap
  // (start's wrap set, caret to the top or the end).
  struct Step {
    // True for a step that stands for the controller's wrap. Such a step runs no find, so its
    // answer and caret are not compared.
    bool wrap;
    // False asks the controller to wrap. True means that no wrap is needed, which is not the same
    // as a match: the last step of each case answers true although the search is over.
    bool answer;
    int caret;
  };
  struct Case {
    // 1 searches down and 0 searches up. Down from 6 the match at 6 itself counts, then 9, and
    // after the wrap 3 and 6. Up from 6 gives 3, then 9 and 6 after the wrap.
    int dir;
    std::vector<Step> steps;
  } cases[] = {
      {1,
       {{false, true, 6}, {false, true, 9}, {false, false, 10}, {true, true, 0}, {false, true, 3}, {false, true, 6}}},
      {0, {{false, true, 3}, {false, false, 3}, {true, true, 12}, {false, true, 9}, {false, true, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir ? "down" : "up");
    ModalAnswers::Get().Clear();
    controller->FindNext();  // no stored request: the step only counts as found
    // The flag must be true beforehand, or the false expected at the end of the case would prove
    // nothing.
    ASSERT_TRUE(controller->LastFindFound());
    // The caret must agree with the "pos" in start below, since that is the place where the search
    // is declared finished.
    view->GotoPos(6);
    Json request{{"find", "x"},         {"replace", ""}, {"match_case", false},
                 {"whole_word", false}, {"dir", c.dir},  {"scope", 0}};
    Json start{{"pos", 6}, {"obj", code->Id()}, {"wrap", false}};
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE(i);
      if (s.wrap) {
        // start is shared by all steps of a case. Once its wrap flag is set, the view can tell
        // that reaching position 6 again means a full round.
        start["wrap"] = true;
        view->GotoPos(c.dir ? 0 : view->ctrl()->GetLength());
        continue;
      }
      EXPECT_EQ(view->FindNext(request, start), s.answer);
      EXPECT_EQ(view->ctrl()->GetCurrentPos(), s.caret);
    }
    // One box for the whole case shows that the steps before the last, including the one that
    // found nothing, stayed silent.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Find Wrapped"});
    EXPECT_EQ(ModalAnswers::Get().shown.at(0).text, "Find passed the start of the search.");
    EXPECT_FALSE(controller->LastFindFound());
    // The view itself clears the flag when the round is complete, so start is changed by the call
    // and must not be shared between searches.
    EXPECT_EQ(start["wrap"], false);
  }

  // A quiet search tells nobody.
  ModalAnswers::Get().Clear();
  view->GotoPos(0);
  // The wrap flag is already set and the text does not occur, so this find ends the search. It
  // answers true, and because of "quiet" no box appears.
  Json start{{"pos", 0}, {"obj", code->Id()}, {"wrap", true}};
  EXPECT_TRUE(view->FindNext(Json{{"find", "nothing"}, {"dir", 1}, {"quiet", true}}, start));
  EXPECT_TRUE(ModalAnswers::Get().shown.empty());
}

// The controller's find over the real view: matches in turn, the wrap told
// once at the start, and Replace All counted by the view.
TEST_F(CodeEditorTest, TheControllersFindAndReplaceAllReachTheCodeView) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "x = 1\nx = 2\n");
  CodeEditor* view = View(code);
  ModalAnswers::Get().Clear();
  view->GotoPos(0);
  const Json request{{"find", "x"},
                     {"replace", "y"},
                     {"match_case", false},
                     {"whole_word", true},
                     {"dir", IDEController::DIR_DOWN},
                     {"scope", IDEController::SCOPE_CURRENT_DOC}};
  std::vector<int> carets;
  // The matches are at 0 and 6. The third call finds nothing below 6, wraps, and comes back to 0
  // where the search began, which raises the single box.
  for (int i = 0; i < 3; ++i) {
    controller->FindNext(request);
    carets.push_back(view->ctrl()->GetCurrentPos());
  }
  EXPECT_EQ(carets, (std::vector<int>{0, 6, 0}));
  EXPECT_EQ(Captions(), std::vector<std::string>{"Find Wrapped"});
  EXPECT_FALSE(controller->LastFindFound());

  // Replace All must work on both matches even though the find before it has just ended as not
  // found.
  EXPECT_EQ(controller->ReplaceAll(request), 2);
  EXPECT_EQ(view->Text(), "y = 1\ny = 2\n");
}

TEST_F(CodeEditorTest, ReplaceTakesTheSelectionAndReplaceAllIsOneStep) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "a b a");
  CodeEditor* view = View(code);
  // The replacement contains the text searched for. A count of 2 and "aa b aa" show that inserted
  // text is not searched again, which would otherwise never end.
  EXPECT_EQ(view->Message("ReplaceAll", MessageArgs(Json::array({Json{{"find", "a"}, {"replace", "aa"}}}))), 2);
  EXPECT_EQ(view->Text(), "aa b aa");
  view->Message("Undo");
  EXPECT_EQ(view->Text(), "a b a");

  view->ctrl()->SetSelection(2, 3);  // "b", not the find text
  // Replace puts its text in place of whatever is selected, without comparing it to "find". The
  // caller must have selected the match first.
  view->Message("Replace", MessageArgs(Json::array({Json{{"find", "a"}, {"replace", "zz"}}})));
  EXPECT_EQ(view->Text(), "a zz a");
  view->ctrl()->SetEmptySelection(0);
  view->Replace(Json{{"find", "a"}, {"replace", "q"}});
  EXPECT_EQ(view->Text(), "a zz a") << "without a selection nothing happens";
}

TEST_F(CodeEditorTest, GoToLineTakesDigitsOnly) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "l1\nl2\nl3\nl4\nl5");
  CodeEditor* view = View(code);
  const struct {
    const char* entry;
    int line;  // -1: the error box, the caret stays
  } cases[] = {{"3", 2}, {"1", 0}, {"0", 0}, {"99", 4}, {"", -1}, {"-3", -1}, {"2.5", -1}, {"x", -1}};
  for (const auto& c : cases) {
    ModalAnswers::Get().Clear();
    view->GotoPos(view->ctrl()->PositionFromLine(1));
    view->GotoLineEntry(c.entry);
    EXPECT_EQ(view->ctrl()->GetCurrentLine(), c.line < 0 ? 1 : c.line) << c.entry;
    EXPECT_EQ(Captions(), c.line < 0 ? std::vector<std::string>{"Invalid Line Number"} : std::vector<std::string>{})
        << c.entry;
  }
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_CANCEL);
  view->Message("GotoLineDialog");
  EXPECT_EQ(Captions(), std::vector<std::string>{"Go To"});
  EXPECT_EQ(view->ctrl()->GetCurrentLine(), 1);
}

// Follows a handler name from a widget's property to the form's Code view: the stub is written
// once, the Code tab is shown, and a repeated request only moves the caret to the handler.
TEST_F(CodeEditorTest, AnEventHandlerRequestAppendsAStubOnceAndShowsTheCode) {
  struct Case {
    const char* language;
    const char* separator;
    const char* stub;  // with the id in place of {}
  } cases[] = {
      {"BASIC", "_", "\nFunction {}_onclick()\n  \nEnd Function\n"},
      {"JavaScript", ".", "\n{}.onclick=function(){\n  \n}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    SetLanguage(form, c.language);
    // The script is reset for each language, so that the whole text can be compared with a single
    // stub.
    controller->set_property({form}, "script", "");
    // Design is in front before the request, which makes the later check of the Code tab
    // meaningful.
    controller->select({form}, "Design");
    TarnObjectPtr button = controller->AddWidget(Class("Button_jqm14"));
    const std::string id = button->Id();
    const std::string value = id + c.separator + "onclick()";
    controller->set_property({button}, "onclick", value);
    Settle();
    CodeEditor* view = dynamic_cast<CodeEditor*>(dynamic_cast<TabbedEditor*>(workPanel->PageOf(*form))->View("Code"));
    std::string stub = c.stub;
    // The placeholder is two characters long and is replaced by the id the controller gave the
    // button, so the test depends on no fixed name.
    stub.replace(stub.find("{}"), 2, id);
    EXPECT_EQ(view->Text(), stub);
    EXPECT_EQ(workPanel->PageOf(*form)->display_view(), "Code") << "the Code tab comes to the front";
    const int middle = view->ctrl()->GetLineCount() - 3;
    EXPECT_EQ(view->ctrl()->GetCurrentPos(), view->ctrl()->GetLineEndPosition(middle));

    view->GotoTop();
    controller->set_property({button}, "onclick", value);
    EXPECT_EQ(view->Text(), stub) << "the second request finds the handler";
    EXPECT_EQ(view->ctrl()->GetCurrentLine(), 1);
  }

  // A button whose id holds an underscore: a JavaScript name of full stops.
  controller->set_property({form}, "script", "");
  TarnObjectPtr button = controller->AddWidget(Class("Button_jqm14"));
  controller->set_property({button}, "id", "my_btn");
  controller->set_property({button}, "onclick", "my_btn.onclick()");
  CodeEditor* formView = View(form);
  EXPECT_EQ(formView->Text(), "\nmy.btn.onclick=function(){\n  \n}\n");

  // The page's own events become window handlers; a form's do not reach the page.
  CodeEditor* pageView = View(page);
  SetLanguage(page, "BASIC");
  controller->set_property({page}, "script", "");
  // The view is told of the change directly. The page's id in front of the event is exchanged for
  // "window", so the stub does not depend on what the page is called.
  pageView->update_property({page}, "onload", page->Id() + "_onload()");
  EXPECT_EQ(pageView->Text(), "\nFunction window_onload()\n  \nEnd Function\n");
  controller->set_property({button}, "onclick", "my_btn_onclick()");
  EXPECT_EQ(pageView->Text(), "\nFunction window_onload()\n  \nEnd Function\n");
  CodeEditor* css = View(page, "CSS");
  css->update_property({page}, "onload", page->Id() + "_onload()");
  EXPECT_EQ(css->Text(), "") << "the CSS view writes no stubs";
}

TEST_F(CodeEditorTest, BlockCommentsConcernTheSelectedLines) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "l0\nl1\nl2\n\nl4\nl5\n");
  SetLanguage(code, "BASIC");
  CodeEditor* view = View(code);
  auto* c = view->ctrl();
  c->SetSelection(c->PositionFromLine(2), c->PositionFromLine(5));  // ends at the start of line 5
  view->Message("BlockComment");
  EXPECT_EQ(view->Text(), "l0\nl1\n'l2\n'\n'l4\nl5\n");
  c->SetSelection(c->PositionFromLine(2), c->PositionFromLine(5));
  view->BlockUncomment();
  EXPECT_EQ(view->Text(), "l0\nl1\nl2\n\nl4\nl5\n");

  // Without a selection: the caret's line, the marker before the indentation.
  SetLanguage(code, "JavaScript");
  controller->set_property({code}, "script", "if (a) {\n    b();\n}");
  // Column 6 lies inside the call, behind the four spaces. The marker still goes to column 0, so
  // the caret's column has no influence.
  view->GotoPos(c->PositionFromLine(1) + 6);
  view->BlockComment();
  EXPECT_EQ(c->RawLine(1), "//    b();");
  view->Message("Undo");
  EXPECT_EQ(c->RawLine(1), "    b();") << "one step";
}

TEST_F(CodeEditorTest, ContextMenuFollowsTheObjectAndLanguage) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "x");
  SetLanguage(code, "BASIC");
  CodeEditor* view = View(code);
  // Each entry is a label and whether it is enabled. Only the labels are kept here.
  auto labels = [](const std::vector<std::pair<std::string, bool>>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.first);
    return out;
  };
  auto entries = view->ContextMenuEntries();
  EXPECT_EQ(entries.front().first, "&Undo\tCtrl+Z");
  EXPECT_EQ(entries.back().first, "Settings");
  // The entry must be in the menu even while it is disabled, so its presence and its state are
  // tested separately.
  auto returnEntry = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.first == "Return"; });
  ASSERT_NE(returnEntry, entries.end());
  EXPECT_FALSE(returnEntry->second) << "no definition was looked up yet";

  view->ctrl()->SetSelection(0, 1);
  view->_open_function();
  // Position 0 is a real place to return to. It must not be taken for "no lookup yet", or Return
  // would stay disabled.
  EXPECT_EQ(view->previous(), 0);
  entries = view->ContextMenuEntries();
  for (const auto& e : entries)
    if (e.first == "Return" || e.first == "Go to function definition" || e.first == "Open Wiki Page") {
      EXPECT_TRUE(e.second) << e.first;
    }

  SetLanguage(code, "PHP");
  // The entries are a copy of the menu's state, so they are fetched again after the language
  // changes.
  entries = view->ContextMenuEntries();
  for (const auto& e : entries)
    if (e.first == "Format Code") {
      EXPECT_FALSE(e.second);
    }
  // The menu entry and the command query have to agree, or the command would be offered in one
  // place and refused in another.
  EXPECT_EQ(view->Message("CanFormatCode"), false);

  SetLanguage(form, "JavaScript");
  const auto formMenu = labels(View(form)->ContextMenuEntries());
  EXPECT_EQ(formMenu.front(), "View Design");
  EXPECT_EQ(formMenu.back(), "Check syntax using ESLint");
  const auto cssMenu = labels(View(page, "CSS")->ContextMenuEntries());
  EXPECT_EQ(cssMenu.front(), "&Undo\tCtrl+Z");
}

TEST_F(CodeEditorTest, DroppedTextFilesArePastedAtTheCaret) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "ab");
  CodeEditor* view = View(code);
  const fs::path dir = work.path() / "drop";
  fs::create_directories(dir);
  std::ofstream(dir / "a.txt") << "one\n";
  std::ofstream(dir / "b.js") << "two\n";
  fs::copy_file(InstallTree() / "toolbox" / "Image.png", dir / "c.png");
  std::ofstream(dir / "d.css") << "p {}";
  view->GotoPos(1);
  // The caret is between "a" and "b". The two text files go in there in the order they were
  // dropped, and the picture and the style sheet are left out without a message.
  view->DropFiles(
      {(dir / "a.txt").string(), (dir / "c.png").string(), (dir / "b.js").string(), (dir / "d.css").string()});
  Settle();
  EXPECT_EQ(view->Text(), "aone\ntwo\nb");

  view->DropFiles({(dir / "c.png").string()});
  Settle();
  EXPECT_EQ(view->Text(), "aone\ntwo\nb");
  // The paste goes through the clipboard, so its content shows what the last drop handed over. It
  // has to be closed again before anything else can use it.
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject data;
  wxTheClipboard->GetData(data);
  wxTheClipboard->Close();
  EXPECT_EQ(data.GetText(), "") << "the clipboard holds the empty drop text";

  // A file that is no UTF-8 text, or cannot be read: the user is told which;
  // nothing is pasted.
  std::ofstream(dir / "latin1.txt") << "caf\xe9";
  // The link has an accepted extension, but its target does not exist, so the file passes the
  // choice by name and fails only on reading.
  fs::create_symlink(dir / "missing.js", dir / "gone.js");
  for (const fs::path& bad : {dir / "latin1.txt", dir / "gone.js"}) {
    ModalAnswers::Get().Clear();
    // A good file comes before the bad one. The unchanged text shows that one unreadable file
    // stops the whole drop, not just its own part.
    view->DropFiles({(dir / "a.txt").string(), bad.string()});
    Settle();
    EXPECT_EQ(view->Text(), "aone\ntwo\nb") << bad;
    ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u) << bad;
    EXPECT_NE(ModalAnswers::Get().shown[0].text.find(bad.string()), std::string::npos)
        << ModalAnswers::Get().shown[0].text;
  }
}

TEST_F(CodeEditorTest, RestyleReachesEveryOpenCodeView) {
  View(page, "CSS");
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib", "x");
  std::vector<CodeEditor*> views{View(form), View(page), View(page, "CSS"), View(code)};
  // Only the module is selected, so the other views are in the background when the message is sent
  // and must be restyled all the same.
  controller->select({code});
  settings->ide_codeFontSize = 17;
  settings->ide_codeIndent = 5;
  controller->Message(nullptr, IDECMessages::MSG_RESTYLE);
  for (CodeEditor* v : views) {
    EXPECT_EQ(v->ctrl()->StyleGetSize(wxSTC_STYLE_DEFAULT), 17) << v->display_view();
    EXPECT_EQ(v->ctrl()->GetIndent(), 5);
  }
}

TEST_F(CodeEditorTest, APictureSourceShowsThePictureWhenItsExtensionIsAsWritten) {
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  const fs::path picture = InstallTree() / "images" / "white_beam_cursor.png";
  ASSERT_TRUE(fs::exists(picture));
  // The copies go into the project's folder because the sources below are bare file names, which
  // are looked up there.
  fs::copy_file(picture, folder / "pic.png");
  // This file exists too, so the upper-case case fails on the spelling of the extension and not on
  // a missing picture.
  fs::copy_file(picture, folder / "PIC.PNG");
  CodeEditor* lower = View(controller->AddCode(Class("Code"), "Pic", "", "pic.png"));
  // The picture takes the place of the text control, so the two checks always have opposite
  // results.
  EXPECT_TRUE(lower->ShowsImage());
  EXPECT_FALSE(lower->ctrl()->IsShown());
  CodeEditor* upper = View(controller->AddCode(Class("Code"), "Pic2", "text", "PIC.PNG"));
  EXPECT_FALSE(upper->ShowsImage());
  EXPECT_TRUE(upper->ctrl()->IsShown());
}

TEST_F(CodeEditorTest, CssViewEditsTheStyleSheetAndFlagsIt) {
  CSSEditor* css = dynamic_cast<CSSEditor*>(View(page, "CSS"));
  ASSERT_TRUE(css);
  EXPECT_EQ(css->ctrl()->GetLexer(), wxSTC_LEX_CSS);
  SetLanguage(page, "BASIC");
  EXPECT_EQ(css->ctrl()->GetLexer(), wxSTC_LEX_CSS) << "the page's language leaves the colouring";
  // The flag has to be clear beforehand, so that the change to the text is what sets it. It is set
  // at once, before do_commit writes the style sheet to the page.
  ASSERT_FALSE(controller->ProjectCssModified());
  css->ctrl()->AppendTextRaw("a:hover { color: red }");
  Settle();
  EXPECT_TRUE(controller->ProjectCssModified());
  css->do_commit();
  EXPECT_EQ(page->GetText("styleheaders"), "a:hover { color: red }");
  // Any position other than 0 will do here, so that the refresh is seen to move the caret.
  css->GotoPos(5);
  css->do_refresh();
  EXPECT_EQ(css->ctrl()->GetCurrentPos(), 0) << "a refresh puts the caret at the start";
}

}  // namespace
}  // namespace kestrel::test
