#include "core/controller/ProjectSecrets.h"

#include <map>
#include <set>

#include "base/Digest.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "core/config/TarnConfig.h"
#include "model/host/Host.h"
#include "model/object/TarnObject.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Settings"); }

constexpr const char* kIdName = "secretsId";

// Only an id of our own making names store entries: 32 lower-case hex digits.
bool ValidId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string KeyFor(const std::string& id, const std::string& field) { return "projects/" + id + "/" + field; }

TarnObjectPtr PageOf(const TarnObject& project) {
  for (const auto& child : project.Children())
    if (child->Kind() == BuiltinKind::Page) return child;
  return nullptr;
}

std::vector<std::pair<TarnObject*, std::string>> SecretSlots(TarnObject& project) {
  std::vector<std::pair<TarnObject*, std::string>> slots{{&project, "deploy_password"}};
  if (auto page = PageOf(project))
    for (const auto& field : PageSecretFields()) slots.emplace_back(page.get(), field);
  return slots;
}

std::string EnsureId(TarnObject& project) {
  std::string id = ProjectSecretsId(project);
  if (id.empty()) {
    id = NewUuid4();
    std::erase(id, '-');
    project.StoreValue(kIdName, id);
  }
  return id;
}

}  // namespace

// A password set while the store could not be reached stays in session_, never
// in the project file; known_ lets emptying a field remove its entry (and a
// store that could not be read at opening loses nothing).
bool ProjectSecrets::Keep(const std::string& id, const std::string& field, const std::string& value) {
  const std::string key = KeyFor(id, field);
  if (value.empty()) {
    session_.erase(key);
    if (known_.erase(key)) {
      TarnConfig cfg;
      cfg.Write(key, "", true);
    }
    return true;
  }
  bool stored = false;
  {
    TarnConfig cfg;
    stored = cfg.Write(key, value, true);
  }
  if (stored) {
    session_.erase(key);
    known_.insert(key);
  } else {
    session_[key] = value;
  }
  return stored;
}

std::string ProjectSecrets::Stored(const TarnObject& project, const TarnObject& holder,
                                   const std::string& field) const {
  std::string held = holder.GetText(field);
  const std::string id = ProjectSecretsId(project);
  if (!held.empty() || id.empty()) return held;
  if (auto it = session_.find(KeyFor(id, field)); it != session_.end()) return it->second;
  TarnConfig cfg;
  return cfg.Read(KeyFor(id, field), std::string(), true);
}

const std::vector<std::string>& PageSecretFields() {
  static const std::vector<std::string> fields{"androidAliasPassword", "androidKeystorePassword", "iosDevP12Password",
                                               "iosDistP12Password", "itunesAppPassword"};
  return fields;
}

std::string ProjectSecretsId(const TarnObject& project) {
  std::string id = project.GetText(kIdName);
  return ValidId(id) ? id : std::string();
}

void ProjectSecrets::RenewId(TarnObject& project) {
  // The page's passwords are held by the page and reach the store at the
  // next save; the deploy password is only in the store.
  const std::string deploy = DeployPassword(project);
  if (project.HasStoredValue(kIdName)) project.RemoveValue(kIdName);
  if (!deploy.empty()) SetDeployPassword(project, deploy);
}

void ProjectSecrets::Load(TarnObject& project) {
  const std::string id = ProjectSecretsId(project);
  if (id.empty()) return;
  for (const auto& [holder, field] : SecretSlots(project)) {
    if (holder == &project) continue;  // read when needed, never held
    if (!holder->GetText(field).empty()) continue;  // an older file's value: it moves at the next save
    const std::string key = KeyFor(id, field);
    std::string value;
    if (auto it = session_.find(key); it != session_.end()) {
      value = it->second;
    } else {
      TarnConfig cfg;
      value = cfg.Read(key, std::string(), true);
      if (!value.empty()) known_.insert(key);
    }
    if (!value.empty()) holder->StoreValue(field, value);
  }
}

std::string ProjectSecrets::DeployPassword(const TarnObject& project) const {
  return Stored(project, project, "deploy_password");
}

std::string ProjectSecrets::PageSecret(const TarnObject& project, const std::string& field) const {
  auto page = PageOf(project);
  return page ? Stored(project, *page, field) : std::string();
}

bool ProjectSecrets::SetDeployPassword(TarnObject& project, const std::string& password) {
  project.StoreValue("deploy_password", "");
  if (password.empty() && ProjectSecretsId(project).empty()) return true;
  return Keep(EnsureId(project), "deploy_password", password);
}

ProjectSecretsForSave::ProjectSecretsForSave(ProjectSecrets& secrets, TarnObject& project, IHost* host) {
  const auto slots = SecretSlots(project);
  bool any = false;
  for (const auto& [holder, field] : slots) any = any || !holder->GetText(field).empty();
  std::string id = ProjectSecretsId(project);
  if (any) id = EnsureId(project);
  if (id.empty()) return;  // no password, none ever stored

  bool refused = false;
  for (const auto& [holder, field] : slots) {
    std::string value = holder->GetText(field);
    // The project holds a deploy password only when an older file had one;
    // one set while the store could not be reached is tried again.
    if (value.empty() && holder == &project) {
      auto it = secrets.session_.find(KeyFor(id, field));
      if (it == secrets.session_.end()) continue;
      const std::string pending = it->second;
      if (!secrets.Keep(id, field, pending)) refused = true;
      continue;
    }
    if (!secrets.Keep(id, field, value)) {
      Log().Warning("The credential store cannot be reached; " + field + " is kept for this session only");
      refused = true;
    }
    if (value.empty()) continue;
    held_.push_back({holder, field, std::move(value)});
    holder->StoreValue(field, "");  // whether stored or not, the file never holds it
  }
  if (refused && host && secrets.told_.insert(id).second)
    host->MessageBox(Translate("The project's passwords could not be saved: they need the system's keyring. Kestrel "
                               "keeps them until it ends, but not in the project file."),
                     Translate("Kestrel"), MB_OK | MB_ICON_WARNING);
}

ProjectSecretsForSave::~ProjectSecretsForSave() {
  for (const auto& h : held_) h.holder->StoreValue(h.field, h.value);
}

}  // namespace kestrel
