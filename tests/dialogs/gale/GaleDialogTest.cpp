// The sign-in wizard and the result dialog through their real widgets,
// against the fake hosting service.
#include <gmock/gmock.h>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <array>

#include "../common/DialogShot.h"
#include "../common/NodeFake.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "core/config/Settings.h"
#include "net/QrCode.h"
#include "dialogs/DeployDialog.h"
#include "dialogs/GaleDialog.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {
void Shot(wxWindow* w, const std::string& name) {
  // The page book's change reaches the screen with a full repaint.
  w->Refresh();
  w->Update();
  for (wxWindow* child : w->GetChildren()) child->Refresh();
  // Five rounds with a pause of 20 ms give the repaint about a tenth of a second to reach the
  // screen, since the picture is taken from there.
  for (int i = 0; i < 5; ++i) {
    PumpEvents(2);
    wxMilliSleep(20);
  }
  DialogShot(w, name);
}

// Aims at the middle of the client area, converted to screen coordinates. The events are pumped
// before the position is read so that a pending layout or page change is finished first.
void ClickOn(wxWindow* w) {
  PumpEvents(2);
  wxUIActionSimulator sim;
  const wxSize size = w->GetClientSize();
  sim.MouseMove(w->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
  PumpEvents(2);
  sim.MouseClick();
  PumpEvents(6);
}

class GaleWizardTest : public ::testing::Test {
 protected:
  // One fake service serves the whole suite, so the script is started once. The NodeFake
  // constructor returns only after the script has printed its port, so `base` is ready for each
  // SetUp.
  static void SetUpTestSuite() {
    UseInstallTree();
    fake_ = new NodeFake((SourceDir() / "tests/net/gale/fake-gale.js").string());
  }
  // Deleting the fake also terminates its process.
  static void TearDownTestSuite() { delete fake_; }
  void SetUp() override {
    settings = Settings::getInstance();
    // Must be set before Open, because the wizard is built from these settings and has to talk to
    // the local fake.
    settings->galeServer = fake_->base;
  }
  void TearDown() override {
    if (wizard) wizard->Destroy();
    PumpEvents(2);
  }
  // Builds a new wizard for the test, which TearDown destroys. The browser hook is replaced before
  // the window is shown, so an address is recorded in `opened` instead of being launched. Raise
  // matters because simulated clicks land on whatever window is on top.
  GaleDialog& Open() {
    wizard = new GaleDialog(nullptr, *settings);
    wizard->openBrowser = [this](const std::string& a) { opened.push_back(a); };
    wizard->Show();
    wizard->Raise();
    PumpEvents(5);
    return *wizard;
  }
  static void Click(wxWindow* w) { ClickOn(w); }
  // Adds to what the field already holds; nothing is cleared first. The keys need the focus, which
  // is therefore set explicitly after the click.
  static void TypeInto(wxTextCtrl* field, const std::string& text) {
    Click(field);
    field->SetFocus();
    PumpEvents(2);
    wxUIActionSimulator().Text(text.c_str());
    PumpEvents(4);
  }
  // Page shown, forward label, Back shown.
  void Expect(int page, const char* forward, bool back, int line) {
    // Puts the caller's line into a failure message; without it each failure would point only at
    // this helper.
    SCOPED_TRACE(line);
    EXPECT_EQ(wizard->book->GetSelection(), page);
    EXPECT_EQ(wizard->forward_button->GetLabel(), forward);
    EXPECT_EQ(wizard->back_button->IsShown(), back);
  }
  static NodeFake* fake_;
  std::shared_ptr<Settings> settings;
  GaleDialog* wizard = nullptr;
  std::vector<std::string> opened;
};
NodeFake* GaleWizardTest::fake_ = nullptr;
}  // namespace

