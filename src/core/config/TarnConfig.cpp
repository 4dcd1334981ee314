/*
 * Keeps typed settings in a wxWidgets configuration and sends values marked for encryption to a
 * credential store instead. ReadEntry and WriteEntry pick the typed method from a schema
 * description; for lists of records these methods lead back to them, so records can nest as deep
 * as their templates. Keys are relative to the configuration's current path, which the list
 * methods change and put back. An encrypted Read that fails notes the value it used instead, and a
 * Write of that same value leaves the store alone once the notes are passed to
 * KeepUnreadCredentials.
 */
#include "core/config/TarnConfig.h"

#include <limits>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "base/LimitedJson.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "core/config/CredentialStore.h"
#include "core/config/LegacyEncoding.h"

namespace kestrel {

namespace {

using Json = TarnConfig::Json;
namespace chr = std::chrono;

const log::Logger& Log() { return log::GetLogger("Config"); }

// The one credential that older versions kept as plain text.
constexpr const char* PLAIN_LEGACY_CREDENTIAL = "build/GaleBuilderCertificate";

// The length goes along because a string_view need not end in a null character.
wxString W(std::string_view s) { return wxString::FromUTF8(s.data(), s.size()); }
std::string U(const wxString& s) { return s.utf8_string(); }

// The mutex guards all three other members. platform caches the store made on first need, apart
// from credentials, so that clearing the override brings the same platform store back.
struct Defaults {
  std::mutex mutex;
  std::string file;
  std::shared_ptr<CredentialStore> credentials;
  std::shared_ptr<CredentialStore> platform;
};

// A local static is built on the first call, so the setters work even while other static objects
// are still being initialised.
Defaults& Process() {
  static Defaults d;
  return d;
}

// An empty answer tells the constructor to use wxConfig instead of a file. With HOME as /home/u
// and no XDG_CONFIG_HOME the result is /home/u/.config/Kestrel/Kestrel.conf.
std::string PerUserFile() {
  if (TarnBuild::WIN || TarnBuild::MAC) return {};
  std::string base;
  // A relative XDG_CONFIG_HOME is passed over, since it would make the file depend on the working
  // directory.
  if (auto x = TarnBuild::GetEnv("XDG_CONFIG_HOME"); x && !x->empty() && (*x)[0] == '/') {
    base = *x;
  } else if (auto home = TarnBuild::GetEnv("HOME"); home && !home->empty()) {
    base = *home + "/.config";
  } else {
    base = ".config";
  }
  return base + "/Kestrel/Kestrel.conf";
}

std::unique_ptr<wxConfigBase> OpenFile(const std::string& file) {
  std::error_code ec;
  auto folder = std::filesystem::path(file).parent_path();
  // The folder must exist before the file can be written. A failure here is not reported; it shows
  // up later, when Flush cannot write.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  wxLogNull quiet;
  auto config = std::make_unique<wxFileConfig>("Kestrel", "Tarnsoft", W(file), wxEmptyString,
                                               wxCONFIG_USE_LOCAL_FILE);
  // Otherwise a stored text such as $HOME would come back replaced by the variable's value.
  config->SetExpandEnvVars(false);
  return config;
}

// The casts matter: isspace is undefined for the negative numbers that a signed char gives for
// bytes above 127. A text of blanks only ends with a equal to b and gives the empty text.
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// Padded with zeros, so 5 March 2024 gives 2024-03-05, a form that ParseDate reads back.
std::string DateText(const TarnConfig::Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

TarnConfig::Date Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // Local time, so the day changes at the user's midnight. tm counts years from 1900 and months
  // from 0: 124 and 2 mean March 2024.
  localtime_r(&now, &tm);
  return chr::year{tm.tm_year + 1900} / chr::month{static_cast<unsigned>(tm.tm_mon + 1)} /
         chr::day{static_cast<unsigned>(tm.tm_mday)};
}

// "%Y-%m-%d" in any locale: four-digit year, month and day of one or two digits.
std::optional<TarnConfig::Date> ParseDate(const std::string& text, std::string& error) {
  // Takes at most maxN digits, leaves i on the first character not taken and tells whether there
  // were at least minN.
  auto digits = [&](size_t& i, size_t minN, size_t maxN, int& out) {
    size_t start = i;
    out = 0;
    while (i < text.size() && i - start < maxN && std::isdigit(static_cast<unsigned char>(text[i])))
      out = out * 10 + (text[i++] - '0');
    return i - start >= minN;
  };
  size_t i = 0;
  int y, m, d;
  // The order of the tests matters: each digits call moves i for the next one, and m and d are set
  // only once their call has run. 2024-3-5 passes; 24-3-5 stops at two digits of four; 2024-03-051
  // ends with i at 10 of 11 characters and fails.
  bool shape = digits(i, 4, 4, y) && i < text.size() && text[i++] == '-' && digits(i, 1, 2, m) &&
               i < text.size() && text[i++] == '-' && digits(i, 1, 2, d) && i == text.size() && m >= 1 &&
               m <= 12 && d >= 1 && d <= 31;
  if (!shape) {
    error = Fmt("time data '{}' does not match format '%Y-%m-%d'", text);
    return std::nullopt;
  }
  TarnConfig::Date date = chr::year{y} / chr::month{static_cast<unsigned>(m)} / chr::day{static_cast<unsigned>(d)};
  // The test above lets every month have 31 days; this one knows month lengths and leap years, so
  // 2023-02-29 fails here.
  if (!date.ok()) {
    error = "day is out of range for month";
    return std::nullopt;
  }
  return date;
}

// A string comes back without quotes and any other value as its JSON text, so 12 gives "12". Null
// gives nothing, which lets the caller choose a default.
std::optional<std::string> TextOf(const Json& v) {
  if (v.is_null()) return std::nullopt;
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// Texts are not interpreted: the string "true" gives nothing, while the number 1 gives true.
std::optional<bool> BoolOf(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  return std::nullopt;
}

// Fractions are cut toward zero, so 2.9 gives 2.
std::optional<int> IntOf(const Json& v) {
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_number()) return static_cast<int>(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return std::nullopt;
}

// An element that is no number or boolean becomes 0 instead of being dropped, so the others keep
// their positions: [1, "x", true] gives 1, 0, 1. TextsOf does the same with null and the empty
// text.
std::vector<int> IntsOf(const Json& v) {
  std::vector<int> out;
  if (v.is_array())
    for (const auto& x : v) out.push_back(IntOf(x).value_or(0));
  return out;
}

std::vector<std::string> TextsOf(const Json& v) {
  std::vector<std::string> out;
  if (v.is_array())
    for (const auto& x : v) out.push_back(TextOf(x).value_or(""));
  return out;
}

// A missing type gives the empty text, which ReadEntry and WriteEntry take to mean plain text.
std::string TypeOf(const Json& description) {
  auto it = description.find("type");
  return it != description.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool EncryptOf(const Json& description) {
  auto it = description.find("encrypt");
  return it != description.end() && BoolOf(*it).value_or(false);
}

// Null stands for no default; the converters turn it into nothing, and each read method then
// applies its own fallback.
Json DefaultOf(const Json& description) {
  auto it = description.find("defaultVal");
  return it != description.end() ? *it : Json();
}

// "Item 12" gives 12; any other name nothing.
std::optional<long> RecordNumber(const std::string& name) {
  // Size 5 is the prefix alone, with no digits after it.
  if (name.rfind("Item ", 0) != 0 || name.size() == 5) return std::nullopt;
  long n = 0;
  for (size_t i = 5; i < name.size(); ++i) {
    // Testing n before it grows keeps the result at 1000000009 or less, which fits even a 32-bit
    // long.
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 100000000) return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// dump without indentation puts no blanks after commas and colons, so objects and arrays are
// walked here and only keys and single values go to dump: {"a":[1,null]} becomes {"a": [1, null]}.
// Members keep their order because Json is an ordered type.
void JsonTextTo(const Json& v, std::string& out) {
  if (v.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out += ", ";
      first = false;
      out += Json(it.key()).dump(-1, ' ', true);
      out += ": ";
      JsonTextTo(it.value(), out);
    }
    out += '}';
  } else if (v.is_array()) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) out += ", ";
      JsonTextTo(v[i], out);
    }
    out += ']';
  } else {
    out += v.dump(-1, ' ', true);
  }
}

}  // namespace

