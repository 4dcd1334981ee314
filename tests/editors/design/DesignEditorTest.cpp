// The design view in the real web view under Xvfb: the page of a form with
// its widgets, selection by click, a drag with the mouse, and a drop from the
// toolbox. The installation's real jQuery, jQuery Mobile and page bridge
// replace the fixture's placeholders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "EditorsFixture.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "editors/DesignEditor.h"
#include "editors/DesignPage.h"
#include "editors/DesignWebSkin.h"
#include "editors/TabbedEditor.h"
#include "core/controller/IDECMessages.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// What the screen shows at a point, read as it is: nothing is repainted
// first, so a surface that did not repaint shows as such.
wxColour ScreenAt(wxPoint screen) {
  wxImage image = ReadScreen(wxRect(screen, wxSize(1, 1))).ConvertToImage();
  return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

bool Near(const wxColour& a, const wxColour& b) {
  // Each channel may differ by up to 11, so 149 to 171 passes for a green of 160.
  return std::abs(a.Red() - b.Red()) < 12 && std::abs(a.Green() - b.Green()) < 12 && std::abs(a.Blue() - b.Blue()) < 12;
}

// The web processes WebKit runs for this process, at any depth.
int WebProcesses() {
  // Maps a parent's pid to its children's pids and names. It is filled completely before the walk,
  // because /proc lists processes in no order of descent.
  std::map<int, std::vector<std::pair<int, std::string>>> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries of /proc that are no process have no readable stat file and drop out here.
    if (!std::getline(stat, line)) continue;
    // The process name stands in parentheses and may itself contain blanks or parentheses, so its
    // end is the last ")" in the line. In "123 (a b) S 45" the text two characters past it is "S
    // 45", the state and the parent's pid.
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid;
    if (rest >> state >> ppid)
      children[ppid].push_back({std::atoi(line.c_str()), line.substr(open + 1, close - open - 1)});
  }
  int count = 0;
  // The walk starts at this process, so web processes belonging to other programs on the machine
  // are not counted.
  std::vector<int> todo{static_cast<int>(getpid())};
  while (!todo.empty()) {
    const int pid = todo.back();
    todo.pop_back();
    for (const auto& [child, name] : children[pid]) {
      // Linux cuts the name in stat to 15 characters, hence the missing last "s".
      if (name.rfind("WebKitWebProces", 0) == 0) ++count;
      todo.push_back(child);
    }
  }
  return count;
}

// Runs the design view against a real page. The usual order in a test is to change the model, call
// WaitReady, and only then read the element map or aim the mouse, because the page loads
// asynchronously and positions read earlier belong to the previous page.
class DesignViewTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    // Without overwrite_existing, copy_file throws when the target is already there.
    for (const char* name : {"tarn/library/jquery/jquery.min.js", "tarn/library/jqm14/jquery.mobile.min.css",
                             "tarn/library/jqm14/jquery.mobile.min.js"})
      fs::copy_file(InstallTree() / name, install.path() / name, fs::copy_options::overwrite_existing);
    for (const char* name : {"jsutils/design.js", "images/designscreen8.png"})
      fs::copy_file(InstallTree() / name, install.path() / name, fs::copy_options::overwrite_existing);
    // Comes after the copies, so that the page is made again with the real scripts in place.
    controller->refresh();
  }

  DesignEditor* Design() const {
    // Looks up the page of the fixture's own form, also when another form is current. The answer
    // is null when the form has no page or its Design view is of another type.
    auto* page = dynamic_cast<TabbedEditor*>(workPanel->PageOf(*form));
    return page ? dynamic_cast<DesignEditor*>(page->View("Design")) : nullptr;
  }

  // Lets the page load until its element map is known.
  bool WaitReady(DesignEditor* d, double seconds = 120) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      PumpEvents(1);
      // A ready page is not enough: a script still queued could change what the caller reads next.
      // After the deadline the answer is false, so callers assert on it.
      if (d->PageReady() && d->web()->queued() == 0) return true;
      wxMilliSleep(5);
    }
    return false;
  }

  // The map's left and top of a widget, less the drawn box's margins: the
  // element's own position.
  static std::pair<long, long> MapPos(DesignEditor* d, const std::string& id) {
    // An entry holds the drawn box's left, top, width and height first, then at 4 and 5 the
    // margins to take off. A box drawn at 25 with a margin of 5 gives 20. The id must be in the
    // map; this is not checked.
    const Json& e = (*d->ElementMap())[id];
    return {std::lround(e[0].get<double>() - e[4].get<double>()), std::lround(e[1].get<double>() - e[5].get<double>())};
  }
  // The middle of a widget's drawn box.
  static wxPoint Middle(DesignEditor* d, const std::string& id) {
    const Json& e = (*d->ElementMap())[id];
    // Fractions are cut: left 20 and width 101 give 70. The point is in the skin's client
    // coordinates, as ClickAt and DragBy take it.
    return wxPoint(static_cast<int>(e[0].get<double>() + e[2].get<double>() / 2),
                   static_cast<int>(e[1].get<double>() + e[3].get<double>() / 2));
  }

  // The widget goes into the current form, which after AddForm is the new one and not `form`.
  TarnObjectPtr Add(long left, long top) { return controller->AddWidget(Class("Button_jqm14"), left, top); }
};

