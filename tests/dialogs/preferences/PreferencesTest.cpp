// The Preferences dialog over a controller with an open project: what the
// tabs show, what OK applies and in which order, what Cancel and refused
// ports leave alone, the static server's restart and the port fields' filter.
#include <gtest/gtest.h>

#include <set>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../windows/DialogFixture.h"
#include "WxTestSupport.h"
#include "core/config/CredentialStore.h"
#include "core/config/Settings.h"
#include "core/config/TarnConfig.h"
#include "core/controller/IDEPanel.h"
#include "core/controller/ProjectSecrets.h"
#include "net/LocalServer.h"
#include "dialogs/Preferences.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// Stands in for the work panel: records every property broadcast and the
// code settings at the moment the views are told to restyle.
class RecordingView : public IDEPanel {
 public:
  RecordingView(wxWindow* parent, IDEController* c) : IDEPanel(parent, c) {}
  // Keeps every broadcast in arrival order, repeats included, so tests can check both the sequence
  // of OK's calls and that a refused OK made none.
  void update_property(const Selection&, const std::string& property, const Json& value, bool) override {
    properties.push_back({property, value});
  }
  Json Message(const std::string& method, const MessageArgs&) override {
    // The settings are read at the moment of the message, not afterwards. A Restyle sent before OK
    // had assigned the new values would therefore record the old ones and fail the tests.
    if (method == "Restyle") {
      const auto& s = *_controller->GetSettings();
      restyles.push_back(Json::array({s.ide_codeFont, s.ide_codeFontSize, s.ide_codeIndent, s.ide_codeReverse}));
    }
    return nullptr;
  }
  std::vector<std::pair<std::string, Json>> properties;
  std::vector<Json> restyles;
};

std::string Text(wxTextCtrl* t) { return t->GetValue().utf8_string(); }
std::string Chosen(wxChoice* c) { return c->GetStringSelection().utf8_string(); }

// Selects an entry the way a user would. SetStringSelection changes the control without sending an
// event, so the event is built and processed by hand; without it the dialog's handlers, such as
// the one that sets the port, would not run.
void Choose(wxChoice* choice, const std::string& label) {
  // ASSERT_NE returns from this helper only. With an unknown label the calling test goes on,
  // already marked as failed.
  ASSERT_NE(choice->FindString(wxString::FromUTF8(label)), wxNOT_FOUND) << label;
  choice->SetStringSelection(wxString::FromUTF8(label));
  wxCommandEvent e(wxEVT_CHOICE, choice->GetId());
  e.SetEventObject(choice);
  e.SetInt(choice->GetSelection());
  choice->GetEventHandler()->ProcessEvent(e);
}

void Click(wxRadioButton* radio) {
  // SetValue sends no event either, so the scope switch in the dialog depends on the event
  // processed below.
  radio->SetValue(true);
  wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
  e.SetEventObject(radio);
  radio->GetEventHandler()->ProcessEvent(e);
}

