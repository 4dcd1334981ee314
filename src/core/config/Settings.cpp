/*
 * Loads the settings from the store into a Settings object and writes them back, guided by a JSON
 * schema with one template per settings version. getInstance reads the store by the template of
 * the stored version into a flat map with names such as "ide_codeFont", runs the upgrade steps,
 * fills gaps with defaults and copies the map into the members through Set. SaveSettings walks the
 * newest template, takes values through Get and writes them under slash-separated keys. A schema
 * name missing from Members() is dropped on load and saved as its default.
 */
#include "core/config/Settings.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <variant>

#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "base/LimitedJson.h"
#include "core/config/EmptySetting.h"
#include "core/config/SettingsSchema.h"
#include "core/config/TarnConfig.h"
#include "model/host/Host.h"

namespace kestrel {

namespace {

using Json = nlohmann::ordered_json;

const log::Logger& Log() { return log::GetLogger("Settings"); }

// ---- the flat members, by attribute name -------------------------------

using Member = std::variant<std::string Settings::*, bool Settings::*, int Settings::*, std::vector<int> Settings::*,
                            Json Settings::*, std::vector<std::string> Settings::*,
                            std::vector<SettingsRecord> Settings::*>;

const std::vector<std::pair<std::string, Member>>& Members() {
// The name text and the member pointer come from the same token, so they cannot drift apart. The
// name has to equal the schema path joined with "_": folder ide, folder findDialog, entry dir is
// ide_findDialog_dir.
#define KESTREL_SETTING(name) {#name, &Settings::name}
  static const std::vector<std::pair<std::string, Member>> table = {
      KESTREL_SETTING(installId),
      KESTREL_SETTING(ide_perspective),
      KESTREL_SETTING(ide_sizeToGrid),
      KESTREL_SETTING(ide_windowRect),
      KESTREL_SETTING(ide_statusBarShown),
      KESTREL_SETTING(ide_toolboxState),
      KESTREL_SETTING(ide_designGrid),
      KESTREL_SETTING(ide_pwizWindowSize),
      KESTREL_SETTING(ide_codeWindowSize),
      KESTREL_SETTING(ide_codeFont),
      KESTREL_SETTING(ide_codeFontSize),
      KESTREL_SETTING(ide_codeReverse),
      KESTREL_SETTING(ide_codeIndent),
      KESTREL_SETTING(ide_deployChooser),
      KESTREL_SETTING(ide_maximized),
      KESTREL_SETTING(ide_findDialog_matchCase),
      KESTREL_SETTING(ide_findDialog_wholeWord),
      KESTREL_SETTING(ide_findDialog_dir),
      KESTREL_SETTING(ide_findDialog_scope),
      KESTREL_SETTING(ide_findDialog_findList),
      KESTREL_SETTING(ide_findDialog_replaceList),
      KESTREL_SETTING(ide_findDialog_maxItems),
      KESTREL_SETTING(ide_precheckSyntax),
      KESTREL_SETTING(ide_openSampleDialog_windowSize),
      KESTREL_SETTING(ide_openSampleDialog_openCategories),
      KESTREL_SETTING(ide_openSampleDialog_selection),
      KESTREL_SETTING(ide_newProjectDialog_language),
      KESTREL_SETTING(deploy_servers),
      KESTREL_SETTING(deploy_default),
      KESTREL_SETTING(build_PhoneGapEmail),
      KESTREL_SETTING(build_PhoneGapPassword),
      KESTREL_SETTING(build_PhoneGapAuthToken),
      KESTREL_SETTING(build_CliCommand),
      KESTREL_SETTING(build_CliPath),
      KESTREL_SETTING(build_BuildDownloadPath),
      KESTREL_SETTING(build_GaleBuilderCertificate),
      KESTREL_SETTING(build_PhoneGapClientId),
      KESTREL_SETTING(build_PhoneGapClientSecret),
      KESTREL_SETTING(build_GaleBuilderSharedSecret),
      KESTREL_SETTING(build_OpenAIApiKey),
      KESTREL_SETTING(recentFiles),
      KESTREL_SETTING(language),
      KESTREL_SETTING(staticPort),
      KESTREL_SETTING(tabState),
      KESTREL_SETTING(paneLeft),
      KESTREL_SETTING(paneRight),
      KESTREL_SETTING(userToolbox),
      KESTREL_SETTING(buildStatusDir),
      KESTREL_SETTING(gale_email),
      KESTREL_SETTING(gale_password),
      KESTREL_SETTING(gale_disableNag),
      KESTREL_SETTING(deployOnSave),
      KESTREL_SETTING(saveOnDeploy),
      KESTREL_SETTING(updateServer),
      KESTREL_SETTING(helpWiki),
      KESTREL_SETTING(helpForum),
      KESTREL_SETTING(helpBlog),
      KESTREL_SETTING(helpWebsite),
      KESTREL_SETTING(helpVideos),
      KESTREL_SETTING(helpVideosArabic),
      KESTREL_SETTING(galeServer),
      KESTREL_SETTING(galeBuilderServer),
      KESTREL_SETTING(galeBuilderWeb),
      KESTREL_SETTING(chatServer),
  };
#undef KESTREL_SETTING
  return table;
}

// Returns a pointer into the static table, valid for the whole run, or null for a name without a
// member.
const Member* FindMember(const std::string& name) {
  for (const auto& [n, m] : Members())
    if (n == name) return &m;
  return nullptr;
}

// Strings pass unchanged, null becomes empty and other values become their JSON text: 21 gives
// "21", true gives "true".
std::string AsText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump(); }

// Fractions are cut off, so 2.9 gives 2. Text is not parsed: the string "21" gives 0.
int AsInt(const Json& v) {
  if (v.is_number()) return static_cast<int>(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return 0;
}

// Goes through AsInt for anything but a boolean, so the string "true" gives false.
bool AsBool(const Json& v) { return v.is_boolean() ? v.get<bool>() : AsInt(v) != 0; }

// ---- schema helpers ---------------------------------------------------

std::string TypeOf(const Json& d) {
  auto it = d.find("type");
  return it != d.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  // The first part gets an empty separator: "ide" and "windowRect" joined with "/" give
  // "ide/windowRect".
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

// Walks the whole schema and replaces the text under each "desc" in place; a "desc" that is not
// text is walked like any other node.
void TranslateDescriptions(Json& node) {
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (it.key() == "desc" && it->is_string())
        *it = Translate(it->get<std::string>());
      else
        TranslateDescriptions(*it);
    }
  } else if (node.is_array()) {
    for (auto& x : node) TranslateDescriptions(x);
  }
}

// The value a setting has when the store holds nothing for it.
Json DefaultValue(const Json& d) {
  // The default is forced into the shape of the declared type, so a missing one still gives "",
  // false, 0 or an empty list. An entry without a type counts as text, and an unknown type hands
  // the default back as it stands.
  std::string type = TypeOf(d);
  Json def = d.contains("defaultVal") ? d.at("defaultVal") : Json();
  if (type.empty()) return AsText(def);
  if (type == "bool") return AsBool(def);
  if (type == "int") return AsInt(def);
  if (type == "intList" || type == "strList" || type == "dictList") return def.is_array() ? def : Json::array();
  if (type == "json") {
    try {
      // A "json" default is itself written as text in the schema: "{}" becomes an empty object. A
      // default that is missing or not text is parsed as "null".
      return Json::parse(def.is_string() ? def.get<std::string>() : std::string("null"));
    } catch (const Json::exception&) {
      return Json();
    }
  }
  return def;
}

// ---- loading ----------------------------------------------------------

Json LoadJson(const std::string& path, const std::string& text) {
  // Blank text is reported as a missing template, apart from the format error that malformed text
  // gets below.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    Log().Warning("The settings template is missing: " + path);
    throw SettingsError(Translate("Could not import settings template."));
  }
  Json schema;
  try {
    schema = ParseLimitedJson<Json>(text);
  } catch (const std::exception& e) {
    // Logged only: schema is still null after a failed parse, so the array test below raises the
    // SettingsError.
    Log().Warning(e.what());
  }
  if (!schema.is_array()) {
    std::string message = Translate("Object Format error in {path}");
    // A translation may lack the placeholder, in which case the message stays as it is; 6 is the
    // length of "{path}".
    if (auto at = message.find("{path}"); at != std::string::npos) message.replace(at, 6, path);
    throw SettingsError(message);
  }
  TranslateDescriptions(schema);
  return schema;
}

