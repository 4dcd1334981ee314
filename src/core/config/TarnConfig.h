// The typed layer over the toolkit's per-user configuration store: the value
// types of the settings schema under "/"-separated keys, each in a fixed
// stored form, and credentials in the platform's credential store. One object
// serves one settings load or one save; its writes are flushed when it closes.
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class wxConfigBase;

namespace kestrel {

class CredentialStore;

class TarnConfig {
 public:
  using Json = nlohmann::ordered_json;
  using Date = std::chrono::year_month_day;

  // The application's per-user store (or the file given to SetStoreFile) with
  // the process's credential store.
  TarnConfig();
  // A store kept in the given file, with the given credential store.
  TarnConfig(const std::string& file, std::shared_ptr<CredentialStore> credentials);
  ~TarnConfig();
  TarnConfig(const TarnConfig&) = delete;
  TarnConfig& operator=(const TarnConfig&) = delete;

  // Process-wide choices of the default constructor; empty / null restores
  // the per-user file and the platform's credential store.
  static void SetStoreFile(const std::string& path);
  static void SetCredentialStore(std::shared_ptr<CredentialStore> store);
  // The file the default constructor opens ("" where the store is not a file).
  static std::string StoreFile();

  static constexpr const char* APPLICATION = "Kestrel";

  // Text. With encrypt the value lives in the credential store.
  std::string Read(const std::string& key, const std::optional<std::string>& def = {}, bool encrypt = false);
  bool Write(const std::string& key, std::string_view value, bool encrypt = false);
  bool ReadBool(const std::string& key, std::optional<bool> def = {});
  bool WriteBool(const std::string& key, bool value);
  int ReadInt(const std::string& key, std::optional<int> def = {});
  bool WriteInt(const std::string& key, int value);
  // "%Y-%m-%d"; nothing stored gives the default, else today; a text that does
  // not parse gives 1 January 1900.
  Date ReadDate(const std::string& key, const std::optional<Date>& def = {});
  bool WriteDate(const std::string& key, const Date& value);
  // "1,2,3"; the empty text is the empty list.
  std::vector<int> ReadIntList(const std::string& key, const std::optional<std::vector<int>>& def = {});
  bool WriteIntList(const std::string& key, const std::vector<int>& value);
  // The default is JSON text; nothing at all gives null.
  Json ReadJson(const std::string& key, const std::optional<std::string>& def = {});
  bool WriteJson(const std::string& key, const Json& value);
  // A group of entries "Item 000000001", "Item 000000002", ...
  std::vector<std::string> ReadStrList(const std::string& key, const std::optional<std::vector<std::string>>& def = {},
                                       bool encrypt = false);
  void WriteStrList(const std::string& key, const std::vector<std::string>& value, bool encrypt = false);
  // A record: one entry per field of the template (field name to
  // {"type", "defaultVal", "encrypt"}). Answers an object of field values.
  Json ReadDict(const std::string& key, const Json& templ, const Json& def = Json::object());
  bool WriteDict(const std::string& key, const Json& record, const Json& templ);
  // A group of records "Item 1", "Item 2", ...; read in the order of their
  // numbers. Writing a shorter list removes the records beyond its end.
  Json ReadDictList(const std::string& key, const Json& templ, const std::optional<Json>& def = {});
  bool WriteDictList(const std::string& key, const Json& records, const Json& templ);

  // A schema entry handed over whole: read or written by its "type" with its
  // "defaultVal", "encrypt" and "template"; other keys are ignored. Throws
  // std::invalid_argument for a type that has no stored form.
  Json ReadEntry(const std::string& key, const Json& description);
  bool WriteEntry(const std::string& key, const Json& description, const Json& value);

  // The toolkit's own operations.
  std::string GetPath() const;
  void SetPath(const std::string& path);
  bool HasEntry(const std::string& key) const;
  bool HasGroup(const std::string& key) const;
  bool DeleteEntry(const std::string& key);
  bool DeleteGroup(const std::string& key);
  bool RenameGroup(const std::string& oldName, const std::string& newName);
  size_t GetNumberOfEntries(bool recursive = false) const;
  size_t GetNumberOfGroups(bool recursive = false) const;
  std::vector<std::string> EntryNames() const;  // of the current group
  std::vector<std::string> GroupNames() const;
  bool Flush();

  // Removes a credential; false when the credential store cannot be reached.
  bool DeleteCredential(const std::string& key);

  // Credentials that could not be read because the credential store failed,
  // or that were empty, full key to the value used instead. A save leaves such
  // a credential alone while its value is still the one used instead (see
  // KeepUnreadCredentials): no store call for it.
  const std::map<std::string, std::string>& UnreadCredentials() const { return unread_; }
  void KeepUnreadCredentials(std::map<std::string, std::string> unread) { keep_ = std::move(unread); }

  // JSON text with ", " and ": " and \u escapes above code 127.
  static std::string JsonText(const Json& value);

 private:
  std::string FullKey(const std::string& key) const;
  std::unique_ptr<wxConfigBase> config_;
  std::shared_ptr<CredentialStore> credentials_;
  std::map<std::string, std::string> unread_, keep_;
};

}  // namespace kestrel
