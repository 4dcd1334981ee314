/*
 * Checks the inspector window that lists the program's windows in a tree and shows the properties
 * of the one under the pointer. Each test builds a small frame, panel and button as the top
 * window, opens the inspector and reads its tree or its details text. At most one inspector is
 * current at a time, and that state outlives a test, so tests end by closing it or by destroying
 * the top window. Events are pumped after each change that the toolkit completes later.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <functional>

#include "WxTestSupport.h"
#include "core/dialogs/WidgetInspector.h"

using namespace kestrel;

namespace {

// A shown frame with a panel and a button, the application's top window.
struct Sample {
  // Builds the windows from the outside in and pumps events, so that they are on screen before a
  // test reads or points at them.
  Sample() {
    frame =
        new wxFrame(nullptr, wxID_ANY, "Sample", wxPoint(40, 40), wxSize(300, 200), wxDEFAULT_FRAME_STYLE, "sample");
    panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "body");
    button = new wxButton(panel, wxID_ANY, "Press", wxPoint(10, 10), wxSize(80, 30), 0, wxDefaultValidator, "pressMe");
    // The inspector becomes a child of the top window, so this has to be set before it is opened.
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    test::PumpEvents();
  }
  ~Sample() {
    // Destroy on a frame only schedules the deletion; the pump that follows carries it out, along
    // with the frame's children.
    if (frame) frame->Destroy();
    test::PumpEvents();
  }
  wxFrame* frame;
  wxPanel* panel;
  wxButton* button;
};

// Searches depth first below the given item, which is not tested itself. Each level of the
// recursion has its own cookie, so an inner walk does not disturb the outer one. No match gives an
// item whose IsOk is false.
wxTreeItemId Find(wxTreeCtrl* tree, const wxTreeItemId& from, const std::function<bool(const std::string&)>& match) {
  wxTreeItemIdValue cookie;
  for (auto c = tree->GetFirstChild(from, cookie); c.IsOk(); c = tree->GetNextChild(from, cookie)) {
    if (match(tree->GetItemText(c).utf8_string())) return c;
    if (auto inner = Find(tree, c, match); inner.IsOk()) return inner;
  }
  return {};
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

wxKeyEvent Key(wxEventType type, int code, bool ctrl, bool alt, bool shift) {
  wxKeyEvent key(type);
  key.m_keyCode = code;
  key.SetControlDown(ctrl);
  key.SetAltDown(alt);
  key.SetShiftDown(shift);
  return key;
}

// Does no harm when no inspector is open. The pump lets the deletion happen before the next look
// at Current.
void CloseInspector() {
  if (auto* i = WidgetInspector::Current()) i->Destroy();
  test::PumpEvents();
}

}  // namespace

TEST(WidgetInspector, TreeShowsEveryWindowButItself) {
  Sample s;
  auto* inspector = WidgetInspector::Open();
  ASSERT_EQ(WidgetInspector::Current(), inspector);
  EXPECT_EQ(inspector->GetMenuBar(), nullptr);
  EXPECT_TRUE(inspector->IsShown());
  auto* tree = inspector->tree;

  // The parts are looked for one by one, so their order in the item's text does not matter.
  auto frameItem = Find(tree, tree->GetRootItem(), [](const std::string& t) {
    return Has(t, "wxFrame") && Has(t, "name=\"sample\"") && Has(t, "label=\"Sample\"");
  });
  ASSERT_TRUE(frameItem.IsOk());
  EXPECT_EQ(tree->GetItemParent(frameItem), tree->GetRootItem());
  // Children sit under their parents, each with its rectangle.
  auto panelItem = Find(tree, frameItem, [](const std::string& t) { return Has(t, "name=\"body\""); });
  ASSERT_TRUE(panelItem.IsOk());
  auto buttonItem = Find(tree, panelItem, [](const std::string& t) { return Has(t, "name=\"pressMe\""); });
  ASSERT_TRUE(buttonItem.IsOk());
  EXPECT_TRUE(Has(tree->GetItemText(buttonItem).utf8_string(), "wxButton"));
  // The rectangle is x, y, width, height within the parent, as the button was made: at 10, 10 and
  // 80 x 30.
  EXPECT_TRUE(Has(tree->GetItemText(buttonItem).utf8_string(), "label=\"Press\" (10, 10, 80, 30)"));
  // The inspector, a child of the top window, is not listed.
  EXPECT_FALSE(Find(tree, tree->GetRootItem(), [](const std::string& t) { return Has(t, "widgetInspector"); }).IsOk());

  // A window made later appears when the tree is read again; opening again
  // gives the same inspector.
  new wxButton(s.panel, wxID_ANY, "Later", wxPoint(100, 10), wxDefaultSize, 0, wxDefaultValidator, "later");
  EXPECT_EQ(WidgetInspector::Open(), inspector);
  EXPECT_TRUE(Find(tree, tree->GetRootItem(), [](const std::string& t) { return Has(t, "name=\"later\""); }).IsOk());
  CloseInspector();
}

TEST(WidgetInspector, ShowsThePropertiesOfTheWindowUnderTheMouse) {
  Sample s;
  auto* inspector = WidgetInspector::Open();
  auto props = WidgetInspector::Properties(s.button);
  // A property that is absent reads as "(missing)", which sets it apart from one with an empty
  // value.
  auto value = [&](const std::string& name) {
    for (const auto& [n, v] : props)
      if (n == name) return v;
    return std::string("(missing)");
  };
  EXPECT_EQ(value("class"), "wxButton");
  EXPECT_EQ(value("name"), "pressMe");
  EXPECT_EQ(value("label"), "Press");
  EXPECT_EQ(value("rectangle"), "(10, 10, 80, 30)");
  EXPECT_EQ(value("enabled"), "yes");
  // The chain runs from the nearest parent outwards.
  EXPECT_EQ(value("parents"), "wxPanel \"body\" < wxFrame \"sample\"");

  // The timer's step reads the window at the pointer (the inspector moved
  // off the sample, as there is no window manager to place it).
  inspector->SetSize(400, 300, 500, 400);
  test::PumpEvents();
  // The sample ends at 340, 240 and the inspector now starts at 400, 300, so nothing covers the
  // button. The point 20, 15 lies inside its 80 x 30.
  s.button->WarpPointer(20, 15);
  test::PumpEvents();
  // Called directly, so the test need not wait for the timer.
  inspector->ShowPointer();
  std::string shown = inspector->details->GetValue().utf8_string();
  EXPECT_TRUE(Has(shown, "name: pressMe")) << shown;
  // Over the inspector itself the last window stays readable.
  inspector->details->WarpPointer(10, 10);
  test::PumpEvents();
  inspector->ShowPointer();
  // The whole text is compared, as the inspector's own properties must not replace any of it.
  EXPECT_EQ(inspector->details->GetValue().utf8_string(), shown);
  CloseInspector();
}

TEST(WidgetInspector, HotKeyOpensItOnlyWhileRegistered) {
  Sample s;
  struct Case {
    const char* name;
    wxEventType type;
    int code;
    bool ctrl, alt, shift;
    bool opens;
  } cases[] = {
      {"Ctrl+Alt+I", wxEVT_CHAR_HOOK, 'I', true, true, false, true},
      {"Ctrl+Alt+I as key down", wxEVT_KEY_DOWN, 'I', true, true, false, true},
      {"Ctrl+I", wxEVT_CHAR_HOOK, 'I', true, false, false, false},
      {"Alt+I", wxEVT_CHAR_HOOK, 'I', false, true, false, false},
      {"Ctrl+Alt+Shift+I", wxEVT_CHAR_HOOK, 'I', true, true, true, false},
      {"Ctrl+Alt+J", wxEVT_CHAR_HOOK, 'J', true, true, false, false},
  };
  {
    // The hot key works for as long as this object lives; the inner block ends it before the last
    // check.
    InspectorHotKey hotKey;
    for (const auto& c : cases) {
      wxKeyEvent key = Key(c.type, c.code, c.ctrl, c.alt, c.shift);
      key.SetEventObject(s.button);
      s.button->GetEventHandler()->ProcessEvent(key);
      test::PumpEvents();
      EXPECT_EQ(WidgetInspector::Current() != nullptr, c.opens) << c.name;
      // Closed after each case, or an inspector opened by one would make the next look as if it
      // had opened one.
      CloseInspector();
    }
  }
  // The combination that opened the inspector above, sent once the hot key object is gone.
  wxKeyEvent key = Key(wxEVT_CHAR_HOOK, 'I', true, true, false);
  s.frame->GetEventHandler()->ProcessEvent(key);
  test::PumpEvents();
  EXPECT_EQ(WidgetInspector::Current(), nullptr) << "the filter is gone";
}

TEST(WidgetInspector, ClosesWithTheTopWindow) {
  // On the heap, so that the frame can be destroyed before the last check.
  auto* s = new Sample;
  WidgetInspector::Open();
  ASSERT_NE(WidgetInspector::Current(), nullptr);
  delete s;  // destroys the frame
  EXPECT_EQ(WidgetInspector::Current(), nullptr);
}