// Declared ahead because LoadSetting and this function call each other for nested folders.
void LoadSettingsFromTemplate(TarnConfig& cfg, Json& values, const Json& templ, const std::vector<std::string>& names,
                              const std::vector<std::string>& keys, IHost* host);

// Builds two paths side by side: attr, joined with "_", names the value in the map, and key,
// joined with "/", names the entry in the store. Below folder "ide", "windowRect" becomes
// "ide_windowRect" and "ide/windowRect". A "regkey" replaces the name in the store path at the top
// level alone; SaveSetting follows the same rule through inFolder.
void LoadSetting(TarnConfig& cfg, Json& values, const std::string& name, const Json& d,
                 const std::vector<std::string>& names, const std::vector<std::string>& keys, IHost* host) {
  auto attr = names;
  attr.push_back(name);
  auto key = keys;
  key.push_back(names.empty() && d.is_object() && d.contains("regkey") ? AsText(d.at("regkey")) : name);
  // "?" stands for an entry that is not an object; it is also what the warning below shows as the
  // type.
  std::string type = d.is_object() ? TypeOf(d) : "?";
  if (type == "folder") {
    LoadSettingsFromTemplate(cfg, values, d.value("items", Json::object()), attr, key, host);
    return;
  }
  try {
    // Thrown by hand so that a malformed entry takes the same way out as an invalid_argument from
    // ReadEntry. The entry is reported and the load goes on with the next one.
    if (!d.is_object()) throw std::invalid_argument(type);
    values[Join(attr, "_")] = cfg.ReadEntry(Join(key, "/"), d);
  } catch (const std::invalid_argument&) {
    std::string message = Translate("Invalid settings type: {stype}");
    if (auto at = message.find("{stype}"); at != std::string::npos) message.replace(at, 7, type);
    Log().Warning(message);
    // Without a host the problem is just logged.
    if (host) host->MessageBox(message, Translate("Settings"), MB_OK | MB_ICON_ERROR);
  }
}