TEST_F(DesignViewTest, TheFormShowsWithItsWidgetsAndADragMovesOneInModelAndPage) {
  DesignEditor* d = Design();
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->web()->HasWebView());
  EXPECT_EQ(page->GetText("defaultformsize"), "320x568");
  // The surface is 4 pixels larger than the form's 320 by 568 in each direction.
  EXPECT_EQ(d->web()->SurfaceSize(), wxSize(324, 572));
  TarnObjectPtr a = Add(20, 20), b = Add(20, 100), c = Add(200, 300);
  ASSERT_TRUE(WaitReady(d));
  EXPECT_NE(fs::path(d->PageFile()).filename().string().find(form->Uuid()), std::string::npos);
  // Three widgets give three entries: the form itself has none.
  ASSERT_EQ(d->ElementMap()->size(), 3u) << d->ElementMap()->dump();
  for (const auto& w : {a, b, c})
    EXPECT_EQ(MapPos(d, w->Id()),
              (std::pair<long, long>{w->GetProperty("left").get<long>(), w->GetProperty("top").get<long>()}))
        << w->Id();

  // A click selects the widget; the property grid hears it.
  ClickAt(d->skin(), Middle(d, b->Id()));
  EXPECT_EQ(controller->GetSelection(), Selection{b});
  ASSERT_EQ(d->_selectors.size(), 1u);
  EXPECT_EQ(frame->Status(2), "x, y: 20, 100");

  // Twice the same drag: the page's margin must not creep into the model.
  for (int round = 1; round <= 2; ++round) {
    // The start point is read from the map in each round, since the first drag has moved the
    // widget. The top goes from 100 to 140 and then to 180, while a margin added by mistake would
    // show in the left or add up in the top.
    DragBy(d->skin(), Middle(d, b->Id()), wxPoint(0, 40));
    ASSERT_TRUE(WaitReady(d));
    EXPECT_EQ(b->GetProperty("left"), Json(20)) << round;
    EXPECT_EQ(b->GetProperty("top"), Json(100 + 40 * round)) << round;
    EXPECT_EQ(MapPos(d, b->Id()), (std::pair<long, long>{20, 100 + 40 * round})) << round;
  }
  EXPECT_EQ(controller->GetSelection(), Selection{b});
  EXPECT_TRUE(d->is_dirty());
  Screenshot(d, "design-view-selection");
}

TEST_F(DesignViewTest, PercentPositionsSnapAndStayPercent) {
  DesignEditor* d = Design();
  TarnObjectPtr w = Add(0, 0);
  // 10% of the form's 320 is 32, and 48 is a multiple of 8, so both values already lie on the grid
  // set below.
  controller->set_property({w}, "left", "10%");
  controller->set_property({w}, "top", 48);
  settings->ide_sizeToGrid = 8;
  controller->refresh();
  ASSERT_TRUE(WaitReady(d));
  EXPECT_EQ(MapPos(d, w->Id()), (std::pair<long, long>{32, 48}));
  ClickAt(d->skin(), Middle(d, w->Id()));
  ASSERT_EQ(controller->GetSelection(), Selection{w});
  // 32 + 45 = 77, snapped to 80: a quarter of the form's 320.
  DragBy(d->skin(), Middle(d, w->Id()), wxPoint(45, 13));
  ASSERT_TRUE(WaitReady(d));
  EXPECT_EQ(w->GetProperty("left"), Json("25.0%"));
  EXPECT_EQ(w->GetProperty("top"), Json(64)) << "48 + 13 = 61 rounds to 64";

  // A form as wide as its screen gives no base: the pixels are stored.
  const int before = d->reloads;
  controller->set_property({form}, "width", "100%");
  EXPECT_EQ(d->reloads, before) << "a width that is no number neither resizes nor reloads";
  // The change of width made no new page, so the refresh has to be asked for before the next drag.
  controller->refresh();
  ASSERT_TRUE(WaitReady(d));
  DragBy(d->skin(), Middle(d, w->Id()), wxPoint(16, 0));
  ASSERT_TRUE(WaitReady(d));
  EXPECT_TRUE(w->GetProperty("left").is_number()) << w->GetProperty("left").dump();
}

