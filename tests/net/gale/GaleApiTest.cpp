// The hosting client, QR codes and archives against the fake service.
#include <gmock/gmock.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../dialogs/common/NodeFake.h"
#include "TestSupport.h"
#include "base/Digest.h"
#include "net/GaleApi.h"
#include "net/QrCode.h"
#include "net/ZipFolder.h"
#include "platform/Http.h"

namespace fs = std::filesystem;
using namespace kestrel;
using ::testing::HasSubstr;

namespace {
// Collects standard output only and drops the exit status. A command that fails shows up as output
// that differs from what the test expects.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// One fake service is shared by all tests of the suite, because starting a Node process for each
// would be slow. Its state is therefore reset before every test, which is what lets the tests
// compare the full list of recorded requests.
class GaleApiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fake_ = new test::NodeFake((test::SourceDir() / "tests/net/gale/fake-gale.js").string());
  }
  static void TearDownTestSuite() { delete fake_; }
  void SetUp() override { Call("POST", "/_reset"); }
  // The body is parsed whatever the status, and parse throws if it is not JSON, so this helper
  // suits only the fake's own control addresses.
  static nlohmann::json Call(const std::string& method, const std::string& path) {
    HttpRequest r;
    r.method = method;
    r.url = fake_->base + path;
    return nlohmann::json::parse(HttpSend(r).body);
  }
  // Gives the requests in the order they arrived. The control calls to the fake do not appear
  // among them, as the expected lists below show, so reading the records does not disturb a later
  // comparison.
  static std::vector<std::string> Urls() {
    std::vector<std::string> out;
    for (const auto& r : Call("GET", "/_records"))
      out.push_back(r["method"].get<std::string>() + " " + r["url"].get<std::string>());
    return out;
  }
  GaleApi Client(const std::string& email = "good@x", const std::string& password = "pw") {
    return GaleApi(fake_->base, email, password, "https://dash.test");
  }
  // The content is filler, not an archive; the upload only has to carry the bytes. Each call
  // overwrites the same file.
  std::string Zip(size_t bytes = 100) {
    const std::string path = (work.path() / "app.zip").string();
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'z');
    return path;
  }
  static test::NodeFake* fake_;
  test::TempDir work;
};
test::NodeFake* GaleApiTest::fake_ = nullptr;
}  // namespace

TEST(GaleError, StatusCheckAndText) {
  // Errors begin at 400: a status of 399 passes, even with a body that could not be parsed.
  EXPECT_NO_THROW(GaleCheckError(399, "not json"));
  const struct {
    long status;
    // The type and message come from the body only if it is a JSON object. The last case is valid
    // JSON but an array, and so falls back to the general text just as HTML and an empty body do.
    std::string body, type, message;
  } cases[] = {
      {400, "<html>", "UnknownNetworkError", "There was a problem contacting GaleServer."},
      {500, "", "UnknownNetworkError", "There was a problem contacting GaleServer."},
      {403, R"({"type":"Forbidden","message":"no"})", "Forbidden", "no"},
      {404, R"(["not", "an object"])", "UnknownNetworkError", "There was a problem contacting GaleServer."},
  };
  for (const auto& c : cases) {
    try {
      GaleCheckError(c.status, c.body);
      ADD_FAILURE() << c.status << " passed";
    } catch (const GaleError& e) {
      EXPECT_EQ(e.status, c.status);
      EXPECT_EQ(e.type, c.type);
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(std::string(e.what()), c.type + " (" + std::to_string(c.status) + "): " + c.message);
    }
  }
}

TEST_F(GaleApiTest, VerifyKeepsNoTokenAndLoginKeepsIt) {
  GaleApi anonymous(fake_->base);
  // verify only tries the credentials: it sends the same kind of password request as login but
  // leaves the client without a token.
  anonymous.verify("good@x", "pw");
  EXPECT_FALSE(anonymous.access_token());
  auto records = Call("GET", "/_records");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["type"], "application/json");
  EXPECT_EQ(records[0]["body"],
            (nlohmann::json{{"grant_type", "password"}, {"username", "good@x"}, {"password", "pw"}}));

  GaleApi c = Client();
  c.login();
  EXPECT_EQ(c.access_token().value_or(""), "tok-1");

  GaleApi wrong = Client("good@x", "bad");
  // A refused login must not leave a token behind, or later calls would count as logged in.
  EXPECT_THROW(wrong.login(), GaleError);
  EXPECT_FALSE(wrong.access_token());
}

