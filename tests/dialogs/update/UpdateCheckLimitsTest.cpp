// The update check against a recording fake: what is asked, which answers
// fail, and the time and size limits.
#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "../common/NodeFake.h"
#include "TestSupport.h"
#include "net/UpdateCheck.h"
#include "platform/Http.h"

using namespace kestrel;

namespace {
// One fake server serves the whole suite, so what it records can include requests from earlier
// tests.
class UpdateCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fake_ = new test::NodeFake((test::SourceDir() / "tests/dialogs/update/fake-update.js").string()); }
  static void TearDownTestSuite() { delete fake_; }
  static std::string Server(const std::string& route) { return fake_->base + "/" + route; }
  // Reads the record list over HTTP from the same server. Callers look at the last entry, so no
  // other request may come between the check and this call.
  static nlohmann::json Records() {
    HttpRequest r;
    r.url = fake_->base + "/_records";
    return nlohmann::json::parse(HttpSend(r).body);
  }
  static test::NodeFake* fake_;
};
test::NodeFake* UpdateCheck::fake_ = nullptr;
}  // namespace

// The rows fit a program version from 9.5.3 up to, but not including, 9.5.4rc1. The slash added to
// the address proves that the request path still has a single slash before app/version.json.
TEST_F(UpdateCheck, AsksForTheDocumentAndComparesNormalisedVersions) {
  struct Case {
    const char* route;
    bool newer;
    const char* version;
  } cases[] = {{"newer", true, "9.6"}, {"same", false, "9.5.3"}, {"candidate", true, "9.5.4rc1"},
               {"older", false, "9.5.2"}, {"redirectish", true, "9.6"}};
  for (const auto& c : cases) {
    VersionInfo info = new_version_available(Server(c.route) + "/");
    EXPECT_EQ(info.newer, c.newer) << c.route;
    EXPECT_EQ(info.version.text(), c.version) << c.route;
    EXPECT_EQ(info.windows, "https://dl.test/k.exe");
    EXPECT_EQ(info.macos, "https://dl.test/k.dmg");
    auto last = Records().back();
    EXPECT_EQ(last["method"], "GET");
    EXPECT_EQ(last["url"], std::string("/") + c.route + "/app/version.json");
  }
}

TEST_F(UpdateCheck, EachFailureIsLoggedAndRaised) {
  const std::string retrieve = "Could not retrieve version information";
  const std::string decode = "Could not decode version information";
  const std::string invalid = "Invalid version number retrieved from server";
  struct Case {
    const char* route;
    std::string message;
  } cases[] = {{"bad", retrieve},         {"missing", retrieve},     {"big", retrieve},   {"array", decode},
               {"nomacos", decode},       {"numeric", decode},       {"leadingzero", invalid},
               {"single", invalid},       {"date", invalid}};
  for (const auto& c : cases) {
    // A new capture for each route, so a message logged for an earlier one cannot satisfy the
    // check below.
    test::LogCapture capture;
    try {
      new_version_available(Server(c.route), 5);
      // Reached when nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.route;
    } catch (const VersionError& e) {
      EXPECT_EQ(e.what(), c.message) << c.route;
    }
    EXPECT_TRUE(capture.Contains("ERROR - " + c.message)) << c.route;
  }
}

// The bound is one second under the default limit. Were the 1 passed here ignored, a default of 10
// would keep the call waiting past the 9 allowed.
TEST_F(UpdateCheck, AServerThatNeverAnswersFailsWithinTheLimit) {
  // A limit far below the default: the bound only tells the two apart and
  // ends a hung run.
  ASSERT_GE(UpdateLimits{}.dialogSeconds, 10);
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(new_version_available(Server("hang"), 1), VersionError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(UpdateLimits{}.dialogSeconds - 1));
}