TEST_F(DesignViewTest, ALockedFormRefusesMovesAndItsFramesHaveNoHandles) {
  DesignEditor* d = Design();
  TarnObjectPtr a = Add(20, 100);
  // Locked only after the widget is in place; a click still selects it, but its frame offers no
  // resizing.
  controller->set_property({form}, "locked", true);
  ASSERT_TRUE(WaitReady(d));
  ClickAt(d->skin(), Middle(d, a->Id()));
  ASSERT_EQ(d->_selectors.size(), 1u);
  EXPECT_FALSE(d->_selectors.front().second.resizable);
  // Drops messages from earlier steps, so that the first box is the one the drag brings up.
  host.boxes.clear();
  DragBy(d->skin(), Middle(d, a->Id()), wxPoint(0, 40));
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes[0].text, "Form locked!");
  EXPECT_EQ(a->GetProperty("top"), Json(100));
}

TEST_F(DesignViewTest, ToolboxDropsAddAtThePointAndOtherTextsAreIgnored) {
  DesignEditor* d = Design();
  ASSERT_TRUE(WaitReady(d));
  const auto before = form->Children().size();
  // An unknown name and the form's own class are both refused, and the count below shows that
  // nothing was added on the way.
  EXPECT_FALSE(d->drop_target()->Drop("NoSuchComponent", 10, 10));
  EXPECT_FALSE(d->drop_target()->Drop("Form", 10, 10));
  EXPECT_EQ(form->Children().size(), before);
  ASSERT_TRUE(d->drop_target()->Drop("Button_jqm14", 120, 200));
  ASSERT_EQ(form->Children().size(), before + 1);
  // A dropped widget is appended, so it is the last child.
  TarnObjectPtr added = form->Children().back();
  EXPECT_EQ(added->GetProperty("left"), Json(120));
  EXPECT_EQ(added->GetProperty("top"), Json(200));
  ASSERT_TRUE(WaitReady(d));
  EXPECT_EQ(MapPos(d, added->Id()), (std::pair<long, long>{120, 200}));
  EXPECT_EQ(controller->GetSelection(), Selection{added});
  EXPECT_EQ(d->_selectors.size(), 1u);
}

// Both pastes start from the copied widget at 20, 30 and move it by 10, so they land on the same
// spot, 30, 40. Only the ids differ, with "Copy" and then "Copy1" appended.
TEST_F(DesignViewTest, CopyPasteTwiceGivesFreshIdsOffsetInModelAndPage) {
  DesignEditor* d = Design();
  TarnObjectPtr a = Add(20, 30);
  ASSERT_TRUE(WaitReady(d));
  // Adding the widget has selected it, so the copy needs no selection of its own.
  controller->Message(nullptr, IDECMessages::MSG_COPY);
  ASSERT_EQ(controller->GetClipboard(), Selection{a});
  controller->Message(nullptr, IDECMessages::MSG_PASTE);
  controller->Message(nullptr, IDECMessages::MSG_PASTE);
  ASSERT_EQ(form->Children().size(), 3u);
  TarnObjectPtr p1 = form->Children()[1], p2 = form->Children()[2];
  EXPECT_EQ(p1->Id(), a->Id() + "Copy");
  EXPECT_EQ(p2->Id(), a->Id() + "Copy1");
  for (const auto& p : {p1, p2}) {
    EXPECT_EQ(p->GetProperty("left"), Json(30));
    EXPECT_EQ(p->GetProperty("top"), Json(40));
  }
  EXPECT_EQ(controller->GetSelection(), Selection{p2});
  ASSERT_TRUE(WaitReady(d));
  EXPECT_EQ(MapPos(d, p1->Id()), (std::pair<long, long>{30, 40}));
  EXPECT_EQ(MapPos(d, p2->Id()), (std::pair<long, long>{30, 40}));
  // The second paste replaces the selection, leaving one frame, not one for each copy.
  EXPECT_EQ(d->_selectors.size(), 1u);
}

