/*
 * Checks how new_version_available judges the version a server offers and which VersionError each
 * kind of bad answer raises. A small Node server gets a table of replies as its argument, and the
 * first part of the URL's path picks one.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/ChildProcess.h"
#include "net/UpdateCheck.h"

using namespace kestrel;
using namespace std::chrono_literals;

namespace {
// An HTTP fake on 127.0.0.1: the path names the reply ("/<status>/<body>" in JSON).
const char* FAKE = R"JS(
const http = require('http');
const replies = JSON.parse(process.argv[2]);
const s = http.createServer((req, res) => {
  const r = replies[req.url.split('/')[1]];
  if (!r) { res.writeHead(404); return res.end(); }
  res.writeHead(r[0], {'Content-Type': 'application/json'});
  res.end(r[1]);
});
s.listen(0, '127.0.0.1', () => console.log(s.address().port));
)JS";
}  // namespace

TEST(UpdateCheck, VerdictAndFailures) {
  test::TempDir dir;
  auto script = dir.Write("fake.js", FAKE).string();
  // Each reply is a status and a body given as text, so that a body can also be broken JSON.
  std::string replies = R"({
    "newer": [200, "{\"version\": \"9.6.0\", \"macos\": \"m\", \"windows\": \"w\"}"],
    "same": [200, "{\"version\": \"9.5.3\", \"macos\": \"m\", \"windows\": \"w\"}"],
    "candidate": [200, "{\"version\": \"9.5.4rc1\", \"macos\": \"m\", \"windows\": \"w\"}"],
    "older": [200, "{\"version\": \"9.5.3.dev1\", \"macos\": \"m\", \"windows\": \"w\"}"],
    "error": [500, "{}"],
    "notjson": [200, "<html>"],
    "nofield": [200, "{\"version\": \"9.6.0\"}"],
    "badversion": [200, "{\"version\": \"9.6-beta\", \"macos\": \"m\", \"windows\": \"w\"}"]
  })";
  auto fake = ChildProcess::Spawn({{(test::InstallTree() / "node/bin/node").string(), script, replies}});
  // The fake listens on a port the system picks and prints it once it is ready, so reading this
  // line also waits for the start.
  std::string base = "http://127.0.0.1:" + fake->RequireLine(120s, "fake");

  auto newer = new_version_available(base + "/newer/");
  EXPECT_TRUE(newer.newer);
  // The trailing zero is dropped: "9.6.0" reads back as "9.6".
  EXPECT_EQ(newer.version.text(), "9.6");
  EXPECT_EQ(newer.macos, "m");
  EXPECT_EQ(newer.windows, "w");
  EXPECT_TRUE(new_version_available(base + "/candidate").newer);
  // These verdicts depend on the running build's version: it must be at least 9.5.3 and below
  // 9.5.4rc1, so the replies have to move along with it.
  EXPECT_FALSE(new_version_available(base + "/same").newer);
  EXPECT_FALSE(new_version_available(base + "/older").newer);

  // The cases follow the stages of the check: no usable reply, a body that cannot be decoded or
  // lacks fields, then a version text that does not parse.
  struct Case {
    std::string server;
    const char* message;
  } failures[] = {
      {base + "/error", "Could not retrieve version information"},
      {"http://127.0.0.1:1", "Could not retrieve version information"},
      {"", "Could not retrieve version information"},
      {base + "/notjson", "Could not decode version information"},
      {base + "/nofield", "Could not decode version information"},
      {base + "/badversion", "Invalid version number retrieved from server"},
  };
  for (const auto& c : failures) {
    // A fresh capture for each case, as the same message logged by an earlier case would otherwise
    // satisfy the check.
    test::LogCapture capture;
    try {
      new_version_available(c.server, 5);
      // Unlike FAIL(), this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.server;
    } catch (const VersionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_TRUE(capture.Contains(std::string("ERROR - ") + c.message)) << c.server;
  }
}