TarnConfig::TarnConfig() {
  std::string file;
  {
    auto& p = Process();
    // The lock covers only the copying of the choices; the configuration is opened after it is
    // released.
    std::lock_guard lock(p.mutex);
    file = p.file;
    if (p.credentials) {
      credentials_ = p.credentials;
    } else {
      // Made once and then shared by every later object that has no override.
      if (!p.platform) p.platform = MakePlatformCredentialStore();
      credentials_ = p.platform;
    }
  }
  if (file.empty()) file = PerUserFile();
  if (!file.empty()) {
    config_ = OpenFile(file);
  } else {
    wxLogNull quiet;
    // wxConfig is the toolkit's native kind of store for the platform, such as the registry on
    // Windows.
    config_ = std::make_unique<wxConfig>("Kestrel", "Tarnsoft", wxEmptyString, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    config_->SetExpandEnvVars(false);
  }
}

// The credential store must not be null, as encrypted reads and writes use it without a test.
TarnConfig::TarnConfig(const std::string& file, std::shared_ptr<CredentialStore> credentials)
    : config_(OpenFile(file)), credentials_(std::move(credentials)) {}

TarnConfig::~TarnConfig() {
  // A destructor cannot hand back a result, so a failure is only logged. A caller that needs to
  // know calls Flush first.
  if (!Flush()) Log().Error("The settings store could not be written.");
}

// Affects objects constructed afterwards; those already open keep their file. The same holds for
// SetCredentialStore.
void TarnConfig::SetStoreFile(const std::string& path) {
  auto& p = Process();
  std::lock_guard lock(p.mutex);
  p.file = path;
}

void TarnConfig::SetCredentialStore(std::shared_ptr<CredentialStore> store) {
  auto& p = Process();
  std::lock_guard lock(p.mutex);
  p.credentials = std::move(store);
}

std::string TarnConfig::StoreFile() {
  auto& p = Process();
  std::lock_guard lock(p.mutex);
  return p.file.empty() ? PerUserFile() : p.file;
}

// Names a credential by its place from the root, whatever the current path: with the path /build,
// both Token and /build/Token give build/Token.
std::string TarnConfig::FullKey(const std::string& key) const {
  if (!key.empty() && key[0] == '/') return key.substr(1);
  std::string path = U(config_->GetPath());
  if (path.empty() || path == "/") return key;
  return (path[0] == '/' ? path.substr(1) : path) + "/" + key;
}

// ---- text -------------------------------------------------------------

std::string TarnConfig::Read(const std::string& key, const std::optional<std::string>& def, bool encrypt) {
  std::string fallback = def.value_or("");
  wxString stored;
  // A stored empty text counts as stored and is returned; the default serves only when there is no
  // entry.
  if (!encrypt) return config_->Read(W(key), &stored) ? U(stored) : fallback;

  std::string full = FullKey(key);
  bool unreachable = false;
  try {
    // The credential store comes first. Only when it holds nothing or fails is the entry that
    // older versions kept in the configuration tried, and then the default.
    if (auto secret = credentials_->Get(APPLICATION, full)) return *secret;
  } catch (const CredentialStoreError& e) {
    unreachable = true;
    Log().Warning(Fmt("The credential {} could not be read: {}", full, e.what()));
  }
  std::string value;
  if (!config_->Read(W(key), &stored)) {
    value = fallback;
  } else if (stored.empty() || full == PLAIN_LEGACY_CREDENTIAL) {
    // Taken as it stands: an empty text has nothing to decode, and this one key was never encoded.
    value = U(stored);
  } else if (auto plain = DecodeLegacyText(U(stored))) {
    value = *plain;
  } else {
    // Text that cannot be decoded is not passed on; the default replaces it.
    Log().Warning(Fmt("Monkey Alert: Invalid {} in settings", full));
    value = fallback;
  }
  // Nothing held and nothing to hold: a save of the same empty value makes
  // no call to the store.
  if (unreachable || value.empty()) unread_[full] = value;
  return value;
}

bool TarnConfig::Write(const std::string& key, std::string_view value, bool encrypt) {
  if (!encrypt) return config_->Write(W(key), W(value));

  std::string full = FullKey(key);
  // The value is compared as well as the key. If build/Token could not be read and "" was used,
  // saving "" ends here, but saving "abc" goes on to Set.
  if (auto kept = keep_.find(full); kept != keep_.end() && kept->second == value) {
    // Never read from the credential store, so what it holds stays as it is.
    Log().Debug(Fmt("Credential {} left as it is", full));
    return true;
  }
  try {
    // An empty credential is no credential: nothing is kept for it.
    if (value.empty())
      credentials_->Delete(APPLICATION, full);
    else
      credentials_->Set(APPLICATION, full, std::string(value));
  } catch (const CredentialStoreError& e) {
    // A failed Set returns before the older entry is deleted, so a later Read can still find it. A
    // failed Delete is tolerated and the method goes on.
    if (!value.empty()) {
      Log().Warning(Fmt("The credential {} was not saved: {}", full, e.what()));
      return false;
    }
    Log().Debug(Fmt("The credential {} could not be cleared: {}", full, e.what()));
  }
  // An older copy must go once the store has been updated. After a clearing, Read would find no
  // credential and bring the old text back.
  if (config_->HasEntry(W(key))) config_->DeleteEntry(W(key));
  return true;
}

// ---- single values ----------------------------------------------------

bool TarnConfig::ReadBool(const std::string& key, std::optional<bool> def) {
  bool value = def.value_or(false);
  config_->Read(W(key), &value, def.value_or(false));
  return value;
}

bool TarnConfig::WriteBool(const std::string& key, bool value) { return config_->Write(W(key), value); }

int TarnConfig::ReadInt(const std::string& key, std::optional<int> def) {
  long value = def.value_or(0);
  config_->Read(W(key), &value, def.value_or(0));
  return static_cast<int>(value);
}

// Stored as a long, the type that ReadInt asks for.
bool TarnConfig::WriteInt(const std::string& key, int value) { return config_->Write(W(key), static_cast<long>(value)); }

TarnConfig::Date TarnConfig::ReadDate(const std::string& key, const std::optional<Date>& def) {
  // The default is turned into text and parsed like a stored value, so both take the same route.
  std::string text = Read(key, DateText(def.value_or(Today())));
  std::string error;
  if (auto date = ParseDate(text, error)) return *date;
  Log().Warning(Fmt("Config.ReadDate - keyval {} caused {}", text, error));
  return chr::year{1900} / chr::January / chr::day{1};
}

bool TarnConfig::WriteDate(const std::string& key, const Date& value) { return Write(key, DateText(value)); }

std::vector<int> TarnConfig::ReadIntList(const std::string& key, const std::optional<std::vector<int>>& def) {
  std::string defText;
  // The default also goes through text and the parser below; Trim removes the blank after each
  // comma.
  for (size_t i = 0; def && i < def->size(); ++i) defText += (i ? ", " : "") + std::to_string((*def)[i]);
  std::string text = Read(key, defText);
  std::vector<int> out;
  if (text.empty()) return out;
  size_t start = 0;
  // One piece per turn: "4, 5" gives 4, then start moves to 2 and the rest gives 5. With no
  // further comma the list is complete.
  while (true) {
    size_t comma = text.find(',', start);
    std::string piece = Trim(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos
                                                                                           : comma - start));
    const auto n = ParseWholeNumberAfterBlanks(piece);
    // The range is tested before the cast, which could otherwise change the number. One bad piece
    // rejects the whole list, so "1,x,3" gives the default.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
      Log().Warning(Fmt("Config.ReadIntList - keyval {} is not a list of integers", text));
      return def.value_or(std::vector<int>{});
    }
    out.push_back(static_cast<int>(*n));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// An empty list is stored as an empty entry, which ReadIntList returns as an empty list and not as
// the default.
bool TarnConfig::WriteIntList(const std::string& key, const std::vector<int>& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) text += (i ? "," : "") + std::to_string(value[i]);
  return Write(key, text);
}

