// The "Check for Updates" window against the recording fake update server.
#include <gtest/gtest.h>

#include <wx/html/htmlwin.h>
#include <wx/stattext.h>

#include "../common/DialogShot.h"
#include "../common/NodeFake.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "dialogs/UpdateDialog.h"

using namespace kestrel;

namespace {
// The fake server object is created once and shared by the suite's tests, while the dialog and the
// list of opened addresses start fresh in each test. A test picks the server's answer by the route
// it hands to Open, so it never has to change the server itself.
class UpdateWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::UseInstallTree();
    fake_ = new test::NodeFake((test::SourceDir() / "tests/dialogs/update/fake-update.js").string());
  }
  static void TearDownTestSuite() { delete fake_; }
  void TearDown() override {
    // Destroy on a top-level window only queues the deletion, and pumping events afterwards lets
    // it happen before the next test. A test that destroys its dialog early must clear or replace
    // this pointer, or the same window would be destroyed twice.
    if (dialog) dialog->Destroy();
    test::PumpEvents(2);
  }
  UpdateDialog& Open(const std::string& route, const std::string& wiki = "https://wiki.test/w/") {
    dialog = new UpdateDialog(nullptr, fake_->base + "/" + route, wiki);
    // Clicked addresses that the dialog agrees to open land in this list and no browser starts.
    dialog->openBrowser = [this](const std::string& a) { opened.push_back(a); };
    return *dialog;
  }
  // Goes straight to the html view's click handler, so a test can also try addresses that do not
  // occur in the page.
  void Click(const std::string& href) { dialog->html->OnLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(href))); }
  static test::NodeFake* fake_;
  UpdateDialog* dialog = nullptr;
  std::vector<std::string> opened;
};
test::NodeFake* UpdateWindow::fake_ = nullptr;
}  // namespace

TEST_F(UpdateWindow, NewerVersionShowsTheVerdictTheLinksAndThePublishedVersion) {
  auto& d = Open("newer");
  EXPECT_EQ(d.GetTitle(), "Check for Updates");
  EXPECT_NE(d.page.find("<title>Latest Version Info</title>"), std::string::npos);
  EXPECT_NE(d.page.find("<h3>You are using 9.5.3. Your version is out of date.</h3>"), std::string::npos);
  auto windows = d.page.find("<a href=\"https://dl.test/k.exe\">Download for Windows</a>");
  auto mac = d.page.find("<a href=\"https://dl.test/k.dmg\">Download for Mac</a>");
  ASSERT_NE(windows, std::string::npos);
  ASSERT_NE(mac, std::string::npos);
  EXPECT_LT(windows, mac);
  // The wiki address is used with its closing slash, and the page name follows it directly.
  EXPECT_NE(
      d.page.find("Please visit the <a href=\"https://wiki.test/w/Version_9\">Tarn/Kestrel Wiki</a> for the current "
                  "release notes."),
      std::string::npos);
  EXPECT_EQ(d.version_label->GetLabel(), "Current version is 9.6");
  d.Show();
  test::DialogShot(&d, "update-dialog");
}

TEST_F(UpdateWindow, VerdictsOfTheOtherAnswers) {
  struct Case {
    const char* route;
    const char* message;
    const char* label;
  } cases[] = {{"same", "No update needed.", "Current version is 9.5.3"},
               {"candidate", "Your version is out of date.", "Current version is 9.5.4rc1"},
               {"single", "Unable to determine current version.", ""},
               {"nomacos", "Unable to determine current version.", ""}};
  for (const auto& c : cases) {
    auto& d = Open(c.route);
    EXPECT_NE(d.page.find(std::string("You are using 9.5.3. ") + c.message), std::string::npos) << c.route;
    EXPECT_EQ(d.version_label->GetLabel(), c.label) << c.route;
    d.Destroy();
    // The dialog was just destroyed, so TearDown must not find it again.
    dialog = nullptr;
  }
}

TEST_F(UpdateWindow, AFailedCheckOrNoWikiLeavesNoLink) {
  auto& failed = Open("missing");
  EXPECT_EQ(failed.page.find("<a "), std::string::npos);
  // The download line keeps its words after a failed check and loses only the link around them.
  EXPECT_NE(failed.page.find("Download for Windows"), std::string::npos);
  failed.Destroy();
  // Open replaces the pointer, so TearDown destroys this second dialog only. With an empty wiki
  // address the name remains as plain text.
  auto& noWiki = Open("newer", "");
  EXPECT_EQ(noWiki.page.find("Version_9"), std::string::npos);
  EXPECT_NE(noWiki.page.find("Tarn/Kestrel Wiki"), std::string::npos);
}

TEST_F(UpdateWindow, HostileAddressesAreEscapedAndOnlySafeLinksOpen) {
  auto& d = Open("hostile");
  EXPECT_EQ(d.page.find("<script>"), std::string::npos);
  // The quote and the angle brackets arrive as entities, so the address cannot end the href
  // attribute early.
  EXPECT_NE(d.page.find("href=\"https://dl.test/a&quot;&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_EQ(d.page.find("javascript:"), std::string::npos);  // not a link, not shown
  // Taken before the clicks, because the html view's default answer to a click is to load the
  // address into itself.
  const wxString before = d.html->GetOpenedPage();
  for (const char* href : {"https://dl.test/k.exe", "http://127.0.0.1:9/x", "javascript:alert(1)", "http://dl.test/k",
                           "file:///etc/passwd", "https://wiki.test/w/Version_9"})
    Click(href);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://dl.test/k.exe", "http://127.0.0.1:9/x",
                                              "https://wiki.test/w/Version_9"}));
  EXPECT_EQ(d.html->GetOpenedPage(), before);  // the view never navigated
}

// With no update server set, the dialog says so and names the setting.
TEST_F(UpdateWindow, NoUpdateServerIsSaidSo) {
  // Built without Open, which always puts the fake server's base in front of the route and so can
  // never pass an empty address.
  dialog = new UpdateDialog(nullptr, "", "https://wiki.test/w/");
  EXPECT_NE(dialog->page.find("You are using 9.5.3. No update server is set."), std::string::npos) << dialog->page;
  EXPECT_NE(dialog->page.find("The setting updateServer is empty."), std::string::npos) << dialog->page;
  EXPECT_EQ(dialog->page.find("Unable to determine"), std::string::npos);
  EXPECT_EQ(dialog->page.find("<a "), std::string::npos);
}
