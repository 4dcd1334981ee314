#include "core/controller/ProjectSecrets.h"

#include <map>

#include "core/base/StrFormat.h"
#include "core/base/TarnLog.h"
#include "core/config/TarnConfig.h"
#include "model/object/TarnObject.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Settings"); }
std::string Key(const TarnObject& project, const std::string& field = "deploy_password") {
  return "projects/" + project.Uuid() + "/" + field;
}
// Passwords set while the credential store could not be reached, by store
// key: kept for this session only, never written to the project file.
std::map<std::string, std::string>& Session() {
  static std::map<std::string, std::string> passwords;
  return passwords;
}

TarnObjectPtr PageOf(const TarnObject& project) {
  for (const auto& child : project.Children())
    if (child->Kind() == BuiltinKind::Page) return child;
  return nullptr;
}

std::string Stored(const TarnObject& project, const TarnObject& holder, const std::string& field) {
  std::string held = holder.GetText(field);
  if (!held.empty() || project.Uuid().empty()) return held;
  if (auto it = Session().find(Key(project, field)); it != Session().end()) return it->second;
  TarnConfig cfg;
  return cfg.Read(Key(project, field), std::string(), true);
}
}  // namespace

const std::vector<std::string>& PageSecretFields() {
  static const std::vector<std::string> fields{"androidAliasPassword", "androidKeystorePassword", "iosDevP12Password",
                                               "iosDistP12Password"};
  return fields;
}

std::string ProjectDeployPassword(const TarnObject& project) { return Stored(project, project, "deploy_password"); }

std::string ProjectPageSecret(const TarnObject& project, const std::string& field) {
  auto page = PageOf(project);
  return page ? Stored(project, *page, field) : std::string();
}

bool SetProjectDeployPassword(TarnObject& project, const std::string& password) {
  bool stored = false;
  if (!project.Uuid().empty()) {
    TarnConfig cfg;
    stored = cfg.Write(Key(project), password, true);
  }
  project.StoreValue("deploy_password", "");
  if (stored)
    Session().erase(Key(project));
  else
    Session()[Key(project)] = password;
  return stored;
}

ProjectSecretsForSave::ProjectSecretsForSave(TarnObject& project) {
  if (project.Uuid().empty()) return;
  std::vector<std::pair<TarnObject*, std::string>> secrets{{&project, "deploy_password"}};
  if (auto page = PageOf(project))
    for (const auto& field : PageSecretFields()) secrets.emplace_back(page.get(), field);
  for (const auto& [holder, field] : secrets) {
    std::string value = holder->GetText(field);
    if (value.empty()) continue;
    bool stored = false;
    {
      TarnConfig cfg;
      stored = cfg.Write(Key(project, field), value, true);
    }
    if (!stored) {
      Log().Warning("The credential store cannot be reached; " + field + " stays in the project file");
      continue;
    }
    held_.push_back({holder, field, std::move(value)});
    holder->StoreValue(field, "");
  }
}

ProjectSecretsForSave::~ProjectSecretsForSave() {
  for (const auto& h : held_) h.holder->StoreValue(h.field, h.value);
}

}  // namespace kestrel
