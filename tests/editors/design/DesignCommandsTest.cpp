// The design commands' rules as data: shifts by kind, centring, zoom
// scripts, the container tree's labels, the refused moves and the context
// menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "editors/DesignCommands.h"

namespace kestrel::design {
namespace {

// Json equality also compares the kind, so "40" passes for "30" plus 10 while the number 40 would
// not. Percentages come back with one decimal: "10%" plus 1 gives "11.0%". Text that is not
// shifted comes back unchanged, such as "auto", the empty text and also "-1", whereas the number
// -1 goes on to -2.
TEST(DesignCommands, ShiftsKeepTheKindOfTheValue) {
  struct Case {
    Json value;
    double amount;
    Json want;
  } cases[] = {
      {20, 10, 30},          {Json("30"), 10, Json("40")},      {Json("10%"), 10, Json("20.0%")},
      {Json("auto"), 10, Json("auto")}, {-10, 10, 0},           {Json("0"), -1, Json("-1")},
      {Json("-1"), -1, Json("-1")},     {0, -1, -1},            {-1, -1, -2},
      {Json("10%"), 1, Json("11.0%")},  {12.5, 1, 13.5},        {Json(""), 1, Json("")},
      // Digits past any whole number stay as they are.
      {Json("99999999999999999999"), 1, Json("99999999999999999999")},
  };
  for (const auto& c : cases) EXPECT_EQ(Shifted(c.value, c.amount), c.want) << c.value.dump() << " + " << c.amount;
  // Json treats 30 and 30.0 as equal, so the table alone would not notice a whole number turning
  // into a floating one.
  EXPECT_TRUE(Shifted(20, 10).is_number_integer());
}

// The first argument is the surface's width, the second the widget's; the answer is text. 100 on
// 324 leaves 224, half of that is 112, and 3 less gives "109". For "50%" the width is 162, so 81
// less 3 gives "78".
TEST(DesignCommands, CentringOnTheSurface) {
  EXPECT_EQ(Centred(324, 100), "109");
  EXPECT_EQ(Centred(324, Json("50%")), "78");
  EXPECT_EQ(Centred(324, Json("100")), "109");
  EXPECT_EQ(Centred(324, Json("auto")), "159") << "an unreadable width counts as 0";
  // A widget wider than its surface gets a negative position: half of -100 is -50, less 3 is -53.
  EXPECT_EQ(Centred(100, 200), "-53") << "truncated toward zero";
}

TEST(DesignCommands, ZoomScripts) {
  auto at75 = ZoomScripts(75);
  // Asserted rather than expected, since the lines below index all three scripts.
  ASSERT_EQ(at75.size(), 3u);
  EXPECT_NE(at75[0].find("'tarn-form'"), std::string::npos);
  EXPECT_NE(at75[0].find("zoom = '75%'"), std::string::npos);
  EXPECT_NE(at75[1].find(".ui-header .ui-btn"), std::string::npos);
  EXPECT_NE(at75[2].find(".-tarn-frame-base { display: none; }"), std::string::npos);
  // The third script exists at either zoom; only its display value changes, so returning to 100
  // undoes the hiding done at 75.
  EXPECT_NE(ZoomScripts(100)[2].find(".-tarn-frame-base { display: block; }"), std::string::npos);
}

// Provides a palette with one container class, Box, and one class that holds nothing, Label. The
// tests build their trees directly from these, with no controller involved.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    pal = Palette::WithBuiltins();
    // The js type in `_onclick` is what types `onclick` as an event; the event test relies on it.
    pal.Add(PaletteClass::Make("Box", {pal.Find("TarnWidget")}, {{"_is_container", true}, {"onclick", ""},
                                                                  {"_onclick", {{"type", "js"}}}}));
    pal.Add(PaletteClass::Make("Label", {pal.Find("TarnWidget")}, {{"_is_container", false}}));
  }
  // The type must be in the palette, and the id is stored as given, with no check that it is
  // unique.
  TarnObjectPtr Make(const std::string& type, const std::string& id) {
    auto o = TarnObject::Create(pal.Find(type));
    o->StoreValue("id", id);
    return o;
  }
  static std::vector<std::string> Labels(const ContainerList& list) {
    std::vector<std::string> out;
    for (const auto& [label, o] : list) out.push_back(label);
    return out;
  }
  Palette pal;
};

// A label's prefix depends on which siblings are listed after it. "├" has a later one, "└" is the
// last, and "│" runs on beneath an ancestor that still has one to come.
TEST_F(Tree, ContainerListsDrawTheTree) {
  // C holds A (holding X) and B.
  auto c = Make("Box", "C"), a = Make("Box", "A"), x = Make("Box", "X"), b = Make("Box", "B");
  c->append_child(a);
  a->append_child(x);
  c->append_child(b);
  EXPECT_EQ(Labels(BuildContainerList(c)), (std::vector<std::string>{"C", "├A", "│└X", "└B"}));

  // Now B holds Y and A nothing; a label of no container only with `all`.
  auto c2 = Make("Box", "C"), a2 = Make("Box", "A"), b2 = Make("Box", "B"), y = Make("Box", "Y"),
       l = Make("Label", "L");
  c2->append_child(a2);
  c2->append_child(b2);
  b2->append_child(y);
  // L follows B but is no container. Left out, it makes B the last entry, so Y stands behind three
  // spaces; with `all`, B gets "├" and Y stands behind "│".
  c2->append_child(l);
  EXPECT_EQ(Labels(BuildContainerList(c2)), (std::vector<std::string>{"C", "├A", "└B", "   └Y"}));
  EXPECT_EQ(Labels(BuildContainerList(c2, true)), (std::vector<std::string>{"C", "├A", "├B", "│└Y", "└L"}));
}

