/*
 * Keeps secrets in a map under the pair of application and key, with one mutex guarding both the
 * map and the reachable flag. Get, Set and Delete take the lock and then call Check, which throws
 * while the store is switched off.
 */
#include "core/config/CredentialStore.h"

namespace kestrel {

// Reads reachable_ without locking, so the caller must hold mutex_; locking again here would
// deadlock.
void MemoryCredentialStore::Check() const {
  if (!reachable_) throw CredentialStoreError("The credential store is not reachable.");
}

std::optional<std::string> MemoryCredentialStore::Get(const std::string& application, const std::string& key) {
  std::lock_guard lock(mutex_);
  Check();
  auto it = secrets_.find({application, key});
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

void MemoryCredentialStore::Set(const std::string& application, const std::string& key, const std::string& secret) {
  std::lock_guard lock(mutex_);
  Check();
  secrets_[{application, key}] = secret;
}

void MemoryCredentialStore::Delete(const std::string& application, const std::string& key) {
  std::lock_guard lock(mutex_);
  Check();
  secrets_.erase({application, key});
}

void MemoryCredentialStore::SetReachable(bool reachable) {
  std::lock_guard lock(mutex_);
  reachable_ = reachable;
}

std::map<std::string, std::string> MemoryCredentialStore::Contents() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : secrets_) out[k.first + "|" + k.second] = v;
  return out;
}

}  // namespace kestrel
