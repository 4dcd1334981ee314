// Routing of the message table and the broadcasts.
#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "editors/BaseEditor.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"

namespace kestrel::test {
namespace {

using namespace IDECMessages;

// Fixture that puts fake views in the place of the real panels. They write the calls they get to a
// shared log under their role, so a test sends a message or a broadcast and then reads from the
// log who received it and in what order.
class RoutingTest : public ControllerTest {
 protected:
  // Five fake receivers; each answers "Who" with its tag except the explorer.
  void FakeReceivers() {
    Make();
    // Views hear broadcasts in the order they are registered here: proj, prop, help, tool and then
    // work. Messages sent by mask follow a different order, that of the destination table.
    for (auto [role, view] : {std::pair{"proj", &proj}, {"prop", &prop}, {"help", &help}, {"tool", &tool}}) {
      *view = new FakeView(frame, controller.get(), role, log);
      Register(role, *view);
    }
    work = new FakeView(frame, controller.get(), "work", log, {"TarnForm", "TarnCode", "TarnPage"});
    Register("work", work);
    // The view pointer is captured by copy, because a reference to the loop variable would dangle
    // once the loop is over.
    for (FakeView* v : {work, prop, help}) v->table.Add("Who", [v](const MessageArgs&) -> Json { return v->tag; });
    frame->table.Add("Who", [](const MessageArgs&) -> Json { return "frame"; });
  }
  // Takes the part before the first colon of the lines that record a message, so a line starting
  // with prop:Message: yields prop. Broadcast lines such as prop:do_refresh lack the middle part
  // and are passed over.
  std::vector<std::string> Receivers() const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.find(":Message:") != std::string::npos) out.push_back(l.substr(0, l.find(':')));
    return out;
  }
  // Hides the fixture's temporary folder of the same name: in this class and those derived from
  // it, work is the view.
  FakeView* work = nullptr;
};

TEST_F(RoutingTest, BitsAreTriedInTableOrderAndTheLastAnswerWins) {
  FakeReceivers();
  // One row is a mask, the receivers expected in order and the answer that comes back. DEST_ALL
  // calls frame, work, prop, proj and help, and help, being last, supplies the answer. The order
  // in which a mask is written plays no part: help and main frame together still call the frame
  // first.
  struct Row {
    int mask;
    std::vector<std::string> receivers;
    Json answer;
  } rows[] = {
      {DEST_WORKPANEL | DEST_PROPPANEL, {"work", "prop"}, "prop"},
      {DEST_ALL, {"frame", "work", "prop", "proj", "help"}, "help"},
      {DEST_HELPPANEL | DEST_MAINFRAME, {"frame", "help"}, "help"},
      {DEST_MAINFRAME, {"frame"}, "frame"},
      {DEST_PROJPANEL, {"proj"}, nullptr},  // the explorer keeps the default
      {32 | 64, {}, nullptr},               // no bit of the five
  };
  for (const auto& row : rows) {
    log.clear();
    // A new capture for each row, so that the line the explorer logs in the DEST_ALL row cannot
    // satisfy the check made for its own row.
    LogCapture capture;
    Json answer = controller->Message(nullptr, IDECMessage{row.mask, "Who"});
    EXPECT_EQ(Receivers(), row.receivers) << "mask " << row.mask;
    EXPECT_EQ(answer, row.answer) << "mask " << row.mask;
    // The explorer has no handler for Who, so its default runs, which logs the name and returns
    // null.
    if (row.mask == DEST_PROJPANEL) {
      EXPECT_TRUE(capture.Contains("Received message: Who.  Doing nothing."));
    }
  }
}

