// The conversation against a recording fake of the chat service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../common/NodeFake.h"
#include "TestSupport.h"
#include "net/ChatGPT.h"
#include "platform/Http.h"

using namespace kestrel;
using Json = nlohmann::json;

namespace kestrel {
// GoogleTest finds this function through the namespace of ChatMessage, so it must stay in
// `kestrel`. Without it a failed comparison of histories would not print readable messages.
void PrintTo(const ChatMessage& m, std::ostream* os) { *os << m.role << ": " << m.content; }
}  // namespace kestrel

namespace {
const std::string KEY = "sk-test-0123456789secret";

// One fake serves the whole suite and keeps the requests of all its tests, so the tests count from
// the end of the records.
class Conversation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fake_ = new test::NodeFake((test::SourceDir() / "tests/dialogs/assistant/fake-chat.js").string());
  }
  static void TearDownTestSuite() { delete fake_; }
  // Only the route that never answers needs a short limit; the others get
  // one a loaded machine never reaches.
  ChatService Service(const std::string& route) {
    ChatService s;
    // The address ends in a slash on purpose: the request must still go to
    // "/reply/v1/chat/completions" with a single slash.
    s.baseUrl = fake_->base + "/" + route + "/v1/";
    s.apiKey = KEY;
    s.timeoutSeconds = route == "hang" ? 2 : 120;
    return s;
  }
  static Json Records() {
    HttpRequest r;
    r.url = fake_->base + "/_records";
    return Json::parse(HttpSend(r).body);
  }
  // Turns a recorded request back into role and content pairs, so that it can be compared with a
  // history built from Opening, Asked and Join.
  static std::vector<ChatMessage> Sent(const Json& record) {
    std::vector<ChatMessage> out;
    const Json body = Json::parse(record["body"].get<std::string>());
    for (const auto& m : body["messages"]) out.push_back({m["role"], m["content"]});
    return out;
  }
  static test::NodeFake* fake_;
};
test::NodeFake* Conversation::fake_ = nullptr;

// The two messages every conversation starts with, before any code or question.
std::vector<ChatMessage> Opening(const std::string& language) {
  return {{"system", "You are a concise " + language + " expert"}, {"user", "Use " + language + " as the language"}};
}
// A question travels as three user messages: its text, the development environment and the wish
// for Markdown.
std::vector<ChatMessage> Asked(const std::string& q) {
  return {{"user", q},
          {"user", "Use Tarn/Kestrel as the development environment"},
          {"user", "Return the result in Markdown format."}};
}
template <class... V>
std::vector<ChatMessage> Join(V... parts) {
  // The fold over the comma operator appends the lists from left to right, so the order of the
  // arguments is the order of the messages.
  std::vector<ChatMessage> out;
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}
}  // namespace

TEST_F(Conversation, EveryQuestionResendsTheWholeHistory) {
  ChatService service = Service("reply");
  ChatGPT chat(service, "VBScript");
  chat.context("The code is Dim a");
  std::string first = chat.ask("What is a?");
  std::string second = chat.ask("And b?");
  auto records = Records();
  ASSERT_GE(records.size(), 2u);
  // The last two records belong to this test, because each `ask` sends one request and returns
  // only when it is answered.
  const Json& r1 = records[records.size() - 2];
  const Json& r2 = records.back();
  EXPECT_EQ(r2["method"], "POST");
  EXPECT_EQ(r2["url"], "/reply/v1/chat/completions");
  EXPECT_EQ(r2["auth"], "Bearer " + KEY);
  Json body = Json::parse(r2["body"].get<std::string>());
  EXPECT_EQ(body["model"], "gpt-5-mini");
  EXPECT_EQ(body.size(), 2u) << body.dump();  // the model and the messages, nothing else

  auto start = Join(Opening("VBScript"), std::vector<ChatMessage>{{"user", "The code is Dim a"}});
  EXPECT_EQ(Sent(r1), Join(start, Asked("What is a?")));
  // The second request holds ten messages: two opening ones, the code, three for the first
  // question, its answer and three for the second. The first request held six.
  EXPECT_EQ(Sent(r2),
            Join(start, Asked("What is a?"), std::vector<ChatMessage>{{"assistant", first}}, Asked("And b?")));
  EXPECT_EQ(chat.history.back(), (ChatMessage{"assistant", second}));
}

