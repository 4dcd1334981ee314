// The build description, the token and the submission worker against the
// fake build service; the status page's rules.
#include <gmock/gmock.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "../../dialogs/common/NodeFake.h"
#include "TestSupport.h"
#include "net/GaleBuilder.h"
#include "platform/Http.h"

namespace fs = std::filesystem;
using namespace kestrel;
using ::testing::HasSubstr;

namespace {
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// A full set of page values, all of them strings as a form would give them. Tests take a copy and
// change single fields, so an altered value here also alters the golden text below.
nlohmann::ordered_json Page() {
  return {{"platform", "Android"},
          {"release", "debug"},
          {"beta", "0"},
          {"verbose", "false"},
          {"googlePlayKey", "certificates/key.json"},
          {"googlePlayTrack", "internal"},
          {"androidAlias", "al"},
          {"androidAliasPassword", "s3cret"},
          {"androidKeystore", "k.keystore"},
          {"androidKeystorePassword", "pw"},
          {"androidPackageType", "apk"},
          {"androidSigningVersion", "2"},
          {"iosDevelopment", "d"},
          {"iosDevP12", "dev.p12"},
          {"iosDevP12Password", "dp"},
          {"iosDistP12", "dist.p12"},
          {"iosDistP12Password", "xp"},
          {"iosDistribution", "adhoc"},
          {"iosPackageType", "ipa"},
          {"itunesAccount", "me@itunes"},
          {"itunesAppPassword", "ap"}};
}

// One fake build service serves the whole suite and is reset before each test. The worker is
// reached through static functions, so only one submission can be under way; a test has to wait
// for its end or cancel it before the next begins.
class BuilderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fake_ = new test::NodeFake((test::SourceDir() / "tests/net/galebuilder/fake-builder.js").string());
  }
  static void TearDownTestSuite() { delete fake_; }
  void SetUp() override { Call("POST", "/_reset"); }
  static nlohmann::json Call(const std::string& method, const std::string& path) {
    HttpRequest r;
    r.method = method;
    r.url = fake_->base + path;
    return nlohmann::json::parse(HttpSend(r).body);
  }
  // Runs one submission and waits for its end; answers the posted events.
  std::vector<std::pair<int, std::string>> Submit(const std::string& platform, const std::string& credentials,
                                                  const std::string& beta = "", GaleBuilderLimits limits = {}) {
    // The archive is written anew for each submission, because the worker deletes it when it is
    // done. The path is kept in the member so that tests can check that it is gone.
    zip = work.Write("galebuilder.zip", "PK archive").string();
    std::vector<std::pair<int, std::string>> events;
    std::mutex m;
    GaleBuilderThread::Job job;
    job.api = fake_->base;
    job.zipPath = zip;
    job.platform = platform;
    job.credentials = credentials;
    job.beta = beta;
    job.claims = claims;
    job.limits = limits;
    // The callback refers to locals of this function. That holds only because Wait below returns
    // after the worker has ended; the lock is there because the worker may post from another
    // thread.
    job.post = [&](int s, const std::string& v) {
      std::lock_guard<std::mutex> g(m);
      events.emplace_back(s, v);
    };
    // Start refuses while another submission runs, so a failure here points to one left over from
    // before.
    EXPECT_TRUE(GaleBuilderThread::Start(std::move(job)));
    GaleBuilderThread::Wait();
    return events;
  }
  static test::NodeFake* fake_;
  test::TempDir work;
  std::string zip;
  // The fake's address serves as the audience, since tokens are meant for the service they are
  // sent to. The last value is the beta flag.
  GaleBuilderTokenClaims claims{"shh",        "install-1", "https://maker.test", fake_->base, "https://builder.test",
                                "maker.test", false};
};
test::NodeFake* BuilderTest::fake_ = nullptr;
}  // namespace

