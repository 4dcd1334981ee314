// The design page's block and the load wait against a scripted page.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "TestSupport.h"
#include "editors/DesignPage.h"

namespace kestrel::design {
namespace {

// A page whose answers the test sets: each read pops the next queued answer
// for that expression, else repeats the last one given.
class FakePage : public DesignPageLink {
 public:
  // The lookup creates an empty queue for an unknown expression, which then answers nothing, like
  // a page that is not ready. The last answer stays in its queue, so a poll may repeat it.
  std::optional<Json> Read(const std::string& expression) override {
    reads.push_back(expression);
    auto& queue = answers[expression];
    if (queue.size() > 1) {
      auto a = queue.front();
      queue.pop_front();
      return a;
    }
    return queue.empty() ? std::nullopt : queue.front();
  }
  void Reload() override { ++reloads; }
  // Form1 is left out so that a test can see the map being filtered.
  std::set<std::string> ValidIds() const override { return {"Button1", "Label1"}; }
  bool Dragging() const override { return dragging; }
  void WaitCursor(bool on) override { cursor.push_back(on); }

  std::map<std::string, std::deque<std::optional<Json>>> answers;
  std::vector<std::string> reads;
  int reloads = 0;
  bool dragging = false;
  std::vector<bool> cursor;
};

TEST(DesignPage, BlockShowsTheFormDrawsTheGridAndSetsTheToken) {
  DesignBlockInput in{"Form1", "0123456789abcdef0123456789abcdef", true, 320 - 2, 480 - 2, "Button1.onclick = f;"};
  const std::string block = DesignBlock(in);
  EXPECT_EQ(block.rfind("<script src=\"tarn/design.js\"></script>", 0), 0u);
  EXPECT_NE(block.find("document.getElementById(\"Form1\")"), std::string::npos);
  EXPECT_NE(block.find("width: 318px; height: 478px"), std::string::npos);
  EXPECT_NE(block.find("if (true)"), std::string::npos);
  EXPECT_NE(block.find("Tarn.designEditor.uuid = '0123456789abcdef0123456789abcdef';"), std::string::npos);
  EXPECT_LT(block.find("Button1.onclick = f;"), block.find("Tarn.designEditor.uuid"));
  // The block brings the closing body tag itself, since DesignPageHtml puts it in the place of the
  // page's own one.
  EXPECT_EQ(block.substr(block.size() - 7), "</body>");

  in.grid = false;
  in.form_id = "F\"</script><script>alert(1)//";
  const std::string hostile = DesignBlock(in);
  EXPECT_NE(hostile.find("if (false)"), std::string::npos);
  EXPECT_EQ(hostile.find("</script><script>alert"), std::string::npos) << "the id cannot end the script";

  const std::string page =
      DesignPageHtml("<html><head><title>Shop</title></head><body><div id='Form1'></div></body></html>", "[B]</body>");
  EXPECT_EQ(page, "<html><head><title>Design: Shop</title></head><body><div id='Form1'></div>[B]</body></html>");
}

TEST(DesignPage, TokensAreFreshLowerCaseHex) {
  // A fresh token for each load is what lets the loader tell an older page from the current one.
  const std::string a = NewLoadToken(), b = NewLoadToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(DesignPage, ResultsDecode) {
  test::LogCapture logs;
  // A result travels inside a one-element array and is unwrapped here. A null in it is a real
  // answer, while a failed run and an !error object give an empty optional. Text that is no JSON
  // comes back as a string and is logged.
  EXPECT_EQ(DecodeResult(true, "[\"abc\"]"), Json("abc"));
  EXPECT_EQ(DecodeResult(true, "[true]"), Json(true));
  EXPECT_EQ(DecodeResult(true, "[null]"), Json(nullptr)) << "undefined";
  EXPECT_EQ(DecodeResult(true, "[{\"B\":[1,2,3,4]}]"), Json::parse("{\"B\":[1,2,3,4]}"));
  EXPECT_EQ(DecodeResult(true, "not json"), Json("not json"));
  EXPECT_TRUE(logs.Contains("Exception while converting result to json."));
  EXPECT_FALSE(DecodeResult(false, ""));
  EXPECT_FALSE(DecodeResult(true, "{\"!error\":\"TypeError: x\"}"));
  EXPECT_TRUE(logs.Contains("RunScript failed!"));
  EXPECT_NE(WrapExpression("Tarn.designEditor.map").find("document.title = "), std::string::npos);
}

class LoadWait : public ::testing::Test {
 protected:
  FakePage page;
  // Declared after page because it is built on it.
  DesignLoader loader{page};
  std::vector<std::string> ran;

  // Sets the three answers of a finished load: the token, the loaded flag and the map. Each queue
  // holds a single answer, so it repeats at later polls.
  void Ready(const std::string& token, Json map) {
    page.answers[kShownToken] = {Json(token)};
    page.answers["Tarn.designEditor.loaded"] = {Json(true)};
    page.answers["Tarn.designEditor.map"] = {map};
  }
};

// Loaded gets the page's title; the empty one and about:blank leave bound unset, while the design
// page's title sets it.
TEST_F(LoadWait, TitlesThatDoNotStartTheWait) {
  loader.Started("t1");
  loader.Loaded("");
  loader.Loaded("about:blank");
  EXPECT_FALSE(loader.bound);
  loader.Loaded("Design: Shop");
  EXPECT_TRUE(loader.bound);

  // A known map with nothing waiting: a later load event does not wait again.
  loader.bound = false;
  loader.map = Json::object({{"Button1", {0, 0, 1, 1}}});
  loader.Loaded("Design: Shop");
  EXPECT_FALSE(loader.bound);
  loader.Defer([] {});
  loader.Loaded("Design: Shop");
  EXPECT_TRUE(loader.bound) << "waiting actions start it";
  EXPECT_FALSE(loader.map) << "and the map is dropped";
}

TEST_F(LoadWait, PollsUntilReadyThenRunsTheDeferredActionsInOrder) {
  test::LogCapture logs;
  loader.Started("t1");
  loader.Loaded("Design: Shop");
  loader.Defer([&] { ran.push_back("frames"); });
  // An action deferred while the list runs is neither run nor kept: ran ends with two entries and
  // deferred is empty.
  loader.Defer([&] {
    ran.push_back("select");
    loader.Defer([&] { ran.push_back("added while running"); });
  });

  loader.Idle();  // the page answers nothing yet
  EXPECT_TRUE(loader.bound);
  page.answers[kShownToken] = {Json("t1")};
  // The right token alone does not end the wait; the loaded flag must be true as well.
  page.answers["Tarn.designEditor.loaded"] = {Json(false)};
  loader.Idle();
  EXPECT_TRUE(loader.bound);
  EXPECT_FALSE(loader.map);
  EXPECT_TRUE(ran.empty());

  page.dragging = true;
  // Cleared so that the check below sees the reads of the next idle step alone.
  page.reads.clear();
  // Form1 is in the map but not in ValidIds, so it is dropped; 10.6 is kept unrounded.
  Ready("t1", Json::parse(R"({"Button1": [10.6, 20, 30, 40], "Label1": [0, 0, 5, 5], "Form1": [0, 0, 320, 480]})"));
  loader.Idle();
  EXPECT_TRUE(page.reads.empty()) << "a drag suspends the wait";

  page.dragging = false;
  loader.Idle();
  EXPECT_FALSE(loader.bound);
  ASSERT_TRUE(loader.map);
  EXPECT_FALSE(loader.map->contains("Form1")) << "ids outside the form are dropped";
  EXPECT_EQ((*loader.map)["Button1"][0], 10.6);
  EXPECT_EQ(ran, (std::vector<std::string>{"frames", "select"}));
  EXPECT_TRUE(loader.deferred.empty());
  // The wait cursor is touched once, to switch it off when the wait ends.
  EXPECT_EQ(page.cursor, std::vector<bool>{false});
  EXPECT_EQ(page.reloads, 0);
}

TEST_F(LoadWait, AnOlderPageIsRejectedAndGeneratedOnceMore) {
  test::LogCapture logs;
  loader.Started("new");
  loader.Loaded("Design: Shop");
  // The token decides before the rest: the loaded flag is true and the map is an object, yet the
  // wait ends with one reload.
  Ready("old", Json::object());
  loader.Idle();
  EXPECT_EQ(page.reloads, 1);
  EXPECT_FALSE(loader.bound);
  EXPECT_TRUE(logs.Contains("Document UUID (old) did not match stored UUID (new)!"));
}

TEST_F(LoadWait, AMapThatIsNoObjectKeepsWaiting) {
  loader.Started("t1");
  loader.Loaded("Design: Shop");
  // A string in the place of the object counts as not ready, so the wait goes on.
  Ready("t1", Json("nonsense"));
  loader.Idle();
  EXPECT_TRUE(loader.bound);
  EXPECT_FALSE(loader.map);
}

TEST_F(LoadWait, ANestedIdleStepReturnsAtOnce) {
  loader.Started("t1");
  loader.Loaded("Design: Shop");
  Ready("t1", Json::object({{"Button1", {1, 2, 3, 4}}}));
  // Acts as an idle step already under way; the nested call must read nothing and leave the wait
  // to the outer one.
  loader.idling = true;
  loader.Idle();
  EXPECT_TRUE(page.reads.empty());
  EXPECT_TRUE(loader.bound);
}

}  // namespace
}  // namespace kestrel::design
