// The assistant's window on a controller with a code module on show, the
// real tool service rendering Markdown and a recording fake chat service.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "../common/DialogShot.h"
#include "../common/NodeFake.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "core/controller/AppContext.h"
#include "core/config/CredentialStore.h"
#include "core/config/Settings.h"
#include "core/config/TarnConfig.h"
#include "core/controller/IDEController.h"
#include "core/controller/IDEPanel.h"
#include "dialogs/ChatGPTDialog.h"
#include "platform/Http.h"
#include "model/object/PaletteClass.h"
#include "model/object/TarnObject.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {
// A distinctive text, so that searching the transcript and the log for it tells whether the key
// got out.
const std::string KEY = "sk-test-window-key-42";

// The work panel's part the assistant reads: the object on show.
class ShownWork : public IDEPanel {
 public:
  ShownWork(wxWindow* parent, IDEController* c) : IDEPanel(parent, c) {}
  TarnObjectPtr display_object() const override { return shown; }
  // Null stands for a work panel with no object on show; the tests set this before they open the
  // dialog.
  TarnObjectPtr shown;
};

// Both Node processes serve the whole suite, so the chat service's records pile up from test to
// test. Tests therefore look at the last record or compare counts, and do not expect an empty
// list.
class AssistantWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::UseInstallTree();
    chat_ = new test::NodeFake((test::SourceDir() / "tests/dialogs/assistant/fake-chat.js").string());
    tools_ = new test::NodeFake((test::DataDir() / "node" / "tarnserve.js").string());
  }
  static void TearDownTestSuite() {
    delete chat_;
    delete tools_;
  }
  // Builds the least the dialog needs: a panel registered as "work" and a current project with one
  // JavaScript page. The dialog itself is left to Open, because a test first decides what is on
  // show.
  void SetUp() override {
    controller = std::make_unique<IDEController>(Settings::getInstance(), &host);
    host_frame = new wxFrame(nullptr, wxID_ANY, "host");
    work = new ShownWork(host_frame, controller.get());
    registration = controller->append_panel("work", work);
    project = TarnObject::Create(palette.Find("TarnProject"));
    page = TarnObject::Create(palette.Find("TarnPage"));
    page->SetProperty("language", "JavaScript");
    project->append_child(page);
    controller->SetCurrent(project);
  }
  void TearDown() override {
    // Null when a test opened no dialog or has already destroyed it. The dialog goes before the
    // frame that was given to it as parent.
    if (dialog) dialog->Destroy();
    host_frame->Destroy();
    test::PumpEvents(2);
  }
  // Adds a code module to the page but does not show it: the caller must assign the result to
  // `work->shown`.
  TarnObjectPtr Code(const std::string& language, const std::string& script) {
    auto code = TarnObject::Create(palette.Find("TarnCode"));
    code->SetProperty("language", language);
    code->SetProperty("script", script);
    page->append_child(code);
    return code;
  }
  // The route becomes the first part of the address and selects how the fake chat service answers.
  // The dialog is given the member `service`, and some tests change that member afterwards and
  // expect the next question to follow the change.
  ChatGPTDialog& Open(const std::string& route) {
    service.baseUrl = chat_->base + "/" + route + "/v1";
    service.apiKey = KEY;
    service.timeoutSeconds = 5;
    dialog = new ChatGPTDialog(host_frame, *controller, service, tools_->port);
    dialog->openBrowser = [this](const std::string& a) { opened.push_back(a); };
    dialog->Show();
    test::PumpEvents(5);
    return *dialog;
  }
  // Types into the question field and presses Enter, as a user would.
  void TypeAndEnter(const std::string& text) {
    // The simulator sends its keys to whichever window has the focus, so the dialog is raised and
    // the field focused, with events pumped, before any typing.
    dialog->Raise();
    dialog->question->SetFocus();
    test::PumpEvents(3);
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    test::PumpEvents(3);
    sim.Char(WXK_RETURN);
    test::PumpEvents(5);
  }
  // The fake lists its requests as a JSON array in which each body is kept as a string, hence the
  // second parse. Needs at least one recorded request, as `back()` of an empty list is invalid.
  static nlohmann::json LastRequest() {
    HttpRequest r;
    r.url = chat_->base + "/_records";
    auto records = nlohmann::json::parse(HttpSend(r).body);
    return nlohmann::json::parse(records.back()["body"].get<std::string>());
  }

  static test::NodeFake* chat_;
  static test::NodeFake* tools_;
  test::FakeHost host;
  Palette palette = Palette::WithBuiltins();
  std::unique_ptr<IDEController> controller;
  wxFrame* host_frame = nullptr;
  ShownWork* work = nullptr;
  // Declared after `controller`, so it is destroyed before it; swapping the two would end the
  // registration after its controller is gone.
  ViewRegistration registration;
  TarnObjectPtr project, page;
  ChatService service;
  ChatGPTDialog* dialog = nullptr;
  std::vector<std::string> opened;
};
test::NodeFake* AssistantWindow::chat_ = nullptr;
test::NodeFake* AssistantWindow::tools_ = nullptr;
}  // namespace

