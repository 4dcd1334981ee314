/*
 * Works out which deploy settings apply and how the target is worded for the status text.
 * UsesGlobalLocation picks the source, either the string map of the global location or the
 * project's JSON values, and one call never mixes the two. DeployLocationText takes the mode from
 * the global map but the server, path and folder from the settings it is given.
 */
#include "net/DeploySettings.h"

#include <filesystem>

#include "model/host/Host.h"

namespace kestrel {

namespace {
std::string Field(const std::map<std::string, std::string>* m, const char* key, const char* def = "") {
  if (!m) return def;
  auto it = m->find(key);
  return it == m->end() ? def : it->second;
}

// Strings are taken as they are and other values as their JSON text, so a port stored as the
// number 2121 becomes "2121". Null counts as missing.
std::string Value(const nlohmann::ordered_json& values, const char* key, const char* def) {
  auto it = values.find(key);
  if (it == values.end() || it->is_null()) return def;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

bool Truthy(const nlohmann::ordered_json& values, const char* key) {
  auto it = values.find(key);
  if (it == values.end() || it->is_null()) return true;  // the class default
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  // A non-empty string counts as true, even "0" or "false".
  if (it->is_string()) return !it->get<std::string>().empty();
  return !it->empty();
}
}  // namespace

bool UsesGlobalLocation(const nlohmann::ordered_json* project) { return !project || Truthy(*project, "deploy_global"); }

DeploySettings MakeDeploySettings(const std::map<std::string, std::string>* global,
                                  const nlohmann::ordered_json* project) {
  DeploySettings s;
  if (UsesGlobalLocation(project)) {
    s.server = Field(global, "server");
    s.path = Field(global, "path");
    s.userName = Field(global, "userName");
    s.password = Field(global, "password");
    s.key = Field(global, "key");
    s.localPath = Field(global, "localPath");
    s.port = Field(global, "port", "21");
    s.protocol = Field(global, "protocol", "ftp");
    // Field uses its default only for a missing key; a key that is present but empty needs this
    // second fallback.
    if (s.port.empty()) s.port = "21";
    if (s.protocol.empty()) s.protocol = "ftp";
    return s;
  }
  const auto& v = *project;
  s.server = Value(v, "deploy_server", "");
  s.path = Value(v, "deploy_path", "");
  s.userName = Value(v, "deploy_userName", "");
  s.key = Value(v, "deploy_key", "");
  s.localPath = Value(v, "deploy_localPath", "");
  s.port = Value(v, "deploy_port", "21");
  s.protocol = Value(v, "deploy_protocol", "ftp");
  return s;
}

std::string DeployLocationText(const std::map<std::string, std::string>* global, const DeploySettings& settings) {
  if (!global || !global->count("deploymode")) return {};
  const std::string mode = global->at("deploymode");
  std::string where;
  if (mode == "local") {
    // No folder set: the deploy goes below the current folder, so that is where.
    std::error_code ec;
    where = settings.localPath.empty() ? std::filesystem::current_path(ec).string() : settings.localPath;
  } else if (mode == "sftp") {
    where = settings.server + ":" + settings.path;
  } else if (mode == "gale") {
    where = "Gale";
  } else if (mode == "desktop") {
    where = "Desktop";
  } else {
    return {};
  }
  std::string text = Translate("Deploy Location: {}");
  auto at = text.find("{}");
  // A translation without the placeholder is shown as it stands, without the location.
  return at == std::string::npos ? text : text.replace(at, 2, where);
}

}  // namespace kestrel