TEST_F(GaleWizardTest, OpensOnTheDemoPageAndWalksTheStateTable) {
  auto& w = Open();
  EXPECT_EQ(w.GetTitle(), "GaleServer Deploy");
  EXPECT_EQ(w.state(), GaleDialog::DEMO_LOGIN);
  Expect(GaleDialog::PAGE_DEMO, "Login", false, __LINE__);
  EXPECT_EQ(w.back_button->GetLabel(), "< &Back");
  Shot(&w, "gale-wizard-demo");

  Click(w.forward_button);  // to the login page; Back returns to the demo page
  Expect(GaleDialog::PAGE_LOGIN, "Verify", true, __LINE__);
  EXPECT_EQ(w.back_state(), GaleDialog::DEMO_LOGIN);
  Click(w.back_button);
  Expect(GaleDialog::PAGE_DEMO, "Login", false, __LINE__);

  // Choosing an option on the demo page changes only the label of the forward button; the page
  // changes when that button is pressed.
  Click(w.demo->signup);
  Expect(GaleDialog::PAGE_DEMO, "Sign up", false, __LINE__);
  Click(w.forward_button);
  Expect(GaleDialog::PAGE_SIGNUP, "Login", true, __LINE__);
  Click(w.back_button);
  // The choice made on the demo page survives the trip, so the button still says "Sign up".
  Expect(GaleDialog::PAGE_DEMO, "Sign up", false, __LINE__);
  Click(w.forward_button);
  Click(w.forward_button);  // sign-up page to the login page; Back now leads to the sign-up page
  Expect(GaleDialog::PAGE_LOGIN, "Verify", true, __LINE__);
  EXPECT_EQ(w.back_state(), GaleDialog::SIGNUP);
  Click(w.back_button);
  Expect(GaleDialog::PAGE_SIGNUP, "Login", true, __LINE__);

  // Going back from the login page did not make that page the target of Back: the sign-up page
  // still leads to the demo page.
  Click(w.back_button);
  Expect(GaleDialog::PAGE_DEMO, "Sign up", false, __LINE__);
  Click(w.demo->login);
  Expect(GaleDialog::PAGE_DEMO, "Login", false, __LINE__);
}

// The e-mail address selects the fake service's answer: two refusals with different messages, then
// an acceptance. A refusal leaves the page, the forward label and the Back target as they were.
TEST_F(GaleWizardTest, ARefusedThenAcceptedVerificationLeadsToDeploy) {
  auto& w = Open();
  Click(w.forward_button);
  EXPECT_FALSE(w.login->message->IsShown());
  TypeInto(w.login->email, "unconfirmed@x");
  TypeInto(w.login->password, "pw");
  EXPECT_EQ(w.login->password->GetValue(), "pw");
  Click(w.forward_button);
  EXPECT_TRUE(w.login->message->IsShown());
  EXPECT_EQ(w.login->message->GetLabel(), "Please confirm your account before uploading.");
  Expect(GaleDialog::PAGE_LOGIN, "Verify", true, __LINE__);
  EXPECT_EQ(w.back_state(), GaleDialog::DEMO_LOGIN);
  // The account is stored only once the service has accepted it, so it is still unset after a
  // refusal.
  EXPECT_FALSE(w.email);

  // Only the address is replaced; the password typed above stays in its field for the later
  // attempts.
  w.login->email->SetValue("nobody@x");
  Click(w.forward_button);
  EXPECT_EQ(w.login->message->GetLabel(), "Login problem! Please try again.");

  w.login->email->SetValue("good@x");
  Click(w.forward_button);
  EXPECT_EQ(w.login->message->GetLabel(), "Login verified!");
  // Acceptance stays on the same page and turns the forward button into "Deploy", so leaving the
  // wizard takes one more press.
  Expect(GaleDialog::PAGE_LOGIN, "Deploy", true, __LINE__);
  // Later edits do not change the verified account.
  w.login->email->SetValue("other@x");
  EXPECT_EQ(w.email.value_or(""), "good@x");
  EXPECT_EQ(w.password.value_or(""), "pw");
  // Back from the accepted login page returns to the page before it.
  Click(w.back_button);
  Expect(GaleDialog::PAGE_DEMO, "Login", false, __LINE__);
  // After going back, the login has to be verified again: one press opens the login page, the next
  // verifies, and the last one deploys.
  Click(w.forward_button);
  w.login->email->SetValue("good@x");
  Click(w.forward_button);
  Click(w.dont_show);
  EXPECT_TRUE(w.dont_show->GetValue());
  Click(w.forward_button);
  EXPECT_EQ(w.state(), GaleDialog::DEPLOY);
  // The wizard was opened with Show, not ShowModal, so its result is read from the return code.
  EXPECT_EQ(w.GetReturnCode(), wxID_OK);
  EXPECT_TRUE(w.disable_dialog);
  EXPECT_FALSE(w.IsShown());
}

