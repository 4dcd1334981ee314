// Find and replace: the literal matcher of the stored scripts, and the
// controller's search loop over fake code views that search their texts as
// the code view does (wrap test at the start object, caret at a match's start).
#include <map>

#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "core/controller/FindPattern.h"

namespace kestrel::test {
namespace {

using Matches = std::vector<std::pair<std::size_t, std::size_t>>;

// Checks text search at two levels: the pattern class on plain strings, and the controller's loop
// that carries one request across several open or closed objects. FakeCodeWork stands in for the
// work panel and answers the controller's messages from texts held in memory, so caret, selection
// and shown object can be set and read directly. A request goes from Next through the controller
// to the fake's Find, which either selects a match, reports none so that the controller moves on,
// or recognises that the search has come round to its start. Scripts live twice, in the object and
// in the open document; do_commit and do_refresh copy between them, and ReplaceAll depends on
// both.
Matches AllMatches(const FindPattern& pattern, const std::string& text) {
  Matches out;
  for (std::size_t from = 0;;) {
    auto m = pattern.Search(text, from);
    if (!m) return out;
    out.push_back(*m);
    // Going on from the end of the match is what excludes overlaps: in "aaa" the search for "aa"
    // finds 0 to 2 and then has one letter left. An empty pattern matches nothing, so the position
    // moves forward each time round.
    from = m->second;
  }
}

// Offsets count UTF-8 bytes and not letters. Ä takes two bytes, so "ÄRGER" spans 0 to 6 and the
// second word starts at 7. Folding also brings the final sigma together with the capital one. For
// whole words, underscore and digits belong to a word but a dot does not, so in the foo_bar row
// just the match at 8 remains.
TEST(FindPatternTest, LiteralCaseAndWordRules) {
  struct Row {
    std::string text, find;
    bool matchCase, wholeWord;
    Matches expected;
  } rows[] = {
      {"a.b a+b", "a.b", false, false, {{0, 3}}},  // no character is special
      {"a.b a+b", "a+b", false, false, {{4, 7}}},
      {"Foo foo FOO", "foo", false, false, {{0, 3}, {4, 7}, {8, 11}}},
      {"Foo foo FOO", "foo", true, false, {{4, 7}}},
      {"ÄRGER ärger", "ärger", false, false, {{0, 6}, {7, 13}}},  // byte offsets, folded above 127
      {"ÄRGER ärger", "ärger", true, false, {{7, 13}}},
      {"Σίσυφος ΣΊΣΥΦΟΣ", "σίσυφος", false, false, {{0, 14}, {15, 29}}},
      {"foo foo", "foo", false, true, {{0, 3}, {4, 7}}},  // adjacent whole words both count
      {"foo_bar foo.bar xfoo foo1", "foo", false, true, {{8, 11}}},
      {"éfoo foo", "foo", false, true, {{6, 9}}},  // a letter above 127 is a word character
      {"x = 1", "", false, false, {}},
      {"aaa", "aa", false, false, {{0, 2}}},  // no overlap
  };
  for (const auto& row : rows) {
    FindPattern pattern(row.find, row.matchCase, row.wholeWord);
    EXPECT_EQ(AllMatches(pattern, row.text), row.expected) << row.text << " / " << row.find;
  }
}

// The replacement is inserted as it stands, backslashes and dollar signs included, and the search
// resumes behind it. Replacing x by xx in "x x" therefore gives two replacements and ends;
// searching the inserted text again would never finish.
TEST(FindPatternTest, ReplaceAllIsLiteralAndDoesNotSearchItsOwnText) {
  struct Row {
    std::string text, find, replace;
    bool wholeWord;
    std::string expected;
    std::size_t count;
  } rows[] = {
      {"x x", "x", "xx", false, "xx xx", 2},          {"a b", "a", "\\n\\1$0", false, "\\n\\1$0 b", 1},
      {"foo foo", "foo", "bar", true, "bar bar", 2},  {"foofoo foo", "foo", "bar", true, "foofoo bar", 1},
      {"nothing", "foo", "bar", false, "nothing", 0},
  };
  for (const auto& row : rows) {
    std::string text = row.text;
    EXPECT_EQ(FindPattern(row.find, false, row.wholeWord).ReplaceAll(text, row.replace), row.count) << row.text;
    EXPECT_EQ(text, row.expected) << row.text;
  }
}

// A work panel of code views. Each open object keeps a text, a caret and a
// selection; FindNext follows the code view's steps.
class FakeCodeWork : public IDEPanel, public IWorkPanel {
 public:
  // Positions are byte offsets into text. Equal selStart and selEnd mean that nothing is selected.
  struct Doc {
    std::string text;
    long caret = 0, selStart = 0, selEnd = 0;
    std::string view = "Code";
  };