TarnConfig::Json TarnConfig::ReadJson(const std::string& key, const std::optional<std::string>& def) {
  std::string fallback = def.value_or("null");
  std::string text = Read(key, fallback);
  try {
    return ParseLimitedJson<Json>(text);
  } catch (const std::exception& e) {
    Log().Warning(Fmt("Config.ReadJson - keyval {} caused {}", key, e.what()));
  }
  // Reached when the stored text, or the default used in its place, did not parse. The default
  // gets a parse of its own, and null is the last resort.
  try {
    return Json::parse(fallback);
  } catch (const Json::exception&) {
    return Json();
  }
}

bool TarnConfig::WriteJson(const std::string& key, const Json& value) { return Write(key, JsonText(value)); }

std::string TarnConfig::JsonText(const Json& value) {
  std::string out;
  JsonTextTo(value, out);
  return out;
}

// ---- lists and records ------------------------------------------------

void TarnConfig::WriteStrList(const std::string& key, const std::vector<std::string>& value, bool encrypt) {
  // Empties the group but keeps its place in the file, so that saving the
  // same settings twice gives the same file.
  if (config_->HasGroup(W(key))) {
    wxString old = config_->GetPath();
    // EntryNames and GroupNames list the current group only, so the path moves there and is
    // restored below.
    config_->SetPath(W(key));
    // The false stops the toolkit from deleting the group along with its last entry.
    for (const auto& name : EntryNames()) config_->DeleteEntry(W(name), false);
    for (const auto& name : GroupNames()) config_->DeleteGroup(W(name));
    config_->SetPath(old);
  }
  char name[32];
  for (size_t i = 0; i < value.size(); ++i) {
    // Nine padded digits make the order of the texts the order of the numbers; unpadded, "Item 10"
    // would sort before "Item 2".
    std::snprintf(name, sizeof name, "/Item %09zu", i + 1);
    Write(key + name, value[i], encrypt);
  }
}