void LoadSettingsFromTemplate(TarnConfig& cfg, Json& values, const Json& templ, const std::vector<std::string>& names,
                              const std::vector<std::string>& keys, IHost* host) {
  for (auto it = templ.begin(); it != templ.end(); ++it) {
    // At the top level "version" is the template's own number; inside a folder the same name would
    // be an ordinary setting.
    if (names.empty() && it.key() == "version") continue;
    LoadSetting(cfg, values, it.key(), it.value(), names, keys, host);
  }
}

// Follows deploy, items, servers, template. Where a step is missing it answers a static empty
// object, so callers can loop over the result without a check. Otherwise the reference points into
// templ, which must outlive it.
const Json& ServerTemplate(const Json& templ) {
  static const Json none = Json::object();
  auto deploy = templ.find("deploy");
  if (deploy == templ.end()) return none;
  auto items = deploy->find("items");
  if (items == deploy->end()) return none;
  auto servers = items->find("servers");
  if (servers == items->end() || !servers->contains("template")) return none;
  return servers->at("template");
}

std::vector<int> Ints(const Json& v) {
  std::vector<int> out;
  for (const auto& x : v) out.push_back(AsInt(x));
  return out;
}

// RFC 4122 version 1: the time in 100-ns steps since 1582-10-15, a random
// clock sequence and a random node with the multicast bit set.
std::string NewUuid1() {
  using namespace std::chrono;
  // The clock counts from 1970; the constant shifts the count to the 1582 start.
  uint64_t t = static_cast<uint64_t>(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100) +
               0x01B21DD213814000ULL;
  std::random_device rd;
  // The clock sequence has 14 bits, hence the mask.
  uint16_t seq = rd() & 0x3FFF;
  uint64_t node = ((static_cast<uint64_t>(rd()) << 32) | rd()) & 0xFFFFFFFFFFFFULL;
  // The multicast bit marks the node as made up, so it cannot match the address of a real network
  // card.
  node |= 0x010000000000ULL;
  char buf[40];
  // The time goes out low part first. The top four bits of the third group carry version 1, and
  // the fourth group begins with a byte from 0x80 to 0xBF, which is the RFC variant. The text has
  // 36 characters, so it fits buf with its terminator.
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%02x%02x-%012llx", static_cast<unsigned>(t & 0xFFFFFFFF),
                static_cast<unsigned>((t >> 32) & 0xFFFF), static_cast<unsigned>(((t >> 48) & 0x0FFF) | 0x1000),
                static_cast<unsigned>(((seq >> 8) & 0x3F) | 0x80), static_cast<unsigned>(seq & 0xFF),
                static_cast<unsigned long long>(node));
  return buf;
}