TEST_F(DesignViewTest, CutThenPasteIntoAnotherFormKeepsPositionAndEmptiesEvents) {
  DesignEditor* d1 = Design();
  TarnObjectPtr a = Add(50, 60);
  a->SetProperty("onclick", "alert(1)");
  ASSERT_TRUE(WaitReady(d1));
  controller->Message(nullptr, IDECMessages::MSG_CUT);
  EXPECT_TRUE(form->Children().empty());
  // The weak pointer does not keep the widget alive. Once `a` is reset, it shows whether something
  // other than the test still owns the widget.
  std::weak_ptr<TarnObject> held = a;
  a.reset();
  ASSERT_FALSE(held.expired()) << "the clipboard holds the cut widget";

  // The new form becomes the current one, which makes it the target of the paste.
  TarnObjectPtr form2 = controller->AddForm(Class("Form"));
  auto* page2 = dynamic_cast<TabbedEditor*>(workPanel->PageOf(*form2));
  ASSERT_TRUE(page2);
  auto* d2 = dynamic_cast<DesignEditor*>(page2->View("Design"));
  ASSERT_TRUE(WaitReady(d2));
  controller->Message(nullptr, IDECMessages::MSG_PASTE);
  ASSERT_EQ(form2->Children().size(), 1u);
  TarnObjectPtr pasted = form2->Children().front();
  // Locking works only while the clipboard still holds the widget, so this also needs the cut
  // widget to outlive the paste.
  EXPECT_EQ(pasted->Id(), held.lock()->Id()) << "the old id is free again";
  // Unlike a pasted copy, a widget that was cut keeps its position without the offset of 10.
  EXPECT_EQ(pasted->GetProperty("left"), Json(50));
  EXPECT_EQ(pasted->GetProperty("top"), Json(60));
  // The handler's text is emptied, but the property itself stays.
  EXPECT_EQ(pasted->GetProperty("onclick"), Json(""));
  ASSERT_TRUE(WaitReady(d2));
  EXPECT_EQ(MapPos(d2, pasted->Id()), (std::pair<long, long>{50, 60}));
}

// The cases run in order on the same form, and each starts from the state the one before left. A
// design width of 400 gives a surface of 404, and 0 returns to the form's own 320 and so to 324.
TEST_F(DesignViewTest, ReloadRulesSizesZoomAndRefusedFind) {
  DesignEditor* d = Design();
  TarnObjectPtr a = Add(10, 10);
  ASSERT_TRUE(WaitReady(d));
  struct Case {
    TarnObjectPtr object;
    std::string property;
    Json value;
    bool reloads;
    wxSize surface;
  } cases[] = {
      {form, "designWidth", 400, true, {404, 572}},
      {form, "designWidth", 0, true, {324, 572}},
      {form, "width", "100%", false, {324, 572}},
      {a, "script", "x = 1", false, {324, 572}},
      {a, "onclick", a->Id() + "_onclick()", false, {324, 572}},
      {a, "value", "Buy", true, {324, 572}},
  };
  for (const auto& c : cases) {
    const int before = d->reloads;
    controller->set_property({c.object}, c.property, c.value);
    // Compares only whether a load happened, not how many, since one change may cause more than
    // one.
    EXPECT_EQ(d->reloads > before, c.reloads) << c.property << "=" << c.value.dump();
    EXPECT_EQ(d->web()->SurfaceSize(), c.surface) << c.property << "=" << c.value.dump();
  }
  EXPECT_TRUE(d->is_dirty());

  // Choosing the handler brought the Code view forward; back to the design.
  controller->select({form}, "Design");
  PumpEvents();
  controller->Message(nullptr, IDECMessages::MSG_ZOOM, MessageArgs(Json::array({75})));
  // Zooming computes the surface from the form's size alone: 320 and 568 times 0.75 are 240 and
  // 426. The 4 extra pixels are not added, and back at 100 the surface is exactly 320 by 568.
  EXPECT_EQ(d->web()->SurfaceSize(), wxSize(240, 426));
  EXPECT_EQ(d->DesignZoom(), 0.75);
  EXPECT_FALSE(controller->AddWidget(Class("Button_jqm14"))) << "a zoomed form takes no widgets";
  controller->Message(nullptr, IDECMessages::MSG_ZOOM, MessageArgs(Json::array({100})));
  EXPECT_EQ(d->web()->SurfaceSize(), wxSize(320, 568));

  host.boxes.clear();
  // The message answers true although the search is refused; the refusal shows only in the message
  // box.
  EXPECT_EQ(d->Message("FindNext"), Json(true));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "You cannot use find and replace on forms.");
  EXPECT_EQ(host.boxes[0].caption, "Find/Replace Error");
}