std::vector<std::string> TarnConfig::ReadStrList(const std::string& key,
                                                 const std::optional<std::vector<std::string>>& def, bool encrypt) {
  if (!config_->HasGroup(W(key))) return def.value_or(std::vector<std::string>{});
  wxString old = config_->GetPath();
  // Read gets bare entry names below, which resolve against this path, and FullKey adds it for
  // credentials.
  config_->SetPath(W(key));
  std::vector<std::string> names = EntryNames();
  std::sort(names.begin(), names.end());
  std::vector<std::string> out;
  for (const auto& name : names) out.push_back(Read(name, std::string(), encrypt));
  config_->SetPath(old);
  // A group without entries gives the default, as a missing group does.
  if (names.empty()) return def.value_or(std::vector<std::string>{});
  return out;
}

bool TarnConfig::WriteDict(const std::string& key, const Json& record, const Json& templ) {
  // Every field is written even when one fails, so that a credential the
  // keyring refuses costs only itself.
  bool ok = true;
  for (auto it = templ.begin(); it != templ.end(); ++it) {
    const std::string& field = it.key();
    const Json& desc = it.value();
    // The template decides what is written: a field the record lacks is stored with its default,
    // and a field the template lacks is ignored.
    Json value = record.is_object() && record.contains(field) ? record.at(field) : DefaultOf(desc);
    if (!WriteEntry(key + "/" + field, desc, value)) {
      Log().Warning("Unable to write dict.\n" + key + "/" + field);
      ok = false;
    }
  }
  return ok;
}