  // Fills the table through which the controller talks to the panel. With no object shown, the
  // position, length, text and search calls answer false, which is how the controller learns that
  // there is no code view to ask.
  FakeCodeWork(wxWindow* parent, IDEController* c)
      : IDEPanel(parent, c, {}, {"TarnForm", "TarnCode", "TarnPage"}, wxSize(10, 10), "FakeCodeWork") {
    table.Add("GetCurrentPos", [this](const MessageArgs&) -> Json { return shown ? Json(Cur().caret) : Json(false); });
    table.Add("GetLength", [this](const MessageArgs&) -> Json {
      return shown ? Json(static_cast<long>(Cur().text.size())) : Json(false);
    });
    table.Add("GotoPos", [this](const MessageArgs& a) -> Json {
      // Moving the caret also collapses the selection. Find continues from the selection's edges,
      // so a stale one would send the next search off from the wrong place.
      if (shown) Cur().caret = Cur().selStart = Cur().selEnd = a.Arg(0).get<long>();
      return nullptr;
    });
    table.Add("GetSelectedText", [this](const MessageArgs&) -> Json {
      return shown ? Json(Cur().text.substr(Cur().selStart, Cur().selEnd - Cur().selStart)) : Json(false);
    });
    table.Add("FindNext", [this](const MessageArgs& a) -> Json { return Find(a.kwargs); });
    table.Add("ReplaceAll", [this](const MessageArgs& a) -> Json {
      if (!shown) return false;
      // On a design view the answer is a null value and not a count, so the caller can tell a
      // refusal from zero replacements.
      if (Cur().view == "Design") return Refuse(), Json();
      const Json& r = a.kwargs["find_message"];
      // Changes the open text alone; the object's script property keeps the old text until a
      // commit.
      return FindPattern(r["find"], r["match_case"], r["whole_word"]).ReplaceAll(Cur().text, r["replace"]);
    });
  }

  TarnObjectPtr display_object() const override { return shown; }
  void do_select(const Selection& s, const std::string& view) override {
    _selection = s;
    // The qualified call is needed: the override returns what is shown already, while the base
    // class works out the object from the selection just stored.
    TarnObjectPtr object = IDEPanel::display_object();
    if (!object) return;
    // The script is read when an object is first opened. Selecting it again keeps the document,
    // with text typed since then, so a script changed from outside is seen only after a refresh or
    // after closing the page.
    if (!docs.count(object)) {
      docs[object].text = object->GetText("script");
      order.push_back(object);
    }
    // A code module's page has only its Code view.
    if (object->Kind() == BuiltinKind::Code)
      docs[object].view = "Code";
    else if (view == "Code" || view == "Design")
      docs[object].view = view;
    shown = object;
    selects.push_back(object->Id() + ":" + view);
  }
  // Writes open texts back into the objects. No selection and an empty one both mean every open
  // document; otherwise just the listed objects are written.
  void do_commit(const OptSelection& s) override {
    for (auto& [object, doc] : docs)
      if (!s || s->empty() || InSelection(*s, object.get())) object->SetProperty("script", doc.text);
    ++commits;
  }
  // The opposite direction of do_commit, with the same rule for an empty selection. The argument
  // is kept so that tests can see which objects the controller asked to reload.
  void do_refresh(const OptSelection& s) override {
    refreshed = s ? *s : Selection{};
    for (auto& [object, doc] : docs)
      if (!s || s->empty() || InSelection(*s, object.get())) doc.text = object->GetText("script");
  }
  // An unknown method answers false, the same as a known one with nothing shown.
  Json Message(const std::string& method, const MessageArgs& args) override {
    Json answer;
    if (table.Call(method, args, answer)) return answer;
    return false;
  }

