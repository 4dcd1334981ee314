// The editing operations, through the controller with the real work panel
// and fake side panels.
#include <functional>
#include <filesystem>
#include <gmock/gmock.h>

#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "editors/WorkPanel.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;
using namespace IDECMessages;

// Drives the controller's editing calls against a small project and checks what each one leaves
// behind: the object tree, the selection, the unsaved flag, the messages logged by the side
// panels, the boxes shown and the number of design regenerations. SetUp makes the project, takes
// its first page and that page's first form, and then empties the shared records, so that a test
// counts just its own effects. Those records keep growing, so tests with several steps reset them
// between steps. Many expectations rest on ids handed out by earlier calls in the same test, which
// makes the order of the additions part of the test.
class EditingTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    Make();
    RegisterViews();
    project = NewShop();
    page = project->Children().front();
    form = page->Children().front();
    // Whatever building the project recorded is dropped here, after the last setup call. Cleared
    // any earlier, it would be counted against the test.
    host.boxes.clear();
    log.clear();
    designRuns = 0;
  }
  // Keeps the child order, so comparing the result with a list checks the sequence of siblings as
  // well as their presence.
  std::vector<std::string> Ids(const TarnObjectPtr& parent) const {
    std::vector<std::string> out;
    for (const auto& c : parent->Children()) out.push_back(c->Id());
    return out;
  }
  TarnObjectPtr project, page, form;
};

// AddWidget has already selected the new button, which is why the status field shows 10, 20 at
// once and why the plain select that follows is a repeat. A repeat is logged as a warning and
// reaches no view.
TEST_F(EditingTest, SelectBroadcastsOnlyChangesAndShowsWidgetPositions) {
  TarnObjectPtr button = controller->AddWidget(Class("Button_jqm14"), 10, 20);
  EXPECT_EQ(frame->Status(2), "x, y: 10, 20");
  log.clear();
  LogCapture capture(log::Level::Warning);
  controller->select({button});
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(capture.Contains("Ignoring duplicate selection request."));
  // The same object with a view named is not dropped as a repeat: the request is broadcast once,
  // carrying that view.
  controller->select({button}, "Code");
  EXPECT_EQ(Count("prop:do_select:Code"), 1u);
  controller->select({form});
  EXPECT_EQ(controller->GetSelection(), Selection{form});
  // Selecting the form empties the field; left alone, it would still show the button's 10, 20.
  EXPECT_EQ(frame->Status(2), "");
}

// The two effects are independent. The unsaved flag follows real changes to the page or the form,
// while a change to the button leaves it alone. Regeneration depends on the property: theme on the
// button and manifest on the page each run the design once, title and width do not.
TEST_F(EditingTest, SetPropertyMarksContainersUnsavedAndRegeneratesForPageProperties) {
  TarnObjectPtr button = controller->AddWidget(Class("Button_jqm14"));
  struct Row {
    TarnObjectPtr object;
    std::string property;
    Json value;
    bool dirty, regenerates;
  } rows[] = {
      {page, "title", page->GetProperty("title"), false, false},  // same value
      {page, "title", "Shop!", true, false},
      {button, "left", 40, false, false},
      {button, "theme", "b", false, true},
      {page, "manifest", "a.txt", true, true},
      {form, "width", 400, true, false},
      {form, "Theme", "b", true, false},  // names are compared exactly
  };
  for (const auto& r : rows) {
    // Every row needs a fresh start, because the flag and the counter would carry over: after the
    // title row the flag would still be set when the button's left is checked.
    controller->MarkClean();
    designRuns = 0;
    log.clear();
    controller->set_property({r.object}, r.property, r.value);
    EXPECT_EQ(controller->OwnDirty(), r.dirty) << r.property;
    EXPECT_EQ(designRuns, r.regenerates ? 1 : 0) << r.property;
    EXPECT_EQ(Count("prop:update_property:" + r.property), 1u) << "broadcast even without a change";
    EXPECT_EQ(r.object->GetProperty(r.property), r.value);
  }
  log.clear();
  // With no objects there is nothing to change and nothing to announce, so not even the otherwise
  // unconditional broadcast goes out.
  controller->set_property({}, "title", "x");
  EXPECT_TRUE(log.empty());
}