// Each step sets what its target template adds and carries older settings
// over. A value that moves to a new entry is written there before the old
// entry is deleted; when an earlier load moved it and no save followed, the
// new entry is read instead of writing defaults over it.
void Upgrade0to1(TarnConfig& cfg, Json& v, const Json& target) {
  // The version number is written by SaveSettings, not here, so a run that ends without a save
  // goes through this whole step again on the next load. That is why each move below first looks
  // at which entries are still there.
  Log().Debug("Upgrading settings version 0 to version 1");
  static const char* const sides[] = {"left", "top", "width", "height"};
  bool oldRect = false;
  for (const char* side : sides) oldRect = oldRect || cfg.HasEntry(std::string("ide/") + side);
  if (!oldRect && cfg.HasEntry("ide/windowRect")) {
    v["ide_windowRect"] = cfg.ReadIntList("ide/windowRect", std::vector<int>{-1, -1, -1, -1});
  } else {
    std::vector<int> rect;
    // The side values were loaded under the version-0 template; one that is absent becomes -1. The
    // order of sides is the order inside the rectangle.
    for (const char* side : sides) rect.push_back(AsInt(v.value(std::string("ide_") + side, Json(-1))));
    v["ide_windowRect"] = rect;
    // The single entries go once the joined one is written; after a failed write they stay for the
    // next load.
    if (cfg.WriteIntList("ide/windowRect", rect))
      for (const char* side : sides) cfg.DeleteEntry(std::string("ide/") + side);
  }
  // The sides now live in ide_windowRect, and Members() has no such names.
  for (const char* side : sides) v.erase(std::string("ide_") + side);

  v["ide_statusBarShown"] = cfg.ReadBool("ide/statusBarShown", true);
  cfg.WriteBool("ide/statusBarShown", v["ide_statusBarShown"].get<bool>());
  v["ide_toolboxState"] = cfg.ReadJson("ide/toolboxState", "{}");
  // From here on, plain assignments change the map alone; their store entries appear with the next
  // save.
  v["ide_designGrid"] = false;
  // Braces holding just numbers build a JSON array, here [-1, -1].
  v["ide_pwizWindowSize"] = {-1, -1};
  v["ide_codeWindowSize"] = {400, 300};
  v["ide_codeFont"] = "Consolas";
  v["ide_codeFontSize"] = 11;
  v["ide_codeReverse"] = false;
  v["ide_codeIndent"] = 2;
  v["ide_deployChooser"] = 0;
  v["ide_maximized"] = false;
  v["ide_precheckSyntax"] = false;
  cfg.WriteJson("ide/toolboxState", v["ide_toolboxState"]);

  static const char* const fields[] = {"name", "password", "path", "server", "userName", "deploymode"};
  const Json& recordTemplate = ServerTemplate(target);
  bool oldDeploy = false;
  for (const char* f : fields) oldDeploy = oldDeploy || cfg.HasEntry(std::string("deploy/") + f);
  // No old field but a servers group means that an earlier load has moved the record, so it is
  // read back instead of being built from empty values.
  if (!oldDeploy && cfg.HasGroup("deploy/servers")) {
    v["deploy_servers"] = cfg.ReadDictList("deploy/servers", recordTemplate);
  } else {
    Json record = Json::object();
    // Starts with each field of the template as empty text, so that fields the old version did not
    // know exist too.
    for (auto it = recordTemplate.begin(); it != recordTemplate.end(); ++it) record[it.key()] = "";
    for (const char* f : {"name", "password", "path", "server", "userName"})
      record[f] = AsText(v.value(std::string("deploy_") + f, Json("")));
    record["localPath"] = "";
    // Text, not a number, because Set turns the fields of a record into strings.
    record["port"] = "21";
    record["protocol"] = "ftp";
    record["deploymode"] = "";
    v["deploy_servers"] = Json::array({record});
    // If the write fails, for instance because the password was refused, the old entries stay and
    // MoveOldDeployEntries tries again on a later load. Without old entries there is nothing to
    // delete.
    if (cfg.WriteDictList("deploy/servers", v["deploy_servers"], recordTemplate) && oldDeploy) {
      for (const char* f : fields) cfg.DeleteEntry(std::string("deploy/") + f);
      cfg.DeleteCredential("deploy/password");
    }
  }
  for (const char* f : {"name", "password", "path", "server", "userName", "user"}) v.erase(std::string("deploy_") + f);

  v["deploy_default"] = 0;
  cfg.WriteInt("deploy/default", 0);

  v["build_PhoneGapAuthToken"] = "";
  std::string email = cfg.Read("deploy/PhoneGapEmail");
  std::string password = cfg.Read("deploy/PhoneGapPassword", std::string(), true);
  // A password can be found although HasEntry reports none, so a non-empty one counts as an old
  // value as well.
  if (cfg.HasEntry("deploy/PhoneGapEmail") || cfg.HasEntry("deploy/PhoneGapPassword") || !password.empty()) {
    // Both values must be written before either old entry is deleted. If the email fails, the
    // password is not tried.
    if (cfg.Write("build/PhoneGapEmail", email) && cfg.Write("build/PhoneGapPassword", password, true)) {
      cfg.DeleteEntry("deploy/PhoneGapEmail");
      cfg.DeleteEntry("deploy/PhoneGapPassword");
      if (!password.empty()) cfg.DeleteCredential("deploy/PhoneGapPassword");
    }
  } else {
    // Nothing is left under deploy/, so an earlier load may have moved the pair; what build/ holds
    // is taken over instead of being overwritten with empty text.
    email = cfg.Read("build/PhoneGapEmail");
    password = cfg.Read("build/PhoneGapPassword", std::string(), true);
  }
  v["build_PhoneGapEmail"] = email;
  v["build_PhoneGapPassword"] = password;

  v["ide_findDialog_matchCase"] = false;
  v["ide_findDialog_wholeWord"] = false;
  v["ide_findDialog_dir"] = 1;
  v["ide_findDialog_findList"] = Json::array();
  v["ide_findDialog_replaceList"] = Json::array();
  v["ide_findDialog_maxItems"] = 10;
  v["ide_findDialog_scope"] = 0;
  v["ide_openSampleDialog_windowSize"] = {550, 450};
  v["ide_openSampleDialog_openCategories"] = Json::array();
  v["ide_openSampleDialog_selection"] = "";
  v["ide_newProjectDialog_language"] = "BASIC";

  if (cfg.HasGroup("recent")) {
    // The rename is skipped when "File MRU" exists, so its list is not replaced. Once "recent" is
    // gone, the branch below reads the list from its new place.
    if (!cfg.HasGroup("File MRU")) cfg.RenameGroup("recent", "File MRU");
  } else if (cfg.HasGroup("File MRU")) {
    v["recentFiles"] = cfg.ReadStrList("File MRU");
  }
  v["language"] = "";
}