  std::vector<TarnObjectPtr> objects() const override { return order; }
  std::optional<std::string> display_view() const override {
    return shown ? std::optional<std::string>(docs.at(shown).view) : std::nullopt;
  }
  // An object without an open page has no view, which differs from being open in the Code view.
  std::optional<std::string> view_of(const TarnObject& o) const override {
    for (const auto& [object, doc] : docs)
      if (object.get() == &o) return doc.view;
    return std::nullopt;
  }
  std::optional<double> design_zoom(const TarnObject&) const override { return std::nullopt; }
  // Closes all pages but leaves the counters and the list of selections, so a test that measures
  // steps has to zero them itself.
  void Reset() override {
    docs.clear();
    order.clear();
    shown = nullptr;
  }

  // Something must be shown and still open, since at() throws for a missing entry. The handlers
  // check shown before they get here.
  Doc& Cur() { return docs.at(shown); }
  Doc& DocOf(const TarnObjectPtr& o) { return docs.at(o); }
  std::string Selected() { return Cur().text.substr(Cur().selStart, Cur().selEnd - Cur().selStart); }
  // When the shown page closes, the most recently opened of the remaining ones takes its place, or
  // none if it was the last.
  void Close(const TarnObjectPtr& o) {
    docs.erase(o);
    order.erase(std::remove(order.begin(), order.end(), o), order.end());
    if (shown == o) shown = order.empty() ? nullptr : order.back();
  }

  // Keyed by pointer, so walking the map gives no meaningful order; the order list keeps the
  // sequence of opening.
  std::map<TarnObjectPtr, Doc> docs;
  std::vector<TarnObjectPtr> order;
  TarnObjectPtr shown;
  std::vector<std::string> selects;
  Selection refreshed;
  int commits = 0;
  // Counts the calls of Find, so that a test can put a bound on the controller's loop.
  int steps = 0;
  MessageTable table;