TarnConfig::Json TarnConfig::ReadDict(const std::string& key, const Json& templ, const Json& def) {
  // Fields of def outside the template stay in the answer; those the template names are
  // overwritten by what ReadEntry gives.
  Json out = def.is_object() ? def : Json::object();
  for (auto it = templ.begin(); it != templ.end(); ++it) out[it.key()] = ReadEntry(key + "/" + it.key(), it.value());
  return out;
}

bool TarnConfig::WriteDictList(const std::string& key, const Json& records, const Json& templ) {
  // Anything but an array counts as no records, so the stored ones are all removed below.
  size_t count = records.is_array() ? records.size() : 0;
  bool ok = true;
  for (size_t i = 0; i < count; ++i) {
    if (!WriteDict(Fmt("{}/Item {}", key, i + 1), records[i], templ)) {
      Log().Warning("Unable to write dictList.\n" + key);
      ok = false;
    }
  }
  // After a failure nothing is removed, and the old records beyond the end stay.
  if (!ok) return false;
  // The new records stand; now drop the ones beyond the end, with their credentials.
  if (!config_->HasGroup(W(key))) return true;
  wxString old = config_->GetPath();
  config_->SetPath(W(key));
  std::vector<std::string> groups = GroupNames();
  // Restored before the deletions, because recordKey is relative to the caller's path.
  config_->SetPath(old);
  for (const auto& group : groups) {
    auto n = RecordNumber(group);
    // Groups not named like a record are left alone. With three records stored and one saved, Item
    // 2 and Item 3 go.
    if (!n || *n <= static_cast<long>(count)) continue;
    std::string recordKey = key + "/" + group;
    // Deleting the group clears the configuration only, so the credentials need their own calls,
    // and the template tells which fields have them.
    for (auto it = templ.begin(); it != templ.end(); ++it)
      if (EncryptOf(it.value())) DeleteCredential(recordKey + "/" + it.key());
    config_->DeleteGroup(W(recordKey));
  }
  return true;
}

