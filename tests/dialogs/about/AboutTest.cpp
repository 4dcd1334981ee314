// The about box, driven by clicks: the log viewer and the log folder.
#include <gtest/gtest.h>

#include <fstream>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../common/DialogShot.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "base/TarnBuild.h"
#include "dialogs/About.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {
// Each test gets its own temporary data folder and a freshly shown box. Addresses the box would
// open in a browser land in `opened`, so a test can compare them and no browser starts.
class AboutBox : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseInstallTree();
    test::ModalAnswers::Get().Clear();
    // The space and the é are there for the folder address test, which expects both to come out
    // percent-encoded.
    data = dir.path() / "user data é";
    fs::create_directories(data / "Logs");
    about = new About(nullptr, data.string());
    about->openBrowser = [this](const std::string& a) { opened.push_back(a); };
    about->Show();
    test::PumpEvents(5);
  }
  void TearDown() override {
    // wxWidgets defers the deletion of a destroyed top-level window to event processing, so the
    // events are pumped before the next test builds its own box.
    about->Destroy();
    test::PumpEvents(2);
  }
  // Moves the real pointer to the middle of the button in screen coordinates, so the box must be
  // visible and uncovered. A failed ASSERT here leaves only this helper; the calling test runs on.
  void ClickButton(int id) {
    auto* button = wxDynamicCast(about->FindWindow(id), wxButton);
    ASSERT_NE(button, nullptr);
    wxUIActionSimulator sim;
    sim.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    test::PumpEvents();
    sim.MouseClick();
    test::PumpEvents(5);
  }
  void WriteLog(const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the button is clicked. Binary mode keeps them unchanged.
    std::ofstream(data / "Logs" / "kestrel-latest.log", std::ios::binary) << bytes;
  }
  test::TempDir dir;
  fs::path data;
  About* about = nullptr;
  std::vector<std::string> opened;
};
}  // namespace

TEST_F(AboutBox, ViewLogShowsTheLatestLogOrSaysThereIsNone) {
  // A missing log and an empty log are different cases: the first gives the message, the second an
  // empty text.
  struct Case {
    bool present;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {false, "", "No log data available."},
      {true, "", ""},
      {true, "2026-12-16 10:00:00,000 - Kestrel - ERROR - Boom\n",
       "2026-12-16 10:00:00,000 - Kestrel - ERROR - Boom\n"},
      // A cut multi-byte character and a stray byte do not hide the rest.
      {true, "caf\xC3 ok \xFF end \xE2\x82\xAC", "caf\xEF\xBF\xBD ok \xEF\xBF\xBD end \xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    fs::remove(data / "Logs" / "kestrel-latest.log");
    if (c.present) WriteLog(c.bytes);
    // Cleared in each round, so a size of 1 below means one dialog for this click.
    test::ModalAnswers::Get().Clear();
    ClickButton(About::ID_VIEW_LOG);
    auto& shown = test::ModalAnswers::Get().shown;
    ASSERT_EQ(shown.size(), 1u) << c.shown;
    EXPECT_EQ(shown[0].caption, "Kestrel Log");
    // The text box of a GTK text control ends lines as typed.
    EXPECT_EQ(shown[0].text, c.shown);
  }
}

TEST_F(AboutBox, OpenLogFolderGivesTheEncodedFolderAddress) {
  ClickButton(About::ID_OPEN_LOG_FOLDER);
  ASSERT_EQ(opened.size(), 1u);
  std::string expected = "file://";
  for (char c : (data / "Logs").string()) {
    // For the folder "user data é/Logs" the address must end in "user%20data%20%C3%A9/Logs". The
    // cast is needed where char is signed: there the byte 0xC3 is -61 and would not equal 0xC3.
    if (c == ' ')
      expected += "%20";
    else if (static_cast<unsigned char>(c) == 0xC3)
      expected += "%C3";
    else if (static_cast<unsigned char>(c) == 0xA9)
      expected += "%A9";
    else
      expected += c;
  }
  EXPECT_EQ(opened[0], expected);
}

TEST_F(AboutBox, ShowsTheBuildAndContinueCloses) {
  EXPECT_EQ(about->GetTitle(), "About Tarn/Kestrel");
  bool hasBuild = false;
  for (wxWindow* child : about->GetChildren())
    if (child->GetLabel() == wxString::FromUTF8(TarnBuild::BUILD())) hasBuild = true;
  EXPECT_TRUE(hasBuild);
  auto* ok = wxDynamicCast(about->FindWindow(wxID_OK), wxButton);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetLabel(), "Continue");
  EXPECT_EQ(about->GetDefaultItem(), ok);
  test::DialogShot(about, "about-box");
}

// The legal notice names the notices file, and the installation carries it
// with every shipped package and its licence text.
TEST_F(AboutBox, TheNoticesFileTheLegalNoticeNamesHoldsEveryShippedPackage) {
  bool named = false;
  for (wxWindow* child : about->GetChildren())
    if (auto* text = wxDynamicCast(child, wxTextCtrl))
      named = named || text->GetValue().Contains("ThirdPartyNotices.txt");
  EXPECT_TRUE(named);
  std::string notices = test::ReadFile(test::InstallTree() / "ThirdPartyNotices.txt");
  // The newline put before each name demands that the entry starts a line. The last four names end
  // in a space instead of a version, so whatever version is shipped passes.
  for (const char* package : {"jquery 2.1.4 (MIT)", "jquery-mobile 1.4.1 (MIT)", "bootstrap 5.3.8 (MIT)",
                              "@popperjs/core 2.11.8 (MIT)", "sql.js 1.13.0 (MIT)", "bootstrap-icons 1.13.1 (MIT)",
                              "eslint ", "prettier ", "markdown-it ", "javascript-obfuscator "})
    EXPECT_NE(notices.find("\n" + std::string(package)), std::string::npos) << package;
  EXPECT_NE(notices.find("Permission is hereby granted, free of charge"), std::string::npos);
}