TEST_F(RoutingTest, MaskZeroCallsTheControllerWithTheNameFirst) {
  FakeReceivers();
  Json seen;
  controller->Handlers().Add("Probe", [&](const MessageArgs& a) -> Json {
    // The handler sees the method name put before the caller's arguments: 1 and "two" arrive as
    // "Probe", 1, "two". The keyword arguments come through unchanged.
    seen = Json{a.args, a.kwargs};
    return 42;
  });
  EXPECT_EQ(controller->Message(nullptr, IDECMessage{0, "Probe"}, MessageArgs(Json::array({1, "two"}), {{"k", true}})),
            42);
  EXPECT_EQ(seen, (Json{Json::array({"Probe", 1, "two"}), {{"k", true}}}));
  // An unknown method gives null instead of an exception.
  EXPECT_TRUE(controller->Message(nullptr, IDECMessage{0, "NoSuchMethod"}).is_null());
  EXPECT_TRUE(Receivers().empty()) << "mask 0 reaches no view";

  // The find request is the controller's, answered without any editor page.
  EXPECT_FALSE(Truthy(controller->Message(nullptr, MSG_CAN_FIND_NEXT)));
  controller->Message(nullptr, MSG_FIND_NEXT, MessageArgs(Json::array(), {{"find", "x"}, {"dir", 1}}));
  EXPECT_TRUE(Truthy(controller->Message(nullptr, MSG_CAN_FIND_NEXT)));
}

TEST_F(RoutingTest, AfterClosingViewMessagesAreDroppedButControllerOnesRun) {
  FakeReceivers();
  // This handler would answer true, so the null below shows that the message was dropped and not
  // merely left unanswered.
  frame->table.Add("SetStatusText", [](const MessageArgs&) -> Json { return true; });
  controller->SetClosing(true);
  EXPECT_TRUE(controller->Message(nullptr, MSG_SET_STATUS_TEXT, MessageArgs(Json::array({"Ready"}))).is_null());
  EXPECT_TRUE(controller->Message(nullptr, MSG_COMMIT).is_null());
  EXPECT_TRUE(Receivers().empty());
  controller->Message(nullptr, MSG_FIND_NEXT, MessageArgs(Json::array(), {{"find", "x"}}));
  EXPECT_TRUE(Truthy(controller->Message(nullptr, MSG_CAN_FIND_NEXT)));
}

TEST_F(RoutingTest, TheTableHasEveryMessageOnceWithItsDestinations) {
  std::set<std::string> names;
  for (const auto& m : All()) {
    // The second half of the result of insert is false for a name already in the set, which
    // catches a method listed twice.
    EXPECT_TRUE(names.insert(m.method).second) << m.method;
    if (m.mask == DEST_CONTROLLER) continue;
    EXPECT_EQ(m.mask & ~DEST_ALL, 0) << m.method;
    EXPECT_EQ(m.mask & DEST_PROJPANEL, 0) << m.method << ": no message goes to the explorer";
  }
  // Adding or removing a message means changing this number as well.
  EXPECT_EQ(All().size(), 54u);
  EXPECT_EQ(MSG_COMMIT.mask, 6);
  EXPECT_EQ(MSG_SET_STATUS_TEXT.mask, DEST_MAINFRAME);
  EXPECT_EQ(MSG_SET_HELP_TEXT.mask, DEST_HELPPANEL);
}

// With a form, the page and a code module open in the work panel, every
// method name is answered by the controller, the work panel or one of its
// editor kinds; the rest belong to the main window and the help panel.
TEST_F(RoutingTest, EveryMethodNameHasAReceiver) {
  Make();
  RegisterViews();
  TarnObjectPtr project = NewShop();
  TarnObjectPtr page = project->Children().front();
  TarnObjectPtr code = controller->AddCode(Class("Code"));
  // Selecting an object opens it: page and form join the code module added before, which makes the
  // three pages asserted below.
  controller->select({page}, "Code");
  controller->select({page->Children().front()}, "Design");
  std::vector<BaseEditor*> editors;
  for (auto& [object, editor] : workPanel->pages) {
    editors.push_back(editor);
    // A tabbed editor holds inner views that may answer messages themselves, so they are asked
    // too.
    if (auto* tabbed = dynamic_cast<TabbedEditor*>(editor))
      for (auto* v : tabbed->views()) editors.push_back(v);
  }
  ASSERT_EQ(workPanel->pages.size(), 3u);
  const std::set<std::string> elsewhere = {"SetStatusText", "SetHelpText"};
  std::set<std::string> unanswered;
  for (const auto& m : All()) {
    // Controller messages are looked up in the controller's handlers, the others in the work
    // panel. The editors are asked as well, but count only for messages that carry the work
    // panel's bit.
    bool answered = m.mask == DEST_CONTROLLER ? controller->Handlers().Has(m.method) : workPanel->Answers(m.method);
    for (auto* e : editors) answered = answered || (m.mask & DEST_WORKPANEL && e->Answers(m.method));
    if (!answered) unanswered.insert(m.method);
  }
  // The equality works both ways: a new message without a receiver fails the test, and so does one
  // of these two names once something here answers it.
  EXPECT_EQ(unanswered, elsewhere);
}

