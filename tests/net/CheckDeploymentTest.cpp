/*
 * Runs check_deployment against a local HTTP server played by a Python script and compares the
 * success flag and the exact message with a table of cases. Each case gives its routes to a fresh
 * server and builds the URL from the port that server reports. A last test covers a failed
 * connection, which has to surface as an exception and not as a message.
 */
#include <gtest/gtest.h>

#include "DeployTestSupport.h"
#include "net/CheckDeployment.h"
#include "platform/Http.h"

using namespace kestrel;

TEST(CheckDeployment, AnswersByManifestTypeAndIndex) {
  const std::string ok = "Everything is good, everything is fine.";
  const std::string none = "No deployment found at this URL. Check that you have the correct URL.";
  const std::string mime = "Bad cache manifest: Set MIME type of .appcache to 'text/cache-manifest'";
  const std::string noIndex = "Missing index.html. Check Deploy and whether ftp is working.";
  // The type has to match in full: "text/cache-manifest; charset=utf-8" yields the same message as
  // no type at all.
  struct {
    const char* name;
    std::string routes;
    // The closing slash is optional: "/app" and "/app/" both have to succeed.
    const char* folder;  // as the user types it
    bool success;
    std::string text;
  } cases[] = {
      {"appcache",
       R"({"/app/OfflineApp.appcache": [200, "text/cache-manifest"], "/app/index.html": [200, "text/html"]})", "/app",
       true, ok},
      {"manifest only",
       R"({"/app/OfflineApp.manifest": [200, "text/cache-manifest"], "/app/index.html": [200, "text/html"]})", "/app/",
       true, ok},
      {"nothing", R"({"/app/index.html": [200, "text/html"]})", "/app", false, none},
      {"charset",
       R"({"/app/OfflineApp.appcache": [200, "text/cache-manifest; charset=utf-8"], "/app/index.html": [200, "text/html"]})",
       "/app", false, mime},
      {"no type", R"({"/app/OfflineApp.appcache": [200, null], "/app/index.html": [200, "text/html"]})", "/app", false,
       mime},
      {"no index", R"({"/app/OfflineApp.appcache": [200, "text/cache-manifest"]})", "/app", false, noIndex},
  };
  for (const auto& c : cases) {
    test::PythonServer fake("http_fake.py", {c.routes});
    auto [success, text] = check_deployment("http://127.0.0.1:" + std::to_string(fake.port()) + c.folder);
    EXPECT_EQ(success, c.success) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(CheckDeployment, AnUnreachableServerIsAnError) {
  EXPECT_THROW(check_deployment("http://127.0.0.1:1/app"), HttpError);
}