TEST_F(AssistantWindow, ABasicModuleIsAskedAboutAsVBScriptWithItsCode) {
  // A module marked BASIC is presented as VBScript everywhere: in the transcript, in the system
  // message and in the language message.
  work->shown = Code("BASIC", "Dim total\nMsgBox \"<hi>\"");
  auto& d = Open("reply");
  EXPECT_EQ(d.GetTitle(), "ChatGPT");
  EXPECT_EQ(d.transcript,
            "<b>ChatGPT is an experimental feature of Kestrel</b><br><br><i>Using language: VBScript</i><br>"
            "<i>Added current code to chat context.</i><br>");
  // Three messages before any question: the role, the language and the code. The code goes into
  // the history as written, with its angle brackets unescaped, and the transcript mentions only
  // that it was added.
  ASSERT_EQ(d.chat->history.size(), 3u);
  EXPECT_EQ(d.chat->history[0].content, "You are a concise VBScript expert");
  EXPECT_EQ(d.chat->history[1].content, "Use VBScript as the language");
  EXPECT_EQ(d.chat->history[2].content, "The code is Dim total\nMsgBox \"<hi>\"");
}

TEST_F(AssistantWindow, EmptyCodeAddsNoContextAndNoObjectFallsBackToThePage) {
  struct Case {
    bool withObject;
    std::string language;
  } cases[] = {{true, "JavaScript"}, {false, "JavaScript"}};
  for (const auto& c : cases) {
    // The first round shows a module without a script, the second shows nothing. Both must end
    // with the two opening messages and no code message.
    work->shown = c.withObject ? Code("JavaScript", "") : nullptr;
    auto& d = Open("reply");
    EXPECT_EQ(d.transcript.find("Added current code"), std::string::npos);
    EXPECT_EQ(d.chat->history.size(), 2u);
    EXPECT_NE(d.transcript.find("<i>Using language: " + c.language + "</i>"), std::string::npos);
    // Destroyed by hand because the next Open overwrites the pointer; it is then set to null so
    // that TearDown does not destroy the same window again.
    d.Destroy();
    dialog = nullptr;
  }
  // With nothing on show the language can only come from the page, so changing the page to BASIC
  // must change the expert named in the system message.
  page->SetProperty("language", "BASIC");
  work->shown = nullptr;
  EXPECT_EQ(Open("reply").chat->history[0].content, "You are a concise VBScript expert");
}