// The deploy entries of a version-0 store that an earlier upgrade could not
// move (the keyring refused the password): fills only the fields of the
// first server still empty, never what the user saved since, and deletes
// the old entries once the record holds them.
void MoveOldDeployEntries(TarnConfig& cfg, Json& v, const Json& target) {
  static const char* const fields[] = {"name", "password", "path", "server", "userName", "deploymode"};
  bool old = false;
  for (const char* f : fields) old = old || cfg.HasEntry(std::string("deploy/") + f);
  // The usual way out, taken before the map is touched.
  if (!old) return;
  Log().Debug("Moving the deploy entries an earlier upgrade left");
  const Json& recordTemplate = ServerTemplate(target);
  // A missing key is inserted as null and turned into an array on the next line. ordered_json
  // keeps its members in a vector, so adding another key to v while this reference is in use would
  // leave it dangling.
  Json& servers = v["deploy_servers"];
  if (!servers.is_array()) servers = Json::array();
  if (servers.empty()) {
    Json record = Json::object();
    for (auto it = recordTemplate.begin(); it != recordTemplate.end(); ++it) record[it.key()] = "";
    record["port"] = "21";
    record["protocol"] = "ftp";
    servers.push_back(record);
  }
  Json& first = servers[0];
  for (const char* f : {"name", "password", "path", "server", "userName"}) {
    std::string was = cfg.Read(std::string("deploy/") + f, std::string(), std::string(f) == "password");
    // With "/old" in the store, an empty path becomes "/old", while a path "/www" saved since
    // stays.
    if (!was.empty() && AsText(first.value(f, Json(""))).empty()) first[f] = was;
  }
  // On failure the old entries remain for the next load; the merged record is used in this run
  // either way.
  if (cfg.WriteDictList("deploy/servers", servers, recordTemplate)) {
    for (const char* f : fields) cfg.DeleteEntry(std::string("deploy/") + f);
    cfg.DeleteCredential("deploy/password");
  }
}