class PreferencesTest : public DialogTest {
 protected:
  void SetUp() override {
    // Both stores are redirected before the base set-up runs, so that anything it reads or saves
    // already goes to the temporary folder and the in-memory store.
    TarnConfig::SetStoreFile((tmp.path() / "Kestrel.conf").string());
    TarnConfig::SetCredentialStore(credentials);
    DialogTest::SetUp();
    settings = controller->GetSettings();
    // The global location differs from the project's own one in every field set for both, such as
    // port 2222 against 2121 and sftp against ftp. A test can thus tell from the text alone which
    // of the two is shown.
    settings->deploy_servers = {{{"name", "main"}, {"deploymode", "sftp"}, {"protocol", "sftp"}, {"port", "2222"},
                                 {"server", "global.example"}, {"path", "/g"}, {"userName", "gu"},
                                 {"password", "gpw"}, {"key", "/keys/g"}, {"localPath", "/out/g"}}};
    settings->staticPort = 0;
    settings->language = "";
    settings->gale_email = "";
    settings->userToolbox = "";
    settings->ide_codeFont = "DejaVu Sans Mono";
    settings->ide_codeFontSize = 12;
    settings->ide_codeIndent = 4;
    settings->ide_codeReverse = true;
    // English, French and German.
    fs::create_directories(tmp.path() / "locale" / "fr");
    fs::create_directories(tmp.path() / "locale" / "de");
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // break, the "a" of "ais" would be read as part of \xa7.
    tmp.Write("locale/languages.csv", "fr,Fran\xc3\xa7" "ais\nde,Deutsch\n");
    controller->LoadUiLanguages(tmp.path() / "locale");
    project = TarnObject::Create(controller->GetPalette().FirstOfLevel(TarnLoader::PAL_PROJECT));
    // This makes the dialog open on the global location, although the project also has its own.
    project->SetProperty("deploy_global", true);
    project->SetProperty("deploy_protocol", "ftp");
    project->SetProperty("deploy_port", "2121");
    project->SetProperty("deploy_server", "own.example");
    project->SetProperty("deploy_path", "/p");
    controller->SetCurrent(project);
    // The properties set above must not count as unsaved changes, since the tests read OwnDirty()
    // to see whether the dialog itself changed the project.
    controller->MarkClean();
    view = new RecordingView(frame, controller.get());
    registration = controller->append_panel("work", view);
  }
  // Undoes the set-up in reverse: the base fixture goes first while the redirected stores are
  // still in place, and only then are they reset for the next test.
  void TearDown() override {
    DialogTest::TearDown();
    TarnConfig::SetStoreFile("");
    TarnConfig::SetCredentialStore(nullptr);
  }
  std::unique_ptr<Preferences> Make(bool code = false) {
    return std::make_unique<Preferences>(frame, *controller, code);
  }
  // Everything OK may touch, to compare before and after.
  Json Snapshot() {
    // The deploy password is fetched separately because it is kept in the controller's secrets,
    // not among the project's values. Comparing settings and values alone would miss a changed
    // password.
    Json out = Json::object();
    for (const auto& name : Settings::Names()) out["settings"][name] = settings->Get(name);
    out["project"] = project->Values();
    out["password"] = controller->secrets().DeployPassword(*project);
    return out;
  }
  std::vector<std::string> PropertyNames() const {
    std::vector<std::string> names;
    for (const auto& [name, value] : view->properties) names.push_back(name);
    return names;
  }

  // Shared with TarnConfig, so a test can look at the same store the settings write their
  // passwords to.
  std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
  Settings* settings = nullptr;  // the controller's
  TarnObjectPtr project;
  RecordingView* view = nullptr;
  ViewRegistration registration;
};