TEST_F(AssistantWindow, EnterAsksAndShowsTheMarkdownTableAnswer) {
  test::LogCapture capture;
  work->shown = Code("JavaScript", "var width = 1;");
  auto& d = Open("table");
  // The markup in the question separates two paths: the transcript must show it escaped, while the
  // request must carry it as typed.
  TypeAndEnter("What is <b>width</b>?");
  // The question as typed, escaped; the answer rendered; no transient line.
  EXPECT_NE(d.transcript.find("<br><b>You:</b> What is &lt;b&gt;width&lt;/b&gt;?<br>"), std::string::npos)
      << d.transcript;
  EXPECT_NE(d.transcript.find("<br><b>ChatGPT:</b> <p>Here:</p>\n<table border=\"1\""), std::string::npos)
      << d.transcript;
  EXPECT_NE(d.transcript.find("<td>width</td>"), std::string::npos);
  EXPECT_EQ(d.transcript.find("Thinking..."), std::string::npos);
  EXPECT_EQ(d.question->GetValue(), "");
  EXPECT_TRUE(d.question->IsEnabled());
  EXPECT_TRUE(d.ask_button->IsEnabled());
  // Index 3 follows the role, the language and the code message, so this is the question itself.
  EXPECT_EQ(LastRequest()["messages"][3]["content"], "What is <b>width</b>?");
  EXPECT_EQ(d.transcript.find(KEY), std::string::npos);
  EXPECT_FALSE(capture.Contains(KEY));
  test::DialogShot(&d, "assistant");
}

