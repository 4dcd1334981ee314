#include "core/controller/ProjectSecrets.h"

#include "core/base/StrFormat.h"
#include "core/base/TarnLog.h"
#include "core/config/TarnConfig.h"
#include "model/object/TarnObject.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Settings"); }
std::string Key(const TarnObject& project) { return "projects/" + project.Uuid() + "/deploy_password"; }
}  // namespace

std::string ProjectDeployPassword(const TarnObject& project) {
  std::string held = project.GetText("deploy_password");
  if (!held.empty() || project.Uuid().empty()) return held;
  TarnConfig cfg;
  return cfg.Read(Key(project), std::string(), true);
}

bool SetProjectDeployPassword(TarnObject& project, const std::string& password) {
  bool stored = false;
  if (!project.Uuid().empty()) {
    TarnConfig cfg;
    stored = cfg.Write(Key(project), password, true);
  }
  project.StoreValue("deploy_password", stored ? "" : password);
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