TEST_F(Conversation, AnAbsentReplyTextCountsAsEmpty) {
  ChatService service = Service("empty");
  ChatGPT chat(service, "JavaScript");
  EXPECT_EQ(chat.ask(""), "");
  // Two opening messages, three for the question and one for the reply make six: an empty question
  // and an empty reply are still recorded.
  EXPECT_EQ(chat.history.size(), 6u);
  EXPECT_EQ(chat.history.back(), (ChatMessage{"assistant", ""}));
}

TEST_F(Conversation, FailuresAnswerATextLeaveTheHistoryAndNeverShowTheKey) {
  const std::string failed = "Call to ChatGPT failed: ";
  // `starts` must open the answer and `has` may stand anywhere in it. Only the 400 reply gets the
  // advice to try a smaller module; the others share the general opening.
  struct Case {
    std::string route;
    std::string starts;
    std::string has;
  } cases[] = {
      {"bad", "Call to ChatGPT failed. Try asking from a smaller code module. Detail: ",
       "Error code: 400 - This model's maximum context length is exceeded."},
      {"auth", failed, "Error code: 401 - Incorrect API key provided: ***."},
      {"server", failed, "Error code: 500 - The server had an error"},
      {"notjson", failed, "could not be read"},
      {"nowhere", failed, "Error code: 404"},
      {"hang", failed, "Connection error"},
      {"huge", failed, "longer than"},  // a 5 MB reply: neither held nor shown
  };
  for (const auto& c : cases) {
    test::LogCapture capture;
    ChatService service = Service(c.route);
    ChatGPT chat(service, "JavaScript");
    chat.context("The code is x");
    // A copy taken after the code was added, so the comparison below shows that the question is
    // removed while the code message stays.
    auto before = chat.history;
    std::string answer = chat.ask("Why?");
    // `rfind` with position 0 can match only at the beginning, which makes it a test for a prefix.
    EXPECT_EQ(answer.rfind(c.starts, 0), 0u) << answer;
    EXPECT_NE(answer.find(c.has), std::string::npos) << answer;
    EXPECT_EQ(answer.find(KEY), std::string::npos) << answer;
    EXPECT_FALSE(capture.Contains(KEY)) << c.route;
    EXPECT_EQ(chat.history, before) << c.route;
  }
  // The call blocks the program: its own limits keep that short.
  EXPECT_LT(ChatService{}.timeoutSeconds, 60);
  // The default limit must exist and lie under 5u << 20, that is 5,242,880 bytes, so that a 5 MB
  // reply is refused with the default settings too.
  EXPECT_GT(ChatService{}.maxReplyBytes, 0u);
  EXPECT_LT(ChatService{}.maxReplyBytes, 5u << 20);
  // No service at all.
  ChatService closed = Service("reply");
  // Port 1 of the local machine, where no service is expected to listen, so the connection fails
  // without waiting for the time limit.
  closed.baseUrl = "http://127.0.0.1:1/v1";
  ChatGPT chat(closed, "JavaScript");
  EXPECT_EQ(chat.ask("Why?").rfind(failed + "Connection error", 0), 0u);
  // The conversation goes on after a refusal.
  ChatService good = Service("bad");
  ChatGPT going(good, "JavaScript");
  going.ask("one");
  // `going` was built from `good` and must follow the new address, so `good` has to outlive the
  // conversation.
  good.baseUrl = fake_->base + "/reply/v1";
  EXPECT_EQ(going.ask("two").rfind("Answer ", 0), 0u);
  // The refused question "one" is absent from what is sent next.
  EXPECT_EQ(Sent(Records().back()), Join(Opening("JavaScript"), Asked("two")));
}