TEST(GaleBuilderJson, GoldenFile) {
  nlohmann::ordered_json page = Page();
  page["androidAlias"] = "Zoë";
  // The golden text also fixes the rules of the description: keys are sorted, the signing version
  // turns from "2" into a number while verbose stays a string, beta is left out, and a debug build
  // carries no iTunes account or password.
  const std::string text = GaleBuilderJsonText(GaleBuilderDescription(page, "9.5.3", true));
  EXPECT_EQ(text, R"({
  "androidAlias": "Zo\u00eb",
  "androidAliasPassword": "s3cret",
  "androidKeystore": "k.keystore",
  "androidKeystorePassword": "pw",
  "androidPackageType": "apk",
  "androidSigningVersion": 2,
  "client": "Kestrel",
  "clientVersion": "9.5.3",
  "googlePlayKey": "certificates/key.json",
  "googlePlayTrack": "internal",
  "iosDevP12": "dev.p12",
  "iosDevP12Password": "dp",
  "iosDevelopment": "d",
  "iosDistP12": "dist.p12",
  "iosDistP12Password": "xp",
  "iosDistribution": "adhoc",
  "iosPackageType": "ipa",
  "platform": "Android",
  "release": "debug",
  "verbose": "false"
})");
  // For a release build the two iTunes values appear under their App Store Connect names. With the
  // last argument false, googlePlayKey stays in the description but is empty.
  page["release"] = "release";
  const nlohmann::json released = GaleBuilderDescription(page, "9.5.3", false);
  EXPECT_EQ(released["appStoreConnectAccount"], "me@itunes");
  EXPECT_EQ(released["appStoreConnectAppPassword"], "ap");
  EXPECT_EQ(released["googlePlayKey"], "");
  // The whole value has to be a number: reading the leading 2 and ignoring the rest would let a
  // mistyped version through.
  page["androidSigningVersion"] = "2a";
  EXPECT_THROW(GaleBuilderDescription(page, "9.5.3", false), std::invalid_argument);
}

// The token is checked by a separate Node script with the shared secret, so signing and checking
// do not share the same code.
TEST(GaleBuilderToken, SignedAndCheckedByNode) {
  GaleBuilderTokenClaims c{"shh",        "install-1", "https://maker.test", "https://api.test", "https://builder.test",
                           "maker.test", true};
  // A fixed time makes the expiry predictable: the token is valid for an hour, and 1700000000 +
  // 3600 gives the 1700003600 expected below.
  const auto now = std::chrono::system_clock::from_time_t(1700000000);
  const std::string out = Shell("node " + (test::SourceDir() / "tests/net/galebuilder/verify-jwt.js").string() + " '" +
                                createToken(c, now) + "' shh");
  const nlohmann::json j = nlohmann::json::parse(out);
  EXPECT_EQ(j["header"], (nlohmann::json{{"alg", "HS256"}, {"typ", "JWT"}}));
  // Issuer and audience gain a closing slash that the claims given above lack. The name of the
  // email claim is built from the web address, and its value from the installation's id and the
  // mail domain.
  EXPECT_EQ(j["claims"], (nlohmann::json{{"alg", "HS256"},
                                         {"sub", "kestrel|install-1"},
                                         {"iss", "https://maker.test/"},
                                         {"aud", "https://api.test/"},
                                         {"https://builder.test/email", "install-1@maker.test"},
                                         {"exp", 1700003600},
                                         {"permissions", {"write:queue:beta"}}}));
  c.beta = false;
  const nlohmann::json plain =
      nlohmann::json::parse(Shell("node " + (test::SourceDir() / "tests/net/galebuilder/verify-jwt.js").string() +
                                  " '" + createToken(c, now) + "' shh"));
  // Without beta the claim is missing altogether, not present as an empty list.
  EXPECT_FALSE(plain["claims"].contains("permissions"));
}