 private:
  void Refuse() {
    _controller->Host()->MessageBox("You cannot use find and replace on forms.", "Find/Replace Error",
                                    MB_OK | MB_ICON_ERROR);
  }
  // The caret goes to the start of the match and not to its end. The wrap test compares the caret
  // with the start position, so both have to mean the same edge.
  void Select(Doc& d, std::size_t start, std::size_t end) {
    d.selStart = d.caret = static_cast<long>(start);
    d.selEnd = static_cast<long>(end);
  }
  // The last match that ends at or before `anchor`.
  static std::optional<std::pair<std::size_t, std::size_t>> Backward(const FindPattern& p, const std::string& text,
                                                                     long anchor) {
    std::optional<std::pair<std::size_t, std::size_t>> last;
    for (std::size_t from = 0;;) {
      auto m = p.Search(text, from);
      // A match may end exactly at the anchor. In "ab ab ab ab" with anchor 6, the matches 0 to 2
      // and 3 to 5 qualify, 6 to 8 ends too late, and 3 to 5 is returned.
      if (!m || static_cast<long>(m->second) > anchor) return last;
      last = m;
      // Steps on by one byte and not to the end of the match, so overlapping candidates are seen
      // too: in "aaa" the last "aa" begins at 1.
      from = m->first + 1;
    }
  }
  Json Find(const Json& kwargs) {
    ++steps;
    if (!shown) return false;
    Doc& d = Cur();
    // The refusal answers true, which ends the request; after a plain "not found" the controller
    // would go on looking elsewhere.
    if (d.view == "Design") return Refuse(), true;
    const Json& r = kwargs["find_message"];
    const Json& start = kwargs["find_start"];
    const FindPattern p(r["find"], r["match_case"], r["whole_word"]);
    const long pos = start["pos"];
    // Both parts are needed. Passing through the start object before the search has wrapped, or
    // through another object afterwards, must not end the search.
    const bool atStart = start["obj"] == shown->Uuid() && start["wrap"] == true;
    // Ends a full round: puts the caret back where the search began, tells the controller and
    // answers true so that its loop stops. A quiet request skips just the box, and a request
    // without that key counts as not quiet.
    auto passed = [&] {
      if (!r.value("quiet", false))
        _controller->Host()->MessageBox("Find passed the start of the search.", "Find Wrapped",
                                        MB_OK | MB_ICON_INFORMATION);
      d.caret = d.selStart = d.selEnd = pos;
      _controller->find_passed_start();
      return true;
    };
    if (r["dir"] == 1) {
      // Looks ahead before moving. With the start at 6 and the caret on the match at 3, the next
      // match from 4 on is at 6, which has been visited already, so the round is complete. From
      // the match at 0 the look ahead finds 3, and the search goes on.
      if (atStart && d.caret <= pos) {
        auto m = p.Search(d.text, static_cast<std::size_t>(d.caret) + 1);
        if (!m || static_cast<long>(m->first) >= pos) return passed();
      }
      // Continues behind the current match, or it would be found again: with 6 to 8 selected the
      // search starts at 8 and reaches 9. With nothing selected, selEnd equals the caret.
      d.caret = d.selStart = d.selEnd;
      auto m = p.Search(d.text, static_cast<std::size_t>(d.caret));
      if (m) Select(d, m->first, m->second);
      return m.has_value();
    }
    // The mirror image for searching upwards. With the start at 6 and the caret at 9, the previous
    // match is at 6, which is not beyond the start, so the round ends.
    if (atStart && d.caret >= pos) {
      auto m = Backward(p, d.text, d.caret);
      if (!m || static_cast<long>(m->first) <= pos) return passed();
    }
    // Anchoring at the selection's start keeps the current match out, since a candidate has to end
    // at or before it.
    auto m = Backward(p, d.text, d.selStart);
    if (m) Select(d, m->first, m->second);
    return m.has_value();
  }
};

class FindTest : public ControllerTest {
 protected:
  // Registers its own set of views, because the work role has to go to the fake panel. Its pointer
  // is kept so that tests can reach the documents.
  void SetUp() override {
    ControllerTest::SetUp();
    Make();
    proj = new FakeView(frame, controller.get(), "proj", log);
    prop = new FakeView(frame, controller.get(), "prop", log, {"TarnObject"});
    help = new FakeView(frame, controller.get(), "help", log, {"TarnObject"});
    tool = new FakeView(frame, controller.get(), "tool", log, {"TarnForm", "TarnCode", "TarnPage"});
    fake = new FakeCodeWork(frame, controller.get());
    for (auto [role, view] : std::vector<std::pair<const char*, IDEPanel*>>{
             {"proj", proj}, {"prop", prop}, {"help", help}, {"tool", tool}, {"work", fake}})
      Register(role, view);
    NewShop();
  }
  // The check that the id was kept matters because the search visits objects in id order; a
  // renamed module would change the route a test expects.
  TarnObjectPtr Code(const std::string& id, const std::string& script) {
    TarnObjectPtr code = controller->AddCode(Class("Code"), id, script);
    EXPECT_EQ(code->Id(), id);
    return code;
  }
  // Brings an object up with a known caret and no selection, so a new request starts at exactly
  // that place.
  void Show(const TarnObjectPtr& o, const std::string& view = "Code", long caret = 0) {
    controller->select({o}, view);
    fake->shown = o;  // also when the controller took it for a repeated selection
    fake->DocOf(o).caret = fake->DocOf(o).selStart = fake->DocOf(o).selEnd = caret;
  }
  // Direction 1 searches downwards and 0 upwards. Case is ignored, and the quiet key is left out,
  // so the notices appear.
  static Json Request(const std::string& find, int scope, int dir = 1, bool wholeWord = false,
                      const std::string& replace = "") {
    return Json{{"find", find}, {"replace", replace}, {"match_case", false}, {"whole_word", wholeWord},
                {"dir", dir},   {"scope", scope}};
  }
  // Without an argument an empty object is sent, which repeats the request the controller
  // remembers. Sending an equal request again also continues the running search.
  bool Next(const std::optional<Json>& r = std::nullopt) {
    return Truthy(
        controller->Message(this, IDECMessages::MSG_FIND_NEXT, MessageArgs(Json::array(), r ? *r : Json::object())));
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& b : host.boxes) out.push_back(b.text);
    return out;
  }
  FakeCodeWork* fake = nullptr;
};

constexpr int CUR = IDEController::SCOPE_CURRENT_DOC;
constexpr int OPEN = IDEController::SCOPE_OPEN_DOCS;
constexpr int ALL = IDEController::SCOPE_PROJECT;

// From Beta at 3 the search goes on through gamma, wraps to Alpha and finds the word at 6, behind
// the six bytes of the first line. Before any request there is nothing to repeat, so
// MSG_CAN_FIND_NEXT answers false until the first one has been made.
TEST_F(FindTest, AllCodeMovesToTheNextModuleByIdAndWrapsToTheFirst) {
  TarnObjectPtr a = Code("Alpha", "x = 1\nneedle\n");
  TarnObjectPtr b = Code("Beta", "nothing here\n");
  TarnObjectPtr c = Code("gamma", "y\n");  // lower case sorts after upper case
  Show(b, "Code", 3);
  EXPECT_FALSE(Truthy(controller->Message(this, IDECMessages::MSG_CAN_FIND_NEXT)));
  EXPECT_TRUE(Next(Request("NEEDLE", ALL)));
  EXPECT_EQ(fake->shown, a);
  EXPECT_EQ(fake->Selected(), "needle");
  EXPECT_EQ(fake->Cur().caret, 6);
  EXPECT_EQ(frame->Status(0), "Find reached the end of the current code.");
  EXPECT_TRUE(Truthy(controller->Message(this, IDECMessages::MSG_CAN_FIND_NEXT)));
  (void)c;

  // Again (F3, no request): nothing else anywhere, so the search comes back to
  // Beta and stops at its start with the notice.
  EXPECT_FALSE(Next());
  EXPECT_EQ(fake->shown, b);
  EXPECT_EQ(fake->Cur().caret, 3);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Find passed the start of the search."});
  EXPECT_EQ(frame->Status(0), "Ready") << "the wrap notice ends with its search";
}

TEST_F(FindTest, CurrentCodeTabWrapsWithinItsTextInBothDirections) {
  TarnObjectPtr a = Code("Alpha", "ab ab ab ab");  // matches at 0, 3, 6, 9
  // Beta holds a match too, so straying out of the current document would show up in the carets
  // and in the shown object.
  Code("Beta", "ab");
  Show(a, "Code", 6);
  std::vector<long> carets;
  for (int i = 0; i < 5; ++i) {
    Next(Request("ab", CUR, 1));
    carets.push_back(fake->Cur().caret);
  }
  // 6, 9, then round to 0 and 3, then the start again (notice, caret back at 6).
  EXPECT_EQ(carets, (std::vector<long>{6, 9, 0, 3, 6}));
  EXPECT_EQ(fake->shown, a);
  EXPECT_EQ(Boxes().size(), 1u);

  // Upwards from 6: 3, 0, then from the end of the same text: 9, then start.
  host.boxes.clear();
  Show(a, "Code", 6);
  carets.clear();
  for (int i = 0; i < 4; ++i) {
    Next(Request("ab", CUR, 0));
    carets.push_back(fake->Cur().caret);
  }
  EXPECT_EQ(carets, (std::vector<long>{3, 0, 9, 6}));
  EXPECT_EQ(fake->shown, a);
  EXPECT_EQ(Boxes().size(), 1u);
}

// The direction applies inside a text, not to the order of the objects. Delta is entered at its
// end, so of the matches at 0, 2 and 4 the last is taken; Alpha has matches as well but is not the
// next in line.
TEST_F(FindTest, UpwardsOverSeveralObjectsGoesToTheNextByIdFromItsEnd) {
  TarnObjectPtr a = Code("Alpha", "k k");
  TarnObjectPtr b = Code("Beta", "none");
  TarnObjectPtr c = Code("Delta", "k k k");
  Show(b, "Code", 2);
  EXPECT_TRUE(Next(Request("k", ALL, 0)));
  EXPECT_EQ(fake->shown, c);  // the next by id, not the previous
  EXPECT_EQ(fake->Cur().caret, 4);
  (void)a;
}

TEST_F(FindTest, ChangingAnyOptionStartsAfreshAtTheCaret) {
  TarnObjectPtr a = Code("Alpha", "q q q");
  Show(a, "Code", 0);
  Next(Request("q", CUR, 1));
  Next(Request("q", CUR, 1));
  EXPECT_EQ(controller->GetFindStart().pos, 0);
  EXPECT_EQ(fake->Cur().caret, 2);
  // The first two requests were equal and shared the start at 0. This one differs, so the start
  // moves to the caret at 2, the wrap flag is cleared, and the search upwards finds the match at
  // 0.
  Next(Request("q", CUR, 0));  // only the direction changed
  EXPECT_EQ(controller->GetFindStart().pos, 2);
  EXPECT_EQ(controller->GetFindStart().obj, a);
  EXPECT_FALSE(controller->GetFindStart().wrap);
  EXPECT_EQ(fake->Cur().caret, 0);
}

// Apps sorts before Form2, so the search leaves the design view for the module's code. A scope
// that cannot leave the current document has nowhere to go, and the refusal reaches the user once.
TEST_F(FindTest, OnADesignViewTheFirstSearchOpensTheFirstOpenObjectByIdInCode) {
  TarnObjectPtr form = controller->AddForm(Class("Form"));  // Form2
  TarnObjectPtr code = Code("Apps", "find me");
  Show(code, "Code");
  controller->select({form}, "Design");
  EXPECT_TRUE(Next(Request("me", OPEN)));
  EXPECT_EQ(fake->shown, code);
  EXPECT_EQ(fake->Selected(), "me");

  // With the current code tab only, the design view refuses.
  controller->select({form}, "Design");
  host.boxes.clear();
  EXPECT_TRUE(Next(Request("me", CUR)));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"You cannot use find and replace on forms."});
  EXPECT_FALSE(controller->ReplaceAll(Request("me", CUR)).has_value());
}