TEST_F(DesignViewTest, NudgeCentreAndTheContainerMoves) {
  DesignEditor* d = Design();
  TarnObjectPtr a = Add(10, 20);
  a->SetProperty("width", 100);
  TarnObjectPtr box = controller->AddWidget(Class("Container"), 150, 150);
  // Adding the container has selected it, so the widget to nudge is selected again.
  controller->select({a});
  ASSERT_TRUE(WaitReady(d));
  ASSERT_TRUE(Truthy(d->Message("CanNudge")));
  d->Message("NudgeLeft");
  // The number 10 becomes the number 9. Centring then stores text, (324 - 100) / 2 - 3 = "109",
  // and the nudge after it keeps it text: "110".
  EXPECT_EQ(a->GetProperty("left"), Json(9));
  d->Message("HorizCenter");
  EXPECT_EQ(a->GetProperty("left"), Json("109"));
  d->Message("NudgeRight");
  EXPECT_EQ(a->GetProperty("left"), Json("110"));

  // A drop into the container, then its menu's entries, then out again.
  d->on_add_child(a, box);
  EXPECT_EQ(a->Parent(), box);
  EXPECT_EQ(a->GetProperty("left"), Json("auto"));
  // The same call with the roles swapped would put the container into its own child; it is refused
  // and the tree stays as it was.
  d->on_add_child(box, a);
  EXPECT_EQ(box->Parent(), form) << "a container never goes into its own widget";
  // The menu model is built for the selection, so the container has to be selected for its child
  // to be listed for removal.
  controller->select({box});
  ASSERT_TRUE(WaitReady(d));
  // Called for its side effect: it fills `_children_to_remove`, which is read next.
  auto menu = d->_context_menu_model(true, wxPoint(5, 5));
  ASSERT_EQ(d->_children_to_remove.size(), 1u);
  EXPECT_EQ(d->_children_to_remove[0].second, a);
  d->on_remove_child(a);
  EXPECT_EQ(a->Parent(), form);
  // The widget returns as the form's last child, not to the place it had before.
  EXPECT_EQ(form->Children().back(), a);
  EXPECT_EQ(a->GetProperty("left"), Json("auto")) << "left as it was";
  ASSERT_TRUE(WaitReady(d));
  Screenshot(d, "design-view-container");
}

TEST_F(DesignViewTest, HandlesResizeAndATopHandleStoresTwoPixelsLess) {
  DesignEditor* d = Design();
  TarnObjectPtr a = Add(20, 100);
  ASSERT_TRUE(WaitReady(d));
  ClickAt(d->skin(), Middle(d, a->Id()));
  ASSERT_EQ(controller->GetSelection(), Selection{a});
  // Returns a copy of the entry, so a value already taken does not follow a reload and has to be
  // fetched again after each drag.
  auto entry = [&] { return (*d->ElementMap())[a->Id()]; };
  // The drawn height less the entry's item 7 is the height to compare with the stored property.
  auto cssHeight = [&] { return std::lround(entry()[3].get<double>() - entry()[7].get<double>()); };
  const long height = cssHeight();

  // The bottom-right corner: 30 wider, 20 higher.
  Json e = entry();
  // One pixel outside the drawn box on both axes, where the corner handle is; a press inside the
  // box would move the widget.
  wxPoint corner(static_cast<int>(e[0].get<double>() + e[2].get<double>()) + 1,
                 static_cast<int>(e[1].get<double>() + e[3].get<double>()) + 1);
  DragBy(d->skin(), corner, wxPoint(30, 20));
  ASSERT_TRUE(WaitReady(d));
  // The widget starts 100 wide, so 30 more makes 130.
  EXPECT_EQ(a->GetProperty("width"), Json(130));
  // The page's sizes can be fractions, so the height may be off by one.
  EXPECT_NEAR(a->GetProperty("height").get<double>(), height + 20, 1);
  EXPECT_EQ(a->GetProperty("left"), Json(20)) << "the corner leaves the position";

  // The top edge, 10 up: the top moves and the height is stored 2 less.
  const long before = a->GetProperty("height").get<long>();
  e = entry();
  // Halfway along the edge, away from the corner handles, and one pixel above the box.
  wxPoint top(static_cast<int>(e[0].get<double>() + e[2].get<double>() / 2), static_cast<int>(e[1].get<double>()) - 1);
  DragBy(d->skin(), top, wxPoint(0, -10));
  ASSERT_TRUE(WaitReady(d));
  // Dragging up by 10 takes the top from 100 to 90, and the height grows by 10 less the 2, so by
  // 8.
  EXPECT_EQ(a->GetProperty("top"), Json(90));
  EXPECT_NEAR(a->GetProperty("height").get<double>(), before + 10 - 2, 1);
  EXPECT_EQ(a->GetProperty("width"), Json(130));
}