// Checks each tab against the values from SetUp, including the fallbacks for the empty ones: no
// language, no toolbox folder and no e-mail.
TEST_F(PreferencesTest, ShowsTheStoredValuesOnSixTabs) {
  auto d = Make();
  EXPECT_EQ(d->GetTitle(), "Preferences");
  EXPECT_FALSE(d->HasFlag(wxRESIZE_BORDER));
  ASSERT_EQ(d->notebook->GetPageCount(), 6u);
  const char* tabs[] = {"Deploy", "Language", "Code", "GaleBuilder", "GaleServer", "Advanced"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(d->notebook->GetPageText(i), tabs[i]);
  EXPECT_EQ(d->notebook->GetSelection(), Preferences::TAB_DEPLOY);
  EXPECT_EQ(Make(true)->notebook->GetSelection(), Preferences::TAB_CODE) << "opened from a code view";

  // The global location is shown: the project deploys globally.
  EXPECT_TRUE(d->deploy->globalButton->GetValue());
  // The stored value is the lower-case "sftp"; the list shows it under its upper-case label.
  EXPECT_EQ(Chosen(d->deploy->protocol), "SFTP");
  EXPECT_EQ(Text(d->deploy->port), "2222");
  EXPECT_EQ(Text(d->deploy->server), "global.example");
  EXPECT_EQ(Text(d->deploy->password), "gpw");
  EXPECT_EQ(Text(d->deploy->localPath.text), "/out/g");
  EXPECT_TRUE(d->deploy->saveOnDeploy->GetValue());

  // Language: "System Default", then by code, not by name.
  wxChoice* lang = d->language->language;
  // Four entries: the system default plus the three languages loaded in SetUp. Ordered by code,
  // de, en and fr follow the default.
  ASSERT_EQ(lang->GetCount(), 4u);
  EXPECT_EQ(lang->GetString(0), "System Default");
  EXPECT_EQ(lang->GetString(1), "Deutsch");
  EXPECT_EQ(lang->GetString(2), "English");
  EXPECT_EQ(lang->GetSelection(), 0);

  // Code: sorted fixed-width faces, sizes 8 to 63, indents 2 to 8.
  wxChoice* font = d->code->font;
  ASSERT_GT(font->GetCount(), 0u);
  // The comparison is strict, so a face listed twice fails just as a wrong order does. It compares
  // UTF-8 bytes, which puts capitals before small letters.
  for (unsigned i = 1; i < font->GetCount(); ++i)
    EXPECT_LT(font->GetString(i - 1).utf8_string(), font->GetString(i).utf8_string());
  EXPECT_EQ(Chosen(font), "DejaVu Sans Mono");
  // Both ends count: 8 to 63 gives 63 - 8 + 1 = 56 sizes, and 2 to 8 gives 7 indents below.
  EXPECT_EQ(d->code->size->GetCount(), 56u);
  EXPECT_EQ(d->code->size->GetString(0), "8");
  EXPECT_EQ(Chosen(d->code->size), "12");
  EXPECT_EQ(d->code->indent->GetCount(), 7u);
  EXPECT_EQ(Chosen(d->code->indent), "4");
  EXPECT_TRUE(d->code->reverse->GetValue());

  // Advanced: the toolbox folder in the documents folder when none is stored.
  EXPECT_EQ(Text(d->advanced->staticPort), "0");
  EXPECT_EQ(Text(d->advanced->toolbox.text), (documentsDir / "Kestrel Toolbox").string());

  // No stored e-mail: only signing up makes sense.
  EXPECT_FALSE(d->galeServer->forgot->IsEnabled());
  EXPECT_TRUE(d->galeServer->signup->IsEnabled());

  const char* shots[] = {"deploy", "language", "code", "galebuilder", "galeserver", "advanced"};
  for (size_t i = 0; i < 6; ++i) {
    d->notebook->SetSelection(i);
    Screenshot(d.get(), std::string("preferences-") + shots[i]);
  }
}

// The dialog holds an edited copy of each location. Switching the scope puts the fields away in
// one copy and shows the other; nothing reaches the settings or the project before OK.
TEST_F(PreferencesTest, ScopeSwitchesKeepEditsUntilOkAndCancelKeepsNothing) {
  const Json before = Snapshot();
  {
    auto d = Make();
    d->deploy->server->SetValue("edited.global");
    Click(d->deploy->projectButton);
    EXPECT_EQ(Text(d->deploy->server), "own.example");
    EXPECT_EQ(Chosen(d->deploy->protocol), "FTP");
    EXPECT_EQ(Text(d->deploy->port), "2121") << "showing a copy does not set the protocol's port";
    d->deploy->path->SetValue("/edited");
    // Reloading on this click would bring back the stored "/p" and lose the edit.
    Click(d->deploy->projectButton);  // the scope shown: nothing happens
    EXPECT_EQ(Text(d->deploy->path), "/edited");
    Click(d->deploy->globalButton);
    EXPECT_EQ(Text(d->deploy->server), "edited.global");
    Click(d->deploy->projectButton);
    EXPECT_EQ(Text(d->deploy->path), "/edited");
    // Edits on other tabs are added so that Cancel is tested for the whole dialog and not just for
    // the deploy page.
    d->code->OnBtnDefault();
    d->galeServer->email->SetValue("someone@example.com");
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    d->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(view->properties.empty());
  EXPECT_FALSE(controller->OwnDirty());

  // The same edits with OK: the project now deploys to its own location.
  auto d = Make();
  // Both copies are saved by one OK: the global server goes to entry 0 and the path to the
  // project. The scope shown at that moment decides deploy_global, here false.
  d->deploy->server->SetValue("edited.global");
  Click(d->deploy->projectButton);
  d->deploy->path->SetValue("/edited");
  ASSERT_TRUE(d->_button_ok_click());
  EXPECT_EQ(d->GetReturnCode(), wxID_OK);
  EXPECT_EQ(project->GetProperty("deploy_global"), false);
  EXPECT_EQ(project->GetText("deploy_path"), "/edited");
  EXPECT_EQ(settings->deploy_servers[0]["server"], "edited.global");
  EXPECT_EQ(settings->deploy_servers[0]["name"], "main") << "entry 0's other keys are left alone";
  EXPECT_TRUE(controller->OwnDirty());
}

// OK sends all nine deploy properties in a fixed order even when none has changed. Setting a
// property to the value it already has must not mark the project as changed, which is what keeps
// it saved.
TEST_F(PreferencesTest, OkWithNothingChangedMakesTheNineCallsAndKeepsTheProjectSaved) {
  auto d = Make();
  ASSERT_TRUE(d->_button_ok_click());
  EXPECT_EQ(PropertyNames(),
            (std::vector<std::string>{"deploy_global", "deploy_port", "deploy_protocol", "deploy_server", "deploy_path",
                                      "deploy_userName", "deploy_password", "deploy_key", "deploy_localPath"}));
  EXPECT_FALSE(controller->OwnDirty());
  // Restyle also goes out without a change, and exactly once for each OK.
  ASSERT_EQ(view->restyles.size(), 1u);
  EXPECT_EQ(view->restyles[0], Json::array({"DejaVu Sans Mono", 12, 4, true}));
  // The documents folder's toolbox becomes the stored value.
  EXPECT_EQ(settings->userToolbox, (documentsDir / "Kestrel Toolbox").string());
}

TEST_F(PreferencesTest, CodeSettingsReachTheViewsOnlyThroughRestyleAfterOk) {
  auto d = Make(true);
  // These choices change only the dialog's controls. The views hear of them through the single
  // Restyle after OK, which must come after the settings are assigned: the recording view then
  // reads 20, 8 and false.
  Choose(d->code->size, "20");
  Choose(d->code->indent, "8");
  d->code->reverse->SetValue(false);
  EXPECT_TRUE(view->restyles.empty());
  ASSERT_TRUE(d->_button_ok_click());
  ASSERT_EQ(view->restyles.size(), 1u);
  EXPECT_EQ(view->restyles[0], Json::array({"DejaVu Sans Mono", 20, 8, false}));

  // Default Settings: no "Courier New" here, so the face stays as stored.
  settings->ide_codeFont = "Consolas";
  auto e = Make(true);
  EXPECT_EQ(e->code->font->GetSelection(), wxNOT_FOUND) << "a face the system lacks";
  // The defaults change size, indent and reverse, but the font list still has no selection. OK
  // must treat that as "keep the stored face" and not write an empty name, so "Consolas" survives.
  e->code->OnBtnDefault();
  EXPECT_EQ(Chosen(e->code->size), "11");
  EXPECT_EQ(Chosen(e->code->indent), "2");
  EXPECT_FALSE(e->code->reverse->GetValue());
  ASSERT_TRUE(e->_button_ok_click());
  EXPECT_EQ(settings->ide_codeFont, "Consolas");
  EXPECT_EQ(settings->ide_codeFontSize, 11);
  EXPECT_EQ(settings->ide_codeIndent, 2);
}

TEST_F(PreferencesTest, ProtocolChoiceSetsThePort) {
  auto d = Make();
  // A port typed by hand is overwritten when a protocol is chosen: 9999 becomes 22 for SFTP, then
  // 21 for FTP. This holds even though SFTP was already selected, because the event is sent
  // regardless.
  d->deploy->port->SetValue("9999");
  Choose(d->deploy->protocol, "SFTP");
  EXPECT_EQ(Text(d->deploy->port), "22");
  Choose(d->deploy->protocol, "FTP");
  EXPECT_EQ(Text(d->deploy->port), "21");
  ASSERT_TRUE(d->_button_ok_click());
  // The label is turned back into its lower-case stored form, and the port is kept as text, not as
  // a number.
  EXPECT_EQ(settings->deploy_servers[0]["protocol"], "ftp");
  EXPECT_EQ(settings->deploy_servers[0]["port"], "21");
}

TEST_F(PreferencesTest, LanguageAndAnUnknownStoredCode) {
  settings->language = "fr";
  auto d = Make();
  EXPECT_EQ(Chosen(d->language->language), "Fran\xc3\xa7" "ais");
  // The list shows names while the setting holds codes, so choosing "Deutsch" must store "de".
  Choose(d->language->language, "Deutsch");
  ASSERT_TRUE(d->_button_ok_click());
  EXPECT_EQ(settings->language, "de");

  // A code with no matching language falls back to the first entry. OK then stores what is shown,
  // so the unknown code is replaced by the empty one even if the user never opened the tab.
  settings->language = "xx_GONE";
  auto e = Make();
  EXPECT_EQ(Chosen(e->language->language), "System Default");
  ASSERT_TRUE(e->_button_ok_click());
  EXPECT_EQ(settings->language, "");
}

TEST_F(PreferencesTest, EmptyServerListGetsEntryZeroFromItsTemplate) {
  // With no entry 0 to read, the fields start from a template with FTP and port 21. OK must create
  // the entry before writing to it, including the keys that were not edited here, such as name and
  // deploymode.
  settings->deploy_servers.clear();
  auto d = Make();
  EXPECT_EQ(Text(d->deploy->port), "21");
  EXPECT_EQ(Chosen(d->deploy->protocol), "FTP");
  d->deploy->server->SetValue("first.example");
  ASSERT_TRUE(d->_button_ok_click());
  ASSERT_EQ(settings->deploy_servers.size(), 1u);
  const SettingsRecord& entry = settings->deploy_servers[0];
  EXPECT_EQ(entry.at("server"), "first.example");
  EXPECT_EQ(entry.at("port"), "21");
  EXPECT_EQ(entry.at("name"), "");
  EXPECT_EQ(entry.at("deploymode"), "");
}

TEST_F(PreferencesTest, HostingAccount) {
  settings->gale_email = "me@example.com";
  auto d = Make();
  std::vector<std::string> opened;
  // Collects the addresses instead of opening a browser. The list is captured by reference and is
  // also used by the second dialog below.
  d->galeServer->openBrowser = [&](const std::string& address) { opened.push_back(address); };
  EXPECT_TRUE(d->galeServer->forgot->IsEnabled());
  EXPECT_FALSE(d->galeServer->signup->IsEnabled());
  // The odd characters test the encoding: space becomes %20, plus %2B, ampersand %26, at sign %40
  // and tab %09. Left unencoded, the ampersand would end the email parameter early.
  d->galeServer->email->SetValue("  a+b&c@example.com \t");
  EXPECT_FALSE(d->galeServer->signup->IsEnabled()) << "follows the stored e-mail, not the typed one";
  d->galeServer->OnBtnForgot();
  // Called directly, since the button itself is disabled while an e-mail is stored.
  d->galeServer->OnBtnSignup();
  const std::string base = TarnBuild::GALE_PRODUCTION_SERVER;
  EXPECT_EQ(opened, (std::vector<std::string>{base + "/#/forgot?email=%20%20a%2Bb%26c%40example.com%20%09",
                                              base + "/#/signup"}));
  ASSERT_TRUE(d->_button_ok_click());
  // OK trims the blanks at both ends before storing, whereas the address above carried the text
  // exactly as typed.
  EXPECT_EQ(settings->gale_email, "a+b&c@example.com");

  // Once galeServer is set, a newly made dialog uses it as the base in place of the production
  // address.
  settings->galeServer = "https://hosting.test";
  auto e = Make();
  e->galeServer->openBrowser = [&](const std::string& address) { opened.push_back(address); };
  e->galeServer->OnBtnSignup();
  EXPECT_EQ(opened.back(), "https://hosting.test/#/signup");
}

TEST_F(PreferencesTest, PasswordsGoToTheCredentialStore) {
  auto d = Make();
  // Three different secrets, so the searches below can tell which one leaked into the file or is
  // missing from the store.
  d->deploy->password->SetValue("new-global");
  Click(d->deploy->projectButton);
  d->deploy->password->SetValue("own-secret");
  d->galeServer->password->SetValue("hosting-secret");
  ASSERT_TRUE(d->_button_ok_click());
  EXPECT_EQ(project->GetText("deploy_password"), "") << "the project holds none";
  EXPECT_EQ(controller->secrets().DeployPassword(*project), "own-secret");
  for (const auto& [name, value] : view->properties)
    if (name == "deploy_password") EXPECT_EQ(value, "") << "no secret travels to the views";
  // The file is read back as raw text, which finds a password under whatever key it might have
  // been written.
  ASSERT_TRUE(settings->SaveSettings());
  const std::string file = ReadFile(tmp.path() / "Kestrel.conf");
  for (const char* secret : {"new-global", "own-secret", "hosting-secret"})
    EXPECT_EQ(file.find(secret), std::string::npos) << secret;
  // Only the secrets are collected; the keys they are filed under do not matter to this test.
  std::set<std::string> held;
  for (const auto& [key, secret] : credentials->Contents()) held.insert(secret);
  for (const char* secret : {"new-global", "own-secret", "hosting-secret"}) EXPECT_TRUE(held.count(secret)) << secret;

  // Reopened, the project's password is read back from the store; clearing it removes it.
  auto e = Make();
  Click(e->deploy->projectButton);
  EXPECT_EQ(Text(e->deploy->password), "own-secret");
  e->deploy->password->SetValue("");
  ASSERT_TRUE(e->_button_ok_click());
  EXPECT_EQ(controller->secrets().DeployPassword(*project), "");
}

TEST_F(PreferencesTest, RefusedPortsLeaveEverythingAsItWas) {
  // Each case sets one of the two ports. Null leaves the other field as the dialog filled it, so
  // just one value can be the reason for the refusal.
  struct Case {
    const char* staticPort;
    const char* deployPort;
  };
  // Pasted letters, a number out of range, a digit string too long for a number.
  const Case cases[] = {{"80x", nullptr},   {"70000", nullptr}, {"99999999999999999999", nullptr},
                        {nullptr, "0"},     {nullptr, "65536"}, {nullptr, "2a"}};
  for (const Case& c : cases) {
    host.boxes.clear();
    const Json before = Snapshot();
    auto d = Make();
    if (c.staticPort) d->advanced->staticPort->SetValue(c.staticPort);
    if (c.deployPort) d->deploy->port->SetValue(c.deployPort);
    // A valid edit goes along with the bad port. It must not be applied either, which shows that
    // both ports are checked before anything is written.
    d->deploy->server->SetValue("changed.example");
    EXPECT_FALSE(d->_button_ok_click()) << (c.staticPort ? c.staticPort : c.deployPort);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(host.boxes.size(), 1u);
    // The message must quote the refused text, and the dialog must turn to the tab that holds the
    // field.
    EXPECT_NE(host.boxes[0].text.find(c.staticPort ? c.staticPort : c.deployPort), std::string::npos);
    EXPECT_EQ(d->notebook->GetSelection(), c.staticPort ? Preferences::TAB_ADVANCED : Preferences::TAB_DEPLOY);
  }
  EXPECT_TRUE(view->properties.empty());
  // An empty deploy port and an empty static port are fine.
  auto d = Make();
  d->deploy->port->SetValue("");
  d->advanced->staticPort->SetValue("");
  EXPECT_TRUE(d->_button_ok_click());
  // An empty static port is stored as the number 0.
  EXPECT_EQ(settings->staticPort, 0);
}

class StaticServer : public PreferencesTest {
 protected:
  std::string Node() const { return (InstallTree() / "node" / "bin" / "node").string(); }
  std::string Script() const { return (DataDir() / "node" / "local-server.js").string(); }
};

TEST_F(StaticServer, RestartsOnlyWhenThePortChanges) {
  LocalServer server(Node(), Script());
  // Port 0 leaves the choice to the system; start returns the port in use as the first of the
  // pair. Storing it makes the dialog show the running port, so the first OK sees no change.
  const int first = server.start(0).first;
  settings->staticPort = first;
  {
    auto d = Make();
    d->localServer = &server;
    // The folder serves as the sign of a restart: a restarted server has a new one, so an equal
    // folder means the same run.
    const std::string folder = server.folder();
    ASSERT_TRUE(d->_button_ok_click());
    EXPECT_EQ(server.folder(), folder) << "not restarted";
  }
  const int wanted = RefusedPort();
  auto d = Make();
  d->localServer = &server;
  d->advanced->staticPort->SetValue(std::to_string(wanted));
  ASSERT_TRUE(d->_button_ok_click());
  EXPECT_TRUE(server.running());
  EXPECT_EQ(server.port(), wanted);
  EXPECT_EQ(settings->staticPort, wanted);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(StaticServer, AFailedStartKeepsTheDialogOpenAndTheOldPort) {
  // A server that cannot serve on one port: the old one comes back.
  const int bad = RefusedPort();
  // Node puts its own path and the script's first in argv, so argv[3] is the second argument
  // passed to the script. The script exits without printing on the bad port; otherwise it prints
  // the port and stays alive through the timer. It never listens, so 40002 need not be free.
  const fs::path script = tmp.Write("picky-server.js",
                                    "const p = Number(process.argv[3]);\n"
                                    "if (p === " + std::to_string(bad) + ") process.exit(3);\n"
                                    "console.log(String(p || 40001));\n"
                                    "setInterval(() => {}, 1000);\n");
  LocalServer server(Node(), script.string());
  server.firstLineLimit = std::chrono::milliseconds(60000);  // only ends a hung run
  settings->staticPort = 40002;
  server.start(settings->staticPort);
  const Json before = Snapshot();
  auto d = Make();
  d->localServer = &server;
  d->advanced->staticPort->SetValue(std::to_string(bad));
  d->deploy->server->SetValue("changed.example");
  // The server is moved before any setting is assigned. That order lets a failed start leave the
  // settings and the project untouched, including the valid server edit.
  EXPECT_FALSE(d->_button_ok_click());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(view->properties.empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text.rfind("Could not start the local server on port " + std::to_string(bad) + ". ", 0), 0u)
      << host.boxes[0].text;
  EXPECT_TRUE(server.running());
  // The failed move stopped the old server, so it has been started again on its former port.
  EXPECT_EQ(server.port(), 40002);

  // A Node.js that cannot be started at all: nothing serves, and the user hears it.
  host.boxes.clear();
  LocalServer broken((tmp.path() / "no-node").string(), Script());
  auto e = Make();
  e->localServer = &broken;
  e->advanced->staticPort->SetValue(std::to_string(bad));
  EXPECT_FALSE(e->_button_ok_click());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(broken.running());
  // Two boxes: the first for the wanted port, the second because going back to the old port failed
  // as well.
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_NE(host.boxes[1].text.find("could not be started again"), std::string::npos) << host.boxes[1].text;
}

TEST_F(PreferencesTest, BrowsePutsTheChosenPathIntoTheBox) {
  auto d = Make();
  // Sends the button event by hand, so the handler has run to its end when press returns.
  auto press = [](wxButton* b) {
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(e);
  };
  std::vector<std::pair<bool, std::string>> asked;
  // The chooser below captures this by reference, so assigning it between presses changes the next
  // reply. An empty optional stands for Cancel.
  std::optional<std::string> answer = "/chosen/key";
  d->choosePath = [&](bool folder, const std::string& current) {
    asked.push_back({folder, current});
    return answer;
  };
  press(d->deploy->key.button);
  answer = "/chosen/folder";
  press(d->advanced->toolbox.button);
  answer.reset();
  press(d->deploy->localPath.button);
  // The flag asks for a folder: false for the key, which is a file, and true for the toolbox and
  // the local path. The text passed along is what the box held before.
  EXPECT_EQ(asked, (std::vector<std::pair<bool, std::string>>{
                       {false, "/keys/g"}, {true, (documentsDir / "Kestrel Toolbox").string()}, {true, "/out/g"}}));
  EXPECT_EQ(Text(d->deploy->key.text), "/chosen/key");
  EXPECT_EQ(Text(d->advanced->toolbox.text), "/chosen/folder");
  EXPECT_EQ(Text(d->deploy->localPath.text), "/out/g") << "Cancel leaves the box";
}

TEST_F(PreferencesTest, PortFieldsTakeOnlyDigitsFromTheKeyboard) {
  auto d = Make();
  // Simulated keys go to whichever window has the focus, so the dialog must be shown, its tab
  // selected and the field focused, with events pumped in between, before typing starts.
  d->Show();
  d->notebook->SetSelection(Preferences::TAB_DEPLOY);
  PumpEvents(5);
  wxTextCtrl* port = d->deploy->port;
  port->SetValue("");
  port->SetFocus();
  PumpEvents(5);
  wxUIActionSimulator sim;
  sim.Text("12ab3");
  // Keys arrive through the event loop after a delay. The wait ends as soon as the text is right,
  // and the check after it reports the actual text if it never is.
  PumpUntil([&] { return Text(port) == "123"; });
  EXPECT_EQ(Text(port), "123");
  // Left moves the caret from the end of "123" to before the 3, so Backspace removes the 2.
  sim.Char(WXK_LEFT);
  sim.Char(WXK_BACK);
  PumpUntil([&] { return Text(port) == "13"; });
  EXPECT_EQ(Text(port), "13") << "arrows and Backspace still edit";
  // A separate validator is asked directly. It refuses an empty field, although OK accepts an
  // empty port.
  NumbersOnly check;
  check.SetWindow(port);
  EXPECT_TRUE(check.Validate(d.get()));
  port->SetValue("");
  EXPECT_FALSE(check.Validate(d.get()));
}

}  // namespace
}  // namespace kestrel::test