// The HTTP status is kept in the error even when it is not a failure itself. The redirect surfaces
// as 302 instead of being followed, and a 200 whose body is no usable record is still an error.
TEST_F(GaleApiTest, RefusalsAndAnswersThatAreNotRecordsAreGaleErrors) {
  const struct {
    const char* email;
    long status;
    const char* type;
  } cases[] = {{"unconfirmed@x", 403, "Forbidden"},
               {"nonjson@x", 400, "UnknownNetworkError"},
               {"redirect@x", 302, "UnknownNetworkError"},
               {"plain@x", 200, "UnknownNetworkError"},
               {"nobody@x", 401, "AuthenticationError"}};
  for (const auto& c : cases) {
    try {
      GaleApi(fake_->base).verify(c.email, "pw");
      ADD_FAILURE() << c.email;
    } catch (const GaleError& e) {
      EXPECT_EQ(e.status, c.status) << c.email;
      EXPECT_EQ(e.type, c.type) << c.email;
    }
  }
}

TEST_F(GaleApiTest, UploadToAKnownAppLogsInOnceAndStreamsTheArchive) {
  GaleApi c = Client();
  // The size is chosen so that the recorded request can be compared with it further down.
  const std::string zip = Zip(5000);
  GaleUploadResult r = c.upload("Shop", "known", zip);
  EXPECT_EQ(r.link, "http://127.0.0.1/known/");
  EXPECT_EQ(r.manage, "https://dash.test/#/app/known");
  EXPECT_FALSE(r.created);
  EXPECT_EQ(r.app_id, "known");
  EXPECT_THAT(r.qrcode, ::testing::StartsWith("data:image/png;base64,"));

  c.upload("Shop", "known", zip);  // the token is held: no second login
  EXPECT_EQ(Urls(),
            (std::vector<std::string>{"POST /api/auth/login", "GET /api/app/known", "POST /api/app/known/version",
                                      "GET /api/app/known", "POST /api/app/known/version"}));
  // Index 2 is the first upload's version request, after the login and the look-up of the app.
  auto upload = Call("GET", "/_records")[2];
  EXPECT_EQ(upload["auth"], "Bearer tok-1");
  EXPECT_THAT(upload["type"].get<std::string>(), HasSubstr("multipart/form-data"));
  const std::string head = upload["head"];
  EXPECT_THAT(head, HasSubstr("name=\"file\"; filename=\"app.zip\""));
  EXPECT_THAT(head, HasSubstr("Content-Type: application/zip"));
  // The multipart boundaries and part headers come on top of the 5000 archive bytes, so the
  // request must be larger than the file.
  EXPECT_GT(upload["size"].get<int>(), 5000);
}

TEST_F(GaleApiTest, AnAppTheServiceNoLongerKnowsIsMadeAnew) {
  GaleApi c = Client();
  // The look-up fails for this id, so the client creates an app and sends the archive to the new
  // id, not to the one it was given. The caller learns of the change from created and app_id.
  GaleUploadResult r = c.upload("Shop", "vanished", Zip());
  EXPECT_TRUE(r.created);
  EXPECT_THAT(r.app_id, ::testing::StartsWith("app-"));
  EXPECT_EQ(r.link, "http://127.0.0.1/" + r.app_id + "/");
  EXPECT_EQ(Urls(), (std::vector<std::string>{"POST /api/auth/login", "GET /api/app/vanished", "POST /api/app",
                                              "POST /api/app/" + r.app_id + "/version"}));
  EXPECT_EQ(Call("GET", "/_records")[2]["body"], (nlohmann::json{{"suggestion", "Shop"}}));

  // An empty id skips the question of an existing app and creates one at once. The fake is not
  // reset in between, so the two ids have to differ.
  GaleUploadResult fresh = Client().upload("Shop", "", Zip());
  EXPECT_TRUE(fresh.created);
  EXPECT_NE(fresh.app_id, r.app_id);
}

// A 403 on the look-up is not taken for a missing app: the error goes to the caller, and neither a
// new app nor an upload follows.
TEST_F(GaleApiTest, AForbiddenAppUploadsNothing) {
  GaleApi c = Client();
  try {
    c.upload("Shop", "forbidden", Zip());
    FAIL();
  } catch (const GaleError& e) {
    EXPECT_EQ(e.status, 403);
  }
  EXPECT_EQ(Urls(), (std::vector<std::string>{"POST /api/auth/login", "GET /api/app/forbidden"}));
}