TEST_F(AssistantWindow, ScriptsAndUnsafeLinksOfAnAnswerAreNeutralised) {
  auto& d = Open("script");
  // The event is handed straight to the button's handler, which runs before ProcessEvent returns,
  // so no pumping is needed. The question field is still empty; the answer depends on the route
  // alone.
  wxCommandEvent click(wxEVT_BUTTON, d.ask_button->GetId());
  d.ask_button->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(d.transcript.find("<script"), std::string::npos) << d.transcript;
  EXPECT_NE(d.transcript.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(d.transcript.find("href=\"javascript:"), std::string::npos);
  EXPECT_EQ(d.transcript.find("<img"), std::string::npos);  // a remote image is only its text
  EXPECT_NE(d.transcript.find("<a href=\"https://docs.test/x\">docs</a>"), std::string::npos);
  // Calling the handler directly goes past the cleaned transcript, so the check at the click is
  // tested by itself: of the two addresses only the https one may reach `opened`.
  for (const char* href : {"https://docs.test/x", "javascript:alert(1)"}) d.html->OnLinkClicked(wxHtmlLinkInfo(href));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://docs.test/x"}));
}

TEST_F(AssistantWindow, AFailureIsShownWithoutTheKeyAndTheConversationGoesOn) {
  test::LogCapture capture;
  auto& d = Open("auth");
  TypeAndEnter("hello");
  // The service's message repeats the key, and the shown text has *** in its place. The rest of
  // the error, with its code 401, stays readable.
  EXPECT_NE(d.transcript.find(
                "<b>ChatGPT:</b> <p>Call to ChatGPT failed: Error code: 401 - Incorrect API key provided: ***.</p>"),
            std::string::npos)
      << d.transcript;
  EXPECT_EQ(d.transcript.find(KEY), std::string::npos);
  EXPECT_FALSE(capture.Contains(KEY));
  // Only the two opening messages remain: no code was on show, and the failed question has been
  // taken out again, so it is not sent along with the next one.
  EXPECT_EQ(d.chat->history.size(), 2u);
  // The same dialog stays open and only the address changes, which shows that the service is read
  // anew for each question.
  service.baseUrl = chat_->base + "/reply/v1";
  TypeAndEnter("again");
  EXPECT_NE(d.transcript.find("<b>ChatGPT:</b> <p>Answer "), std::string::npos) << d.transcript;
}

// A reply's image is its text: nothing is loaded, from the disk either.
TEST_F(AssistantWindow, AnImageOfAReplyIsOnlyItsText) {
  auto& d = Open("localimage");
  TypeAndEnter("show me");
  // The whole paragraph is matched up to its closing tag, so an address or a tag left beside the
  // image texts would fail here.
  EXPECT_NE(d.transcript.find("<b>ChatGPT:</b> <p>See hosts and near.</p>"), std::string::npos) << d.transcript;
  EXPECT_EQ(d.transcript.find("<img"), std::string::npos);
  EXPECT_EQ(d.transcript.find("/etc/hosts"), std::string::npos);
}

// Without a key the question is not sent; the answer says how to store one.
TEST_F(AssistantWindow, WithoutAKeyTheUserIsToldHowToStoreIt) {
  HttpRequest r;
  r.url = chat_->base + "/_records";
  // Earlier tests have already left records on the shared fake, so only an unchanged count proves
  // that nothing was sent.
  const size_t before = nlohmann::json::parse(HttpSend(r).body).size();
  auto& d = Open("reply");
  // Cleared after the dialog is open, so the missing key has to be noticed when the question is
  // asked.
  service.apiKey.clear();
  TypeAndEnter("hello");
  EXPECT_NE(d.transcript.find("The setting build_OpenAIApiKey is empty."), std::string::npos) << d.transcript;
  EXPECT_NE(d.transcript.find("secret-tool store --label='Kestrel: build/OpenAIApiKey' application Kestrel key "
                              "build/OpenAIApiKey"),
            std::string::npos)
      << d.transcript;
  EXPECT_EQ(nlohmann::json::parse(HttpSend(r).body).size(), before);
  EXPECT_EQ(d.chat->history.size(), 2u);
  EXPECT_TRUE(d.question->IsEnabled());
}

// The key stored exactly as the program tells the user to store it, in a
// real Secret Service (with-keyring.sh): the assistant of a fresh settings
// load sends it. Skipped outside that session.
TEST_F(AssistantWindow, AKeyStoredWithTheDocumentedCommandReachesTheChatService) {
  const char* flag = std::getenv("KESTREL_TEST_KEYRING");
  // GTEST_SKIP returns from the test, so nothing below touches a keyring unless the variable is
  // exactly "1".
  if (!flag || std::string(flag) != "1") GTEST_SKIP() << "needs the private keyring of with-keyring.sh";
  const std::string stored = "sk-stored-by-secret-tool-7";
  // `printf '%s'` writes no line end, which would otherwise become part of the stored key. The
  // shell reports the status of the last command in the pipe, so `rc` speaks for secret-tool.
  const int rc = std::system(("printf '%s' '" + stored +
                              "' | secret-tool store --label='Kestrel: build/OpenAIApiKey' application Kestrel key "
                              "build/OpenAIApiKey")
                                 .c_str());
  ASSERT_EQ(rc, 0) << "secret-tool (Debian package libsecret-tools) failed";
  test::TempDir home;
  const fs::path store = home.Write("Kestrel.conf", "version=4\nchatServer=" + chat_->base + "/reply/v1\n");
  // The settings file and the credential store are both put in place before the settings are
  // loaded, since the load is expected to bring the server from one and the key from the other.
  TarnConfig::SetStoreFile(store.string());
  TarnConfig::SetCredentialStore(MakePlatformCredentialStore());
  App().settings = Settings::getInstance();
  App().node_port = tools_->port;
  EXPECT_EQ(App().settings->build_OpenAIApiKey, stored);

  // No service and no port are passed here, unlike in Open; the test has filled `App()` with the
  // settings and the port beforehand.
  dialog = new ChatGPTDialog(host_frame, *controller);
  dialog->Show();
  test::PumpEvents(5);
  TypeAndEnter("hello");
  ASSERT_TRUE(test::PumpUntil([&] { return dialog->transcript.find("Answer") != std::string::npos; }))
      << dialog->transcript;
  HttpRequest r;
  r.url = chat_->base + "/_records";
  const auto records = nlohmann::json::parse(HttpSend(r).body);
  EXPECT_EQ(records.back()["auth"], "Bearer " + stored);
  // These settings outlive the test, so they are reset for the tests that run after it in the same
  // process.
  App().settings.reset();
  TarnConfig::SetStoreFile("");
  TarnConfig::SetCredentialStore(nullptr);
}