TEST_F(FindTest, TheLoopEndsWhenNoViewCanAnswer) {
  Code("Alpha", "text");
  // No page open at all, for every scope; then the same while closing.
  for (bool closing : {false, true}) {
    controller->SetClosing(closing);
    for (int scope : {CUR, OPEN}) {
      fake->Reset();
      fake->steps = 0;
      // Each pass uses a different search text, made from scope and closing state, so no request
      // is taken for a repeat of the one before. With nothing open the fake answers false
      // throughout, and the bound on steps shows that the loop gives up.
      EXPECT_FALSE(Next(Request("zz" + std::to_string(scope) + (closing ? "c" : ""), scope))) << scope;
      EXPECT_LE(fake->steps, 3) << scope;
    }
  }
  controller->SetClosing(false);
  // The start object's page was closed: the request starts afresh.
  TarnObjectPtr b = Code("Beta", "text");
  Show(b);
  EXPECT_TRUE(Next(Request("text", OPEN)));
  // The remembered start now points to an object without a page. Waiting to come round to it would
  // never end, so the repeat has to finish without it.
  fake->Close(b);
  fake->steps = 0;
  EXPECT_FALSE(Next());
  EXPECT_LE(fake->steps, 3);
}

// Covers the open documents, then the whole project, then the current document. The steps build on
// each other: the first turns Alpha's words into a\1, so the second finds foo just in Beta and
// Gamma, and the last searches for what the first one wrote.
TEST_F(FindTest, ReplaceAllOverSeveralObjects) {
  TarnObjectPtr a = Code("Alpha", "foo foo");
  TarnObjectPtr b = Code("Beta", "x foo");
  TarnObjectPtr c = Code("Gamma", "bar foo");
  // Adding a module also opens its page, so these two have to be closed again to fall outside the
  // open documents.
  fake->Close(b);
  fake->Close(c);
  Show(a);
  fake->DocOf(a).text = "foo foo foo";  // typed, not yet committed: the commit takes it in
  controller->MarkClean();
  EXPECT_EQ(controller->ReplaceAll(Request("foo", OPEN, 1, true, "a\\1")), 3);
  EXPECT_EQ(a->GetText("script"), "a\\1 a\\1 a\\1");  // adjacent whole words are all replaced
  EXPECT_EQ(b->GetText("script"), "x foo");           // not open
  EXPECT_EQ(fake->refreshed, (Selection{a}));
  EXPECT_TRUE(controller->OwnDirty());

  // The project scope reaches modules that are not open, and ignores case, so FOO matches foo in
  // both. Only the objects that changed are refreshed.
  Json count = controller->Message(this, IDECMessages::MSG_FIND_REPLACE_ALL,
                                   MessageArgs(Json::array(), Request("FOO", ALL, 1, true, "baz")));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(b->GetText("script"), "x baz");
  EXPECT_EQ(c->GetText("script"), "bar baz");
  EXPECT_EQ(fake->refreshed, (Selection{b, c}));

  controller->MarkClean();
  EXPECT_EQ(controller->ReplaceAll(Request("missing", ALL)), 0);
  EXPECT_FALSE(controller->OwnDirty());
  // With nothing replaced, the project stays clean and no object is named for a refresh.
  EXPECT_TRUE(fake->refreshed.empty());

  // In the current code tab the view replaces and answers the count.
  EXPECT_EQ(controller->ReplaceAll(Request("a\\1", CUR, 1, false, "z")), 3);
  EXPECT_EQ(fake->Cur().text, "z z z");
}

