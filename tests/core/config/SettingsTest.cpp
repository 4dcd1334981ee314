/*
 * Checks how settings are loaded, upgraded from older store versions and saved. A test writes a
 * store file, loads a Settings object from it and compares three places: the members, the file and
 * the credential store. A load runs the upgrade steps from the stored version up to 4 and may
 * already move old entries; assigned members reach the store only through SaveSettings, which also
 * stamps the version. Secrets belong in the credential store, so many tests search the file text
 * for them.
 */
#include <gtest/gtest.h>

#include <regex>

#include "ConfigFixture.h"
#include "core/config/Settings.h"
#include "core/config/SettingsSchema.h"

namespace kestrel::test {
namespace {

using Json = nlohmann::ordered_json;

// Encoded as older versions stored credentials: base64 of zlib.
constexpr const char* FTP_PASS_ENCODED = "eJxLKynQLUgsLgYADiEDLw==";  // "ftp-pass"
constexpr const char* S3CRET_ENCODED = "eJwrNk4uSi0BAAfXAlU=";      // "s3cret"

// Stored and StoredText open a new store object for each call, so they show what the store holds
// now and not what a loaded Settings object remembers.
class SettingsTest : public ConfigFixture {
 protected:
  // Each call gives an independent object read from the store, so a second Load shows what a
  // restart of the program would see.
  std::shared_ptr<Settings> Load() { return Settings::getInstance("/install/settings.js"); }
  bool Stored(const std::string& key) { return Open()->HasEntry(key); }
  // The fallback text tells a missing entry from one stored as an empty text.
  std::string StoredText(const std::string& key) { return Open()->Read(key, "<absent>"); }
};

// The form of a version 1 UUID: the third group starts with 1 and the fourth with 8, 9, a or b.
const std::regex UUID1("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST_F(SettingsTest, AFreshStoreRunsEveryStepAndTheFirstSaveStampsVersion4) {
  LogCapture log;
  auto s = Load();
  EXPECT_TRUE(log.Contains("LoadSettings version: 0"));
  EXPECT_TRUE(log.Contains("Upgrading settings version 3 to version 4"));
  // The upgrade steps leave other values than the newest defaults: a version 4 store without these
  // entries reads "JavaScript" and "cordova emulate" instead. A change to the defaults must not
  // change what an upgrade gives.
  EXPECT_EQ(s->ide_newProjectDialog_language, "BASIC");
  EXPECT_EQ(s->build_CliCommand, "");
  EXPECT_TRUE(s->saveOnDeploy);
  EXPECT_EQ(s->ide_windowRect, (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_EQ(s->tabState, "{}");
  EXPECT_EQ(s->ide_toolboxState, Json::object());
  EXPECT_EQ(s->chatServer, "https://api.openai.com/v1");
  EXPECT_TRUE(std::regex_match(s->installId, UUID1)) << s->installId;
  // The steps create one server record even from an empty store, whereas a version 4 store without
  // records gives an empty list.
  ASSERT_EQ(s->deploy_servers.size(), 1u);
  EXPECT_EQ(s->deploy_servers[0].at("protocol"), "ftp");
  EXPECT_EQ(s->deploy_servers[0].at("port"), "21");
  // Until the first save the store holds no version, only what step 0 to 1 wrote at once.
  EXPECT_FALSE(Stored("version"));
  EXPECT_EQ(StoredText("ide/windowRect"), "-1,-1,-1,-1");

  EXPECT_TRUE(s->SaveSettings());
  EXPECT_EQ(Open()->ReadInt("version"), 4);
  LogCapture second;
  auto again = Load();
  EXPECT_FALSE(second.Contains("Upgrading settings"));
  EXPECT_EQ(again->installId, s->installId);
  EXPECT_EQ(again->ide_newProjectDialog_language, "BASIC");
  // Compares every setting by name, so one that the save or the load drops is noticed even without
  // a check of its own.
  for (const auto& name : Settings::Names()) EXPECT_EQ(again->Get(name), s->Get(name)) << name;
}

TEST_F(SettingsTest, Version0StoreIsCarriedOverAndItsOldEntriesGo) {
  // The text has no version entry, which makes it a version 0 store.
  Given(std::string("[ide]\nleft=10\ntop=20\nwidth=800\nheight=600\nperspective=layout\n"
                    "[deploy]\nserver=ftp.example.test\nuserName=me\nuser=1\npassword=") +
        FTP_PASS_ENCODED + "\nPhoneGapEmail=pg@example.test\nPhoneGapPassword=" + S3CRET_ENCODED +
        "\n[recent]\nItem 000000001=/p/a.project\nItem 000000002=/p/b.project\n");
  auto s = Load();
  // Four single entries, left, top, width and height, become one list in that order.
  EXPECT_EQ(s->ide_windowRect, (std::vector<int>{10, 20, 800, 600}));
  EXPECT_EQ(s->ide_perspective, "layout");
  ASSERT_EQ(s->deploy_servers.size(), 1u);
  const auto& server = s->deploy_servers[0];
  EXPECT_EQ(server.at("server"), "ftp.example.test");
  EXPECT_EQ(server.at("userName"), "me");
  EXPECT_EQ(server.at("password"), "ftp-pass");
  // The old store has no port, protocol or key; the new record takes them from the defaults.
  EXPECT_EQ(server.at("port"), "21");
  EXPECT_EQ(server.at("protocol"), "ftp");
  EXPECT_EQ(server.at("key"), "");
  EXPECT_EQ(s->build_PhoneGapEmail, "pg@example.test");
  EXPECT_EQ(s->build_PhoneGapPassword, "s3cret");
  EXPECT_EQ(s->recentFiles, (std::vector<std::string>{"/p/a.project", "/p/b.project"}));

  // What the store holds after the load, before any save.
  for (const char* gone : {"ide/left", "ide/top", "ide/width", "ide/height", "deploy/server", "deploy/password",
                           "deploy/userName", "deploy/PhoneGapEmail", "deploy/PhoneGapPassword"})
    EXPECT_FALSE(Stored(gone)) << gone;
  // The load itself writes the moved entries and removes the old ones, so a program that ends
  // without saving loses nothing.
  EXPECT_EQ(StoredText("ide/windowRect"), "10,20,800,600");
  EXPECT_EQ(StoredText("deploy/servers/Item 1/server"), "ftp.example.test");
  EXPECT_EQ(StoredText("build/PhoneGapEmail"), "pg@example.test");
  // A secret keeps its entry path as the key, but the value goes to the credential store.
  EXPECT_EQ(Secret("deploy/servers/Item 1/password"), "ftp-pass");
  EXPECT_EQ(Secret("build/PhoneGapPassword"), "s3cret");
  EXPECT_FALSE(Open()->HasGroup("recent"));
  EXPECT_EQ(Open()->ReadStrList("File MRU"), s->recentFiles);

  // A second load before the first save (the build thread does that) repeats
  // the steps without writing defaults over what the first one moved.
  auto second = Load();
  // installId is left out because the given store has none, so two loads before a save need not
  // agree on it.
  for (const auto& name : Settings::Names())
    if (name != "installId") EXPECT_EQ(second->Get(name), s->Get(name)) << name;

  ASSERT_TRUE(s->SaveSettings());
  std::string saved = StoreText();
  // Neither the plain nor the encoded form may stay in the file.
  for (const char* secret : {"ftp-pass", "s3cret", FTP_PASS_ENCODED, S3CRET_ENCODED})
    EXPECT_EQ(saved.find(secret), std::string::npos) << secret;
  // Saving again without a change must leave the file as it is, byte for byte.
  ASSERT_TRUE(s->SaveSettings());
  EXPECT_EQ(StoreText(), saved);
  EXPECT_EQ(Open()->ReadInt("version"), 4);
  EXPECT_EQ(Load()->deploy_servers, s->deploy_servers);
}

TEST_F(SettingsTest, AMoveWhoseNewEntryCannotBeWrittenKeepsTheOldOne) {
  Given(std::string("[deploy]\nserver=ftp.example.test\npassword=") + FTP_PASS_ENCODED +
        "\nPhoneGapPassword=" + S3CRET_ENCODED + "\n");
  // From here on the credential store refuses its work, so the passwords have no new place to go.
  secrets->SetReachable(false);
  auto s = Load();
  // The members still get the decoded values, so the session can use them although the move
  // failed.
  EXPECT_EQ(s->deploy_servers.at(0).at("password"), "ftp-pass");
  EXPECT_EQ(s->build_PhoneGapPassword, "s3cret");
  EXPECT_EQ(StoredText("deploy/password"), FTP_PASS_ENCODED);
  // The server name is no secret, yet its old entry stays as well: the record's old entries are
  // kept until its password has been moved.
  EXPECT_EQ(StoredText("deploy/server"), "ftp.example.test");
  EXPECT_EQ(StoredText("deploy/PhoneGapPassword"), S3CRET_ENCODED);
  EXPECT_EQ(StoreText().find("ftp-pass"), std::string::npos);
  EXPECT_EQ(StoreText().find("s3cret"), std::string::npos);

  // Saved still without a keyring: every other field of the record is
  // written, the old password entry stays for a later start.
  s->deploy_servers.at(0)["name"] = "named since";
  // False, because one password could not be stored; the checks below show that the other fields
  // were written all the same.
  EXPECT_FALSE(s->SaveSettings());
  EXPECT_EQ(StoredText("deploy/servers/Item 1/server"), "ftp.example.test");
  EXPECT_EQ(StoredText("deploy/password"), FTP_PASS_ENCODED);
  EXPECT_EQ(StoreText().find("ftp-pass"), std::string::npos);

  // With the keyring back, the next start moves only what is still missing.
  secrets->SetReachable(true);
  auto later = Load();
  EXPECT_EQ(later->deploy_servers.at(0).at("password"), "ftp-pass");
  // The name was changed after the first load. Finding it here shows that the repeated move adds
  // the password without writing the old record or the defaults over the saved one.
  EXPECT_EQ(later->deploy_servers.at(0).at("name"), "named since");
  EXPECT_EQ(later->deploy_servers.at(0).at("server"), "ftp.example.test");
  EXPECT_EQ(Secret("deploy/servers/Item 1/password"), "ftp-pass");
  EXPECT_FALSE(Stored("deploy/password"));
  EXPECT_FALSE(Stored("deploy/server"));
}

TEST_F(SettingsTest, Versions1To3GetWhatTheirStepsAdd) {
  // A store text and the check that the settings loaded from it must pass.
  struct Case {
    const char* store;
    std::function<void(const Settings&)> check;
  };
  const std::vector<Case> cases = {
      {"version=1\n[ide]\nwindowRect=1,2,3,4\n[deploy/servers/Item 1]\nserver=s1\n",
       [](const Settings& s) {
         EXPECT_EQ(s.ide_windowRect, (std::vector<int>{1, 2, 3, 4}));
         EXPECT_EQ(s.staticPort, 0);
         EXPECT_EQ(s.tabState, "{}");
         EXPECT_EQ(s.build_CliPath, "");
         EXPECT_TRUE(s.saveOnDeploy);
         ASSERT_EQ(s.deploy_servers.size(), 1u);
         EXPECT_EQ(s.deploy_servers[0].at("server"), "s1");
         EXPECT_EQ(s.deploy_servers[0].at("key"), "");
         // A version 1 store still runs the step that sets BASIC, as a fresh store does.
         EXPECT_EQ(s.ide_newProjectDialog_language, "BASIC");
       }},
      {"version=2\nstaticPort=8123\n[build]\nCliCommand=cordova run\n[ide/newProjectDialog]\nlanguage=JavaScript\n",
       [](const Settings& s) {
         EXPECT_EQ(s.build_GaleBuilderCertificate, "");
         EXPECT_EQ(s.build_BuildDownloadPath, "");
         // Entries that the store already holds win over what the steps would add: the command,
         // the port and the language stay as given.
         EXPECT_EQ(s.build_CliCommand, "cordova run");
         EXPECT_EQ(s.staticPort, 8123);
         EXPECT_EQ(s.ide_newProjectDialog_language, "JavaScript");
         EXPECT_TRUE(std::regex_match(s.installId, UUID1));
       }},
      {"version=3\n[build]\nGaleBuilderCertificate=client:secret\nBuildDownloadPath=/dl\n",
       [](const Settings& s) {
         EXPECT_EQ(s.build_GaleBuilderCertificate, "client:secret");  // older plain text, taken unchanged
         EXPECT_EQ(s.build_BuildDownloadPath, "/dl");
         EXPECT_EQ(s.build_GaleBuilderSharedSecret, "");
         EXPECT_EQ(s.build_OpenAIApiKey, "");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    Given(c.store);
    // Each case gets an empty credential store, so a secret of the case before cannot satisfy a
    // check. The fixture member is replaced too, because Secret() reads from it.
    secrets = std::make_shared<MemoryCredentialStore>();
    TarnConfig::SetCredentialStore(secrets);
    auto s = Load();
    // The same check runs twice, on the upgraded object and after a save and a reload, so each
    // value must also survive the store.
    c.check(*s);
    ASSERT_TRUE(s->SaveSettings());
    EXPECT_EQ(Open()->ReadInt("version"), 4);
    c.check(*Load());
  }
  // The member now refers to the credential store of the last case, the version 3 one, whose plain
  // text certificate must have left the file.
  EXPECT_EQ(Secret("build/GaleBuilderCertificate"), "client:secret");
  EXPECT_EQ(StoreText().find("client:secret"), std::string::npos);
}

TEST_F(SettingsTest, Version4ReadsDirectlyAndMissingEntriesTakeTheNewestDefaults) {
  Given("version=4\ninstallId=kept-id\n[ide/findDialog]\nmaxItems=25\n");
  LogCapture log;
  auto s = Load();
  // The stored version is already the newest, so no step runs and the missing entries below come
  // from the last template alone.
  EXPECT_FALSE(log.Contains("Upgrading settings"));
  EXPECT_EQ(s->installId, "kept-id");
  EXPECT_EQ(s->ide_findDialog_maxItems, 25);
  EXPECT_EQ(s->ide_newProjectDialog_language, "JavaScript");
  EXPECT_EQ(s->build_CliCommand, "cordova emulate");
  EXPECT_TRUE(s->deploy_servers.empty());
  EXPECT_EQ(s->updateServer, "");
  EXPECT_EQ(s->helpWiki, "");
  EXPECT_EQ(s->ide_codeWindowSize, (std::vector<int>{400, 300}));
}

TEST_F(SettingsTest, AStoredVersionOutsideTheKnownOnesIsReadAsTheNearest) {
  Given("version=9\ninstallId=from-the-future\nstaticPort=9000\n");
  LogCapture log;
  auto s = Load();
  // A version above the range is read as 4, so entries with known names are still taken over.
  EXPECT_TRUE(log.Contains("Settings version 9 is newer than this program knows; read as version 4"));
  EXPECT_EQ(s->installId, "from-the-future");
  EXPECT_EQ(s->staticPort, 9000);

  Given("version=-3\n[ide]\nleft=5\n");
  s = Load();
  EXPECT_TRUE(log.Contains("Settings version -3 is not valid; read as version 0"));
  // Read as version 0, the store has only ide/left; the three missing parts of the rectangle
  // become -1.
  EXPECT_EQ(s->ide_windowRect, (std::vector<int>{5, -1, -1, -1}));
}

TEST_F(SettingsTest, AssignmentsReachTheStoreOnlyAtTheSave) {
  Given("version=4\nstaticPort=8000\n");
  auto s = Load();
  // Zero is a value like any other: the save must replace 8000 with 0 and not take it for unset.
  s->staticPort = 0;
  s->gale_password = "hosting-pw";
  s->build_OpenAIApiKey = "sk-test";
  s->deploy_servers = {{{"name", "main"}, {"password", "ftp-pw"}, {"server", "example.test"}}};
  s->recentFiles = {"/a.project"};
  EXPECT_EQ(Open()->ReadInt("staticPort"), 8000);
  EXPECT_EQ(Load()->staticPort, 8000);  // an independent object sees the store only
  ASSERT_TRUE(s->SaveSettings());
  EXPECT_EQ(Open()->ReadInt("staticPort"), 0);
  EXPECT_EQ(Secret("gale/password"), "hosting-pw");
  EXPECT_EQ(Secret("build/OpenAIApiKey"), "sk-test");
  EXPECT_EQ(Secret("deploy/servers/Item 1/password"), "ftp-pw");
  for (const char* secret : {"hosting-pw", "sk-test", "ftp-pw"}) EXPECT_EQ(StoreText().find(secret), std::string::npos);
  // Lists are stored as numbered entries, padded to nine digits and counted from 1.
  EXPECT_EQ(StoredText("File MRU/Item 000000001"), "/a.project");
  auto back = Load();
  EXPECT_EQ(back->gale_password, "hosting-pw");
  // The record was assigned without a protocol; the reload fills in the default.
  EXPECT_EQ(back->deploy_servers[0].at("protocol"), "ftp");
}

TEST_F(SettingsTest, AnUnreachableCredentialStoreKeepsSecretsOutOfTheStoreAndUntouched) {
  Given("version=4\n");
  // Put straight into the credential store while it can still be reached, as if an earlier session
  // had saved it.
  secrets->Set("Kestrel", "gale/password", "stored-before");
  secrets->SetReachable(false);
  LogCapture log;
  auto s = Load();
  // A secret that cannot be read shows as empty, which must not be mistaken for a password the
  // user has cleared.
  EXPECT_EQ(s->gale_password, "");
  // The keyring returns before the save: what could not be read stays as it was.
  secrets->SetReachable(true);
  // The save succeeds and leaves this entry alone; writing the empty member back would destroy the
  // stored password.
  EXPECT_TRUE(s->SaveSettings());
  EXPECT_EQ(Secret("gale/password"), "stored-before");

  secrets->SetReachable(false);
  // This secret was assigned after the load, so the save has to store it and fails when it cannot.
  s->build_GaleBuilderSharedSecret = "signing-key";
  EXPECT_FALSE(s->SaveSettings());
  EXPECT_TRUE(log.Contains("build/GaleBuilderSharedSecret"));
  EXPECT_EQ(StoreText().find("signing-key"), std::string::npos);
  // The log names the entry that failed, but its value must not appear in any line.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("signing-key"), std::string::npos) << line;
  EXPECT_EQ(Open()->ReadInt("version"), 4);  // the rest was saved
}

TEST_F(SettingsTest, EveryEntryOfTheNewestTemplateIsAMember) {
  Json templates = Json::parse(SettingsSchemaText());
  ASSERT_EQ(templates.size(), 5u);
  // The templates stand in version order without gaps, so the index of a template is its version,
  // 0 to 4.
  for (size_t v = 0; v < templates.size(); ++v) EXPECT_EQ(templates[v]["version"], v);
  std::vector<std::string> names;
  // Flattens the template into member names by joining the folder names with underscores: maxItems
  // in findDialog in ide gives ide_findDialog_maxItems. It is a std::function because the lambda
  // calls itself.
  std::function<void(const Json&, const std::string&)> walk = [&](const Json& t, const std::string& prefix) {
    for (auto it = t.begin(); it != t.end(); ++it) {
      // At the top level this is the number of the template and not a setting; deeper down the
      // name would count as one.
      if (prefix.empty() && it.key() == "version") continue;
      std::string name = prefix.empty() ? it.key() : prefix + "_" + it.key();
      if (it->value("type", "") == "folder")
        walk(it->at("items"), name);
      else
        names.push_back(name);
    }
  };
  walk(templates.back(), "");
  // The order counts too: Names() must list the settings as the template does, which ordered_json
  // keeps as written.
  EXPECT_EQ(names, Settings::Names());
  // No secret has a value built into the program.
  Given("version=4\n");
  auto s = Load();
  for (const char* secret : {"gale_password", "build_PhoneGapPassword", "build_PhoneGapAuthToken",
                             "build_GaleBuilderCertificate", "build_PhoneGapClientId", "build_PhoneGapClientSecret",
                             "build_GaleBuilderSharedSecret", "build_OpenAIApiKey"})
    EXPECT_EQ(s->Get(secret), "") << secret;
}

TEST_F(SettingsTest, ASchemaThatCannotBeReadFailsTheLoadWithTheUsersMessage) {
  struct Case {
    const char* schema;
    const char* message;
  };
  // A broken text names the settings file in its message; a blank text and an empty list share the
  // other message.
  for (const Case& c : {Case{"[{\"version\": 0,", "Object Format error in /install/settings.js"},
                        Case{"  \n", "Could not import settings template."},
                        Case{"[]", "Could not import settings template."}}) {
    try {
      Settings::getInstance("/install/settings.js", nullptr, c.schema);
      // Unlike FAIL, this lets the remaining schemas run.
      ADD_FAILURE() << c.schema;
    } catch (const SettingsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(SettingsTest, AnEntryOfUnknownTypeIsReportedAtLoadAndStopsTheSave) {
  // The order of the entries matters: one before the unknown type and one after it show how far
  // the load and the save get.
  const std::string schema =
      R"([{"version": 0, "staticPort": {"type": "int", "defaultVal": 5}, "odd": {"type": "blob"}, "language": {}}])";
  Given("language=fr\n");
  FakeHost host;
  LogCapture log;
  auto s = Settings::getInstance("settings.js", &host, schema);
  EXPECT_TRUE(log.Contains("Invalid settings type: blob"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Invalid settings type: blob");
  EXPECT_EQ(s->staticPort, 5);
  // The load passes over the unknown entry and reads on. An entry without a type is read as text.
  EXPECT_EQ(s->language, "fr");
  s->staticPort = 7;
  s->language = "de";
  // The save goes through the entries in order and stops at the unknown one: staticPort is already
  // written as 7, while language keeps its old "fr".
  EXPECT_FALSE(s->SaveSettings());
  EXPECT_TRUE(log.Contains("Settings not saved"));
  EXPECT_EQ(Open()->ReadInt("staticPort"), 7);  // written before the stop
  EXPECT_EQ(StoredText("language"), "fr");
}

}  // namespace
}  // namespace kestrel::test
