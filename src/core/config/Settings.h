// The process-wide user settings: one flat member per setting of the newest
// schema (folder names and the item joined by "_"), loaded from the
// configuration store, upgraded step by step from older schema versions and
// written back whole by SaveSettings. Assignments change the object only.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/config/SettingsSchema.h"
#include "model/exception/Errors.h"

namespace kestrel {

class IHost;

// The settings cannot be loaded; what() is the text for the user.
class SettingsError : public Error {
 public:
  using Error::Error;
};

// One record of a record-list setting (field name to text).
using SettingsRecord = std::map<std::string, std::string>;

class Settings {
 public:
  // Loads and upgrades the settings from the store by `schema` (the
  // program's own by default), which SaveSettings then writes by. The path
  // only names the schema in messages. Throws SettingsError when they cannot
  // be loaded; an unknown entry type is also shown through the host when one
  // is given.
  static std::shared_ptr<Settings> getInstance(const std::string& schemaPath = "settings.js",
                                               IHost* host = nullptr, std::string schema = SettingsSchemaText());

  // Writes every setting of the newest schema and the version. False when the
  // schema is empty, an entry cannot be written, or a credential could not be
  // stored; what could be written stays written.
  bool SaveSettings();

  // By attribute name, as the schema names it; null / false for an unknown name.
  nlohmann::ordered_json Get(const std::string& name) const;
  bool Set(const std::string& name, const nlohmann::ordered_json& value);
  // Every attribute name, in schema order.
  static const std::vector<std::string>& Names();

  const std::string& schemaPath() const { return schemaPath_; }

  std::string installId;
  std::string ide_perspective;
  int ide_sizeToGrid = 1;
  std::vector<int> ide_windowRect{-1, -1, -1, -1};
  bool ide_statusBarShown = true;
  nlohmann::ordered_json ide_toolboxState = nlohmann::ordered_json::object();
  bool ide_designGrid = false;
  std::vector<int> ide_pwizWindowSize{-1, -1};
  std::vector<int> ide_codeWindowSize{400, 300};
  std::string ide_codeFont = "Consolas";
  int ide_codeFontSize = 11;
  bool ide_codeReverse = false;
  int ide_codeIndent = 2;
  int ide_deployChooser = 0;
  bool ide_maximized = false;
  bool ide_findDialog_matchCase = false;
  bool ide_findDialog_wholeWord = false;
  int ide_findDialog_dir = 1;
  int ide_findDialog_scope = 0;
  std::vector<std::string> ide_findDialog_findList;
  std::vector<std::string> ide_findDialog_replaceList;
  int ide_findDialog_maxItems = 10;
  bool ide_precheckSyntax = false;
  std::vector<int> ide_openSampleDialog_windowSize{550, 450};
  std::vector<std::string> ide_openSampleDialog_openCategories;
  std::string ide_openSampleDialog_selection;
  std::string ide_newProjectDialog_language = "JavaScript";
  std::vector<SettingsRecord> deploy_servers;
  int deploy_default = 0;
  std::string build_PhoneGapEmail;
  std::string build_PhoneGapPassword;
  std::string build_PhoneGapAuthToken;
  std::string build_CliCommand = "cordova emulate";
  std::string build_CliPath;
  std::string build_BuildDownloadPath;
  std::string build_GaleBuilderCertificate;
  std::string build_PhoneGapClientId;
  std::string build_PhoneGapClientSecret;
  std::string build_GaleBuilderSharedSecret;
  std::string build_OpenAIApiKey;
  std::vector<std::string> recentFiles;
  std::string language;
  int staticPort = 0;
  std::string tabState = "{}";
  int paneLeft = 0;
  int paneRight = 0;
  std::string userToolbox;
  std::string buildStatusDir;
  std::string gale_email;
  std::string gale_password;
  bool gale_disableNag = false;
  bool deployOnSave = false;
  bool saveOnDeploy = true;
  // Addresses of the outside services; the maker's own have no built-in value.
  std::string updateServer;       // base of "/app/version.json"
  std::string helpWiki;           // base of the online help wiki
  std::string helpForum;          // the discussion forum's front page
  std::string helpBlog;           // the blog's front page
  std::string helpWebsite;        // base of the product website
  std::string helpVideos;         // the video channel
  std::string helpVideosArabic;   // the Arabic-language video channel
  std::string galeServer;         // hosting service; empty: the build's GALE_SERVER
  std::string galeBuilderServer;  // base of the build service's API
  std::string galeBuilderWeb;     // the build service's web address
  std::string chatServer = "https://api.openai.com/v1";  // base of the chat completions API

 private:
  Settings() = default;
  std::string schemaPath_;
  std::string schema_;
  // Credentials the load could not read from the credential store, with the
  // value used instead; the save leaves them alone while that value stands.
  std::map<std::string, std::string> unreadCredentials_;
};

}  // namespace kestrel