TEST_F(DesignViewTest, ADoubleClickOpensTheCodeAtTheWidgetsHandler) {
  DesignEditor* d = Design();
  TarnObjectPtr a = Add(20, 100);
  // The wanted handler comes after a comment and another function, so a cursor left at the start
  // or at the first function fails the test.
  controller->set_property(
      {form}, "script",
      "' buttons\nFunction Other_onclick()\nEnd Function\nFunction " + a->Id() + "_onclick()\nEnd Function\n");
  ASSERT_TRUE(WaitReady(d));
  ClickAt(d->skin(), Middle(d, a->Id()));
  ASSERT_EQ(controller->GetSelection(), Selection{a});
  // Lets the double-click time run out; otherwise the click that selected the widget could count
  // as the first of the pair.
  wxMilliSleep(600);
  wxUIActionSimulator sim;
  sim.MouseMove(d->skin()->ClientToScreen(Middle(d, a->Id())));
  PumpEvents(3);
  sim.MouseDblClick();
  // The view changes while events are handled, so the test pumps until it has. The expectation
  // after it reports the failure if the wait runs out.
  PumpUntil([&] { return controller->current_view() == "Code"; });
  EXPECT_EQ(controller->current_view(), "Code");
  const std::string text = form->GetText("script");
  // The position is an offset into the whole script and points at the start of the handler's line.
  EXPECT_EQ(controller->Message(nullptr, IDECMessages::MSG_GET_CURRENT_POS),
            Json(text.find("Function " + a->Id() + "_on")));
}

TEST_F(DesignViewTest, ADragReleasedOverAContainerMovesTheWidgetIntoIt) {
  DesignEditor* d = Design();
  TarnObjectPtr a = Add(20, 20);
  TarnObjectPtr box = controller->AddWidget(Class("Container"), 60, 300);
  // The container covers 60 to 260 across and 300 to 450 down, so its middle lies well clear of
  // the widget at 20, 20.
  box->SetProperty("width", 200);
  box->SetProperty("height", 150);
  controller->refresh();
  ASSERT_TRUE(WaitReady(d));
  // The container was added last and is selected, so the widget is selected before it is dragged.
  ClickAt(d->skin(), Middle(d, a->Id()));
  ASSERT_EQ(controller->GetSelection(), Selection{a});
  const wxPoint from = Middle(d, a->Id()), to = Middle(d, box->Id());
  DragBy(d->skin(), from, to - from);
  ASSERT_TRUE(WaitReady(d));
  EXPECT_EQ(a->Parent(), box);
  // Inside a container both coordinates become "auto"; the point of release is not stored.
  EXPECT_EQ(a->GetProperty("left"), Json("auto"));
  EXPECT_EQ(a->GetProperty("top"), Json("auto"));
  // The widget has left the form's own children: it is moved, not copied.
  EXPECT_EQ(form->Children(), Selection{box});
}

