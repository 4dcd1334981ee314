// The project object model: values, ids, the tree, loading records.
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "model/exception/Errors.h"
#include "model/object/TarnObject.h"

namespace kestrel {
namespace {

using test::FakeHost;
using test::LogCapture;

// Objects are made through the loader instead of directly, so the tests here also exercise
// loadobject. The palette is fresh for each test, so classes added or changed in one do not reach
// another; the fake host keeps the message boxes for checking.
class ObjectModel : public ::testing::Test {
 protected:
  Palette pal = Palette::WithBuiltins();
  FakeHost host;

  // Copies the values, adds the type under "!type" and hands the record to loadobject. EXPECT_TRUE
  // marks a failed load but does not stop, so the empty pointer still goes back to the caller.
  TarnObjectPtr Make(const std::string& type, const Json& values = Json::object()) {
    Json rec = values;
    rec["!type"] = type;
    auto o = TarnLoader::loadobject(rec, pal, &host);
    EXPECT_TRUE(o) << type;
    return o;
  }
  TarnObjectPtr WithId(const std::string& type, const std::string& id) { return Make(type, {{"id", id}}); }
};

TEST_F(ObjectModel, BuiltinKindsAndValueMapOrder) {
  // "_beta" is the shadow of beta, a description kept on the class: it is missing from the
  // object's keys below.
  pal.Add(PaletteClass::Make("Thing", {pal.Find("TarnWidget")},
                             {{"zeta", 1}, {"Alpha", "a"}, {"beta", Json::array()}, {"_beta", {{"type", "str"}}}}));
  auto o = Make("Thing", {{"zz_extra", 5}, {"beta", {1}}, {"aa_extra", 6}});
  EXPECT_TRUE(std::dynamic_pointer_cast<TarnWidget>(o));
  std::vector<std::string> keys;
  for (auto it = o->Values().begin(); it != o->Values().end(); ++it) keys.push_back(it.key());
  // _uuid, then defaults by code point (capitals first), then record-only names in record order.
  EXPECT_EQ(keys, (std::vector<std::string>{"_uuid", "Alpha", "beta", "cached_js", "cached_js_script_hash",
                                            "children", "expanded_pmp", "id", "script", "zeta", "zz_extra",
                                            "aa_extra"}));
  EXPECT_EQ(o->Uuid().size(), 32u);
  EXPECT_EQ(o->Uuid().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(o->Type(), "Thing");
  EXPECT_EQ(o->GetProperty("beta"), Json({1}));

  // A value missing from the map reads its class default.
  o->RemoveValue("zeta");
  EXPECT_EQ(o->GetProperty("zeta"), 1);
  EXPECT_EQ(o->GetProperty("_shorthelp"), "TarnObject");
  EXPECT_TRUE(o->GetProperty("nothing").is_null());
  EXPECT_FALSE(o->HasProperty("nothing"));
}

// An event is a name whose shadow has type js and for which the object holds a value. Clicker has
// a shadow for onhover but no default, so a plain Clicker lists onclick alone, and onhover joins
// once a record stores "go()". Subclicker adds ondrop to what it inherits.
TEST_F(ObjectModel, EventPropertiesAreTheClassEventsTheObjectHas) {
  auto base = PaletteClass::Make("Clicker", {pal.Find("TarnWidget")},
                                 {{"onclick", ""}, {"_onclick", {{"type", "js"}}},
                                  {"_onhover", {{"type", "js"}}},  // an event without a default
                                  {"title", ""}, {"_title", {{"type", "str"}}},
                                  {"_cached_js", {{"type", "js"}}}});
  pal.Add(base);
  pal.Add(PaletteClass::Make("Subclicker", {base}, {{"ondrop", ""}, {"_ondrop", {{"type", "js"}}}}));
  const auto events = [&](const TarnObjectPtr& o) {
    std::vector<std::string> out;
    for (const auto& e : o->EventProperties())
      if (e.rfind("on", 0) == 0) out.push_back(e);
    return out;
  };
  EXPECT_EQ(events(Make("Clicker")), (std::vector<std::string>{"onclick"}));
  EXPECT_EQ(events(Make("Clicker", {{"onhover", "go()"}})), (std::vector<std::string>{"onclick", "onhover"}));
  EXPECT_EQ(events(Make("Subclicker")), (std::vector<std::string>{"onclick", "ondrop"}));
  for (const auto& e : Make("Clicker")->EventProperties()) {
    // cached_js has a js shadow and a stored default, yet it must not count as an event.
    EXPECT_NE(e, "cached_js");
    EXPECT_NE(e, "title");
  }
  // A shadow set later counts for objects that exist already.
  auto o = Make("Clicker", {{"onkey", "k()"}});
  base->SetAttribute("_onkey", {{"type", "js"}});
  EXPECT_EQ(events(o), (std::vector<std::string>{"onclick", "onkey"}));
}

// Defaults are looked up when an object is made, through the whole chain of bases, so a change to
// Base reaches a Derived made later without touching Derived itself.
TEST_F(ObjectModel, AttributesSetOnAClassReachObjectsMadeAfterwards) {
  auto base = PaletteClass::Make("Base", {pal.Find("TarnWidget")}, {{"size", 1}});
  pal.Add(base);
  pal.Add(PaletteClass::Make("Derived", {base}, Json::object()));
  EXPECT_FALSE(Make("Derived")->HasStoredValue("colour"));
  EXPECT_FALSE(base->HasExternalShadow("size"));

  base->SetAttribute("colour", "red");
  base->SetAttribute("_size", {{"external", {"{id}.txt"}}});
  auto o = Make("Derived", {{"size", 2}});
  EXPECT_EQ(o->GetProperty("colour"), "red");
  EXPECT_EQ(o->GetProperty("size"), 2);
  EXPECT_TRUE(pal.Find("Derived")->HasExternalShadow("size"));
  // A default changed in place is copied as it now is.
  *base->FindAttributeMutable("colour") = "blue";
  // A set of defaults remembered for Derived would still give red here, so any such memory has to
  // notice writes through the mutable pointer too.
  EXPECT_EQ(Make("Derived")->GetProperty("colour"), "blue");
}

TEST_F(ObjectModel, ListAndMapDefaultsAreCopiedPerObject) {
  pal.Add(PaletteClass::Make("Proj", {pal.Find("TarnProject")},
                             {{"libraries", Json::array()}, {"opts", {{"a", Json::array()}}}}));
  auto a = Make("Proj");
  auto b = Make("Proj");
  // These writes go into the first object's own copies. Had both objects shared one list with the
  // class, the second object and the class default would show jQuery as well.
  a->MutableValues()["libraries"].push_back("jQuery");
  a->MutableValues()["opts"]["a"].push_back(1);
  a->append_child(Make("TarnPage"));
  EXPECT_EQ(b->GetProperty("libraries"), Json::array());
  EXPECT_EQ(b->GetProperty("opts"), Json({{"a", Json::array()}}));
  EXPECT_TRUE(b->Children().empty());
  EXPECT_EQ(pal.Find("Proj")->GetAttribute("libraries"), Json::array());
}

TEST_F(ObjectModel, PageIdsUniqueIdAndLastId) {
  struct Case {
    std::string filename;   // project file name ("" none)
    std::vector<std::string> ids;  // ids of forms under the page
    std::string wanted;
    bool increment;
    // Empty when the wanted id is taken and no increment is asked for.
    std::string unique;     // UniqueId asked of the project
    std::string prefix;
    // The highest number that follows the prefix as plain digits up to the end of an id, or 0 if
    // there is none.
    long long last;         // LastId(prefix) of the project
    // In the first case UniqueId puts an underscore before the digit, giving _2048_game, while the
    // page id has the digit replaced, giving _048_game.
    std::string pageId;     // computed id of the page
  };
  // Button1, Button7 and Button give 7, so the next is Button8. Button07 counts as 7, Button1a not
  // at all, and a number too long to hold is passed over, so B5 leads to B6. A wanted Form1 with
  // increment gets its number behind the whole name: no id is Form1 plus digits, so 1 is added and
  // the result is Form11. The file name loses its folder, .project and .tlx, and a remaining dot
  // turns into an underscore, so a.project.tlx.bak gives a_bak.
  const std::vector<Case> cases = {
      {"/p/2048-game.project", {}, "2048-game", false, "_2048_game", "Form", 0, "_048_game"},
      {"Shop.project", {}, "Form", true, "Form1", "Form", 0, "Shop"},
      {"Shop.project", {"Button1", "Button7", "Button"}, "Button", true, "Button8", "Button", 7, "Shop"},
      {"Shop.project", {"Button07", "Button1a", "Button"}, "Button", true, "Button8", "Button", 7, "Shop"},
      {"Shop.project", {"Button1a", "Button"}, "x", false, "x", "Button", 0, "Shop"},
      {"Shop.project", {"Form1"}, "Form1", false, "", "Form1", 0, "Shop"},
      {"Shop.project", {"Form1"}, "Form1", true, "Form11", "Form", 1, "Shop"},
      {"Shop.project", {}, "my-file.js", false, "my_file_js", "", 0, "Shop"},
      {"Shop.project", {}, "1st form", false, "_1st_form", "", 0, "Shop"},
      {"Shop.project", {}, "-a", false, "_-a", "", 0, "Shop"},
      {"Shop.project", {"B99999999999999999999999", "B5"}, "B", true, "B6", "B", 5, "Shop"},
      // The page's computed id counts as taken; its stored id does not.
      {"Shop.project", {}, "Shop", false, "", "", 0, "Shop"},
      {"Shop.project", {}, "Stored", false, "Stored", "", 0, "Shop"},
      {"old.tlx", {}, "x", false, "x", "", 0, "old"},
      {"a.project.tlx.bak", {}, "x", false, "x", "", 0, "a_bak"},
      {"café.project", {}, "x", false, "x", "", 0, "café"},
      {".project", {}, "x", false, "x", "", 0, ""},
      {"", {}, "Stored", false, "Stored", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filename + " / " + c.wanted);
    auto project = Make("TarnProject", {{"filename", c.filename}});
    auto page = Make("TarnPage", {{"id", "Stored"}});
    // The page needs its parent first: its computed id comes from the project's file name, while
    // "Stored" remains in the value map.
    project->append_child(page);
    for (const auto& id : c.ids) page->append_child(WithId("TarnForm", id));
    EXPECT_EQ(page->Id(), c.pageId);
    EXPECT_EQ(project->UniqueId(c.wanted, c.increment), c.unique);
    EXPECT_EQ(project->LastId(c.prefix), c.last);
  }
  EXPECT_THROW(Make("TarnProject")->UniqueId(""), std::invalid_argument);
}

TEST_F(ObjectModel, NewIdsFollowIdsThatMovedInTheValueMap) {
  auto project = Make("TarnProject", {{"filename", "Shop.project"}});
  auto page = Make("TarnPage", {});
  project->append_child(page);
  auto form = WithId("TarnForm", "Form4");
  page->append_child(form);
  EXPECT_EQ(project->LastId("Form"), 4);
  // Entries before the id go and come: the id sits elsewhere in the map.
  const std::string first = form->Values().begin().key() == "id" ? std::next(form->Values().begin()).key()
                                                                  : form->Values().begin().key();
  form->RemoveValue(first);
  EXPECT_EQ(project->LastId("Form"), 4);
  // With id gone and the other key stored again, a remembered position would point at a different
  // entry; LastId must find no id here and give 0.
  form->RemoveValue("id");
  form->StoreValue(first, "back");
  EXPECT_EQ(project->LastId("Form"), 0) << "no stored id";
  form->StoreValue("id", "Form9");
  EXPECT_EQ(project->LastId("Form"), 9);
  EXPECT_EQ(project->UniqueId("Form9"), "");

  // Asked again and again, for several prefixes, as objects deep down change.
  auto grid = WithId("TarnForm", "Grid1");
  form->append_child(grid);
  auto label = WithId("TarnForm", "Label5");
  grid->append_child(label);
  EXPECT_EQ(project->LastId("Label"), 5);
  EXPECT_EQ(project->LastId("Form"), 9);
  label->StoreValue("id", "Label8");
  EXPECT_EQ(project->LastId("Label"), 8);
  EXPECT_EQ(project->LastId("Grid"), 1);
  // The label sits two levels below the form, and its removal must still show at the project, or
  // Label would stay at 8. The local pointer keeps the label alive to be added again below.
  grid->delete_child(*label);
  EXPECT_EQ(project->LastId("Label"), 0);
  form->append_child(label);
  EXPECT_EQ(project->LastId("Label"), 8);
}

TEST_F(ObjectModel, PageIdWritesAreIgnoredAndStoredIdStays) {
  auto page = Make("TarnPage", {{"id", "Stored"}});
  EXPECT_EQ(page->Id(), "");  // no parent yet
  auto project = Make("TarnProject", {{"filename", "/x/Shop.project"}});
  project->append_child(page);
  page->SetProperty("id", "Other");
  EXPECT_EQ(page->Id(), "Shop");
  EXPECT_EQ(*page->StoredValue("id"), "Stored");
  // A new page has no stored id: LastId and UniqueId pass it over.
  auto fresh = Make("TarnPage");
  EXPECT_FALSE(fresh->HasStoredValue("id"));
  auto p2 = Make("TarnProject", {{"filename", "Form3.project"}});
  p2->append_child(fresh);
  // The computed id is Form3, yet the 3 does not count: LastId goes by stored ids.
  EXPECT_EQ(p2->LastId("Form"), 0);
  // The project itself has the default id "!Undefined", stored.
  EXPECT_EQ(p2->Id(), "!Undefined");
}

// A node comes before its children, and a whole subtree before the next sibling: W1 and W2 follow
// F1 ahead of F2.
TEST_F(ObjectModel, WalkIsDepthFirstPreOrder) {
  auto project = WithId("TarnProject", "Pr");
  auto page = WithId("TarnPage", "P");
  auto f1 = WithId("TarnForm", "F1");
  auto f2 = WithId("TarnForm", "F2");
  auto c = WithId("TarnCode", "C");
  project->append_child(page);
  page->append_child(f1);
  f1->append_child(WithId("TarnWidget", "W1"));
  f1->append_child(WithId("TarnWidget", "W2"));
  page->append_child(f2);
  page->append_child(c);
  std::vector<std::string> ids;
  // The stored id is read because a page's Id() would give the id computed from the project's file
  // name, not P.
  for (const auto& o : TarnLoader::walk_project(project)) ids.push_back(*o->StoredValue("id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"Pr", "P", "F1", "W1", "W2", "F2", "C"}));
}

TEST_F(ObjectModel, TreeLinksAndOwnership) {
  auto page = Make("TarnPage");
  auto form = Make("TarnForm");
  page->append_child(form);
  EXPECT_FALSE(form->Form());  // appending a form to the page sets no form link
  EXPECT_EQ(form->Parent(), page);

  auto box = Make("TarnWidget");
  auto inner = Make("TarnWidget");
  // The inner widget joins box before box joins a form, so the form link has to be spread down to
  // it when box is appended.
  box->append_child(inner);
  form->append_child(box);
  EXPECT_EQ(box->Form(), form);
  EXPECT_EQ(inner->Form(), form);
  auto late = Make("TarnWidget");
  box->append_child(late);  // nearest form found through the ancestors
  EXPECT_EQ(late->Form(), form);

  // is_child looks through all levels below, and an object is not its own child.
  EXPECT_TRUE(page->is_child(*inner));
  EXPECT_FALSE(inner->is_child(*inner));
  EXPECT_FALSE(inner->is_child(*page));

  form->delete_child(*box);
  EXPECT_FALSE(page->is_child(*box));
  EXPECT_THROW(form->delete_child(*box), std::invalid_argument);
}

TEST_F(ObjectModel, DetachedObjectLivesWhileHeld) {
  auto form = Make("TarnForm");
  // The weak pointer watches without keeping the widget alive; after the block the form's list is
  // its one owner.
  std::weak_ptr<TarnObject> watch;
  TarnObjectPtr clipboard;
  {
    auto w = Make("TarnWidget");
    watch = w;
    form->append_child(w);
  }
  // Takes shared ownership before the removal. Otherwise taking the child off the list would drop
  // its last owner.
  clipboard = form->Children().front();
  form->delete_child(*clipboard);
  EXPECT_FALSE(watch.expired());
  clipboard.reset();
  EXPECT_TRUE(watch.expired());
  // A child does not keep its parent alive.
  auto child = Make("TarnWidget");
  {
    auto parent = Make("TarnForm");
    parent->append_child(child);
  }
  // The parent died with its block, and the child's link to it reads as empty instead of dangling.
  EXPECT_FALSE(child->Parent());
}

// The child is taken out first and then put in at its old index plus the offset, with a negative
// index counted from the end. For a at 0 moved by -1, the rest is b, c, d and index -1 means
// before d: bcad. For b at 1 moved by -5, index -4 reaches past the front and is held at 0: bacd.
// Indexes past the end append, as with b moved by 10.
TEST_F(ObjectModel, ReorderChildFollowsListInsertRules) {
  struct Case {
    std::string child;
    long offset;
    bool toLimit;
    std::string order;
  };
  // With toLimit a negative offset brings the child to the front, a positive one to the end, and 0
  // leaves it in place.
  const std::vector<Case> cases = {
      {"b", 1, false, "acbd"},  {"b", -1, false, "bacd"}, {"b", 10, false, "acdb"},
      {"a", -1, false, "bcad"}, {"b", -5, false, "bacd"}, {"c", -9, true, "cabd"},
      {"b", 2, true, "acdb"},   {"b", 0, true, "abcd"},   {"d", 1, false, "abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child + " " + std::to_string(c.offset));
    auto parent = Make("TarnForm");
    for (std::string id : {"a", "b", "c", "d"}) parent->append_child(WithId("TarnWidget", id));
    TarnObjectPtr target;
    for (const auto& ch : parent->Children())
      if (ch->Id() == c.child) target = ch;
    parent->reorder_child(*target, c.offset, c.toLimit);
    std::string order;
    for (const auto& ch : parent->Children()) order += ch->Id();
    EXPECT_EQ(order, c.order);
  }
  auto parent = Make("TarnForm");
  EXPECT_THROW(parent->reorder_child(*Make("TarnWidget"), 1), std::invalid_argument);
}

// The middle child has a type the palette lacks: it is dropped with one box and two log lines,
// while its siblings and the form itself load. "!type" steers the load and is not stored.
TEST_F(ObjectModel, LoadKeepsUnknownKeysAndDropsUnknownTypes) {
  LogCapture logs;
  Json rec = {{"!type", "TarnForm"},
              {"id", "F1"},
              {"customKey", "kept"},
              {"children",
               {{{"!type", "TarnWidget"}, {"id", "W1"}},
                {{"!type", "Slider_jqm"}, {"id", "S1"}},
                {{"!type", "TarnWidget"}, {"id", "W2"}}}}};
  auto form = TarnLoader::loadobject(rec, pal, &host);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->GetProperty("customKey"), "kept");
  EXPECT_FALSE(form->HasStoredValue("!type"));
  ASSERT_EQ(form->Children().size(), 2u);
  EXPECT_EQ(form->Children()[1]->Id(), "W2");
  EXPECT_EQ(form->Children()[1]->Form(), form);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "This project uses a deprecated control (Slider_jqm). Please replace it in the previous "
            "version of Kestrel, then try again.");
  EXPECT_TRUE(logs.Contains("Object type \"Slider_jqm\" not included in palette"));
  EXPECT_TRUE(logs.Contains("Removing \"Slider_jqm\" object from project - no definition."));
}

TEST_F(ObjectModel, RecordsThatMakeNoObject) {
  LogCapture logs;
  EXPECT_FALSE(TarnLoader::loadobject({{"id", "x"}}, pal, &host));
  EXPECT_FALSE(TarnLoader::loadobject(Json("text"), pal, &host));
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "Invalid persist dictionary: no !type member");
  // A "children" that is not a list is a format error, not a crash.
  EXPECT_THROW(TarnLoader::loadobject({{"!type", "TarnForm"}, {"children", {{"a", 1}}}}, pal, &host),
               ProjectFormatError);
  // A record's "_uuid" (an exported form) replaces the new one.
  auto o = Make("TarnWidget", {{"_uuid", "0123456789abcdef0123456789abcdef"}});
  EXPECT_EQ(o->Uuid(), "0123456789abcdef0123456789abcdef");
}

// The call goes to the form alone, and the widget below it must read NULL_MD5 as well.
TEST_F(ObjectModel, InvalidateCacheResetsTheWholeSubtree) {
  auto form = Make("TarnForm", {{"cached_js_script_hash", "abc"}});
  auto w = Make("TarnWidget", {{"cached_js_script_hash", "def"}, {"cached_js", "x()"}});
  form->append_child(w);
  form->InvalidateCache();
  EXPECT_EQ(form->GetProperty("cached_js_script_hash"), NULL_MD5);
  EXPECT_EQ(w->GetProperty("cached_js_script_hash"), NULL_MD5);
}

// What is made of a subtree is kept while its SubtreeRevision stays: every
// change must move it, and a store of the value already held must not.
TEST_F(ObjectModel, SubtreeRevisionMovesWithEveryChangeAndOnlyThen) {
  auto form = Make("TarnForm");
  auto box = Make("TarnWidget", {{"id", "Box"}});
  auto w = Make("TarnWidget", {{"id", "W"}, {"left", 1}, {"list", {1, {{"a", 2}}}}});
  auto other = Make("TarnForm");
  form->append_child(box);
  box->append_child(w);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool moves;
  };
  // The cases build on each other, so their order matters: "fresh" is stored before it is removed,
  // and the reorder case appends a second widget and moves w behind it. The last case then removes
  // the back child, which is w itself, so a later case changing w could no longer move the form's
  // revision. Handing out the mutable map counts as a change even with nothing written, since
  // writes through the reference come after the call.
  const std::vector<Case> cases = {
      {"the same number", [&] { w->StoreValue("left", 1); }, false},
      {"the same list", [&] { w->StoreValue("list", Json::parse(R"([1, {"a": 2}])")); }, false},
      {"the same text through SetProperty", [&] { w->SetProperty("id", "W"); }, false},
      {"a removed name that was never there", [&] { w->RemoveValue("nothing"); }, false},
      {"1.0 for 1 (saved apart)", [&] { w->StoreValue("left", 1.0); }, true},
      {"a nested number", [&] { w->StoreValue("list", Json::parse(R"([1, {"a": 3}])")); }, true},
      {"a new name", [&] { w->StoreValue("fresh", "x"); }, true},
      {"a removed name", [&] { w->RemoveValue("fresh"); }, true},
      {"the mutable map handed out", [&] { w->MutableValues(); }, true},
      {"a loaded record", [&] { w->Load(Json{{"top", 3}}, pal, &host); }, true},
      {"a child reordered", [&] { box->append_child(Make("TarnWidget")), box->reorder_child(*w, 1); }, true},
      {"a child removed", [&] { box->delete_child(*box->Children().back()); }, true},
  };
  for (const auto& c : cases) {
    // Both counters are read afresh in each round; the subtree's and the global one must move
    // together or not at all.
    const std::uint64_t before = form->SubtreeRevision(), global = TarnObject::ValueRevision();
    c.change();
    EXPECT_EQ(form->SubtreeRevision() > before, c.moves) << c.what;
    EXPECT_EQ(TarnObject::ValueRevision() > global, c.moves) << c.what;
  }
  // A widget moved in from another form moves this form's revision, not by its own stamp.
  auto moved = Make("TarnWidget");
  other->append_child(moved);
  // The widget's own values stay the same from here on, so the rise checked below has to come from
  // its being appended.
  const std::uint64_t before = form->SubtreeRevision();
  other->delete_child(*moved);
  box->append_child(moved);
  EXPECT_GT(form->SubtreeRevision(), before);
  // A sibling's change leaves the form as it was.
  const std::uint64_t mine = form->SubtreeRevision();
  other->StoreValue("id", "Other");
  EXPECT_EQ(form->SubtreeRevision(), mine);
}

TEST_F(ObjectModel, TemplateVariables) {
  pal.Add(PaletteClass::Make("Pg", {pal.Find("TarnPage")},
                             {{"title", "class title"}, {"_htmltemplate", "<p/>"}, {"__hidden", 1}}));
  auto project = Make("TarnProject", {{"filename", "Shop.project"}});
  auto page = Make("Pg", {{"id", "StoredPage"}, {"title", "own title"}});
  auto form = WithId("TarnForm", "F1");
  project->append_child(page);
  page->append_child(form);
  // Appending to the page gives a form no form link, so it is set by hand for the _form check
  // below.
  form->set_form(form);
  TemplateVars vars = page->all_vars();
  // This is the stored id, not the one computed from Shop.project.
  EXPECT_EQ(vars.Find("id")->json(), "StoredPage");
  EXPECT_EQ(vars.Find("title")->json(), "own title");
  EXPECT_EQ(vars.Find("_htmltemplate")->json(), "<p/>");
  EXPECT_EQ(vars.Find("_type")->json(), "Pg");
  // Two leading underscores keep a class attribute out of the variables; one, as in _htmltemplate,
  // does not.
  EXPECT_FALSE(vars.Find("__hidden"));
  EXPECT_FALSE(vars.Find("missing"));
  auto children = vars.Find("children");
  ASSERT_TRUE(children && children->IsValueList());
  ASSERT_EQ(children->items().size(), 1u);
  EXPECT_EQ(children->items()[0].object()->TemplateMember("id")->json(), "F1");
  // The page has no form, but _form is still found, as null, unlike a missing name.
  EXPECT_TRUE(vars.Find("_form")->IsNull());
  EXPECT_TRUE(vars.Find("_parent")->IsObject());
  EXPECT_TRUE(form->all_vars().Find("_form")->IsObject());
  // Preset variables lie under the object's own.
  TemplateVars layered;
  // The object's title wins over the preset one, while _childhtml, which the object lacks, still
  // comes from the preset.
  layered.Set("title", "preset").Set("_childhtml", "kids").AddObject(page);
  EXPECT_EQ(layered.Find("title")->json(), "own title");
  EXPECT_EQ(layered.Find("_childhtml")->json(), "kids");
  auto names = page->AllVarNames();
  EXPECT_EQ(names.front(), "_uuid");
  EXPECT_NE(std::find(names.begin(), names.end(), "_htmltemplate"), names.end());
}

// Error texts name an object by type, id and uuid, never by its memory address.
TEST_F(ObjectModel, DebugTextShowsNoMemoryAddress) {
  auto o = Make("TarnWidget", {{"id", "Label1"}});
  EXPECT_EQ(o->DebugText(), "<TarnWidget Label1 " + o->Uuid() + ">");
}

}  // namespace
}  // namespace kestrel