TEST_F(GaleWizardTest, TheCloseBoxAsksFirst) {
  auto& w = Open();
  // The answer is queued before Close, because the question is asked and answered while Close
  // runs. No keeps the wizard open; Yes ends it as cancelled.
  ModalAnswers::Get().Push(wxID_NO);
  w.Close();
  PumpEvents(3);
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Cancel your deployment?");
  EXPECT_TRUE(w.IsShown());
  ModalAnswers::Get().Push(wxID_YES);
  w.Close();
  PumpEvents(3);
  EXPECT_FALSE(w.IsShown());
  EXPECT_EQ(w.GetReturnCode(), wxID_CANCEL);
}

TEST_F(GaleWizardTest, LinksOpenTheDashboardPages) {
  auto& w = Open();
  Click(w.demo->signup);
  Click(w.forward_button);
  std::vector<wxHyperlinkCtrl*> links;
  // The sign-up page comes first, which fixes the order of the addresses expected at the end.
  for (wxWindow* page : {static_cast<wxWindow*>(w.signup), static_cast<wxWindow*>(w.login)})
    for (wxWindow* child : page->GetChildren())
      if (auto* l = dynamic_cast<wxHyperlinkCtrl*>(child)) links.push_back(l);
  ASSERT_EQ(links.size(), 2u);
  for (auto* l : links) {
    // The event is handed straight to the link instead of being clicked, because the login page is
    // not the one on display and its link cannot be reached with the pointer.
    wxHyperlinkEvent e(l, l->GetId(), l->GetURL());
    l->GetEventHandler()->ProcessEvent(e);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{fake_->base + "/#/signup", fake_->base + "/#/forgot"}));
}

namespace {
// What the hosting service answers for an upload.
GaleUploadResult UploadRecord() {
  GaleUploadResult record;
  record.link = "http://127.0.0.1/app-9/";
  record.manage = "https://dash.test/#/app/app-9";
  // Made from `record.link`, so the link has to be set first. Its length also decides the size of
  // the symbol, on which the pixel checks of the result dialog depend.
  record.qrcode = QrPngDataUrl(record.link);
  record.app_id = "app-9";
  return record;
}
}  // namespace

