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

// Passwords set while the credential store could not be reached, by store
// key: kept for this session only, never written to the project file.
std::map<std::string, std::string>& Session() {
  static std::map<std::string, std::string> passwords;
  return passwords;
}
// The store keys known this session to hold a password, so that emptying a
// field removes its entry (and a store that could not be read at opening
// loses nothing).
std::set<std::string>& Known() {
  static std::set<std::string> keys;
  return keys;
}
// Projects whose user was told that the store cannot keep their passwords.
std::set<std::string>& Told() {
  static std::set<std::string> ids;
  return ids;
}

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

// Writes one password to the store (an empty one removes a known entry);
// answers false when the store refused it, which then keeps it for the session.
bool Keep(const std::string& id, const std::string& field, const std::string& value) {
  const std::string key = KeyFor(id, field);
  if (value.empty()) {
    Session().erase(key);
    if (Known().erase(key)) {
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
    Session().erase(key);
    Known().insert(key);
  } else {
    Session()[key] = value;
  }
  return stored;
}

std::string Stored(const TarnObject& project, const TarnObject& holder, const std::string& field) {
  std::string held = holder.GetText(field);
  const std::string id = ProjectSecretsId(project);
  if (!held.empty() || id.empty()) return held;
  if (auto it = Session().find(KeyFor(id, field)); it != Session().end()) return it->second;
  TarnConfig cfg;
  return cfg.Read(KeyFor(id, field), std::string(), true);
}
}  // namespace

const std::vector<std::string>& PageSecretFields() {
  static const std::vector<std::string> fields{"androidAliasPassword", "androidKeystorePassword", "iosDevP12Password",
                                               "iosDistP12Password", "itunesAppPassword"};
  return fields;
}

std::string ProjectSecretsId(const TarnObject& project) {
  std::string id = project.GetText(kIdName);
  return ValidId(id) ? id : std::string();
}

void RenewProjectSecretsId(TarnObject& project) {
  // The page's passwords are held by the page and reach the store at the
  // next save; the deploy password is only in the store.
  const std::string deploy = ProjectDeployPassword(project);
  if (project.HasStoredValue(kIdName)) project.RemoveValue(kIdName);
  if (!deploy.empty()) SetProjectDeployPassword(project, deploy);
}

void LoadProjectSecrets(TarnObject& project) {
  const std::string id = ProjectSecretsId(project);
  if (id.empty()) return;
  for (const auto& [holder, field] : SecretSlots(project)) {
    if (holder == &project) continue;  // read when needed, never held
    if (!holder->GetText(field).empty()) continue;  // an older file's value: it moves at the next save
    const std::string key = KeyFor(id, field);
    std::string value;
    if (auto it = Session().find(key); it != Session().end()) {
      value = it->second;
    } else {
      TarnConfig cfg;
      value = cfg.Read(key, std::string(), true);
      if (!value.empty()) Known().insert(key);
    }
    if (!value.empty()) holder->StoreValue(field, value);
  }
}

std::string ProjectDeployPassword(const TarnObject& project) { return Stored(project, project, "deploy_password"); }

std::string ProjectPageSecret(const TarnObject& project, const std::string& field) {
  auto page = PageOf(project);
  return page ? Stored(project, *page, field) : std::string();
}

bool SetProjectDeployPassword(TarnObject& project, const std::string& password) {
  project.StoreValue("deploy_password", "");
  if (password.empty() && ProjectSecretsId(project).empty()) return true;
  return Keep(EnsureId(project), "deploy_password", password);
}

ProjectSecretsForSave::ProjectSecretsForSave(TarnObject& project, IHost* host) {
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
      auto it = Session().find(KeyFor(id, field));
      if (it == Session().end()) continue;
      const std::string pending = it->second;
      if (!Keep(id, field, pending)) refused = true;
      continue;
    }
    if (!Keep(id, field, value)) {
      Log().Warning("The credential store cannot be reached; " + field + " is kept for this session only");
      refused = true;
    }
    if (value.empty()) continue;
    held_.push_back({holder, field, std::move(value)});
    holder->StoreValue(field, "");  // whether stored or not, the file never holds it
  }
  if (refused && host && Told().insert(id).second)
    host->MessageBox(Translate("The project's passwords could not be saved: they need the system's keyring. Kestrel "
                               "keeps them until it ends, but not in the project file."),
                     Translate("Kestrel"), MB_OK | MB_ICON_WARNING);
}

ProjectSecretsForSave::~ProjectSecretsForSave() {
  for (const auto& h : held_) h.holder->StoreValue(h.field, h.value);
}

}  // namespace kestrel