// Works on the map alone, so repeating it after a run without a save changes nothing in the store.
// Values are set without looking at what is there: a name that the version-1 template already
// loads must not be added here, or the stored value would be lost.
void Upgrade1to2(TarnConfig&, Json& v, const Json&) {
  Log().Debug("Upgrading settings version 1 to version 2");
  v["userToolbox"] = "";
  v["buildStatusDir"] = "";
  v["gale_email"] = "";
  v["gale_password"] = "";
  v["gale_disableNag"] = false;
  // Without these tests, indexing a missing or empty list would create a server that holds nothing
  // but a key.
  if (v.contains("deploy_servers") && v["deploy_servers"].is_array() && !v["deploy_servers"].empty())
    v["deploy_servers"][0]["key"] = "";
  v["deployOnSave"] = false;
  v["saveOnDeploy"] = true;
  v["staticPort"] = 0;
  v["tabState"] = "{}";
  v["paneLeft"] = 0;
  v["paneRight"] = 0;
  v["build_CliCommand"] = "";
  v["build_CliPath"] = "";
}

void Upgrade2to3(TarnConfig&, Json& v, const Json&) {
  Log().Debug("Upgrading settings version 2 to version 3");
  v["build_BuildDownloadPath"] = "";
  v["build_GaleBuilderCertificate"] = "";
}

void Upgrade3to4(TarnConfig&, Json& v, const Json&) {
  Log().Debug("Upgrading settings version 3 to version 4");
  // The id reaches the store with the next save; a run that ends without one gets a different id
  // next time.
  v["installId"] = NewUuid1();
  v["build_PhoneGapClientId"] = "";
  v["build_PhoneGapClientSecret"] = "";
  v["build_GaleBuilderSharedSecret"] = "";
  v["build_OpenAIApiKey"] = "";
}

// Runs the steps one after another, each with the template of the version it leads to. From
// version 2 with five templates, newest is 4: steps[2] gets templates[3], then steps[3] gets
// templates[4].
void UpgradeSettings(TarnConfig& cfg, Json& values, const Json& templates, int from) {
  using Step = void (*)(TarnConfig&, Json&, const Json&);
  // The index is the version a step starts from, so a new step goes at the end, and the bound 4 in
  // the loop has to grow with it.
  static const Step steps[] = {Upgrade0to1, Upgrade1to2, Upgrade2to3, Upgrade3to4};
  int newest = static_cast<int>(templates.size()) - 1;
  for (int v = from; v < newest && v < 4; ++v) steps[v](cfg, values, templates[v + 1]);
}

// Every setting of the newest template that no step gave a value gets its default.
void FillNewest(Json& values, const Json& templ, const std::string& prefix) {
  for (auto it = templ.begin(); it != templ.end(); ++it) {
    if (prefix.empty() && it.key() == "version") continue;
    if (!it->is_object()) continue;
    // Builds the same names as LoadSetting, for example "ide", "ide_findDialog",
    // "ide_findDialog_dir".
    std::string attr = prefix.empty() ? it.key() : prefix + "_" + it.key();
    if (TypeOf(*it) == "folder")
      FillNewest(values, it->value("items", Json::object()), attr);
    else if (!values.contains(attr))
      values[attr] = DefaultValue(*it);
  }
}

// ---- saving -----------------------------------------------------------

enum class Saved { Ok, Failed, Stop };

