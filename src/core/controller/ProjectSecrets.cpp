#include "core/controller/ProjectSecrets.h"

#include <map>

#include "core/base/StrFormat.h"
#include "core/base/TarnLog.h"
#include "core/config/TarnConfig.h"
#include "model/object/TarnObject.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Settings"); }
std::string Key(const TarnObject& project) { return "projects/" + project.Uuid() + "/deploy_password"; }
// Passwords set while the credential store could not be reached: kept for
// this session only, never written to the project file.
std::map<std::string, std::string>& Session() {
  static std::map<std::string, std::string> passwords;
  return passwords;
}
}  // namespace

std::string ProjectDeployPassword(const TarnObject& project) {
  std::string held = project.GetText("deploy_password");
  if (!held.empty() || project.Uuid().empty()) return held;
  if (auto it = Session().find(project.Uuid()); it != Session().end()) return it->second;
  TarnConfig cfg;
  return cfg.Read(Key(project), std::string(), true);
}

bool SetProjectDeployPassword(TarnObject& project, const std::string& password) {
  bool stored = false;
  if (!project.Uuid().empty()) {
    TarnConfig cfg;
    stored = cfg.Write(Key(project), password, true);
  }
  project.StoreValue("deploy_password", "");
  if (stored)
    Session().erase(project.Uuid());
  else
    Session()[project.Uuid()] = password;
  return stored;
}

ProjectSecretsForSave::ProjectSecretsForSave(TarnObject& project) : project_(project) {
  held_ = project.GetText("deploy_password");
  if (held_.empty() || project.Uuid().empty()) return;
  bool stored = false;
  {
    TarnConfig cfg;
    stored = cfg.Write(Key(project), held_, true);
  }
  if (!stored) {
    Log().Warning("The credential store cannot be reached; the deploy password stays in the project file");
    held_.clear();
    return;
  }
  project.StoreValue("deploy_password", "");
}

ProjectSecretsForSave::~ProjectSecretsForSave() {
  if (!held_.empty()) project_.StoreValue("deploy_password", held_);
}

}  // namespace kestrel