TEST_F(RoutingTest, CapabilityTestsNobodyAnswersAreFalse) {
  Make();
  RegisterViews();
  EXPECT_EQ(controller->Message(nullptr, MSG_CAN_COPY), false) << "no page open";
  NewShop();
  ASSERT_EQ(controller->current_view(), "Design");
  LogCapture capture;
  EXPECT_EQ(controller->Message(nullptr, MSG_CAN_UNDO), false) << "the design view has no undo";
  EXPECT_TRUE(capture.Contains("Unable to dispatch message: CanUndo"));
  EXPECT_EQ(controller->Message(nullptr, MSG_CAN_SELECT_ALL), true);
  EXPECT_EQ(controller->Message(nullptr, MSG_CAN_COPY), false) << "no widget selected";
  // A newly added widget is left selected, so copying becomes possible without a separate
  // selection.
  controller->AddWidget(Class("Button_jqm14"));
  EXPECT_EQ(controller->Message(nullptr, MSG_CAN_COPY), true);
  // The zoom is sent in percent and kept as a factor, so 150 is read back as 1.5.
  controller->Message(nullptr, MSG_ZOOM, MessageArgs(Json::array({150})));
  EXPECT_EQ(workPanel->design_zoom(*controller->GetCurrentWork()), 1.5);
}

// Uses the same fake receivers for calls that go to the registered views as a whole and not to
// those picked by a mask.
class BroadcastTest : public RoutingTest {};

TEST_F(BroadcastTest, ViewsHearBroadcastsInRegistrationOrderAndMayLeaveMidway) {
  FakeReceivers();
  TarnObjectPtr dummy = TarnObject::Create(Class("Form"));
  // The view gives up its registration while the broadcast is still running. The views after it
  // must still be reached: help, tool and work appear in the log below although prop has just
  // left.
  prop->onSelect = [this](FakeView& v) { registered[&v].Reset(); };
  controller->select({dummy});
  EXPECT_EQ(log, (std::vector<std::string>{"proj:do_select:Design", "prop:do_select:Design", "help:do_select:Design",
                                           "tool:do_select:Design", "work:do_select:Design"}));
  log.clear();
  // In the second broadcast prop is missing and the others keep their order.
  controller->refresh(std::nullopt, false);
  EXPECT_EQ(log,
            (std::vector<std::string>{"proj:do_refresh", "help:do_refresh", "tool:do_refresh", "work:do_refresh"}));
}

TEST_F(BroadcastTest, AViewIgnoresTheEchoOfItsOwnChangeWhileItsBlockerIsSet) {
  FakeReceivers();
  TarnObjectPtr form = TarnObject::Create(Class("Form"));
  int reacted = 0;
  prop->onSelect = [&](FakeView& v) {
    if (v.blocking()) return;  // its own change coming back
    ++reacted;
  };
  {
    // As long as the guard lives, blocking() is true: the selection still reaches prop, but its
    // handler returns before it counts.
    auto scope = prop->blocking().Guard();
    controller->select({form});
  }
  EXPECT_EQ(reacted, 0);
  EXPECT_EQ(Count("help:do_select:Design"), 1u) << "the other views hear it as usual";
  // With the guard gone, a selection counts again, so the view was not blocked for good.
  controller->select({form}, "Code");
  EXPECT_EQ(reacted, 1);
}

TEST_F(BroadcastTest, DirtyAsksEveryViewEveryTime) {
  FakeReceivers();
  EXPECT_FALSE(controller->dirty());
  // The flag is set on the view without telling the controller, so the true answer below can only
  // come from asking the views again.
  help->SetDirty(true);
  EXPECT_TRUE(controller->dirty());
  // No project is open here, yet save() still sends do_save to the views, and that clears their
  // flags.
  controller->save();
  EXPECT_FALSE(controller->dirty()) << "do_save clears the base flag";
  EXPECT_EQ(Count("proj:do_save"), 1u);
}

}  // namespace
}  // namespace kestrel::test