TEST_F(DesignViewTest, TheProjectCssShowsAndTheSurfaceRepaintsAfterAMenu) {
  DesignEditor* d = Design();
  ASSERT_TRUE(WaitReady(d));
  // The CSS view's text, committed, and the refresh the work panel then runs.
  const std::string css = "#" + form->Id() + " { background-color: rgb(0, 160, 0) !important; }";
  controller->set_property({page}, "styleheaders", css);
  controller->refresh();
  ASSERT_TRUE(WaitReady(d));
  const std::string html = ReadFile(d->PageFile());
  EXPECT_EQ(html.find(css), html.rfind(css)) << "once";
  // The comparison above also holds when the text is missing altogether, since both searches then
  // answer npos. This line rules that out.
  EXPECT_NE(html.find(css), std::string::npos);
  EXPECT_EQ(html.find("<style"), html.rfind("<style")) << "one style element, not nested";
  // Asks the page itself, which shows that the rule is applied and not merely present in the file.
  EXPECT_EQ(d->web()->Run("getComputedStyle(document.getElementById('" + form->Id() + "')).backgroundColor"),
            Json("rgb(0, 160, 0)"));

  const wxColour green(0, 160, 0);
  const wxPoint spot = d->skin()->ClientToScreen(wxPoint(150, 300));
  // The page is painted some time after it is ready, so the colour is awaited for up to ten
  // seconds. It must be seen here first, or the check after the menu would prove nothing.
  ASSERT_TRUE(PumpUntil([&] { return Near(ScreenAt(spot), green); }, 10000)) << ScreenAt(spot).GetAsString();
  // The context menu opens over the spot and is closed with Escape.
  wxTimer escape;
  escape.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
  // Started before the right click, because an open menu runs its own event loop and the test does
  // not go on until it closes. The timer fires inside that loop.
  escape.StartOnce(800);
  wxUIActionSimulator sim;
  // Ten pixels left of and above the spot, so that the menu opening from here covers it.
  sim.MouseMove(d->skin()->ClientToScreen(wxPoint(140, 290)));
  PumpEvents(2);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  PumpEvents(5);
  EXPECT_TRUE(PumpUntil([&] { return Near(ScreenAt(spot), green); }, 60000))
      << "the covered part stays " << ScreenAt(spot).GetAsString();
  Screenshot(d, "design-view-after-menu");
}

// A search that opens a form on its Code view makes no design page for it;
// the bar's Design button then shows the form as it is by then.
TEST_F(DesignViewTest, AFormASearchOpensOnItsCodeShowsOnDesignByTheBarsButton) {
  TarnObjectPtr second = controller->AddForm(Class("Form"));
  ASSERT_TRUE(second);
  // Goes into the second form, which is current after being added; the next assertion makes sure
  // of it.
  TarnObjectPtr button = Add(30, 40);
  ASSERT_EQ(button->Parent(), second);
  controller->set_property({second}, "script", "Function needle_onclick()\nEnd Function\n");
  // With its page closed, the second form has to be opened by the search itself.
  PressClose(workPanel->nb->GetPageIndex(workPanel->PageOf(*second)));
  ASSERT_EQ(workPanel->PageOf(*second), nullptr);
  // Puts the first form in front, so the search starts away from the form it has to find.
  controller->select({form}, "Design");

  const Json request{{"find", "needle"},    {"replace", ""}, {"match_case", false},
                     {"whole_word", false}, {"dir", 1},      {"scope", IDEController::SCOPE_PROJECT}};
  ASSERT_TRUE(controller->FindNext(request));
  ASSERT_EQ(controller->current_object(), second);
  EXPECT_EQ(workPanel->view_of(*second), "Code");
  EXPECT_EQ(controller->Message(nullptr, IDECMessages::MSG_GET_SELECTED_TEXT), "needle");
  auto* tabs = dynamic_cast<TabbedEditor*>(workPanel->PageOf(*second));
  ASSERT_TRUE(tabs);
  auto* design = dynamic_cast<DesignEditor*>(tabs->View("Design"));
  ASSERT_TRUE(design);
  // Zero loads, although the view object already exists: it makes its page only when it is shown.
  EXPECT_EQ(design->reloads, 0) << "no page for a view not shown";
  // A change meanwhile is on the page the view makes when it shows.
  const std::string before = button->Id();
  // Renamed while the Design view is hidden. The view must not load for it, yet has to show the
  // new id later.
  controller->set_property({button}, "id", "Renamed");
  EXPECT_EQ(workPanel->view_of(*second), "Code");
  EXPECT_EQ(design->reloads, 0);

  Click(BarOf(*second)->TabButton("Design"));
  ASSERT_TRUE(PumpUntil([&] { return controller->current_view() == "Design"; }));
  ASSERT_TRUE(WaitReady(design));
  // Exactly one load: the change made while hidden causes no second one.
  EXPECT_EQ(design->reloads, 1);
  EXPECT_TRUE(design->ElementMap()->contains("Renamed"));
  EXPECT_FALSE(design->ElementMap()->contains(before));
  EXPECT_EQ(controller->current_object(), second);
  Screenshot(design, "design-view-after-search");
}