// Writes one entry, or a folder with its contents. Failed means that an entry could not be written
// while its neighbours are still tried; Stop means that the schema entry itself is invalid and
// ends the whole save.
Saved SaveSetting(TarnConfig& cfg, const Settings& settings, const std::string& attr, const Json& d, bool inFolder) {
  std::string key;
  if (!inFolder && d.is_object() && d.contains("regkey")) {
    key = AsText(d.at("regkey"));
  } else {
    key = attr;
    // "ide_findDialog_dir" becomes "ide/findDialog/dir". This matches the key LoadSetting reads as
    // long as no schema name holds an underscore: "a_b" would be read as "a_b" but written as
    // "a/b".
    for (auto& c : key)
      if (c == '_') c = '/';
  }
  std::string type = d.is_object() ? TypeOf(d) : "?";
  if (type == "folder") {
    Saved result = Saved::Ok;
    const Json items = d.value("items", Json::object());
    for (auto it = items.begin(); it != items.end(); ++it) {
      // Passing true makes a "regkey" inside a folder count for nothing, as on loading.
      Saved s = SaveSetting(cfg, settings, attr + "_" + it.key(), it.value(), true);
      if (s == Saved::Stop) return s;
      if (s == Saved::Failed) result = s;
    }
    return result;
  }
  try {
    if (!d.is_object()) throw std::invalid_argument(type);
    // A schema entry without a member is still written, with its default.
    Json value = FindMember(attr) ? settings.Get(attr) : DefaultValue(d);
    return cfg.WriteEntry(key, d, value) ? Saved::Ok : Saved::Failed;
  } catch (const std::invalid_argument&) {
    return Saved::Stop;
  }
}

}  // namespace

// Builds a new object on each call, whatever the name suggests. Throws SettingsError when the
// schema is blank, malformed or an empty array; problems with single entries are reported and
// skipped. The host may be null.
std::shared_ptr<Settings> Settings::getInstance(const std::string& schemaPath, IHost* host, std::string schema) {
  Json templates = LoadJson(schemaPath, schema);
  if (templates.empty()) {
    Log().Warning("The settings template holds no version: " + schemaPath);
    throw SettingsError(Translate("Could not import settings template."));
  }
  std::shared_ptr<Settings> settings(new Settings());
  settings->schemaPath_ = schemaPath;
  // Kept because SaveSettings parses the same text again.
  settings->schema_ = std::move(schema);
  Json values = Json::object();
  {
    TarnConfig cfg;
    int newest = static_cast<int>(templates.size()) - 1;
    // An empty store reads as version 0, so a first start runs through the upgrade steps as well.
    int version = cfg.ReadInt("version", 0);
    Log().Debug(Fmt("LoadSettings version: {}", version));
    // Keeps the index into templates in range: with five templates, a stored 7 is read as 4 and a
    // stored -1 as 0.
    if (version > newest) {
      Log().Warning(Fmt("Settings version {} is newer than this program knows; read as version {}", version, newest));
      version = newest;
    } else if (version < 0) {
      Log().Warning(Fmt("Settings version {} is not valid; read as version 0", version));
      version = 0;
    }
    LoadSettingsFromTemplate(cfg, values, templates[version], {}, {}, host);
    UpgradeSettings(cfg, values, templates, version);
    // Version 0 is left out because Upgrade0to1 has just handled the same entries.
    if (version > 0) MoveOldDeployEntries(cfg, values, templates.back());
    // Has to come after the steps: it fills only names still absent, so values that were loaded or
    // upgraded win.
    FillNewest(values, templates.back(), "");
    // Remembered for SaveSettings, which hands the list to its own TarnConfig before writing.
    settings->unreadCredentials_ = cfg.UnreadCredentials();
  }
  for (auto it = values.begin(); it != values.end(); ++it)
    if (FindMember(it.key())) settings->Set(it.key(), it.value());
  return settings;
}