TEST_F(GaleApiTest, ANetworkFailureIsTheHttpClientsError) {
  // Starting a fake and stopping it again yields an address at which nothing listens any more. No
  // HTTP answer arrives there, so the error is an HttpError and not a GaleError.
  test::NodeFake* gone = new test::NodeFake((test::SourceDir() / "tests/net/gale/fake-gale.js").string());
  const std::string base = gone->base;
  delete gone;
  EXPECT_THROW(GaleApi(base).verify("good@x", "pw"), HttpError);
}

TEST(QrCode, TheImageDecodesToTheTextWithFourPixelModulesAndNoMargin) {
  test::TempDir dir;
  const std::string link = "http://127.0.0.1/app-17/";
  const std::string url = QrPngDataUrl(link);
  // The prefix "data:image/png;base64," is 22 characters long.
  const std::string b64 = url.substr(22);
  // MIME lines: 76 characters each, every one ended by a line feed.
  ASSERT_EQ(b64.back(), '\n');
  // The text was just found to end in a line feed, so find always succeeds here. Only the last
  // line may be shorter than 76 characters.
  for (size_t start = 0; start < b64.size();) {
    size_t end = b64.find('\n', start);
    if (end + 1 < b64.size()) {
      EXPECT_EQ(end - start, 76u);
    }
    start = end + 1;
  }
  std::string flat = b64;
  flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
  const std::string png = Base64Decode(flat);
  const std::string file = (dir.path() / "qr.png").string();
  std::ofstream(file, std::ios::binary) << png;
  // zbarimg ends the decoded text with a line feed of its own.
  EXPECT_EQ(Shell("zbarimg --raw -q " + file), link + "\n");

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  // The format must be set between the two read calls: it tells libpng what to convert to, and
  // PNG_IMAGE_SIZE below depends on it. Gray means one byte per pixel.
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
  const int side = static_cast<int>(image.width);
  ASSERT_EQ(image.height, image.width);
  // Version 2 (25 modules) is the smallest at level M for 24 bytes.
  EXPECT_EQ(side, 25 * 4);
  // Pixels are stored row by row. The loop below compares each with the top left pixel of its
  // block: x = 7 gives 7 / 4 * 4 = 4.
  auto dark = [&](int x, int y) { return px[y * side + x] < 128; };
  // Every 4 by 4 block is one colour.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) ASSERT_EQ(dark(x, y), dark(x / 4 * 4, y / 4 * 4)) << x << "," << y;
  // The finder pattern starts at the very corner: no quiet zone.
  EXPECT_TRUE(dark(0, 0));
  // Multiplying by 4 turns modules into pixels. Module 6,6 is the far corner of the finder's dark
  // outer ring, 1,1 lies in the light ring and 2,2 in the dark core.
  EXPECT_TRUE(dark(6 * 4, 6 * 4));
  EXPECT_FALSE(dark(1 * 4, 1 * 4));
  EXPECT_TRUE(dark(2 * 4, 2 * 4));
  EXPECT_FALSE(dark(7 * 4, 0));  // the separator
}

TEST(ZipFolder, TopDownFilesOnlyDeflated) {
  test::TempDir dir;
  dir.Write("app/index.html", std::string(2000, 'a'));
  dir.Write("app/b/inner.js", "x");
  dir.Write("app/b/c/deep.css", "y");
  dir.Write("app/a.txt", "z");
  dir.Write("app/d/e.png", "p");
  // An archive of files only has no entry for this folder, nor for b or d themselves.
  fs::create_directories(dir.path() / "app/empty");
  const std::string zip = (dir.path() / "out.zip").string();
  // The target already exists with other content, which must be replaced and not added to.
  std::ofstream(zip) << "an old archive";
  ZipFolder((dir.path() / "app").string() + "/", zip);
  // The files of a folder come first, in name order, and then its subfolders: index.html therefore
  // precedes b/inner.js. The slash at the end of the given folder leaves no trace in the names.
  EXPECT_EQ(Shell("unzip -Z1 " + zip), "a.txt\nindex.html\nb/inner.js\nb/c/deep.css\nd/e.png\n");
  // 2000 equal letters compress well; "def" in the listing marks a deflated entry.
  EXPECT_THAT(Shell("unzip -Z " + zip + " index.html"), HasSubstr(" def"));
  EXPECT_EQ(Shell("unzip -p " + zip + " b/c/deep.css"), "y");
  // Without a mode argument the archive gets 0644.
  EXPECT_EQ(fs::status(zip).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read | fs::perms::owner_write);
  // The archive exists with 0644 by now, so the mode has to be applied to an existing file too,
  // not just when one is created.
  ZipFolder((dir.path() / "app").string(), zip, 0600);
  EXPECT_EQ(fs::status(zip).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(ZipFolder((dir.path() / "missing").string(), zip), ZipError);
}