// A new widget takes the highest number in use plus one and leaves gaps unfilled: with Button1 and
// Button7 present the next is Button8, not Button2.
TEST_F(EditingTest, AddWidgetGivesUniqueIdsAndCopiesAKeptOrCopyId) {
  controller->AddWidget(Class("Button_jqm14"));
  TarnObjectPtr second = controller->AddWidget(Class("Button_jqm14"));
  controller->set_property({second}, "id", "Button7");
  EXPECT_EQ(controller->AddWidget(Class("Button_jqm14"))->Id(), "Button8");

  // Hands over a finished object instead of a class, so its own id is the starting point. A free
  // id is kept; a taken one gets Copy appended, and later copies of the same id are numbered from
  // 1.
  auto copy = [&](const std::string& id) {
    auto o = TarnObject::Create(Class("Button_jqm14"));
    o->SetProperty("id", id);
    return controller->AddWidget(o)->Id();
  };
  EXPECT_EQ(copy("Fresh"), "Fresh");
  EXPECT_EQ(copy("Button1"), "Button1Copy");
  EXPECT_EQ(copy("Button1"), "Button1Copy1");
  EXPECT_EQ(copy("Button1"), "Button1Copy2");
  EXPECT_EQ(Ids(form), (std::vector<std::string>{"Button1", "Button7", "Button8", "Fresh", "Button1Copy",
                                                 "Button1Copy1", "Button1Copy2"}));
  // Indexed after the form's other children.
  auto& index = controller->Index();
  EXPECT_EQ(index.back()->Id(), "Button1Copy2");
  // GetInfo answers with the object itself while it is indexed; the delete test relies on the null
  // it gives afterwards.
  EXPECT_EQ(controller->GetInfo(form->Children().front()), form->Children().front());
}

// The direct parent decides. The box sits on the form and keeps its left of 5, while the button
// inside the relative box loses the requested 30, 40 and gets auto for both coordinates.
TEST_F(EditingTest, FlowingContainersTakeAutoPositions) {
  TarnObjectPtr box = controller->AddWidget(Class("Container"), 5, 6);
  controller->set_property({box}, "position", "relative");
  TarnObjectPtr inside = controller->AddWidget(Class("Button_jqm14"), 30, 40, false, box);
  EXPECT_EQ(inside->GetProperty("top"), "auto");
  EXPECT_EQ(inside->GetProperty("left"), "auto");
  EXPECT_EQ(inside->Parent(), box);
  EXPECT_EQ(box->GetProperty("left"), 5) << "an absolute form keeps positions";
}

