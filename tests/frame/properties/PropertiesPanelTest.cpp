/*
 * Checks which rows the panel builds for a selection, how an edit in a row reaches the object, and
 * how a change made elsewhere comes back into the rows. A test edits either with simulated typing,
 * which goes through the editor and its key handling, or with ChangePropertyValue, which skips the
 * keyboard. It then compares the object's stored value with the text the row shows. Values set
 * straight on an object go past the panel, so such tests select the object afterwards, often by
 * way of another one, to have the rows built anew.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <wx/html/htmlwin.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "PanelFixture.h"
#include "TestSupport.h"
#include "WxTestSupport.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// The rows of a category, by property name.
std::vector<std::string> RowsOf(PropertiesPanel& panel, const std::string& group) {
  std::vector<std::string> names;
  wxPGProperty* cat = panel.pg->GetPropertyByName(wxString::FromUTF8(group));
  // An unknown group gives an empty list, so the test fails on its expectation instead of on a
  // null pointer.
  if (!cat) return names;
  for (unsigned i = 0; i < cat->GetChildCount(); ++i) names.push_back(cat->Item(i)->GetName().utf8_string());
  return names;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

using PropertiesPanelTest = PanelTest;

TEST_F(PropertiesPanelTest, ButtonRowsGroupedTypedAndHelpSent) {
  TarnObjectPtr button = AddButton();
  ASSERT_TRUE(button);
  ASSERT_EQ(props->selection().size(), 1u);

  const auto common = RowsOf(*props, "Common");
  EXPECT_TRUE(Has(common, "id"));
  EXPECT_TRUE(Has(common, "value"));
  EXPECT_TRUE(Has(common, "events"));
  EXPECT_TRUE(Has(RowsOf(*props, "Position"), "left"));
  EXPECT_TRUE(Has(RowsOf(*props, "Appearance"), "icon"));
  // Events and hidden values have no row of their own; run-time and skipped names none at all.
  EXPECT_EQ(props->Row("onclick"), nullptr);
  // The event properties are reached through the one events row in Common, so a group of that name
  // must not appear beside it.
  EXPECT_EQ(props->pg->GetPropertyByName("Events"), nullptr);
  for (const char* name : {"children", "script", "_uuid", "cached_js", "cached_js_script_hash"})
    EXPECT_EQ(props->pg->GetPropertyByName(name), nullptr) << name;

  // Row kinds follow the shadow types.
  EXPECT_TRUE(props->Row("position")->IsKindOf(wxCLASSINFO(wxEnumProperty)));
  EXPECT_TRUE(props->Row("color")->IsKindOf(wxCLASSINFO(wxColourProperty)));
  EXPECT_TRUE(props->Row("fontFamily")->IsKindOf(wxCLASSINFO(wxFontProperty)));
  EXPECT_TRUE(props->Row("style")->IsKindOf(wxCLASSINFO(wxLongStringProperty)));
  EXPECT_EQ(Shown("id"), button->Id());
  EXPECT_EQ(Shown("position"), "Absolute");

  // Rows stand sorted by label within their group.
  std::vector<std::string> labels;
  wxPGProperty* cat = props->pg->GetPropertyByName("Appearance");
  // Labels are lowered before the comparison, so the expected order ignores case.
  for (unsigned i = 0; i < cat->GetChildCount(); ++i) labels.push_back(cat->Item(i)->GetLabel().Lower().utf8_string());
  EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));

  EXPECT_EQ(helpPanel->label()->GetLabelText(), "Button");
  EXPECT_NE(helpPanel->description()->ToText().Find("A button the user taps."), wxNOT_FOUND);
  Screenshot(props, "properties-button");
}

// The panel works on exactly one object. Counting the root's children also proves that no empty
// category stays behind when the rows go.
TEST_F(PropertiesPanelTest, TwoObjectsOrNoneLeaveTheGridEmpty) {
  TarnObjectPtr button = AddButton();
  controller->select({button, Form1()});
  PumpEvents();
  EXPECT_EQ(props->pg->GetGrid()->GetRoot()->GetChildCount(), 0u);
  EXPECT_TRUE(props->selection().empty());
  controller->select({});
  PumpEvents();
  EXPECT_EQ(props->pg->GetGrid()->GetRoot()->GetChildCount(), 0u);
}

TEST_F(PropertiesPanelTest, PageCollapsesItsGroupsAndSendsItsDescription) {
  Page()->SetProperty("description", "The <b>shop</b> application");
  // The capture has to stand before the selection, because the warnings it looks for would come
  // while the rows are built.
  LogCapture warnings(log::Level::Warning);
  controller->select({Page()});
  PumpEvents();
  // A new page's stored values all have their place: none is reported missing.
  ASSERT_EQ(Page()->GetText("manifestFile"), "appcache");
  for (const auto& line : warnings.lines()) EXPECT_EQ(line.find("Property does not exist"), std::string::npos) << line;
  for (const char* group : {"Electron", "Frameworks", "GaleBuilder", "Progressive Web App", "GaleServer"}) {
    wxPGProperty* cat = props->pg->GetPropertyByName(group);
    ASSERT_TRUE(cat) << group;
    EXPECT_FALSE(cat->IsExpanded()) << group;
  }
  EXPECT_TRUE(props->pg->GetPropertyByName("Common")->IsExpanded());
  // A page sends its own description as the help text and leaves the title empty, unlike a button,
  // whose title is its kind.
  EXPECT_EQ(helpPanel->label()->GetLabelText(), "");
  EXPECT_NE(helpPanel->description()->ToText().Find("The shop application"), wxNOT_FOUND);
  // The page's id is computed: a row that cannot be edited.
  EXPECT_TRUE(props->Row("id")->HasFlag(wxPG_PROP_READONLY));
  // The "json" values have no row.
  EXPECT_EQ(props->Row("PWA_Manifest"), nullptr);
  Screenshot(props, "properties-page");
}

TEST_F(PropertiesPanelTest, TypedValueWrittenOnReturn) {
  TarnObjectPtr button = AddButton();
  FocusEditor("value");
  TypeAndReturn("Buy now");
  EXPECT_EQ(button->GetText("value"), "Buy now");
  // Return both commits the text and moves the selection on; the two together must still make a
  // single write.
  EXPECT_EQ(Writes("value"), 1u);
  // Return moved on to the next row.
  ASSERT_TRUE(props->grid()->GetSelection());
  EXPECT_NE(props->grid()->GetSelection()->GetName(), "value");
}

TEST_F(PropertiesPanelTest, IdCheckVetoesWithItsMessage) {
  TarnObjectPtr button = AddButton();
  const std::string id = button->Id();
  // One typed id and the message it must raise. The cases run in order on the same button, so an
  // accepted id stays in force for those after it.
  struct Case {
    std::string typed;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {id, ""},  // its own id: no message
      {"Form1", "This ID is already used by another object."},
      {"Buy-button", "ID cannot contain spaces or dashes."},
      {"dim", "ID cannot be a VB keyword."},
      {"btnBuy", ""},
  };
  for (const auto& c : cases) {
    // Messages pile up in the shared record, so it is emptied for each case; otherwise the count
    // of one below would include earlier refusals.
    ModalAnswers::Get().Clear();
    // Read anew in each round, because an accepted id changes what a later refusal has to fall
    // back to.
    const std::string before = button->Id();
    FocusEditor("id");
    TypeAndReturn(c.typed);
    if (c.message.empty()) {
      EXPECT_TRUE(ModalAnswers::Get().shown.empty()) << c.typed;
      EXPECT_EQ(button->Id(), c.typed);
    } else {
      // Exactly one message: the check must not speak a second time when the editor closes or the
      // selection moves.
      ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u) << c.typed;
      EXPECT_EQ(ModalAnswers::Get().shown[0].text, c.message);
      EXPECT_EQ(ModalAnswers::Get().shown[0].icon, "error") << c.typed;
      EXPECT_EQ(button->Id(), before) << c.typed;
      // The refused text must leave the row too. After "Form1" is turned down, the object and its
      // row both still hold the button's earlier id.
      EXPECT_EQ(Shown("id"), before) << c.typed;
    }
  }
}

TEST_F(PropertiesPanelTest, RenamedFirstFormFollowsOnlyAnAcceptedId) {
  // The page refers to its first form by id, so renaming that form has to carry this value along.
  Page()->SetProperty("firstform", "Form1");
  controller->select({Form1()});
  PumpEvents();
  FocusEditor("id");
  // An id that starts with a digit is refused, so the page's reference must not have moved ahead
  // of the check.
  TypeAndReturn("1st");
  EXPECT_EQ(Page()->GetText("firstform"), "Form1");
  FocusEditor("id");
  TypeAndReturn("Welcome");
  // Form1() searches by the old id, so null here proves that the form was really renamed.
  EXPECT_EQ(Form1(), nullptr);
  EXPECT_EQ(Page()->GetText("firstform"), "Welcome");
  controller->select({Page()});
  PumpEvents();
  EXPECT_EQ(Shown("firstform"), "Welcome");
}

// In other rows Return also moves the selection on, which could commit the value by itself. The
// last row has no next one, so here the commit must come from the key alone.
TEST_F(PropertiesPanelTest, ReturnInTheLastRowCommits) {
  TarnObjectPtr button = AddButton();
  controller->select({button});
  PumpEvents();
  wxPropertyGrid* g = props->grid();
  wxPGProperty* last = nullptr;
  // Walks the rows in display order and skips the category captions, so what remains at the end is
  // the lowest row that can be edited.
  for (wxPropertyGridIterator it = g->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it)
    if (!(*it)->IsCategory()) last = *it;
  ASSERT_TRUE(last);
  const std::string name = last->GetName().utf8_string();
  // Pins down which row is tested: if another property came to sort last, "123" might not suit its
  // type.
  ASSERT_EQ(name, "width") << "the rows sort by name: the last is width";
  FocusEditor(name);
  TypeAndReturn("123");
  EXPECT_EQ(button->GetText(name), "123") << "committed without leaving the row";
  EXPECT_EQ(Shown(name), "123");
  SaveScreenShot(props, "properties-last-row-committed");
}

TEST_F(PropertiesPanelTest, NumberRowsShowWhatTheModelHoldsAfterAMoveIntoAContainer) {
  TarnObjectPtr button = AddButton();
  controller->select({button});
  PumpEvents();
  // The design view's drop: the new position, then "auto" for a container.
  controller->set_property({button}, "left", 64, true);
  controller->set_property({button}, "top", 272, true);
  EXPECT_EQ(Shown("left"), "64");
  // The row is built for numbers but has to show this text as it is, not as 0 or as the earlier
  // 64.
  controller->set_property({button}, "left", "auto", true);
  controller->set_property({button}, "top", "auto", true);
  EXPECT_EQ(Shown("left"), "auto");
  EXPECT_EQ(Shown("top"), "auto");
  // A number again, typed in the row, is stored as a number.
  FocusEditor("left");
  TypeAndReturn("12");
  // Comparing with Json(12) checks the type as well: the string "12" would not be equal.
  EXPECT_EQ(button->GetProperty("left"), Json(12));
  EXPECT_EQ(Shown("left"), "12");
}

TEST_F(PropertiesPanelTest, NumberRowSaysWhatItRefused) {
  TarnObjectPtr button = AddButton();
  controller->select({button});
  PumpEvents();
  const Json before = button->GetProperty("left");
  // The refusals are checked against this value and its decimal text, so the test needs a whole
  // number to start from, not "auto".
  ASSERT_TRUE(before.is_number_integer()) << before;
  const std::string shown = std::to_string(before.get<long>());
  // One way to put something other than a whole number into the row. Each case needs its own act,
  // because typed keys pass through the key filter while pasted text does not.
  struct Case {
    std::string how;
    std::function<void()> act;
    std::string refused;  // quoted in the message
  };
  const std::vector<Case> cases = {
      // The key filter drops the letters (and the selected text with them).
      {"typed", [this] { TypeAndReturn("abc"); }, "\"abc\""},
      {"emptied",
       [] {
         // Selecting all and deleting leaves an empty editor, so Return submits an empty text,
         // which the message shows as a bare pair of quotes.
         wxUIActionSimulator sim;
         sim.Char('a', wxMOD_CONTROL);
         sim.Char(WXK_BACK);
         PumpEvents();
         sim.Char(WXK_RETURN);
         PumpEvents(5);
       },
       "\"\""},
      {"pasted",
       [] {
         ASSERT_TRUE(wxTheClipboard->Open());
         // The clipboard takes ownership of the data object, so it must not be deleted here.
         wxTheClipboard->SetData(new wxTextDataObject("12abc"));
         wxTheClipboard->Close();
         wxUIActionSimulator sim;
         sim.Char('a', wxMOD_CONTROL);
         sim.Char('v', wxMOD_CONTROL);
         PumpEvents();
         sim.Char(WXK_RETURN);
         PumpEvents(5);
       },
       "\"12abc\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Emptied first, so that the message of the case before cannot pass for this one.
    frame->SetStatusText("", 0);
    FocusEditor("left");
    c.act();
    EXPECT_EQ(button->GetProperty("left"), before);
    // The count runs over the whole test, so zero here also covers the cases before this one.
    EXPECT_EQ(Writes("left"), 0u);
    const std::string status = frame->Status(0);
    // The message names the object, the property and the text as entered. For the pasted case on
    // Button1 it reads: Button1.left: "12abc" was refused; the value must be a whole number.
    EXPECT_EQ(status, button->Id() + ".left: " + c.refused + " was refused; the value must be a whole number.");
    if (c.how == "typed") SaveScreenShot(frame, "properties-number-refused");
    // Leaving the row shows the stored value again.
    FocusEditor("id");
    EXPECT_EQ(Shown("left"), shown);
  }
  // A whole number still goes through, and says nothing.
  frame->SetStatusText("", 0);
  FocusEditor("left");
  // The minus sign has to pass the key filter, or 7 would be stored instead of -7.
  TypeAndReturn("-7");
  EXPECT_EQ(button->GetProperty("left"), Json(-7));
  EXPECT_EQ(frame->Status(0), "");
}

TEST_F(PropertiesPanelTest, EventsRowEntriesJumpToTheHandler) {
  TarnObjectPtr button = AddButton();
  const std::string id = button->Id();
  Form1()->SetProperty("language", "BASIC");
  Form1()->SetProperty("script", "Function " + id + "_onclick()\n  MsgBox 1\nEnd Function\n");
  // The entries are put together when the rows are built, so the button is selected anew after its
  // form's language and script have changed.
  controller->select({Form1()});
  controller->select({button});
  PumpEvents();
  // A blank entry comes first, followed by the button's single event. The blank one is what the
  // row shows while nothing is being chosen.
  ASSERT_EQ(props->events().size(), 2u);
  EXPECT_EQ(props->events()[0], "");
  // The script already holds a handler for this event, so the entry names it after the event.
  EXPECT_EQ(props->events()[1], "onclick: " + id + "_onclick()");

  wxPGProperty* events = props->pg->GetPropertyByName("events");
  ASSERT_TRUE(events);
  // The value of the row is an index into the entries: 1 picks onclick, 0 would be the blank one.
  props->grid()->ChangePropertyValue(events, 1L);
  PumpEvents(5);
  EXPECT_EQ(button->GetText("onclick"), id + "_onclick()");
  // The choice is stored under the event's own name. The row is a means of choosing and leaves no
  // value called "events" on the object.
  EXPECT_FALSE(button->HasStoredValue("events"));
  // The row falls back to its blank entry, so the same event can be chosen again as a change of
  // value.
  EXPECT_EQ(Shown("events"), "");

  // After a rename the entries keep the old handler names until the next
  // rebuild; choosing one uses the new id.
  props->grid()->ChangePropertyValue(props->Row("id"), wxString("btnBuy"));
  ASSERT_EQ(button->Id(), "btnBuy");
  EXPECT_EQ(props->events()[1], "onclick: " + id + "_onclick()");
  props->grid()->ChangePropertyValue(props->pg->GetPropertyByName("events"), 1L);
  PumpEvents(5);
  // The handler's name is made from the id at the moment of choosing, not copied from the entry,
  // which still carries the old one.
  EXPECT_EQ(button->GetText("onclick"), "btnBuy_onclick()");
  const std::string renamed = button->Id();

  // A JavaScript form joins with a full stop.
  Form1()->SetProperty("language", "JavaScript");
  Form1()->SetProperty("script", "function " + renamed + ".onclick() {}\n");
  controller->select({Form1()});
  controller->select({button});
  PumpEvents();
  // Here the entry is the bare event name, yet choosing it still writes the whole handler with the
  // full stop.
  EXPECT_EQ(props->events()[1], "onclick");
  props->grid()->ChangePropertyValue(props->pg->GetPropertyByName("events"), 1L);
  PumpEvents(5);
  EXPECT_EQ(button->GetText("onclick"), renamed + ".onclick()");
}

TEST_F(PropertiesPanelTest, FormEventsRowListsEventsOnly) {
  // A form's code and its cached translation are typed like events.
  Form1()->SetProperty("language", "BASIC");
  Form1()->SetProperty("script", "Function Form1_onshow()\n  MsgBox 1\nEnd Function\n");
  Form1()->SetProperty("cached_js", "function Form1_onshow() {}");
  controller->select({Form1()});
  PumpEvents();
  const std::vector<std::string>& entries = props->events();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0], "");
  // Tests for a prefix, since an entry may be the event name alone or the name followed by its
  // handler.
  auto onshow = [](const std::string& e) { return e.rfind("onshow", 0) == 0; };
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), onshow), 1) << ::testing::PrintToString(entries);
  for (const auto& entry : entries) {
    EXPECT_NE(entry.rfind("script", 0), 0u) << entry;
    EXPECT_NE(entry.rfind("cached_js", 0), 0u) << entry;
  }
  wxPGProperty* row = props->pg->GetPropertyByName("events");
  ASSERT_TRUE(row);
  // The row's choices and events() must match one to one, because a chosen index is read against
  // that list.
  EXPECT_EQ(row->GetChoices().GetCount(), entries.size());
}

TEST_F(PropertiesPanelTest, ColourAndUnreadableValuesAreShownSafely) {
  TarnObjectPtr button = AddButton();
  button->SetProperty("color", "#ff0000");
  button->SetProperty("position", "sticky");  // not among the values
  button->SetProperty("left", "auto");
  // The values above were set straight on the object, so the rows learn of them by being rebuilt.
  controller->select({Form1()});
  controller->select({button});
  PumpEvents();
  wxColour shown;
  shown << props->Row("color")->GetValue();
  EXPECT_EQ(shown, wxColour(255, 0, 0));
  // A value that is not among the choices shows as Absolute, while the object keeps "sticky". The
  // checks below make sure that merely showing a row writes nothing back.
  EXPECT_EQ(Shown("position"), "Absolute");
  EXPECT_EQ(Shown("left"), "auto");
  EXPECT_EQ(button->GetText("position"), "sticky");
  EXPECT_EQ(Writes("position") + Writes("left"), 0u);

  props->grid()->ChangePropertyValue(props->Row("color"), WXVARIANT(wxColour(255, 0, 0, 128)));
  // The alpha is written as a fraction with three decimals: 128 / 255 is 0.50196, which becomes
  // 0.502.
  EXPECT_EQ(button->GetText("color"), "rgba(255, 0, 0, 0.502)");
  // An edited "auto" becomes a whole number.
  FocusEditor("left");
  TypeAndReturn("25");
  EXPECT_EQ(button->GetProperty("left"), Json(25));
}

TEST_F(PropertiesPanelTest, FontRowWritesTheNativeDescription) {
  TarnObjectPtr button = AddButton();
  wxFont font(wxFontInfo(14).FaceName("Serif").Bold());
  props->grid()->ChangePropertyValue(props->Row("fontFamily"), WXVARIANT(font));
  wxFont stored;
  // Reading the stored text back into a font proves that it is a valid native description, without
  // tying the test to the platform's format.
  ASSERT_TRUE(stored.SetNativeFontInfo(wxString::FromUTF8(button->GetText("fontFamily"))))
      << button->GetText("fontFamily");
  EXPECT_EQ(stored.GetPointSize(), 14);
  EXPECT_EQ(stored.GetWeight(), wxFONTWEIGHT_BOLD);
  // A part of the font edited in its own sub-row writes the whole font.
  wxPGProperty* size = props->Row("fontFamily")->GetPropertyByName("Point Size");
  ASSERT_TRUE(size);
  // Changing the sub-row changes its parent, so the whole description is written again; the weight
  // must come through untouched.
  props->grid()->ChangePropertyValue(size, 20L);
  ASSERT_TRUE(stored.SetNativeFontInfo(wxString::FromUTF8(button->GetText("fontFamily"))));
  EXPECT_EQ(stored.GetPointSize(), 20);
  EXPECT_EQ(stored.GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(PropertiesPanelTest, OutsideChangesRefreshTheRows) {
  TarnObjectPtr button = AddButton();
  controller->set_property({button}, "position", "fixed");
  controller->set_property({button}, "value", "Elsewhere");
  controller->set_property({button}, "position", "sticky");  // unknown: the row stays
  EXPECT_EQ(Shown("position"), "Fixed");
  EXPECT_EQ(Shown("value"), "Elsewhere");
  // A change of another object leaves the rows alone.
  controller->set_property({Form1()}, "id", "Other");
  // The broadcast carried a new id, but for the form; the button's row must not take it over.
  EXPECT_EQ(Shown("id"), button->Id());
}

TEST_F(PropertiesPanelTest, SrcLoadsTheFileAndSetsTheLanguage) {
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Lib");
  ASSERT_TRUE(code);
  controller->select({code});
  PumpEvents();
  // Paths are stored relative to the folder of the project file, so the sample files are created
  // in there.
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  struct Case {
    std::string file;
    std::string content;
    std::string language;
  };
  const std::vector<Case> cases = {
      {"lib/util.js", "function util() {}\r\n", "JavaScript"},
      {"data.json", "{}", "JavaScript"},
      {"Main.bas", "Dim a\n", "BASIC"},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    fs::create_directories((folder / c.file).parent_path(), ec);
    { std::ofstream(folder / c.file, std::ios::binary) << c.content; }
    // The row is given the absolute path, as a file dialog would return it; lib/util.js is what
    // must be stored.
    props->grid()->ChangePropertyValue(props->Row("src"), wxString::FromUTF8((folder / c.file).string()));
    PumpEvents();
    EXPECT_EQ(code->GetText("src"), c.file);
    // Line ends are brought to a bare line feed on loading: the first case has CR LF in the file
    // and LF in the script. The other contents must arrive unchanged.
    EXPECT_EQ(code->GetText("script"), c.content == "function util() {}\r\n" ? "function util() {}\n" : c.content);
    EXPECT_EQ(code->GetText("language"), c.language) << c.file;
    EXPECT_EQ(Shown("language"), c.language) << c.file;  // the grid heard the language change
  }

  // A file that is not UTF-8 is refused with a message; nothing changes.
  { std::ofstream(folder / "latin1.js", std::ios::binary) << "var s = '\xe9t\xe9';"; }
  props->grid()->ChangePropertyValue(props->Row("src"), wxString::FromUTF8((folder / "latin1.js").string()));
  PumpEvents();
  // The record was not emptied in this test, so a count of one also shows that the three loads
  // above raised no message.
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_NE(ModalAnswers::Get().shown[0].text.find("not UTF-8"), std::string::npos);
  // Path and script are checked together: the file must be judged before either is written, or the
  // path would point to one file and the script come from another.
  EXPECT_EQ(code->GetText("src"), "Main.bas");
  EXPECT_EQ(code->GetText("script"), "Dim a\n");

  // An emptied row writes the null value; a path outside the project stays absolute.
  props->grid()->ChangePropertyValue(props->Row("src"), wxString());
  EXPECT_EQ(code->GetText("src"), "");
  props->grid()->ChangePropertyValue(props->Row("src"), wxString("/nonexistent/elsewhere.js"));
  // The file does not exist, and the path is stored all the same.
  EXPECT_EQ(code->GetText("src"), "/nonexistent/elsewhere.js");
}

TEST_F(PropertiesPanelTest, ImageRowWritesRelativeOnlyInsideTheProjectFolder) {
  controller->select({Page()});
  PumpEvents();
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  ASSERT_EQ(folder.filename(), "Shop.kestrel");
  // The sibling's name begins with the project folder's whole name, so a plain comparison of text
  // would take it for a path inside. It has to be compared folder by folder and stay absolute.
  const std::string sibling = (folder.parent_path() / "Shop.kestrel2" / "bg.png").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {(folder / "img" / "bg.png").string(), "img/bg.png"},
      {sibling, sibling},
      {"none", ""},
  };
  for (const auto& [chosen, written] : cases) {
    props->grid()->ChangePropertyValue(props->Row("backgroundimage"), wxString::FromUTF8(chosen));
    // The word "none" stands for no image and is written as an empty value.
    EXPECT_EQ(Page()->GetText("backgroundimage"), written) << chosen;
  }
  EXPECT_EQ(fs::current_path(), fs::path(cwd_));  // resolved without changing the working folder
}

TEST_F(PropertiesPanelTest, CssButtonOpensThePopUpEditorAndGetsTheRowBack) {
  TarnObjectPtr button = AddButton();
  std::vector<PropertiesPanel::CodeEditorRequest> requests;
  // Takes the place of the real dialog and keeps the requests, so the test decides when the row is
  // given back. It has to report the opened editor itself, since the controller's record of it is
  // checked further down.
  props->openCodeEditor = [&](const PropertiesPanel::CodeEditorRequest& r) {
    controller->PopupEditorOpened();
    requests.push_back(r);
  };
  ClickRowButton("style");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].caption, button->Id() + ".style");
  EXPECT_EQ(requests[0].real_name, "style");
  EXPECT_EQ(requests[0].language, "");
  EXPECT_EQ(requests[0].selection.size(), 1u);
  // The row is locked while the pop-up editor has its value, so that the two cannot be edited side
  // by side.
  EXPECT_FALSE(props->Row("style")->IsEnabled());
  requests[0].giveBack();
  EXPECT_TRUE(props->Row("style")->IsEnabled());

  // After a rebuild the editor leaves the new row alone.
  ClickRowButton("style");
  ASSERT_EQ(requests.size(), 2u);
  controller->select({Form1()});
  controller->select({button});
  PumpEvents();
  // Building the rows anew also ends the controller's record of an open pop-up editor, even though
  // this request has not given its row back yet.
  EXPECT_FALSE(controller->PopupEditorOpen());
  // The request belongs to a row that is gone. Giving it back late must do no harm to the new row
  // of the same name.
  requests[1].giveBack();
  EXPECT_TRUE(props->Row("style")->IsEnabled());
}

TEST_F(PropertiesPanelTest, TextEditorFocusSuspendsTheAccelerators) {
  TarnObjectPtr button = AddButton();
  // The frame gets a table with Ctrl+C, a key the text editor needs for itself, so that there is
  // something to suspend and to restore.
  frame->SetAcceleratorTable(
      wxAcceleratorTable(1, std::vector<wxAcceleratorEntry>{{wxACCEL_CTRL, 'C', wxID_COPY}}.data()));
  FocusEditor("value");
  EXPECT_TRUE(controller->accelerators_disabled());
  props->grid()->ClearSelection();  // the editor goes, and with it the focus
  PumpEvents(5);
  EXPECT_FALSE(controller->accelerators_disabled());

  FocusEditor("value");
  EXPECT_TRUE(controller->accelerators_disabled());
  // The second way to lose the editor: the rows are rebuilt while it still has the focus, and the
  // accelerators must come back here as well.
  controller->select({Form1()});
  PumpEvents(5);
  EXPECT_FALSE(controller->accelerators_disabled());
  // The flag alone would not show that the frame got a working table back.
  EXPECT_TRUE(frame->GetAcceleratorTable()->IsOk());
}

TEST_F(PropertiesPanelTest, RowSelectionSendsTheRowHelp) {
  AddButton();
  FocusEditor("value");
  EXPECT_EQ(helpPanel->label()->GetLabelText(), "value");
  EXPECT_NE(helpPanel->description()->ToText().Find("Text on the button."), wxNOT_FOUND);
  // The controller holds the focused view as a plain pointer, so the panel's address is compared;
  // clicking a row must make the panel that view.
  EXPECT_EQ(controller->GetFocus(), static_cast<void*>(props));
}

}  // namespace
}  // namespace kestrel::test
