/*
 * Drives the build status window and the native build against a local fake of the build service,
 * and checks the pages, downloads, message boxes, requests and files that result. The fixture
 * shares one fake for the suite and resets it before each test; a test feeds it a status and then
 * reads back what was requested. GaleBuilderThread holds the token that makes the window poll and
 * runs the submission in the background. Tests that submit a build therefore wait for that thread
 * or cancel it before judging the outcome, and pump events where a result must reach a window.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <wx/app.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <atomic>
#include <thread>

#include "../common/DialogShot.h"
#include "../common/NodeFake.h"
#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "core/controller/ProjectSecrets.h"
#include "core/controller/ViewServices.h"
#include "core/config/CredentialStore.h"
#include "core/config/TarnConfig.h"
#include "core/controller/GuiThread.h"
#include "deploy/GaleBuilderDeploy.h"
#include "net/GaleBuilder.h"
#include "dialogs/BuildStatus.h"
#include "frame/MainFrame.h"
#include "model/generate/DeployError.h"
#include "platform/Http.h"

namespace fs = std::filesystem;
using namespace kestrel;
using namespace kestrel::test;
using ::testing::HasSubstr;

namespace {
class BuildStatusTest : public ControllerTest {
 protected:
  static void SetUpTestSuite() { fake_ = new NodeFake((SourceDir() / "tests/net/galebuilder/fake-builder.js").string()); }
  static void TearDownTestSuite() { delete fake_; }
  // The base fixture comes first, since the settings and the frame used below belong to it. The
  // reset empties the fake's records, on which the request counts rely, and the token is cleared
  // because it is static and would carry over from the test before.
  void SetUp() override {
    ControllerTest::SetUp();
    Make();
    RegisterViews();
    settings->galeBuilderServer = fake_->base;
    settings->helpWiki = "https://wiki.test/";
    // What signs the token of a build without credentials.
    settings->build_GaleBuilderSharedSecret = "shh";
    settings->helpWebsite = "https://maker.test";
    settings->galeBuilderWeb = "https://builder.test";
    Call("POST", "/_reset", "");
    GaleBuilderThread::SetTokenForTest("");
  }
  void TearDown() override {
    // The status window may still have a running timer, so it is destroyed and the events pumped
    // before the base fixture takes down its own part.
    if (BuildStatus* bs = CurrentBuildStatus()) bs->Destroy();
    PumpEvents(2);
    ControllerTest::TearDown();
  }
  static std::string Call(const std::string& method, const std::string& path, const std::string& body) {
    HttpRequest r;
    r.method = method;
    r.url = fake_->base + path;
    r.body = body;
    return HttpSend(r).body;
  }
  static void SetStatus(const nlohmann::json& j) { Call("POST", "/_status", j.dump()); }
  // Counts only status requests. Downloads, and the requests the tests themselves make through
  // Call, have other addresses and are left out.
  size_t Polls() {
    size_t n = 0;
    for (const auto& r : nlohmann::json::parse(Call("GET", "/_records", "")))
      if (r["method"] == "GET" && r["url"] == "/v1/app/") ++n;
    return n;
  }
  // The folder in the log's address is what the page later shows as the build ID. The app's name
  // selects the file the fake serves, or fails to serve.
  nlohmann::json Links(const std::string& app) {
    return {{"app", fake_->base + "/files/" + app},
            {"log", fake_->base + "/0123456789abcdef0123456789abcdef0123/log.txt"},
            {"qrcode", fake_->base + "/files/qr.png"}};
  }
  // A submission of a zip to the fake service that answers nothing until its limits end.
  GaleBuilderThread::Job SilentJob(const std::string& zip, GaleBuilderLimits limits) {
    GaleBuilderThread::Job job;
    job.api = fake_->base;
    // A real file with two bytes, because the tests check that the submission deletes its zip when
    // it ends.
    job.zipPath = work.Write(zip, "PK").string();
    job.platform = "silent";
    job.claims = {"shh", "install-1", "https://maker.test", fake_->base, "https://builder.test", "maker.test", false};
    job.limits = limits;
    job.post = [](int, const std::string&) {};
    return job;
  }
  static NodeFake* fake_;
};
NodeFake* BuildStatusTest::fake_ = nullptr;
}  // namespace

TEST_F(BuildStatusTest, NothingSubmittedPollsOn) {
  BuildStatus* bs = ShowBuildStatus(frame, *controller, 50);
  EXPECT_EQ(bs->GetTitle(), "GaleBuilder Build Status");
  EXPECT_EQ(bs->page, "No job to report status of.");
  EXPECT_TRUE(bs->timer.IsRunning());
  EXPECT_EQ(Polls(), 0u);  // no token: no call
  GaleBuilderThread::SetTokenForTest("tok");
  SetStatus({{"status", "Queueing"}});
  // Polled on its timer until the status shows; the bound only ends a hung run.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       (Polls() < 2 || bs->page.find("Queueing") == std::string::npos) && std::chrono::steady_clock::now() < until;) {
    // The sleep lets the timer come due and the pumping delivers it: a wxTimer fires only while
    // events are processed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PumpEvents(2);
  }
  EXPECT_GE(Polls(), 2u);
  EXPECT_THAT(bs->page, HasSubstr("Queueing"));
  EXPECT_THAT(bs->page, HasSubstr("ajax-loader.gif\" width=\"16\" height=\"16\""));
  // The status sent here has no links, so there is no address to take an ID from and the field
  // stays empty.
  EXPECT_THAT(bs->page, HasSubstr("Build ID: </div>"));
  DialogShot(bs, "build-status-queueing");
  // A replaced window is destroyed; the View item renews only a shown one.
  wxWeakRef<BuildStatus> first = bs;
  OnViewGaleBuilderStatus(frame, *controller);
  PumpEvents(2);
  // The weak reference turns null once the old window is really deleted, which happens while the
  // events are pumped.
  EXPECT_FALSE(first);
  CurrentBuildStatus()->Close();
  OnViewGaleBuilderStatus(frame, *controller);
  // Closing only hides the window: CurrentBuildStatus still returns it, and the View item has left
  // it hidden.
  EXPECT_FALSE(CurrentBuildStatus()->IsShown());
}

TEST_F(BuildStatusTest, ACompletedBuildDownloadsOnceAndStopsPolling) {
  TempDir downloads;
  settings->build_BuildDownloadPath = downloads.path().string();
  GaleBuilderThread::SetTokenForTest("tok");
  SetStatus({{"status", "Completed"}, {"timestamp", 1700000000}, {"links", Links("app-release.apk")}});
  BuildStatus* bs = ShowBuildStatus(frame, *controller, 50);
  // The first poll runs inside ShowBuildStatus. As it already finds a finished build, the page is
  // complete and the timer stopped on return, with no events pumped.
  EXPECT_FALSE(bs->timer.IsRunning());
  EXPECT_THAT(bs->page, HasSubstr("<td>Android</td>"));
  EXPECT_THAT(bs->page, HasSubstr("Downloaded<br>"));
  EXPECT_THAT(bs->page, HasSubstr("Output and log are in " + downloads.path().string()));
  EXPECT_THAT(bs->page, HasSubstr("Build ID: 0123456789abcdef0123456789abcdef0123"));
  EXPECT_TRUE(fs::exists(downloads.path() / "app-release.apk"));
  // The app and the log make two files; the picture named by the third link is not saved.
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads.path()), fs::directory_iterator()), 2);
  EXPECT_EQ(Polls(), 1u);
  // A download that fails is told, never saved as the app.
  SetStatus({{"status", "Completed"}, {"timestamp", 1700000000}, {"links", Links("missing.apk")}});
  ShowBuildStatus(frame, *controller, 50);
  EXPECT_FALSE(fs::exists(downloads.path() / "missing.apk"));
  ASSERT_FALSE(ModalAnswers::Get().shown.empty());
  EXPECT_THAT(ModalAnswers::Get().shown.back().text, HasSubstr("404"));
  // A missing folder is told once a file.
  settings->build_BuildDownloadPath = (downloads.path() / "gone").string();
  ModalAnswers::Get().Clear();
  ShowBuildStatus(frame, *controller, 50);
  // One message for the app and one for the log.
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 2u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Download directory not found. Please correct in Preferences, under GaleBuilder.");
}

TEST_F(BuildStatusTest, AFailedBuildShowsTheEscapedMessageInPieces) {
  GaleBuilderThread::SetTokenForTest("tok");
  // The message has 8 + 122 = 130 characters and is shown in pieces of 60, 60 and 10. The first
  // piece is the tag and 52 x, which shows that the text is cut before it is escaped; the other
  // way round, the longer escaped tag would leave room for fewer x.
  const std::string message = "<script>" + std::string(122, 'x');
  SetStatus({{"status", "Failed"}, {"timestamp", 1700000000}, {"links", Links("a.apk")}, {"message", message}});
  BuildStatus* bs = ShowBuildStatus(frame, *controller, 50);
  EXPECT_FALSE(bs->timer.IsRunning());
  EXPECT_EQ(bs->page.find("<script>"), std::string::npos);
  EXPECT_THAT(bs->page, HasSubstr("&lt;script&gt;" + std::string(52, 'x') + "\n" + std::string(60, 'x') + "\n" + std::string(10, 'x')));
  // No download folder is set in this test, so the log cannot be saved and the user is told where
  // to set one.
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "To see log, set 'Download to:' in Preferences, under GaleBuilder.");
  DialogShot(bs, "build-status-failed");
  // An answer without its usual fields still shows a page.
  SetStatus({{"status", "Failed"}, {"timestamp", "soon"}, {"links", "none"}});
  // This time the timestamp is a word, the links are a string instead of an object and the message
  // is absent.
  ModalAnswers::Get().Clear();
  bs = ShowBuildStatus(frame, *controller, 50);
  EXPECT_THAT(bs->page, HasSubstr("Failed<br>"));
}

TEST_F(BuildStatusTest, LinksDownloadThroughTheSaveDialogOrOpenTheWiki) {
  GaleBuilderThread::SetTokenForTest("tok");
  SetStatus({{"status", "Completed"}, {"timestamp", 1700000000}, {"links", Links("named.apk")}});
  BuildStatus* bs = ShowBuildStatus(frame, *controller, 50);
  std::vector<std::string> opened;
  bs->openBrowser = [&](const std::string& a) { opened.push_back(a); };
  // The address lies under the `helpWiki` set by the fixture, so it goes to the browser and the
  // window stays open, unlike the file links below.
  bs->html->OnLinkClicked(wxHtmlLinkInfo("https://wiki.test/Submitting_to_the_iOS_App_Store"));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(bs->IsShown());

  // Cancelling the save dialog writes nothing and changes no setting; the window closes all the same.
  ModalAnswers::Get().Push(wxID_CANCEL);
  // The second argument is the link's target, which carries the file's own name for the case that
  // the answer's header gives none.
  bs->html->OnLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(fake_->base + "/files/named.apk"), "named.apk"));
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].kind, "file");
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "Choose a file");
  EXPECT_EQ(settings->build_BuildDownloadPath, "");
  EXPECT_EQ(settings->buildStatusDir, "");
  EXPECT_FALSE(bs->IsShown());

  // Saving: the name comes from the answer's header; both folders become the chosen one.
  bs = ShowBuildStatus(frame, *controller, 50);
  TempDir chosen;
  std::vector<std::string> proposed;
  // Replaces the save dialog and notes what was proposed. A path means save there; an empty
  // optional means the user cancelled.
  bs->chooseSaveFile = [&](const std::string& folder, const std::string& name) -> std::optional<std::string> {
    proposed = {folder, name};
    return (chosen.path() / name).string();
  };
  bs->html->OnLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(fake_->base + "/files/named.apk"), "named.apk"));
  ASSERT_EQ(proposed.size(), 2u);
  EXPECT_EQ(proposed[1], "My App.apk");
  std::ifstream in(chosen.path() / "My App.apk");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "bytes of named.apk");
  EXPECT_EQ(settings->build_BuildDownloadPath, chosen.path().string());
  EXPECT_EQ(settings->buildStatusDir, chosen.path().string());
  // Without that header a log is proposed under its own name.
  bs = ShowBuildStatus(frame, *controller, 50);
  bs->chooseSaveFile = [&](const std::string& folder, const std::string& name) -> std::optional<std::string> {
    proposed = {folder, name};
    return std::nullopt;
  };
  bs->html->OnLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(fake_->base + "/log.txt"), "Galebuilder.x.log"));
  // The folder chosen for the previous download is the one proposed now.
  EXPECT_EQ(proposed[0], chosen.path().string());
  EXPECT_EQ(proposed[1], "Galebuilder.x.log");
  EXPECT_FALSE(bs->IsShown());
}

TEST_F(BuildStatusTest, ANativeBuildPreparesItsFolderAndReportsToTheWindow) {
  auto project = NewShop();
  auto page = project->Children().at(0);
  auto& v = page->MutableValues();
  v["platform"] = "Android";
  // Kept as text in the page, but written to galebuilder.json as the number 1, as checked below.
  v["androidSigningVersion"] = "1";
  v["googlePlayKey"] = "certificates/key.json";
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  fs::create_directories(folder / "certificates");
  std::ofstream(folder / "certificates/key.json") << "{}";
  // The icon and the splash picture come from the installation here; the build folder is checked
  // for iconTemplate.png and splashTemplate.png further down.
  install.Write("tarn/images/1024.png", "icon");
  install.Write("tarn/images/2732.png", "splash");
  std::vector<std::pair<int, std::string>> results;
  // The submission's result arrives as an event: the integer is the HTTP status and the string the
  // service's answer.
  frame->Bind(EVT_GALEBUILDER, [&](wxThreadEvent& e) {
    EXPECT_TRUE(wxThread::IsMain());
    results.emplace_back(e.GetInt(), e.GetString().utf8_string());
  });
  // Its token tells the posted result whether the receiver still exists, so `life` has to last
  // until the events have been pumped.
  WindowLife life;
  GaleBuilderDeployOptions toFrame;
  toFrame.post = PostGaleBuilderResult(life.Token(), frame);
  // The answer is queued before the call, because the confirmation is asked inside
  // GaleBuilderDeploy.
  host.answers.push_back(ANSWER_OK);
  ASSERT_TRUE(GaleBuilderDeploy(*controller, toFrame));
  // Once the thread has ended the result is only queued for the frame; the loop pumps until it is
  // delivered and gives up after five rounds.
  GaleBuilderThread::Wait();
  for (int i = 0; i < 5 && results.empty(); ++i) PumpEvents(2);
  EXPECT_EQ(results, (std::vector<std::pair<int, std::string>>{{202, "answer-Android"}}));
  results.clear();
  const fs::path build = folder / "galebuilder";
  EXPECT_TRUE(fs::exists(build / "www/index.html"));
  EXPECT_TRUE(fs::exists(build / "config.xml"));
  // config.xml belongs beside the www folder and must not remain inside it as well.
  EXPECT_FALSE(fs::exists(build / "www/config.xml"));
  EXPECT_TRUE(fs::exists(build / "certificates/key.json"));
  EXPECT_TRUE(fs::exists(build / "resources/iconTemplate.png"));
  EXPECT_TRUE(fs::exists(build / "resources/splashTemplate.png"));
  EXPECT_FALSE(fs::exists(folder / "galebuilder.zip"));
  // No working file or folder with the prefix ".galebuilder-" may be left in the project folder.
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_NE(e.path().filename().string().rfind(".galebuilder-", 0), 0u) << e.path();
  struct stat st{};
  ASSERT_EQ(stat((build / "galebuilder.json").c_str(), &st), 0);
  // The description can contain signing passwords, so only its owner may read it. The mask 0777
  // strips the file type bits from the mode before the comparison.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(build / "galebuilder.json");
  const auto description = nlohmann::json::parse(in);
  EXPECT_EQ(description["googlePlayKey"], "certificates/key.json");
  EXPECT_EQ(description["androidSigningVersion"], 1);

  // A second build starts from an empty folder; a key outside it is not sent;
  // a picture named outside the project folder is refused.
  std::ofstream(build / "mine.txt") << "user file";
  v["googlePlayKey"] = "../certificates/key.json";
  host.answers.push_back(ANSWER_OK);
  ASSERT_TRUE(GaleBuilderDeploy(*controller));
  GaleBuilderThread::Wait();
  EXPECT_FALSE(fs::exists(build / "mine.txt"));
  std::ifstream again(build / "galebuilder.json");
  // A key outside the project folder does not stop the build; its entry is just left empty. The
  // picture below is treated more strictly and ends the build with a DeployError.
  EXPECT_EQ(nlohmann::json::parse(again)["googlePlayKey"], "");
  v["phoneGapIcon"] = "../../outside.png";
  host.answers.push_back(ANSWER_OK);
  EXPECT_THROW(GaleBuilderDeploy(*controller), DeployError);
  EXPECT_FALSE(fs::exists(folder / "galebuilder.zip"));
  v["phoneGapIcon"] = "";
  PumpEvents(3);

  // Cancel at the confirmation: nothing is built.
  fs::remove_all(build);
  host.answers.push_back(ANSWER_CANCEL);
  EXPECT_FALSE(GaleBuilderDeploy(*controller));
  EXPECT_FALSE(fs::exists(build));
}

// A setting the build needs that is empty is named, and nothing else happens:
// no question, no folder, no request.
TEST_F(BuildStatusTest, AnEmptyServiceSettingIsNamedAndNothingIsBuilt) {
  auto project = NewShop();
  project->Children().at(0)->MutableValues()["platform"] = "Android";
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  // A pointer to member lets one loop blank each setting in turn. The old value is put back
  // straight after the call, so each round has exactly one empty setting.
  struct Case {
    std::string Settings::*member;
    const char* name;
  } cases[] = {{&Settings::galeBuilderServer, "galeBuilderServer"},
               {&Settings::build_GaleBuilderSharedSecret, "build_GaleBuilderSharedSecret"},
               {&Settings::helpWebsite, "helpWebsite"},
               {&Settings::galeBuilderWeb, "galeBuilderWeb"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kept = (*settings).*c.member;
    (*settings).*c.member = "";
    host.boxes.clear();
    EXPECT_FALSE(GaleBuilderDeploy(*controller));
    (*settings).*c.member = kept;
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text.rfind(std::string("The setting ") + c.name + " is empty.", 0), 0u) << host.boxes[0].text;
    EXPECT_FALSE(fs::exists(folder / "galebuilder"));
  }
  // The fixture emptied the records before this test, so an empty list means that none of the four
  // attempts reached the service.
  EXPECT_TRUE(nlohmann::json::parse(Call("GET", "/_records", "")).empty());
  // With credentials the build signs no token of its own: the signing settings are not needed.
  settings->build_GaleBuilderCertificate = "id:secret";
  settings->build_GaleBuilderSharedSecret = "";
  host.boxes.clear();
  // Reaching the confirmation is the proof that no setting was found missing; cancelling there
  // keeps the build from starting.
  host.answers.push_back(ANSWER_CANCEL);
  EXPECT_FALSE(GaleBuilderDeploy(*controller));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "OK to deploy to GaleBuilder now?");
  settings->build_GaleBuilderCertificate = "";
}

// A main window whose status bar hears every text; `onText` runs as it is set.
class StatusFrame : public wxFrame, public IFrameServices {
 public:
  StatusFrame() : wxFrame(nullptr, wxID_ANY, "main") {}
  void SetTitleBar(const TarnObjectPtr&) override {}
  Json Message(const std::string&, const MessageArgs&) override { return nullptr; }
  // Only field 0 is recorded. The text is stored before `onText` runs, so `texts` keeps the right
  // order even if the callback sets another text.
  void SetStatusText(const std::string& text, int field) override {
    if (field != 0) return;
    texts.push_back(text);
    if (onText) onText(text);
  }
  std::vector<std::string> texts;
  std::function<void(const std::string&)> onText;
};

TEST_F(BuildStatusTest, AnUploadThatFindsAnotherRunningSaysSoAndLeavesNoUploadingStatus) {
  auto project = NewShop();
  project->Children().at(0)->MutableValues()["platform"] = "Android";
  const fs::path folder = fs::path(project->GetText("filename")).parent_path();
  install.Write("tarn/images/1024.png", "icon");
  install.Write("tarn/images/2732.png", "splash");
  // Another submission starts between this build's check and its start.
  GaleBuilderThread::Job other = SilentJob("other.zip", {300, 300});
  other.post = [](int, const std::string&) {};
  auto* status = new StatusFrame;
  wxFrame* const kept = controller->GetFrame();
  controller->SetFrame(status);
  // The uploading text is set after the build has checked for a running submission and before it
  // starts its own. Starting the other job at that moment makes the build's own start fail.
  status->onText = [&](const std::string& text) {
    if (text.rfind("Uploading to GaleBuilder", 0) == 0) EXPECT_TRUE(GaleBuilderThread::Start(other));
  };
  host.boxes.clear();
  host.answers.push_back(ANSWER_OK);
  EXPECT_FALSE(GaleBuilderDeploy(*controller));
  // The other job has limits of 300 and would otherwise keep running long after the test.
  GaleBuilderThread::CancelAll();
  controller->SetFrame(kept);
  // Copied because the list belongs to the frame, which is destroyed next. The controller has been
  // given its old frame back before that.
  const std::vector<std::string> texts = status->texts;
  status->Destroy();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Ready");
  // The first box is the confirmation, the second the refusal.
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "A build is still being uploaded. Please wait until it has finished.");
  EXPECT_FALSE(fs::exists(folder / "galebuilder.zip"));
}

TEST_F(BuildStatusTest, SigningPasswordsLeaveTheProjectFileAndReachOnlyTheBuildFolder) {
  // The test keeps its own pointer to the store, so it can read what saving put there.
  auto store = std::make_shared<MemoryCredentialStore>();
  TarnConfig::SetCredentialStore(store);
  auto project = NewShop();
  auto page = project->Children().at(0);
  auto& v = page->MutableValues();
  v["platform"] = "Android";
  v["androidSigningVersion"] = "1";
  v["androidKeystorePassword"] = "ks-Pass1";
  v["iosDistP12Password"] = "p12-Pass2";
  const std::string file = project->GetText("filename");
  controller->SaveCurrent();
  std::ifstream in(file);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(saved.find("ks-Pass1"), std::string::npos);
  EXPECT_EQ(saved.find("p12-Pass2"), std::string::npos);
  // The property stays in the file with an empty value; only the password is taken out.
  EXPECT_NE(saved.find("\"androidKeystorePassword\": \"\""), std::string::npos);
  EXPECT_EQ(store->Contents()["Kestrel|projects/" + ProjectSecretsId(*project) + "/androidKeystorePassword"], "ks-Pass1");
  EXPECT_EQ(page->GetText("androidKeystorePassword"), "ks-Pass1");  // the open project keeps it

  // As after reopening: the page holds none, the build takes the stored one.
  v["androidKeystorePassword"] = "";
  install.Write("tarn/images/1024.png", "icon");
  install.Write("tarn/images/2732.png", "splash");
  GaleBuilderDeployOptions o;
  // The result is dropped, since this test looks only at the build folder.
  o.post = [](int, const std::string&) {};
  host.answers.push_back(ANSWER_OK);
  ASSERT_TRUE(GaleBuilderDeploy(*controller, o));
  GaleBuilderThread::Wait();
  std::ifstream js(fs::path(file).parent_path() / "galebuilder/galebuilder.json");
  const auto description = nlohmann::json::parse(js);
  // This one can only come from the credential store, as the page's value was blanked above. The
  // iOS password is still in the page.
  EXPECT_EQ(description["androidKeystorePassword"], "ks-Pass1");
  EXPECT_EQ(description["iosDistP12Password"], "p12-Pass2");
  TarnConfig::SetCredentialStore(nullptr);
}

TEST_F(BuildStatusTest, AMainWindowClosedDuringAnUploadIsNotReached) {
  // `life` is a member, so it ends together with the window, and results that carry its token are
  // no longer delivered.
  struct Main : wxFrame {
    Main() : wxFrame(nullptr, wxID_ANY, "main") {}
    WindowLife life;
  };
  auto* main = new Main;
  main->Show();
  int reached = 0;
  // Atomic because `post` is called by the submission's thread while the test runs on the main
  // thread.
  std::atomic<int> posted{0};
  main->Bind(EVT_GALEBUILDER, [&](wxThreadEvent&) { ++reached; });
  // The service stays silent, so the short limits end the submission, and that happens after the
  // window is gone.
  GaleBuilderThread::Job job = SilentJob("galebuilder.zip", {1, 1});
  // Wraps the real poster to count the calls. The token is taken here, while the window still
  // exists.
  job.post = [&posted, to = PostGaleBuilderResult(main->life.Token(), main)](int status, const std::string& value) {
    ++posted;
    to(status, value);
  };
  ASSERT_TRUE(GaleBuilderThread::Start(job));
  main->Destroy();
  PumpEvents(3);
  GaleBuilderThread::Wait();
  // Pumped once more after the thread has ended, so that a wrongly sent event would be delivered
  // before `reached` is checked.
  PumpEvents(5);
  // The submission did report its end once, and the report was dropped on its way to the window.
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(reached, 0);
  EXPECT_FALSE(fs::exists(job.zipPath));

  // At shut-down a running submission ends at once and posts nothing.
  job.limits = {300, 300};
  // The first submission deleted its zip, so the file is written again under the same path for the
  // second one.
  work.Write("galebuilder.zip", "PK");
  ASSERT_TRUE(GaleBuilderThread::Start(job));
  const auto t0 = std::chrono::steady_clock::now();
  GaleBuilderThread::CancelAll();
  PumpEvents(3);
  // Ended by the shut-down, not by the limits: the bound lies far from both.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(job.limits.authenticate / 2));
  // The second job uses the same counting `post`, so an unchanged 1 shows that the cancelled
  // submission reported nothing.
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(fs::exists(job.zipPath));
}