// Two widgets of one framework raise no box. The first one of another does, and the text names the
// newcomer before the widget it clashes with. The box is just a warning, so the widget still ends
// up on the form.
TEST_F(EditingTest, MixingFrameworksWarnsOnceAndStillAdds) {
  controller->AddWidget(Class("Button_jqm14"));
  controller->AddWidget(Class("Button_jqm14"));
  EXPECT_TRUE(host.boxes.empty());
  TarnObjectPtr bs = controller->AddWidget(Class("Button_bs4"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Warning: Mixing frameworks will cause appearance issues. Button_bs4 vs Button_jqm14");
  EXPECT_EQ(bs->Parent(), form);
}

// Both states make AddWidget return null, so callers have to check the result. Going back to 100
// lifts the zoom refusal, and the refused attempt used up no number: the first accepted button is
// Button1.
TEST_F(EditingTest, LockedAndZoomedFormsRefuseNewWidgets) {
  controller->Message(nullptr, MSG_ZOOM, MessageArgs(Json::array({150})));
  EXPECT_EQ(controller->AddWidget(Class("Button_jqm14")), nullptr);
  controller->Message(nullptr, MSG_ZOOM, MessageArgs(Json::array({100})));
  TarnObjectPtr button = controller->AddWidget(Class("Button_jqm14"));
  ASSERT_TRUE(button);
  controller->set_property({form}, "locked", "true");
  EXPECT_EQ(controller->AddWidget(Class("Button_jqm14")), nullptr);
  // The lock covers deletion as well. This call accounts for the second "Form locked!" box, and
  // Button1 is still there at the end.
  controller->delete_({button});
  std::vector<std::string> texts;
  for (const auto& b : host.boxes) texts.push_back(b.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Cannot add to a zoomed form!", "Form locked!", "Form locked!"}));
  EXPECT_EQ(Ids(form), std::vector<std::string>{"Button1"});
}

// Deleting is one operation however many widgets are passed: two buttons give one broadcast and
// one design run, and the selection falls back to their form. Lifetime is checked with a weak
// pointer, which needs the strong references to be given up one by one.
TEST_F(EditingTest, DeleteRemovesEverythingOnceAndHeldObjectsStayAlive) {
  TarnObjectPtr a = controller->AddWidget(Class("Button_jqm14"));
  TarnObjectPtr b = controller->AddWidget(Class("Button_jqm14"));
  controller->MarkClean();
  designRuns = 0;
  log.clear();
  std::weak_ptr<TarnObject> watch = a;
  controller->CopyToClipboard({a});
  LogCapture capture(log::Level::Warning);
  controller->delete_({a, b});
  // Drops the test's own reference; otherwise the weak pointer could not expire whatever the
  // controller did.
  a.reset();
  EXPECT_TRUE(form->Children().empty());
  EXPECT_EQ(controller->GetInfo(b), nullptr);
  EXPECT_EQ(designRuns, 1);
  EXPECT_EQ(Count("prop:do_delete"), 1u);
  EXPECT_EQ(prop->deleted.size(), 2u);
  EXPECT_TRUE(capture.Contains("Ignoring duplicate selection request.")) << "the second select of the form";
  EXPECT_EQ(controller->GetSelection(), Selection{form});
  EXPECT_TRUE(controller->OwnDirty());
  // The views receive the objects in the order in which they were passed.
  EXPECT_EQ(prop->deleted[1], b);
  // The fake views record shared pointers to what they were told about. Those records have to go
  // before the weak pointer can say anything about the clipboard.
  for (FakeView* v : {proj, prop, help, tool}) {
    v->deleted.clear();
    v->selections.clear();
  }
  EXPECT_FALSE(watch.expired()) << "the clipboard still holds the deleted widget";
  // Copying an empty selection replaces the clipboard's content, which releases the last reference
  // to the deleted button.
  controller->CopyToClipboard({});
  EXPECT_TRUE(watch.expired());

  // The project and its page are never deleted; nothing is the world.
  log.clear();
  controller->delete_({page});
  // The project being listed beside its page changes nothing: the whole request is refused and no
  // delete message goes out. The empty list after it is refused too, but leaves a warning in the
  // log.
  controller->delete_({project, page});
  controller->delete_({});
  EXPECT_EQ(Count("prop:do_delete"), 0u);
  EXPECT_EQ(project->Children().front(), page);
  EXPECT_TRUE(capture.Contains("Something just tried to delete the world!  Logging stack:"));
}

// Forms are numbered like widgets, from the highest number in use: once Form2 is renamed to Form3,
// the next is Form4.
TEST_F(EditingTest, AddFormTakesTheNextNumberAndThePageSize) {
  TarnObjectPtr second = controller->AddForm(Class("Form"));
  EXPECT_EQ(second->Id(), "Form2");
  controller->set_property({second}, "id", "Form3");
  // The size text is split at the x: 1024 becomes the new form's width and 768 its height. It is
  // read when a form is added, so it has to be set before the call.
  page->SetProperty("defaultformsize", "1024x768xR");
  TarnObjectPtr fourth = controller->AddForm(Class("Form"));
  EXPECT_EQ(fourth->Id(), "Form4");
  EXPECT_EQ(fourth->GetProperty("width"), 1024);
  EXPECT_EQ(fourth->GetProperty("height"), 768);
  EXPECT_EQ(fourth->GetProperty("position"), "static");
  EXPECT_EQ(controller->GetSelection(), Selection{fourth});
  EXPECT_EQ(controller->current_view(), "Design");

  // An imported form and its children give up taken ids.
  controller->AddWidget(Class("Button_jqm14"));
  auto imported = TarnObject::Create(Class("Form"));
  imported->SetProperty("id", "Form1");
  auto child = TarnObject::Create(Class("Button_jqm14"));
  child->SetProperty("id", "Button1");
  imported->append_child(child);
  controller->AddForm(Class("Form"), imported);
  // A taken id in an imported form gets a number appended to the whole id, so Form1 becomes
  // Form11, unlike the Copy suffix of a pasted widget. The child follows the same rule, and it
  // must be indexed too, or GetInfo would not find it.
  EXPECT_EQ(imported->Id(), "Form11");
  EXPECT_EQ(child->Id(), "Button11");
  EXPECT_EQ(controller->GetInfo(child), child);
}

// The design folder is made anew when the set of files it needs changes, not on each edit. A
// second jQuery Mobile button needs nothing that the first did not bring, and deleting one of the
// two leaves the files in use; the first arrival and the last removal do change the set.
TEST_F(EditingTest, WidgetEditsRemakeTheDesignFolderOnlyWhenItsFilesChange) {
  // Makes a folder to start from. Without one the very first edit would cause a run, and the first
  // row could not expect none.
  controller->RegenerateDesign();
  const std::string first = project->GetText("_tempdir");
  ASSERT_FALSE(first.empty());
  designRuns = 0;
  // Each step: what it does, whether a new folder is made.
  TarnObjectPtr a, b, c;
  // The rows are steps of one story and not independent cases: the lambdas share a, b and c by
  // reference, and the deletions need the buttons that earlier rows created. Reordering them
  // changes the results.
  struct Row {
    const char* what;
    std::function<void()> step;
    bool remade;
  } rows[] = {
      {"a button without required files", [&] { a = controller->AddWidget(Class("Button_bs4")); }, false},
      {"the first jQuery Mobile button", [&] { b = controller->AddWidget(Class("Button_jqm14")); }, true},
      {"a second one", [&] { c = controller->AddWidget(Class("Button_jqm14")); }, false},
      {"one of them deleted", [&] { controller->delete_({c}); }, false},
      {"the last one deleted", [&] { controller->delete_({b}); }, true},
  };
  for (const auto& r : rows) {
    designRuns = 0;
    r.step();
    EXPECT_EQ(designRuns, r.remade ? 1 : 0) << r.what;
  }
  TarnObjectPtr extra = controller->AddForm(Class("Form"));
  designRuns = 0;
  controller->delete_({extra});
  EXPECT_EQ(designRuns, 1) << "a form deleted: more than a form's page may change";
  EXPECT_NE(project->GetText("_tempdir"), first);
  // Without a design folder yet, an edit makes one.
  project->StoreValue("_tempdir", "");
  designRuns = 0;
  // This is the kind of button that caused no run in the first row, so the single run seen here
  // comes from the missing folder alone.
  controller->AddWidget(Class("Button_bs4"), 0, 0, false, form);
  EXPECT_EQ(designRuns, 1);
  EXPECT_FALSE(project->GetText("_tempdir").empty());
}

// The extension decides, whatever its case: lib/util.JS is JavaScript. An extension outside the
// known ones gives Other, while an empty path falls back to JavaScript.
TEST_F(EditingTest, AddCodeChoosesTheLanguageFromTheSourcePath) {
  struct Row {
    std::string src, language;
  } rows[] = {{"lib/util.JS", "JavaScript"}, {"data.json", "Other"}, {"script.bas", "BASIC"},
              {"old.cod", "BASIC"},          {"api.php", "PHP"},     {"", "JavaScript"}};
  for (const auto& r : rows) {
    controller->MarkClean();
    TarnObjectPtr code = controller->AddCode(Class("Code"), "CodeFile", "", r.src);
    EXPECT_EQ(code->GetProperty("language"), r.language) << r.src;
    EXPECT_EQ(code->Id(), "CodeFile") << "code module ids are not compared with each other";
    EXPECT_TRUE(controller->OwnDirty());
    EXPECT_EQ(controller->GetSelection(), Selection{code});
  }
  // Module ids are still compared with those of other objects: Form1 is taken by the form, so the
  // module becomes Form11.
  EXPECT_EQ(controller->AddCode(Class("Code"), "Form1")->Id(), "Form11");
  EXPECT_EQ(controller->current_view(), "Code");
}

// The unsaved flag follows the list and not the call. Adding a library twice or removing one that
// is not listed leaves the project clean, and an unknown name is not added at all. None of these
// calls runs the design.
TEST_F(EditingTest, LibrariesChangeTheProjectOnlyWhenTheListChanges) {
  controller->MarkClean();
  controller->AddLibrary("jQuery");
  EXPECT_TRUE(controller->OwnDirty());
  controller->MarkClean();
  controller->AddLibrary("jQuery");
  controller->RemoveLibrary("Not listed");
  EXPECT_FALSE(controller->OwnDirty());
  controller->AddLibrary("Made up");
  EXPECT_EQ(controller->GetLibraries(), std::vector<std::string>{"jQuery"});
  controller->RemoveLibrary("jQuery");
  EXPECT_TRUE(controller->GetLibraries().empty());
  EXPECT_EQ(designRuns, 0);
}

// The first child cannot move up and the last cannot move down. Such a move is dropped without
// marking the project unsaved, so the order stays Button1, Button2.
TEST_F(EditingTest, ModifyMovesAmongSiblingsWithoutWrapping) {
  TarnObjectPtr a = controller->AddWidget(Class("Button_jqm14"));
  TarnObjectPtr b = controller->AddWidget(Class("Button_jqm14"));
  controller->MarkClean();
  controller->Modify(proj, "moveup", a);
  controller->Modify(proj, "movedn", b);
  EXPECT_EQ(Ids(form), (std::vector<std::string>{"Button1", "Button2"}));
  EXPECT_FALSE(controller->OwnDirty());
  // The source panel matters as well: the same request that succeeds from proj further down has no
  // effect when it comes from help.
  controller->Modify(help, "movedn", a);  // not a source that may move
  EXPECT_EQ(Ids(form), (std::vector<std::string>{"Button1", "Button2"}));
  LogCapture capture(log::Level::Warning);
  controller->Modify(proj, "sideways", a);
  EXPECT_TRUE(capture.Contains("Invalid modify from PMP"));
  controller->Modify(proj, "movedn", a);
  EXPECT_EQ(Ids(form), (std::vector<std::string>{"Button2", "Button1"}));
  EXPECT_TRUE(controller->OwnDirty());
  // A successful move leaves the moved widget selected, although b was the last one added.
  EXPECT_EQ(controller->GetSelection(), Selection{a});
}

// The two sets differ on purpose in what they cover. Plain ids leave out code modules, but event
// ids, built as object id, underscore and property, include them: Helpers is missing from the
// first while Helpers_script is in the second. Not every property counts as an event, as cached_js
// shows.
TEST_F(EditingTest, IdSetsSkipCodeModulesAndNameEveryEventProperty) {
  controller->AddWidget(Class("Button_jqm14"));
  controller->AddCode(Class("Code"), "Helpers");
  auto ids = controller->GetObjIds();
  EXPECT_TRUE(ids.count("Form1") && ids.count("Button1") && ids.count("Shop"));
  EXPECT_FALSE(ids.count("Helpers"));
  auto events = controller->GetObjEventIds();
  EXPECT_TRUE(events.count("Form1_script"));
  EXPECT_TRUE(events.count("Form1_onshow"));
  EXPECT_TRUE(events.count("Helpers_script"));
  EXPECT_FALSE(events.count("Form1_cached_js"));
}

TEST_F(EditingTest, WikiPagesAreLocalElseAnEncodedSearch) {
  // The shipped default names no wiki: no page rather than a bare path.
  settings->helpWiki = "";
  EXPECT_EQ(controller->get_wiki_page("button"), "");
  host.boxes.clear();
  controller->open_wiki_page("button");  // no page: the user learns which setting is empty
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_THAT(host.boxes[0].text, ::testing::StartsWith("No address is set for this page: the setting \"helpWiki\""));
  settings->helpWiki = "https://wiki.invalid";
  // Every reserved character in the search term has to be escaped, or it would change the address:
  // & would start a new parameter, and / would read as part of a path.
  EXPECT_EQ(controller->get_wiki_page("a b&c=d/e"), "https://wiki.invalid/index.php?search=a%20b%26c%3Dd%2Fe");
  install.Write("docs/wiki/Button.html", "<p>Button</p>");
  // A local page wins over the search even though helpWiki is still set. The lower-case request
  // finds Button.html.
  EXPECT_EQ(controller->get_wiki_page("button"), "file://" + (install.path() / "docs/wiki/Button.html").string());
}

// A watcher is called with the new value itself, once per change, and the setting holds that value
// afterwards.
TEST_F(EditingTest, ChangeSettingAssignsAndTellsTheWatchers) {
  std::vector<Json> heard;
  prop->watch_setting("ide_designGrid", [&](const Json& v) { heard.push_back(v); });
  controller->change_setting("ide_designGrid", true);
  EXPECT_TRUE(settings->ide_designGrid);
  EXPECT_EQ(heard, std::vector<Json>{true});
}

TEST_F(EditingTest, RenamingAModuleQueuesItsOldFileAndSavingRewritesIt) {
  TarnObjectPtr code = controller->AddCode(Class("ExtCode"), "Mod", "x = 1");
  // The first save puts the script on disk as scripts/Mod.txt. The rename that follows then has an
  // old file to queue.
  controller->SaveCurrent();
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  ASSERT_TRUE(fs::exists(folder / "scripts" / "Mod.txt"));
  controller->set_property({code}, "id", "Mod2");
  // Renaming puts the old path on the delete queue; the next save works it off and writes the text
  // under the new name. The queue holds full paths, so the later rename does not affect them.
  EXPECT_EQ(controller->DeleteQueue(), std::vector<std::string>{(folder / "scripts" / "Mod.txt").string()});
  controller->SaveCurrent();
  EXPECT_FALSE(fs::exists(folder / "scripts" / "Mod.txt"));
  EXPECT_EQ(ReadFile(folder / "scripts" / "Mod2.txt"), "x = 1");
  controller->delete_({code});
  // With the only module deleted, this save removes its file and then the scripts folder, but
  // leaves the project file beside it alone.
  controller->SaveCurrent();
  EXPECT_FALSE(fs::exists(folder / "scripts")) << "the emptied folder goes too";
  EXPECT_TRUE(fs::exists(folder / "Shop.project"));
}

}  // namespace
}  // namespace kestrel::test