TEST_F(DesignViewTest, RefreshesOfOtherFormsLeaveThePage) {
  DesignEditor* d = Design();
  TarnObjectPtr other = controller->NewForm("Other");
  ASSERT_TRUE(WaitReady(d));
  int before = d->reloads;
  // A selection without this view's form leaves the page alone, whereas an empty selection and
  // none at all both load it again.
  d->do_refresh(Selection{other});
  EXPECT_EQ(d->reloads, before);
  d->do_refresh(Selection{});
  EXPECT_EQ(d->reloads, before + 1);
  d->do_refresh(std::nullopt);
  EXPECT_EQ(d->reloads, before + 2);
  EXPECT_FALSE(d->is_dirty()) << "a refresh changes nothing of the form";
}

TEST_F(DesignViewTest, TheFormsDesignViewsShareOneWebProcess) {
  DesignEditor* first = Design();
  TarnObjectPtr a = Add(50, 60);
  ASSERT_TRUE(WaitReady(first));
  TarnObjectPtr form2 = controller->AddForm(Class("Form"));
  auto* page2 = dynamic_cast<TabbedEditor*>(workPanel->PageOf(*form2));
  ASSERT_TRUE(page2);
  auto* second = dynamic_cast<DesignEditor*>(page2->View("Design"));
  ASSERT_TRUE(second);
  // Lands in the second form, which is current, so each of the two pages has one widget that the
  // other lacks.
  TarnObjectPtr b = Add(10, 20);
  ASSERT_EQ(b->Parent(), form2);
  // Both pages must have loaded before the count, or a second web process could still be starting.
  ASSERT_TRUE(WaitReady(second));
  ASSERT_TRUE(WaitReady(first));
  EXPECT_EQ(WebProcesses(), 1);
  // Each view still shows its own form's page.
  EXPECT_TRUE(second->ElementMap()->contains(b->Id()));
  EXPECT_FALSE(second->ElementMap()->contains(a->Id()));
  EXPECT_TRUE(first->ElementMap()->contains(a->Id()));
}

// Run has three kinds of answer: the script's value, a Json null for undefined, and no value at
// all for a script that throws or does not parse. Callers can thus tell an empty result from a
// failure.
TEST_F(DesignViewTest, ReadsAnswerTheValueWholeAndFailuresAnswerNone) {
  DesignEditor* d = Design();
  ASSERT_TRUE(WaitReady(d));
  DesignWebSkin* web = d->web();
  const Json text = "line\nbreak \"quoted\" \u00e9\u20ac tab\t back\\slash";
  // The dumped text is itself a valid script literal, so quotes, line break, tab, backslash and
  // non-ASCII letters have to survive the way in and out.
  EXPECT_EQ(web->Run(text.dump()), text);
  EXPECT_EQ(web->Run("({a: [1, 2.5, null], b: {c: true}})"), Json::parse(R"({"a":[1,2.5,null],"b":{"c":true}})"));
  // A long result has to arrive uncut.
  EXPECT_EQ(web->Run("'x'.repeat(300000)"), Json(std::string(300000, 'x')));
  EXPECT_EQ(web->Run("1 + 1"), Json(2));
  EXPECT_EQ(web->Run("undefined"), Json(nullptr));
  EXPECT_EQ(web->Run("nosuchname.field"), std::nullopt);
  EXPECT_EQ(web->Run("1 +"), std::nullopt) << "a script that does not parse";
  EXPECT_EQ(web->Run("Tarn.designEditor.loaded"), Json(true)) << "the page still answers after the failures";

  // Between loads (a zoom, a style change) the document has no Tarn yet: the
  // load wait's question answers null, and nothing is logged.
  EXPECT_TRUE(web->Run(design::kShownToken).value_or(Json()).is_string()) << "the page shown has its token";
  // Keeps the object under another name and removes the original, which puts the page in the state
  // between loads. The comma expression answers with the delete, hence true.
  ASSERT_EQ(web->Run("window.KeptTarn = window.Tarn, delete window.Tarn"), Json(true));
  {
    // The capture lasts for this block only, so the failing scripts above do not count.
    LogCapture warnings(log::Level::Warning);
    EXPECT_EQ(web->Run(design::kShownToken), Json(nullptr));
    // The text after `<<` is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.lines().empty()) << warnings.lines().front();
  }
  // Puts the object back; the trailing true keeps the whole object from being the script's result.
  EXPECT_EQ(web->Run("window.Tarn = window.KeptTarn, true"), Json(true));
}

}  // namespace
}  // namespace kestrel::test