// The first argument is the widget to move, the second its new parent.
TEST_F(Tree, AMoveIntoItselfOrItsOwnWidgetsIsRefused) {
  auto outer = Make("Box", "Outer"), inner = Make("Box", "Inner"), other = Make("Box", "Other");
  outer->append_child(inner);
  EXPECT_FALSE(CanMoveInto(*outer, *outer));
  EXPECT_FALSE(CanMoveInto(*outer, *inner)) << "the tree would become a loop";
  EXPECT_TRUE(CanMoveInto(*inner, *other));
  EXPECT_TRUE(CanMoveInto(*other, *outer));
}

TEST_F(Tree, EventEntriesWithTheirValuesAndSeparator) {
  auto box = Make("Box", "Box1");
  // A missing property yields an empty entry, so a failed lookup shows as a mismatch in the
  // expectations.
  auto find = [](const std::vector<EventEntry>& entries, const std::string& property) {
    for (const auto& e : entries)
      if (e.property == property) return e;
    return EventEntry{};
  };
  auto entries = EventEntries(*box, ".");
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const EventEntry& a, const EventEntry& b) { return a.label < b.label; }));
  EXPECT_EQ(find(entries, "onclick").label, "onclick");
  // The handler is the id, the separator and the property, and does not depend on the stored
  // value.
  EXPECT_EQ(find(entries, "onclick").handler, "Box1.onclick");
  box->StoreValue("onclick", "Box1_onclick()");
  // The entries are copies taken before the value was stored, so they are fetched again.
  entries = EventEntries(*box, "_");
  EXPECT_EQ(find(entries, "onclick").label, "onclick: Box1_onclick()");
  EXPECT_EQ(find(entries, "onclick").handler, "Box1_onclick");
  // The code and its cached translation are typed like events, but are none.
  box->StoreValue("script", "Sub Box1_onclick()\nEnd Sub");
  box->StoreValue("cached_js", "function Box1_onclick() {}");
  entries = EventEntries(*box, "_");
  std::vector<std::string> properties;
  for (const auto& e : entries) properties.push_back(e.property);
  EXPECT_EQ(std::count(properties.begin(), properties.end(), "script"), 0);
  EXPECT_EQ(std::count(properties.begin(), properties.end(), "cached_js"), 0);
  EXPECT_EQ(std::count(properties.begin(), properties.end(), "onclick"), 1);
}

// Flattens the top level only: "-" for a separator, the label in brackets for a submenu, the
// command for the rest.
std::vector<std::string> Commands(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items)
    out.push_back(i.kind == MenuItem::Kind::Separator ? "-" : i.kind == MenuItem::Kind::Submenu ? "[" + i.label + "]"
                                                                                               : i.command);
  return out;
}

TEST(DesignMenu, LayoutCapabilitiesAndLists) {
  MenuInput in;
  in.categories = {{"Common", {{"Button", "Button"}, {"Label", "Label"}}}, {"Settings", {{"Cfg", "Config"}}},
                   {"Empty", {}}, {"More", {{"Grid", "Grid"}}}};
  // With only CanPaste granted, Cut is disabled and Paste enabled, which shows that each asks for
  // its own capability.
  in.can = [](const std::string& name) { return name == "CanPaste"; };
  in.locked = true;
  auto menu = BuildContextMenu(in);
  EXPECT_EQ(Commands(menu),
            (std::vector<std::string>{"on_view_code", "-", "[Add Control]", "[Go to Event]", "-", "Cut", "Copy",
                                      "Paste", "Clear", "SelectAll", "-", "NudgeLeft", "NudgeRight", "NudgeUp",
                                      "NudgeDown", "-", "CenterInForm", "HorizCenter", "VertCenter", "-",
                                      "toggle_lock"}));
  const MenuItem& add = menu[2];
  ASSERT_EQ(add.items.size(), 3u) << "no Settings";
  EXPECT_EQ(add.items[0].label, "Common");
  EXPECT_TRUE(add.items[1].items.empty()) << "a category without tools is an empty submenu";
  // Button is 0, Label 1 and Config 2, although Settings is not shown, so Grid is 3. An index
  // counted over the visible tools would pick the wrong component.
  EXPECT_EQ(add.items[2].items[0].entry, 3) << "entries count every component";
  EXPECT_FALSE(menu[3].enabled) << "no events";
  EXPECT_FALSE(menu[5].enabled);
  EXPECT_TRUE(menu[7].enabled);
  EXPECT_TRUE(menu[9].enabled) << "Select All always";
  EXPECT_EQ(menu[17].label, "    &Horizontally");
  EXPECT_TRUE(menu.back().checked);

  // With children to add and remove, two submenus come in before Go to Event, which moves from
  // index 3 to 5 and is enabled now that an event exists.
  in.events = {"onclick"};
  in.children_to_add = {"Label1"};
  in.children_to_remove = {"A", "B", "└C"};
  in.children_to_select = in.children_to_remove;
  menu = BuildContextMenu(in);
  EXPECT_EQ(Commands(menu)[3], "[Add Child]");
  EXPECT_EQ(Commands(menu)[4], "[Remove Child]");
  EXPECT_TRUE(menu[5].enabled);
  // The 21 items from before and two submenus make 23; a separator and three children to select
  // add the other 4.
  ASSERT_EQ(menu.size(), 23u + 4u);
  EXPECT_EQ(menu[menu.size() - 4].kind, MenuItem::Kind::Separator);
  EXPECT_EQ(menu.back().label, "└C");
  EXPECT_EQ(menu.back().command, "on_select_child");
  // The entry is the position in `children_to_select`, so the tree prefix in the label plays no
  // part in finding the child.
  EXPECT_EQ(menu.back().entry, 2);
}

}  // namespace
}  // namespace kestrel::design