TEST(DeployDialogTest, TheQrCodeIsFramedAndEachButtonCopiesItsLink) {
  UseInstallTree();
  const GaleUploadResult record = UploadRecord();
  auto* d = new DeployDialog(nullptr, record);
  d->Show();
  PumpEvents(4);
  EXPECT_EQ(d->GetTitle(), "Successful Deployment");
  const wxBitmap shown = d->qr->GetBitmap();
  // Version 2 at 4 pixels a module, plus the margin and the frame.
  EXPECT_EQ(shown.GetWidth(), 100 + 22);
  EXPECT_EQ(shown.GetHeight(), 100 + 22);
  const wxImage image = FramedQrImage(record.qrcode);
  auto rgb = [&](int x, int y) {
    return std::array<int, 3>{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
  };
  EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{0, 0, 0}));
  // Column 121 is the last of 122, so this is the right edge of the frame.
  EXPECT_EQ(rgb(121, 60), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(1, 1), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(rgb(10, 10), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(rgb(11, 11), (std::array<int, 3>{0, 0, 0}));  // the symbol's corner
  EXPECT_EQ(d->app_link->GetLabel(), record.link);
  EXPECT_EQ(d->manage_link->GetURL(), record.manage);
  DialogShot(d, "gale-deploy-result");

  // A clipboard that cannot be opened gives a text no link can equal, so the failure is readable.
  // It is closed again after reading because the next copy button needs to open it.
  auto clipboardText = [] {
    wxTextDataObject data;
    if (!wxTheClipboard->Open()) return std::string("<closed>");
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return data.GetText().utf8_string();
  };
  ClickOn(d->copy_app);
  EXPECT_EQ(clipboardText(), record.link);
  ClickOn(d->copy_manage);
  EXPECT_EQ(clipboardText(), record.manage);
  // Data that does not decode to a picture gives an invalid image rather than a framed blank.
  EXPECT_FALSE(FramedQrImage("data:image/png;base64,not-a-picture").IsOk());
  d->Destroy();
}

// The first link would take the focus when the dialog opens: Enter must press
// Close, the default button, and open no browser.
TEST(DeployDialogTest, EnterPressesClose) {
  UseInstallTree();
  DeployDialog d(nullptr, UploadRecord());
  std::vector<std::string> opened;
  d.openBrowser = [&](const std::string& address) { opened.push_back(address); };
  // The queue of answers is shared between tests, so leftovers are dropped before this one is
  // added.
  ModalAnswers::Get().Clear();
  // ShowModal blocks until the dialog ends, so the key press has to be queued beforehand as a
  // callback that runs while the dialog is up.
  ModalAnswers::Get().PushLive([&](wxDialog* shown) {
    ASSERT_TRUE(PumpUntil([&] { return shown->IsShownOnScreen(); }, 20000));
    wxUIActionSimulator sim;
    // The pointer is moved but not clicked: a click could shift the focus, and the test is about
    // where the focus lies after opening.
    sim.MouseMove(shown->GetScreenRect().GetPosition() + shown->GetSize() / 2);
    PumpEvents(5);
    sim.Char(WXK_RETURN);
    // Only ends a run that Enter did not end.
    if (!PumpUntil([&] { return !shown->IsShown(); }, 20000)) shown->EndModal(wxID_CANCEL);
  });
  // The fallback above ends with wxID_CANCEL, so a dialog that ignored Enter fails here instead of
  // hanging. The message after the next check is evaluated only on failure, when `opened` has a
  // first element.
  EXPECT_EQ(d.ShowModal(), wxID_OK);
  EXPECT_TRUE(opened.empty()) << opened.front();
}

namespace {
// Every text of a page lies whole inside the page and gets at least the size
// its text needs: its best size, and the extent of each of its lines.
void ExpectTextsFit(wxWindow* page, const std::string& where) {
  SCOPED_TRACE(where);
  // A child's rectangle is relative to its parent, so the page's own area starts at (0, 0).
  const wxRect inside(wxPoint(0, 0), page->GetClientSize());
  int texts = 0;
  for (wxWindow* child : page->GetChildren()) {
    // A message line that is still hidden is not measured; it is covered once a refusal has made
    // it visible.
    if (!child->IsShown()) continue;
    const std::string label = child->GetLabel().utf8_string();
    SCOPED_TRACE(label);
    const wxRect r = child->GetRect();
    EXPECT_TRUE(inside.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height << " in " << inside.width
                                    << "x" << inside.height;
    const wxSize best = child->GetBestSize();
    EXPECT_GE(r.width, best.x);
    EXPECT_GE(r.height, best.y);
    if (auto* text = dynamic_cast<wxStaticText*>(child)) {
      ++texts;
      int height = 0;
      for (const wxString& line : wxSplit(text->GetLabel(), '\n', '\0')) {
        const wxSize extent = text->GetTextExtent(line.empty() ? wxString("Ag") : line);
        EXPECT_LE(extent.x, r.width) << line.utf8_string();
        height += extent.y;
      }
      EXPECT_LE(height, r.height);
    }
  }
  // Without this a page that has no visible static text would pass with nothing measured.
  EXPECT_GT(texts, 0);
}
}  // namespace

TEST_F(GaleWizardTest, EveryTextFitsItsBoxOnEveryPage) {
  auto& w = Open();
  ExpectTextsFit(w.demo, "demo");
  Click(w.demo->signup);
  Click(w.forward_button);
  // Stops the test if the page did not change, since the measurements below would otherwise be of
  // a page not on display.
  ASSERT_EQ(w.book->GetSelection(), GaleDialog::PAGE_SIGNUP);
  ExpectTextsFit(w.signup, "sign-up");
  Shot(&w, "gale-wizard-signup");
  Click(w.forward_button);
  ASSERT_EQ(w.book->GetSelection(), GaleDialog::PAGE_LOGIN);
  // Each message the line can show, the longest first.
  const std::pair<const char*, const char*> accounts[] = {
      {"unconfirmed@x", "Please confirm your account before uploading."},
      {"nobody@x", "Login problem! Please try again."}};
  TypeInto(w.login->password, "pw");
  for (const auto& [account, message] : accounts) {
    // Compares the pointers, which is enough to recognise the first row; only its message, the
    // longest, is photographed.
    const bool first = account == accounts[0].first;
    w.login->email->SetValue(account);
    Click(w.forward_button);
    ASSERT_EQ(w.login->message->GetLabel(), message);
    ExpectTextsFit(w.login, account);
    // The whole message must fit on one line at its full width.
    EXPECT_GE(w.login->message->GetSize().x, w.login->message->GetTextExtent(message).x);
    if (first) Shot(&w, "gale-wizard-unconfirmed");
  }
}