// Credentials count only if they hold a colon. "nocolon" goes straight to the build with a
// self-signed token, while "good:secret:extra" is split at the colons and its third part dropped.
// Refused credentials are reported with -1, but the build is still sent with a self-signed token.
// Only a 202 counts as accepted; even 200 and 201 are reported as failed builds.
TEST_F(BuilderTest, SubmissionsByCredentialsAndAnswers) {
  const struct {
    const char* platform;
    const char* credentials;
    const char* beta;
    std::vector<std::pair<int, std::string>> events;
    std::vector<std::string> urls;
  } cases[] = {
      {"Android", "", "", {{202, "answer-Android"}}, {"/v1/app/"}},
      {"Android", "nocolon", "1", {{202, "answer-Android"}}, {"/v1/app/"}},
      {"Android", "good:secret:extra", "", {{202, "answer-Android"}}, {"/v1/authenticate/", "/v1/app/"}},
      {"Android",
       "bad:x",
       "",
       {{-1, "Could not authenticate API Credentials: HTTP status 401"}, {202, "answer-Android"}},
       {"/v1/authenticate/", "/v1/app/"}},
      {"created", "", "", {{-1, "Build failed: 201 answer-created"}}, {"/v1/app/"}},
      {"ok", "", "", {{-1, "Build failed: 200 answer-ok"}}, {"/v1/app/"}},
      {"broken", "", "", {{-1, "Build failed: 500 answer-broken"}}, {"/v1/app/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + c.credentials);
    // The reset in SetUp covers only the first case; each further one needs its own, or the
    // requests of the case before would be counted too.
    Call("POST", "/_reset");
    EXPECT_EQ(Submit(c.platform, c.credentials, c.beta), c.events);
    // The archive goes whatever the service answered, after a failed build as after an accepted
    // one.
    EXPECT_FALSE(fs::exists(zip));
    const nlohmann::json rec = Call("GET", "/_records");
    std::vector<std::string> urls;
    for (const auto& r : rec) urls.push_back(r["url"]);
    EXPECT_EQ(urls, c.urls);
    // The build request comes last, whether or not an authentication request preceded it.
    const auto& submit = rec.back();
    EXPECT_THAT(submit["body"].get<std::string>(), HasSubstr("name=\"app\"; filename=\"app.zip\""));
    // The beta field is sent even when it is empty, so the form has the same parts each time.
    EXPECT_THAT(submit["body"].get<std::string>(), HasSubstr(std::string("name=\"beta\"\r\n\r\n") + c.beta + "\r\n"));
    if (std::string(c.credentials) == "good:secret:extra") {
      EXPECT_EQ(rec[0]["body"], "client_id=good&client_secret=secret&grant_type=client_credentials");
      EXPECT_EQ(rec[0]["type"], "application/x-www-form-urlencoded");
      EXPECT_EQ(submit["auth"], "Bearer api-token");
      // The token received from the service stays available after the worker has ended.
      EXPECT_EQ(GaleBuilderThread::Token(), "api-token");
    } else {
      // A signed token begins with its Base64 encoded JSON header, and the opening brace and quote
      // always encode to "ey". This tells a self-signed token from the service's "api-token".
      EXPECT_THAT(submit["auth"].get<std::string>(), ::testing::StartsWith("Bearer ey"));
    }
  }
}

// Without what signs it, no token of our own is made: the build is not sent.
TEST_F(BuilderTest, NoTokenIsSignedWithAnEmptySecretOrAddress) {
  // Pointers to members let one loop blank each of the four strings in turn while the other three
  // keep their values, so every one of them is shown to be required by itself.
  for (std::string GaleBuilderTokenClaims::*member :
       {&GaleBuilderTokenClaims::secret, &GaleBuilderTokenClaims::issuer, &GaleBuilderTokenClaims::mailDomain,
        &GaleBuilderTokenClaims::web}) {
    const std::string kept = claims.*member;
    claims.*member = "";
    Call("POST", "/_reset");
    const auto events = Submit("Android", "bad:x");
    // The value is put back before the checks, so the next round again has just one empty string.
    claims.*member = kept;
    ASSERT_EQ(events.size(), 2u);
    // The first event reports the refused credentials "bad:x", which make the worker fall back on
    // a token of its own; the second is the refusal to sign one.
    EXPECT_EQ(events[1].first, -1);
    EXPECT_THAT(events[1].second, HasSubstr("build_GaleBuilderSharedSecret, helpWebsite and galeBuilderWeb is empty"));
    EXPECT_FALSE(fs::exists(zip));
    std::vector<std::string> urls;
    for (const auto& r : Call("GET", "/_records")) urls.push_back(r["url"]);
    // Only the authentication request reached the service; no build request followed.
    EXPECT_EQ(urls, std::vector<std::string>{"/v1/authenticate/"});
  }
}

TEST_F(BuilderTest, ASilentServiceTimesOutAndTheArchiveGoes) {
  // Both limits are one second. There are no credentials here, so it is the build request that
  // runs into its limit.
  GaleBuilderLimits limits{1, 1};
  auto events = Submit("silent", "", "", limits);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, -1);
  EXPECT_THAT(events[0].second, ::testing::StartsWith("Could not connect to GaleBuilder server: "));
  EXPECT_FALSE(fs::exists(zip));
}

TEST_F(BuilderTest, OneSubmissionAtATimeAndCancelEndsIt) {
  zip = work.Write("galebuilder.zip", "PK").string();
  GaleBuilderThread::Job job;
  job.api = fake_->base;
  job.zipPath = zip;
  job.platform = "silent";
  job.claims = claims;
  job.limits = {300, 300};
  bool posted = false;
  job.post = [&](int, const std::string&) { posted = true; };
  // The job is passed as a copy, unlike in Submit, because it is needed again for the second Start
  // and for its limits.
  ASSERT_TRUE(GaleBuilderThread::Start(job));
  EXPECT_TRUE(GaleBuilderThread::Busy());
  // A second Start is refused and not queued, and it leaves the running submission alone.
  EXPECT_FALSE(GaleBuilderThread::Start(job));
  const auto t0 = std::chrono::steady_clock::now();
  // The checks below follow without a wait, so CancelAll must return only once the worker has
  // ended and removed the archive.
  GaleBuilderThread::CancelAll();
  // Ended by the cancel, not by the limits: the bound lies far from both.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(job.limits.authenticate / 2));
  EXPECT_FALSE(GaleBuilderThread::Busy());
  // A cancelled submission ends silently: the callback gets no event, not even a failure.
  EXPECT_FALSE(posted);
  EXPECT_FALSE(fs::exists(zip));
}

TEST(GaleBuilderStatusRules, PiecesNamesAndPlatforms) {
  // Pieces hold 60 characters, so 130 give 60, 60 and 10. The breaks stand between pieces only,
  // with none at the end.
  EXPECT_EQ(CutIntoPieces(std::string(130, 'a')),
            std::string(60, 'a') + "\n" + std::string(60, 'a') + "\n" + std::string(10, 'a'));
  EXPECT_EQ(CutIntoPieces(std::string(59, 'b')), std::string(59, 'b'));
  EXPECT_EQ(CutIntoPieces(""), "");
  std::string umlauts;
  for (int i = 0; i < 61; ++i) umlauts += "ü";
  // The umlaut takes two bytes in UTF-8. The cut falls after 60 characters, which is byte 120;
  // counting bytes would cut after 30 of them.
  EXPECT_EQ(CutIntoPieces(umlauts), umlauts.substr(0, 120) + "\n" + "ü");

  using H = std::map<std::string, std::string>;
  const struct {
    H headers;
    std::string name;
  } names[] = {
      {{{"content-disposition", "attachment; filename*=UTF-8''My%20App.apk"}}, "My App.apk"},
      {{{"Content-Disposition", "attachment; filename*=UTF-8''a%2Fb%2Fc.ipa"}}, "c.ipa"},
      {{{"content-disposition", "attachment; filename*=UTF-8''..%2F..%2F.."}}, "fallback.log"},
      {{{"content-disposition", "attachment; filename*=UTF-8''"}}, "fallback.log"},
      {{{"content-disposition", "attachment; filename*=UTF-8''."}}, "fallback.log"},
      {{{"content-disposition", "inline"}}, "fallback.log"},
      {{}, "fallback.log"},
  };
  // The header's name is matched in either case and its value is percent-decoded first. Only the
  // last path part is then kept, so "a%2Fb%2Fc.ipa" gives "c.ipa". If nothing, "." or ".."
  // remains, the fallback is used, as a server must not choose a folder.
  for (const auto& n : names) EXPECT_EQ(get_default_file(n.headers, "fallback.log"), n.name);

  EXPECT_EQ(GaleBuilderPlatform("https://b.test/x/app.apk"), "Android");
  EXPECT_EQ(GaleBuilderPlatform("https://b.test/x/app.ipa"), "iOS");
  // An ending other than apk or ipa gives an empty string, not a default platform.
  EXPECT_EQ(GaleBuilderPlatform("https://b.test/x/app.zip"), "");
  // The id is the 36-character path part in front of the file name.
  EXPECT_EQ(GaleBuilderBuildId("https://logs.test/0123456789abcdef0123456789abcdef0123/build.log"),
            "0123456789abcdef0123456789abcdef0123");
  EXPECT_EQ(LastUrlPart("https://b.test/x/app.apk"), "app.apk");
  // The ampersand of an entity just written must not be escaped again, or "<" would become
  // "&amp;lt;".
  EXPECT_EQ(HtmlEscape("<b>\"&'"), "&lt;b&gt;&quot;&amp;&#39;");
  // The log name shows local time, so the zone is fixed to make the result the same on every
  // machine. tzset makes the C library take up the new value, which then holds for the rest of the
  // process.
  setenv("TZ", "UTC", 1);
  tzset();
  // The time is written with hyphens, 22-13-20, since a colon is not allowed in file names on some
  // systems.
  EXPECT_EQ(GaleBuilderLogName(1700000000), "Galebuilder.2023-11-14 22-13-20.log");
}