// The patterns are tried one after another, the bracketed form before the bare one: "Function
// Foo(a)" contains both but stops at "Function Foo(". Case has to count here, since otherwise the
// rows for Function and function could not end on different patterns.
TEST_F(FindTest, FunctionDefinitionPatternsInOrder) {
  struct Row {
    std::string script, found;
  } rows[] = {
      {"Function Foo(a)\n", "Function Foo("},
      {"Function Foo\n", "Function Foo"},
      {"Sub Foo(a)\n", "Sub Foo("},
      {"Sub Foo\n", "Sub Foo"},
      {"function Foo(a) {}\n", "function Foo("},
      {"function Foo {\n", "function Foo"},
      {"Foo=function(){}\n", "Foo=function"},
      {"Foo = function(){}\n", "Foo = function"},
      {"Foo = (a) => a\n", "Foo = ("},
      {"Foo = async (a) => a\n", "Foo = async ("},
  };
  // This text mentions Foo without defining it. The search has to leave it behind and reach the
  // other module.
  TarnObjectPtr here = Code("Alpha", "call Foo here\n");
  TarnObjectPtr there = Code("Beta", "");
  for (const auto& row : rows) {
    // An open page would keep the script of the previous row, because selecting it again does not
    // reload the text.
    fake->Close(there);  // reopened with the new script
    there->SetProperty("script", row.script);
    Show(here, "Code", 5);
    host.boxes.clear();
    controller->open_function_def("Foo");
    EXPECT_TRUE(Boxes().empty()) << row.script;
    EXPECT_EQ(fake->shown, there) << row.script;
    EXPECT_EQ((*controller->GetFindRequest())["find"], row.found) << row.script;
    EXPECT_EQ((*controller->GetFindRequest())["quiet"], true);
  }

  // Defined nowhere: every pattern tried quietly, one box, the caret stays.
  Show(here, "Code", 5);
  host.boxes.clear();
  controller->open_function_def("Missing");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Function definition not found."});
  EXPECT_EQ(fake->shown, here);
  EXPECT_EQ(fake->Cur().caret, 5);
  // The remembered request is the last pattern tried, which shows that the list was run through to
  // its end. The quiet flag keeps the wrap notices of the earlier attempts away, so the user sees
  // one box and not one per pattern.
  EXPECT_EQ((*controller->GetFindRequest())["find"], "Missing = async (");
}

}  // namespace
}  // namespace kestrel::test
