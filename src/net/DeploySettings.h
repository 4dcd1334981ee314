// The effective deploy settings and the status text of the deploy location.
#pragma once
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrel {

struct DeploySettings {
  std::string server, path, userName, password, key, localPath, port, protocol;
};

// From the global location (entry 0 of deploy_servers) when `project` is null
// or deploys globally, else from the project's values ("deploy_server", ...).
// The project's password is not read here: it lives in the credential store.
DeploySettings MakeDeploySettings(const std::map<std::string, std::string>* global,
                                  const nlohmann::ordered_json* project);

// Whether the global location applies: no project, or one with deploy_global.
bool UsesGlobalLocation(const nlohmann::ordered_json* project);

// Status field 1: "Deploy Location: {}" by the entry's "deploymode"; empty
// without an entry, without a mode or for an unknown mode.
std::string DeployLocationText(const std::map<std::string, std::string>* global, const DeploySettings& settings);

}  // namespace kestrel