// True when each entry was written and the flush succeeded. A false answer can still mean that
// most entries reached the store, since a failed entry does not stop the others.
bool Settings::SaveSettings() {
  Log().Debug("Writing out settings: " + schemaPath_);
  Json templates;
  try {
    templates = LoadJson(schemaPath_, schema_);
  } catch (const SettingsError&) {
    return false;
  }
  if (templates.empty()) return false;
  const Json& newest = templates.back();
  TarnConfig cfg;
  cfg.KeepUnreadCredentials(unreadCredentials_);
  // getInstance uses this number as an index into the templates, so a "version" given in a
  // template must equal its position. Without one the position is used: 4 for the last of five.
  cfg.WriteInt("version", AsInt(newest.value("version", Json(static_cast<int>(templates.size()) - 1))));
  bool ok = true;
  for (auto it = newest.begin(); it != newest.end(); ++it) {
    if (it.key() == "version") continue;
    Saved s = SaveSetting(cfg, *this, it.key(), it.value(), false);
    // Leaves before Flush, unlike a failed entry, which is noted in ok while the loop goes on.
    if (s == Saved::Stop) {
      Log().Warning("Settings not saved");
      return false;
    }
    if (s == Saved::Failed) ok = false;
  }
  if (!cfg.Flush()) {
    Log().Error("The settings store could not be written: " + TarnConfig::StoreFile());
    return false;
  }
  return ok;
}

// Returns the member as JSON, or null for an unknown name. The visitor is instantiated once per
// member type, so a new type in Member must either convert to Json or get a branch here and in
// Set.
nlohmann::ordered_json Settings::Get(const std::string& name) const {
  const Member* m = FindMember(name);
  if (!m) return nullptr;
  return std::visit(
      [this](auto member) -> Json {
        using T = std::decay_t<decltype(this->*member)>;
        const T& value = this->*member;
        if constexpr (std::is_same_v<T, std::vector<SettingsRecord>>) {
          Json out = Json::array();
          // Records are copied field by field into objects, the shape that Set takes back.
          for (const auto& record : value) {
            Json r = Json::object();
            for (const auto& [k, x] : record) r[k] = x;
            out.push_back(r);
          }
          return out;
        } else {
          return Json(value);
        }
      },
      *m);
}

// Answers false just for an unknown name. A value of the wrong kind is converted, not refused:
// text for an int gives 0, and a list member given anything but an array is emptied.
bool Settings::Set(const std::string& name, const nlohmann::ordered_json& value) {
  const Member* m = FindMember(name);
  if (!m) return false;
  std::visit(
      [this, &value](auto member) {
        using T = std::decay_t<decltype(this->*member)>;
        T& target = this->*member;
        // The choice is made at compile time, because the assignments of the other branches would
        // not compile for this type. The last branch takes the server records.
        if constexpr (std::is_same_v<T, std::string>) {
          target = AsText(value);
        } else if constexpr (std::is_same_v<T, bool>) {
          target = AsBool(value);
        } else if constexpr (std::is_same_v<T, int>) {
          target = AsInt(value);
        } else if constexpr (std::is_same_v<T, std::vector<int>>) {
          target = value.is_array() ? Ints(value) : std::vector<int>{};
        } else if constexpr (std::is_same_v<T, Json>) {
          target = value;
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          target.clear();
          if (value.is_array())
            for (const auto& x : value) target.push_back(AsText(x));
        } else {
          target.clear();
          if (value.is_array())
            for (const auto& record : value) {
              SettingsRecord r;
              // An entry that is not an object becomes an empty record, so later records keep
              // their positions.
              if (record.is_object())
                for (auto it = record.begin(); it != record.end(); ++it) r[it.key()] = AsText(it.value());
              target.push_back(std::move(r));
            }
        }
      },
      *m);
  return true;
}

// In the order of the Members() table, collected once on the first call.
const std::vector<std::string>& Settings::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [n, m] : Members()) out.push_back(n);
    return out;
  }();
  return names;
}

std::string EmptySettingText(const std::string& setting) {
  if (setting.rfind("build_", 0) == 0) {
    // Cuts off the six characters of "build_": "build_OpenAIApiKey" gives "build/OpenAIApiKey".
    // The command shown to the user must carry this same key and application, since the credential
    // store finds an item by those two attributes.
    const std::string key = "build/" + setting.substr(6);
    // The arguments follow the order of the placeholders, so a translation has to keep that order.
    return Fmt(Translate("The setting {} is empty. It is read only from the system's keyring: store it there, for "
                         "example with\n\n    secret-tool store --label='{}: {}' application {} key {}\n\nand "
                         "start Kestrel again."),
               setting, TarnConfig::APPLICATION, key, TarnConfig::APPLICATION, key);
  }
  return Fmt(Translate("The setting {} is empty. Close Kestrel, fill it in in the settings file {} and start Kestrel "
                       "again."),
             setting, TarnConfig::StoreFile());
}

}  // namespace kestrel
