/*
 * Exercises TarnConfig on a store file: typed values go in through the Write methods, Entries
 * parses the file text for comparison, and a newly opened store reads the values back. Keys are
 * group paths such as a/rec/port, and lists are spread over numbered Item keys or groups. Values
 * written with the credential flag must reach the credential store and stay out of the file and
 * the log. Tests that inspect the file let the writing store go first, by a block end, a reset or
 * a temporary.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <map>
#include <sstream>

#include "ConfigFixture.h"

namespace kestrel::test {
namespace {

using Json = TarnConfig::Json;
namespace chr = std::chrono;

// The store file as full key to stored text (the file's escapes undone).
std::map<std::string, std::string> Entries(const std::string& text) {
  auto unescape = [](std::string name) {
    for (size_t at; (at = name.find("\\ ")) != std::string::npos;) name.erase(at, 1);
    return name;
  };
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line, group;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // The header without its brackets becomes the prefix of the keys below it: [a/list] gives
    // "a/list/". Keys before the first header get no prefix.
    if (line.front() == '[') {
      group = unescape(line.substr(1, line.size() - 2)) + "/";
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      // A backslash takes the next character with it: n, t and r become control characters, and
      // others stand for themselves. A lone backslash at the end of the line is kept.
      if (line[i] == '\\' && i + 1 < line.size()) {
        char c = line[++i];
        value += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
      } else {
        value += line[i];
      }
    }
    // A key that occurs twice keeps its last value.
    out[group + unescape(line.substr(0, eq))] = value;
  }
  return out;
}

bool LogMentions(const LogCapture& log, const std::string& text) {
  for (const auto& line : log.lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Field template for the record tests: defaultVal fills a field the record lacks, encrypt sends
// the field to the credential store, and type bool makes it stored as 1 or 0.
const Json SERVER_TEMPLATE = Json::parse(R"({
  "name": {"defaultVal": ""}, "password": {"defaultVal": "", "encrypt": true},
  "protocol": {"defaultVal": "ftp"}, "port": {"defaultVal": "21"}, "passive": {"type": "bool", "defaultVal": true}})");

class TarnConfigTest : public ConfigFixture {};

TEST_F(TarnConfigTest, EachTypeHasItsStoredFormAndReadsBack) {
  struct Case {
    const char* what;
    std::function<void(TarnConfig&)> write;
    // Keys that must be in the file with exactly this text. Further keys are not reported, so a
    // case may list only the telling ones.
    std::map<std::string, std::string> stored;
    std::function<void(TarnConfig&)> check;
  };
  const std::vector<Case> cases = {
      {"text",
       [](TarnConfig& c) { c.Write("a/text", "h\xC3\xA9llo, world"); },
       {{"a/text", "h\xC3\xA9llo, world"}},
       [](TarnConfig& c) { EXPECT_EQ(c.Read("a/text"), "h\xC3\xA9llo, world"); }},
      {"bool",
       [](TarnConfig& c) {
         c.WriteBool("a/yes", true);
         c.WriteBool("a/no", false);
       },
       {{"a/yes", "1"}, {"a/no", "0"}},
       [](TarnConfig& c) {
         EXPECT_TRUE(c.ReadBool("a/yes"));
         // The default is the opposite of the stored value, so a read that ignored the stored 0
         // would fail here.
         EXPECT_FALSE(c.ReadBool("a/no", true));
       }},
      {"int",
       [](TarnConfig& c) { c.WriteInt("a/int", -7); },
       {{"a/int", "-7"}},
       [](TarnConfig& c) { EXPECT_EQ(c.ReadInt("a/int"), -7); }},
      {"date",
       [](TarnConfig& c) { c.WriteDate("a/date", chr::year{987} / 3 / 4); },
       {{"a/date", "0987-03-04"}},
       [](TarnConfig& c) { EXPECT_EQ(c.ReadDate("a/date"), chr::year{987} / 3 / 4); }},
      {"intList",
       [](TarnConfig& c) {
         c.WriteIntList("a/ints", {1, -2, 3});
         // An empty list still leaves its key behind with empty text. That tells it from a missing
         // list, and the read below must not fall back to its default of 5.
         c.WriteIntList("a/none", {});
       },
       {{"a/ints", "1,-2,3"}, {"a/none", ""}},
       [](TarnConfig& c) {
         EXPECT_EQ(c.ReadIntList("a/ints"), (std::vector<int>{1, -2, 3}));
         EXPECT_TRUE(c.ReadIntList("a/none", std::vector<int>{5}).empty());
       }},
      {"json",
       [](TarnConfig& c) {
         c.WriteJson("a/json", Json::parse(R"({"b":[1,true,null],"\u00e9":"\u00fc\ud83d\ude00"})"));
       },
       {{"a/json", R"({"b": [1, true, null], "\u00e9": "\u00fc\ud83d\ude00"})"}},
       [](TarnConfig& c) { EXPECT_EQ(c.ReadJson("a/json")["\xC3\xA9"], "\xC3\xBC\xF0\x9F\x98\x80"); }},
      {"strList",
       [](TarnConfig& c) {
         c.WriteStrList("a/list", {"x", "y"});
       },
       {{"a/list/Item 000000001", "x"}, {"a/list/Item 000000002", "y"}},
       [](TarnConfig& c) {
         EXPECT_EQ(c.ReadStrList("a/list"), (std::vector<std::string>{"x", "y"}));
       }},
      {"dict",
       [](TarnConfig& c) {
         // The record has no protocol, so the template's "ftp" is stored with it.
         c.WriteDict("a/rec", {{"name", "n"}, {"port", "22"}, {"passive", false}}, SERVER_TEMPLATE);
       },
       {{"a/rec/name", "n"}, {"a/rec/protocol", "ftp"}, {"a/rec/port", "22"}, {"a/rec/passive", "0"}},
       [](TarnConfig& c) {
         Json r = c.ReadDict("a/rec", SERVER_TEMPLATE);
         EXPECT_EQ(r["port"], "22");
         EXPECT_EQ(r["passive"], false);
       }},
      {"dictList",
       [](TarnConfig& c) {
         c.WriteDictList("a/recs", Json::array({{{"name", "one"}}, {{"name", "two"}}}), SERVER_TEMPLATE);
       },
       {{"a/recs/Item 1/name", "one"}, {"a/recs/Item 2/name", "two"}, {"a/recs/Item 2/port", "21"}},
       [](TarnConfig& c) {
         Json list = c.ReadDictList("a/recs", SERVER_TEMPLATE);
         ASSERT_EQ(list.size(), 2u);
         EXPECT_EQ(list[1]["name"], "two");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a file, so keys of an earlier case cannot satisfy it.
    std::filesystem::remove(file);
    {
      auto store = Open();
      c.write(*store);
    }
    auto stored = Entries(StoreText());
    for (const auto& [key, text] : c.stored) {
      // The key is checked before it is indexed, because operator[] would insert an empty text and
      // let a missing "a/none" pass as stored.
      ASSERT_TRUE(stored.count(key)) << key;
      EXPECT_EQ(stored[key], text) << key;
    }
    // Reading through a newly opened store shows that the value survives the one that wrote it.
    c.check(*Open());
  }
}

TEST_F(TarnConfigTest, NothingStoredGivesTheDefaultElseTheTypesValue) {
  auto c = Open();
  EXPECT_EQ(c->Read("x/t"), "");
  EXPECT_EQ(c->Read("x/t", "d"), "d");
  EXPECT_FALSE(c->ReadBool("x/b"));
  EXPECT_TRUE(c->ReadBool("x/b", true));
  EXPECT_EQ(c->ReadInt("x/i"), 0);
  EXPECT_EQ(c->ReadInt("x/i", 11), 11);
  EXPECT_EQ(c->ReadIntList("x/l", std::vector<int>{-1, -1, -1, -1}), (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_TRUE(c->ReadIntList("x/l").empty());
  // The default is JSON text and is parsed like a stored value, so "{}" comes back as an empty
  // object.
  EXPECT_EQ(c->ReadJson("x/j", "{}"), Json::object());
  EXPECT_TRUE(c->ReadJson("x/j").is_null());
  EXPECT_TRUE(c->ReadStrList("x/s").empty());
  EXPECT_EQ(c->ReadStrList("x/s", std::vector<std::string>{"a"}), std::vector<std::string>{"a"});
  // Relative keys now start at x, so "s" means x/s. The keys read after this also lead to places
  // where nothing is stored.
  c->SetPath("/x");
  EXPECT_EQ(c->ReadStrList("s"), std::vector<std::string>{});
  EXPECT_EQ(c->ReadDictList("x/d", SERVER_TEMPLATE), Json::array());
  Json fallback = Json::array({{{"name", "d"}}});
  EXPECT_EQ(c->ReadDictList("x/d", SERVER_TEMPLATE, fallback), fallback);
  EXPECT_EQ(c->ReadDate("x/date", chr::year{2001} / 2 / 3), chr::year{2001} / 2 / 3);
  // Without a default a missing date reads as today in local time. tm_year counts from 1900 and
  // tm_mon from 0, hence the two additions.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  EXPECT_EQ(c->ReadDate("x/date"), chr::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday);
}

TEST_F(TarnConfigTest, StoredTextIsParsedAsItsType) {
  Given(
      "[x]\nints= 400 , 300\nempty=\nbad=4x,5\n"
      "date=2026-1-5\nmonth=2026-13-01\nday=2026-02-30\nenv=$HOME/a\n");
  LogCapture log;
  auto c = Open();
  // Blanks around the numbers are ignored.
  EXPECT_EQ(c->ReadIntList("x/ints"), (std::vector<int>{400, 300}));
  EXPECT_TRUE(c->ReadIntList("x/empty", std::vector<int>{1}).empty());
  // One bad element rejects the whole list: "4x,5" gives the default 9 and not a list holding just
  // 5.
  EXPECT_EQ(c->ReadIntList("x/bad", std::vector<int>{9}), std::vector<int>{9});
  EXPECT_EQ(c->ReadDate("x/date"), chr::year{2026} / 1 / 5);
  // Stored text that is no date reads as 1 January 1900 and is logged, unlike a missing date,
  // which gives the default or today.
  const auto epoch = chr::year{1900} / 1 / 1;
  EXPECT_EQ(c->ReadDate("x/month"), epoch);
  EXPECT_TRUE(log.Contains("Config.ReadDate - keyval 2026-13-01 caused"));
  // The text is well formed and the month exists, but February has no day 30, so the calendar is
  // checked too.
  EXPECT_EQ(c->ReadDate("x/day"), epoch);
  EXPECT_TRUE(log.Contains("Config.ReadDate - keyval 2026-02-30 caused"));
  // Stored values are taken as they stand, variables unexpanded.
  EXPECT_EQ(c->Read("x/env"), "$HOME/a");
}

TEST_F(TarnConfigTest, StringListsAreReplacedWholeAndKeepTheirOrder) {
  {
    auto c = Open();
    c->WriteStrList("find", {"a", "b"});
    // The shorter list must also remove the second item of the longer one, or it would reappear on
    // the next read.
    c->WriteStrList("find", {"x"});
  }
  auto stored = Entries(StoreText());
  EXPECT_EQ(stored.count("find/Item 000000002"), 0u);
  EXPECT_EQ(stored["find/Item 000000001"], "x");
  EXPECT_EQ(Open()->ReadStrList("find"), std::vector<std::string>{"x"});

  // Eleven items pass from one digit to two. With numbers padded to nine digits, item 10 sorts
  // after item 2 even when names are compared as text.
  std::vector<std::string> eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back("file" + std::to_string(i));
  Open()->WriteStrList("File MRU", eleven);
  EXPECT_EQ(Open()->ReadStrList("File MRU"), eleven);
}

TEST_F(TarnConfigTest, RecordListsReadInNumberOrderAndShrinkWithTheirCredentials) {
  // The groups stand in reverse order and their numbers are not padded, so sorting the names as
  // text would put Item 10 before Item 2. The group "other" has no item number and must not count
  // as a record.
  Given("[s/Item 10]\nname=ten\n[s/Item 2]\nname=two\n[s/Item 1]\nprotocol=sftp\n[s/other]\nname=skip\n");
  auto list = Open()->ReadDictList("s", SERVER_TEMPLATE);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["name"], "");
  EXPECT_EQ(list[0]["protocol"], "sftp");
  EXPECT_EQ(list[0]["port"], "21");  // a missing field takes its defaultVal
  EXPECT_EQ(list[1]["name"], "two");
  EXPECT_EQ(list[2]["name"], "ten");

  Open()->WriteDictList("s",
                        Json::array({{{"name", "a"}, {"password", "pa"}},
                                     {{"name", "b"}, {"password", "pb"}},
                                     {{"name", "c"}, {"password", "pc"}}}),
                        SERVER_TEMPLATE);
  EXPECT_EQ(Secret("s/Item 3/password"), "pc");
  // Going from three records to one must clear the groups of the dropped records and their
  // passwords as well.
  Open()->WriteDictList("s", Json::array({{{"name", "a"}, {"password", "pa"}}}), SERVER_TEMPLATE);
  auto stored = Entries(StoreText());
  EXPECT_EQ(stored["s/Item 1/name"], "a");
  for (const char* gone : {"s/Item 2/name", "s/Item 3/name", "s/Item 10/name"})
    EXPECT_EQ(stored.count(gone), 0u) << gone;
  // Rewriting the list leaves groups that are not its items alone.
  EXPECT_EQ(stored["s/other/name"], "skip");
  EXPECT_EQ(Secret("s/Item 1/password"), "pa");
  EXPECT_EQ(Secret("s/Item 2/password"), "<none>");
  EXPECT_EQ(Secret("s/Item 3/password"), "<none>");
  EXPECT_EQ(Open()->ReadDictList("s", SERVER_TEMPLATE).size(), 1u);
}

TEST_F(TarnConfigTest, CredentialsLiveInTheCredentialStoreOnly) {
  {
    auto c = Open();
    EXPECT_TRUE(c->Write("gale/password", "pw1", true));
    // The current path and the relative key are joined to name the credential, without the leading
    // slash: deploy/servers/Item 1/password.
    c->SetPath("/deploy/servers");
    EXPECT_TRUE(c->Write("Item 1/password", "pw2", true));
    c->SetPath("/");
  }
  EXPECT_EQ(Secret("gale/password"), "pw1");
  EXPECT_EQ(Secret("deploy/servers/Item 1/password"), "pw2");
  // Both secrets begin with "pw", which the word "password" does not contain, so one search covers
  // both and a key name cannot trip it.
  EXPECT_EQ(StoreText().find("pw"), std::string::npos);
  EXPECT_EQ(Open()->Read("gale/password", std::nullopt, true), "pw1");
  // An empty credential is removed, not kept.
  Open()->Write("gale/password", "", true);
  EXPECT_EQ(Secret("gale/password"), "<none>");
}

TEST_F(TarnConfigTest, OlderStoredCredentialsAreReadAndMovedOnTheNextWrite) {
  Given(
      "[gale]\npassword=eJvuDp3iQi6GUXdJWlQ=\n[deploy]\npassword=eJodYUkybJm50ZnvCNZsTWUV\n"
      "bad=not base64!\nbin=eJz7/w8AAv4B/g==\nempty=\n[build]\nGaleBuilderCertificate=id:plain\n");
  LogCapture log;
  auto c = Open();
  EXPECT_EQ(c->Read("gale/password", std::nullopt, true), "s3cret");
  EXPECT_EQ(c->Read("deploy/password", std::nullopt, true), "p\xC3\xA4ssw\xC3\xB6rd");
  // An entry that is plain text is returned as it stands.
  EXPECT_EQ(c->Read("build/GaleBuilderCertificate", std::nullopt, true), "id:plain");
  // An entry that is present but empty counts as stored, so the default is for absent keys only.
  EXPECT_EQ(c->Read("deploy/empty", "d", true), "");
  EXPECT_EQ(c->Read("deploy/absent", "d", true), "d");
  // Entries that cannot be turned into text give the default, and the log names the key.
  for (const char* key : {"deploy/bad", "deploy/bin"}) {
    EXPECT_EQ(c->Read(key, "d", true), "d") << key;
    EXPECT_TRUE(log.Contains(std::string("Monkey Alert: Invalid ") + key + " in settings")) << key;
  }
  // The credential store's value wins over an older entry.
  secrets->Set("Kestrel", "gale/password", "newer");
  EXPECT_EQ(c->Read("gale/password", std::nullopt, true), "newer");
  // The write puts the value in the credential store and then drops the older entry from the file,
  // as the checks below show.
  EXPECT_TRUE(c->Write("gale/password", "s3cret", true));
  c.reset();
  EXPECT_EQ(Secret("gale/password"), "s3cret");
  EXPECT_EQ(Entries(StoreText()).count("gale/password"), 0u);
  EXPECT_FALSE(LogMentions(log, "s3cret"));
}

TEST_F(TarnConfigTest, AnUnreachableCredentialStoreNeverLeadsToASecretInTheClear) {
  Given("[gale]\npassword=eJvuDp3iQi6GUXdJWlQ=\n");
  secrets->SetReachable(false);
  LogCapture log;
  {
    auto c = Open();
    // With the credential store out of reach the older entry in the file still answers, and the
    // value is noted under its key in UnreadCredentials.
    EXPECT_EQ(c->Read("gale/password", std::nullopt, true), "s3cret");
    EXPECT_EQ(c->UnreadCredentials().at("gale/password"), "s3cret");
    EXPECT_FALSE(c->Write("build/OpenAIApiKey", "sk-top-secret", true));
    EXPECT_TRUE(log.Contains("build/OpenAIApiKey"));
    EXPECT_FALSE(c->Write("gale/password", "changed", true));
    // One password that cannot be stored makes the whole list write report failure, logged once
    // for the record and once for the list.
    EXPECT_FALSE(c->WriteDictList("deploy/servers", Json::array({{{"name", "n"}, {"password", "ftp-secret"}}}),
                                  SERVER_TEMPLATE));
    EXPECT_TRUE(log.Contains("Unable to write dict.\ndeploy/servers/Item 1"));
    EXPECT_TRUE(log.Contains("Unable to write dictList.\ndeploy/servers"));
  }
  std::string text = StoreText();
  for (const char* secret : {"sk-top-secret", "changed", "ftp-secret"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_FALSE(LogMentions(log, secret)) << secret;
  }
  // The older entry stays until the credential store takes its value.
  EXPECT_EQ(Entries(text)["gale/password"], "eJvuDp3iQi6GUXdJWlQ=");

  // A save that keeps what the load could not read leaves it untouched.
  secrets->SetReachable(true);
  secrets->Set("Kestrel", "gale/password", "in-the-store");
  auto c = Open();
  // The new store is told which value the earlier load handed out. Writing that same value
  // succeeds without replacing "in-the-store", while a different value counts as an edit and is
  // written.
  c->KeepUnreadCredentials({{"gale/password", "s3cret"}});
  EXPECT_TRUE(c->Write("gale/password", "s3cret", true));
  EXPECT_EQ(Secret("gale/password"), "in-the-store");
  EXPECT_TRUE(c->Write("gale/password", "typed-anew", true));
  EXPECT_EQ(Secret("gale/password"), "typed-anew");
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// A credential the store holds nothing for, saved empty again, is no call:
// with a store that stopped answering, the save neither waits nor fails.
TEST_F(TarnConfigTest, AnEmptyCredentialSavedEmptyAgainMakesNoStoreCall) {
  std::map<std::string, std::string> untouched;
  {
    auto c = Open();
    EXPECT_EQ(c->Read("gale/password", std::nullopt, true), "");
    // Kept beyond the life of this store, so that the next one can tell an unchanged empty value
    // from an edited one.
    untouched = c->UnreadCredentials();
  }
  secrets->SetReachable(false);
  LogCapture log;
  auto c = Open();
  c->KeepUnreadCredentials(untouched);
  // Success with the credential store out of reach shows that it was not needed for this write.
  EXPECT_TRUE(c->Write("gale/password", "", true));
  EXPECT_FALSE(LogMentions(log, "could not be cleared"));
  // A typed password still goes to the store.
  EXPECT_FALSE(c->Write("gale/password", "typed", true));
}

}  // namespace
}  // namespace kestrel::test