TarnConfig::Json TarnConfig::ReadDictList(const std::string& key, const Json& templ, const std::optional<Json>& def) {
  std::vector<std::pair<long, std::string>> numbered;
  if (config_->HasGroup(W(key))) {
    wxString old = config_->GetPath();
    config_->SetPath(W(key));
    for (const auto& group : GroupNames())
      if (auto n = RecordNumber(group)) numbered.emplace_back(*n, group);
    config_->SetPath(old);
  }
  if (numbered.empty()) return def && def->is_array() ? *def : Json::array();
  // Sorts by number, so Item 2 comes before Item 10. Gaps do no harm: Item 1 and Item 4 give two
  // records.
  std::sort(numbered.begin(), numbered.end());
  Json out = Json::array();
  for (const auto& [n, group] : numbered) out.push_back(ReadDict(key + "/" + group, templ));
  return out;
}

// ---- schema entries ---------------------------------------------------

TarnConfig::Json TarnConfig::ReadEntry(const std::string& key, const Json& description) {
  std::string type = TypeOf(description);
  Json def = DefaultOf(description);
  bool encrypt = EncryptOf(description);
  if (type.empty()) return Read(key, TextOf(def), encrypt);
  if (type == "bool") return ReadBool(key, BoolOf(def));
  if (type == "int") return ReadInt(key, IntOf(def));
  if (type == "date") {
    std::optional<Date> d;
    std::string error;
    // A default that does not parse leaves d empty, and ReadDate then falls back to today.
    if (auto text = TextOf(def)) d = ParseDate(*text, error);
    return DateText(ReadDate(key, d));
  }
  if (type == "intList") return ReadIntList(key, def.is_array() ? std::optional(IntsOf(def)) : std::nullopt);
  if (type == "json") return ReadJson(key, TextOf(def));
  if (type == "strList") return ReadStrList(key, def.is_array() ? std::optional(TextsOf(def)) : std::nullopt, encrypt);
  if (type == "dictList") {
    auto t = description.find("template");
    return ReadDictList(key, t != description.end() ? *t : Json::object(), def.is_array() ? std::optional(def) : std::nullopt);
  }
  // An unknown type is an error in the schema, so it is raised instead of being read as text.
  throw std::invalid_argument(type);
}

