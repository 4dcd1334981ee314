// The protocol base, Blocker and IDEPanel.
#include <stdexcept>

#include <wx/textctrl.h>

#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "editors/WorkPanel.h"

namespace kestrel::test {
namespace {

// Blocker is a single flag and not a counter: a guard sets it when it is made and clears it when
// it goes, whatever the state was before. Code that needs the flag to last must therefore not open
// a second guard on the same blocker inside the first.
TEST(BlockerTest, ScopesSetAndClearTheFlagWithoutNesting) {
  Blocker b;
  EXPECT_FALSE(b);
  EXPECT_EQ(b.ToString(), "Blocking: False");
  {
    auto outer = b.Guard();
    EXPECT_TRUE(b);
    EXPECT_EQ(b.ToString(), "Blocking: True");
    { auto inner = b.Guard(); }
    EXPECT_FALSE(b) << "leaving the inner scope clears the flag although the outer one is open";
  }
  EXPECT_FALSE(b);
  try {
    // The guard is destroyed while the stack unwinds, before the handler below is entered.
    auto scope = b.Guard();
    throw std::runtime_error("boom");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(b) << "an exception leaving the scope clears it";
}

class ProtocolTest : public ControllerTest {};

TEST_F(ProtocolTest, DisplayObjectFollowsParentsToTheFirstDisplayableClass) {
  Make();
  RegisterViews();
  TarnObjectPtr project = NewShop();
  TarnObjectPtr page = project->Children().front();
  TarnObjectPtr form = page->Children().front();
  TarnObjectPtr widget = controller->AddWidget(Class("Button_jqm14"));
  ASSERT_TRUE(widget);

  // A row is a selection with the object that the protocols w, p and e should display. A selected
  // button is not among the classes of w, so the search climbs to its form. With project and
  // button selected, w finds nothing from the project upwards and goes on to the button, while p
  // accepts the project at once.
  struct Row {
    Selection selection;
    TarnObjectPtr work, prop, proj;
  } rows[] = {
      {{widget}, form, widget, nullptr},
      {{project}, nullptr, project, nullptr},
      {{}, nullptr, nullptr, nullptr},
      // The first selected object that yields a match decides.
      {{project, widget}, form, project, nullptr},
  };
  for (const auto& row : rows) {
    ControllerProtocol w(controller.get(), row.selection, {"TarnForm", "TarnCode", "TarnPage"}, "W");
    ControllerProtocol p(controller.get(), row.selection, {"TarnObject"}, "P");
    // An empty class list matches nothing, so e has no object to display in any row.
    ControllerProtocol e(controller.get(), row.selection, {}, "E");
    EXPECT_EQ(w.display_object(), row.work) << SelectionText(row.selection);
    EXPECT_EQ(p.display_object(), row.prop) << SelectionText(row.selection);
    EXPECT_EQ(e.display_object(), row.proj) << SelectionText(row.selection);
  }
}

TEST_F(ProtocolTest, SettingWatchesRunOnlyTheLastHandlerOfTheirName) {
  Make();
  ControllerProtocol view(controller.get(), {}, {}, "V");
  std::vector<std::string> heard;
  view.watch_setting("ide_designGrid", [&](const Json& v) { heard.push_back("first " + v.dump()); });
  // The second watch replaces the first, because both have the same setting name within one view.
  view.watch_setting("ide_designGrid", [&](const Json& v) { heard.push_back("second " + v.dump()); });
  // A change of another setting is not heard. The change below is, although the view makes it
  // itself.
  view.update_setting("ide_codeIndent", 4);
  view.update_setting("ide_designGrid", true);
  EXPECT_EQ(heard, std::vector<std::string>{"second true"});
}

TEST_F(ProtocolTest, DefaultsLogAndOnlySaveTouchesTheDirtyFlag) {
  Make();
  // A local subclass gives the test a way to raise the inherited flag, which is otherwise set from
  // inside a view.
  struct View : ControllerProtocol {
    using ControllerProtocol::ControllerProtocol;
    void Dirty() { _dirty = true; }
  } view(controller.get(), {}, {}, "V");
  LogCapture capture;
  view.Dirty();
  // Neither commit nor refresh may touch the flag, or unsaved changes would be forgotten before
  // they are written; it falls with do_save.
  view.do_commit();
  view.do_refresh();
  EXPECT_TRUE(view.is_dirty());
  view.do_save();
  EXPECT_FALSE(view.is_dirty());
  EXPECT_TRUE(capture.Contains("V.do_commit(None)"));
  EXPECT_TRUE(capture.Contains("V.do_save(None)"));
}

TEST_F(ProtocolTest, PanelMessageAnswersNothingAndSetFocusOnlyReports) {
  Make();
  frame->Show();
  auto* text = new wxTextCtrl(frame, wxID_ANY);
  IDEPanel panel(frame, controller.get());
  text->SetFocus();
  // Focus changes travel through the event queue, so it is run before the focus is read.
  PumpEvents();
  // Noted as it is, even if the platform did not give the text control the focus; the test only
  // needs it to be the same afterwards.
  wxWindow* before = wxWindow::FindFocus();
  LogCapture capture;
  EXPECT_TRUE(panel.Message("CanCopy").is_null());
  EXPECT_FALSE(Truthy(panel.Message("CanCopy")));
  EXPECT_TRUE(capture.Contains("Received message: CanCopy.  Doing nothing."));
  // On a panel this tells the controller which panel is active but leaves the keyboard focus where
  // it was.
  panel.SetFocus();
  PumpEvents();
  EXPECT_EQ(controller->GetFocus(), static_cast<void*>(&panel));
  EXPECT_EQ(wxWindow::FindFocus(), before);
  EXPECT_TRUE(capture.Contains("Panel focus changed: "));
}

TEST_F(ProtocolTest, ARegistrationLeavesTheListAndItsRoleWhenItGoes) {
  Make();
  IDEPanel first(frame, controller.get()), second(frame, controller.get());
  ViewRegistration kept = controller->append_panel("work", &first);
  {
    // A second view under the same role stays in the list next to the first, but the role now
    // leads to the newer one.
    ViewRegistration standIn = controller->append_panel("work", &second);
    EXPECT_EQ(controller->PanelOf("work"), &second);
    // The registration passes to moved and standIn is left empty, so only moved removes the view
    // at the end of the block.
    ViewRegistration moved = std::move(standIn);
    EXPECT_FALSE(standIn);
    EXPECT_EQ(controller->Views(), (std::vector<ControllerProtocol*>{&first, &second})) << "a move keeps the place";
  }
  EXPECT_EQ(controller->PanelOf("work"), &first) << "the role goes back to the view registered before";
  EXPECT_EQ(controller->Views(), std::vector<ControllerProtocol*>{&first});
  // This joins the broadcast list without a role. When kept goes, second is therefore still in the
  // list while the role work has nobody.
  ViewRegistration listener = controller->AddBroadcastView(&second);
  kept.Reset();
  EXPECT_EQ(controller->PanelOf("work"), nullptr);
  EXPECT_EQ(controller->Views(), std::vector<ControllerProtocol*>{&second});
  controller.reset();
  listener.Reset();  // outliving the controller, it has nothing to leave
  EXPECT_FALSE(listener);
}

}  // namespace
}  // namespace kestrel::test