bool TarnConfig::WriteEntry(const std::string& key, const Json& description, const Json& value) {
  std::string type = TypeOf(description);
  bool encrypt = EncryptOf(description);
  if (type.empty()) return Write(key, TextOf(value).value_or(""), encrypt);
  if (type == "bool") return WriteBool(key, BoolOf(value).value_or(false));
  if (type == "int") return WriteInt(key, IntOf(value).value_or(0));
  if (type == "date") {
    std::string error;
    auto d = ParseDate(TextOf(value).value_or(""), error);
    // A value that is no date writes nothing and gives false; an entry already stored stays.
    return d && WriteDate(key, *d);
  }
  if (type == "intList") return WriteIntList(key, IntsOf(value));
  if (type == "json") return WriteJson(key, value);
  if (type == "strList") {
    WriteStrList(key, TextsOf(value), encrypt);
    return true;
  }
  if (type == "dictList") {
    auto t = description.find("template");
    return WriteDictList(key, value, t != description.end() ? *t : Json::object());
  }
  throw std::invalid_argument(type);
}

// ---- the toolkit's operations -----------------------------------------

std::string TarnConfig::GetPath() const { return U(config_->GetPath()); }
void TarnConfig::SetPath(const std::string& path) { config_->SetPath(W(path)); }
bool TarnConfig::HasEntry(const std::string& key) const { return config_->HasEntry(W(key)); }
bool TarnConfig::HasGroup(const std::string& key) const { return config_->HasGroup(W(key)); }
// Acts on the configuration alone, as DeleteGroup and RenameGroup do. Credentials are held under
// their full keys in the other store; DeleteCredential, or an encrypted Write of an empty value,
// removes them.
bool TarnConfig::DeleteEntry(const std::string& key) { return config_->DeleteEntry(W(key)); }
bool TarnConfig::DeleteGroup(const std::string& key) { return config_->DeleteGroup(W(key)); }
bool TarnConfig::RenameGroup(const std::string& oldName, const std::string& newName) {
  return config_->RenameGroup(W(oldName), W(newName));
}
size_t TarnConfig::GetNumberOfEntries(bool recursive) const { return config_->GetNumberOfEntries(recursive); }
size_t TarnConfig::GetNumberOfGroups(bool recursive) const { return config_->GetNumberOfGroups(recursive); }

// Returns copies, so callers may delete entries while going through the names without disturbing
// the toolkit's index.
std::vector<std::string> TarnConfig::EntryNames() const {
  std::vector<std::string> out;
  wxString name;
  long index = 0;
  for (bool more = config_->GetFirstEntry(name, index); more; more = config_->GetNextEntry(name, index))
    out.push_back(U(name));
  return out;
}

std::vector<std::string> TarnConfig::GroupNames() const {
  std::vector<std::string> out;
  wxString name;
  long index = 0;
  for (bool more = config_->GetFirstGroup(name, index); more; more = config_->GetNextGroup(name, index))
    out.push_back(U(name));
  return out;
}

bool TarnConfig::Flush() {
  // Silences the toolkit's own messages; the result tells of a failure.
  wxLogNull quiet;
  return config_->Flush();
}

// Leaves an older entry in the configuration in place, unlike an encrypted Write of an empty
// value.
bool TarnConfig::DeleteCredential(const std::string& key) {
  std::string full = FullKey(key);
  try {
    credentials_->Delete(APPLICATION, full);
    return true;
  } catch (const CredentialStoreError& e) {
    Log().Warning(Fmt("The credential {} could not be removed: {}", full, e.what()));
    return false;
  }
}

}  // namespace kestrel
