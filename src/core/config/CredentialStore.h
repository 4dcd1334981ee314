// Where credentials live instead of the configuration store: the platform's
// credential store, addressed by the application name and the entry's full
// key. The settings never fall back to keeping a secret in the clear.
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "model/exception/Errors.h"

namespace kestrel {

// The credential store cannot be reached or refused the operation. The text
// names the reason, never a secret.
class CredentialStoreError : public Error {
 public:
  using Error::Error;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The secret held for the key; nothing when none is held.
  virtual std::optional<std::string> Get(const std::string& application, const std::string& key) = 0;
  virtual void Set(const std::string& application, const std::string& key, const std::string& secret) = 0;
  // Removes the secret; a key without one is no error.
  virtual void Delete(const std::string& application, const std::string& key) = 0;
};

// The platform's store: the Secret Service on Linux. Where none is built in,
// every operation fails with CredentialStoreError. Every call is cancelled
// after `timeLimit` (a store that never answers must not hang the program)
// and then fails with CredentialStoreError.
std::shared_ptr<CredentialStore> MakePlatformCredentialStore(
    std::chrono::milliseconds timeLimit = std::chrono::seconds(5));

// Secrets in memory; for tests. An unreachable store fails every operation.
class MemoryCredentialStore : public CredentialStore {
 public:
  std::optional<std::string> Get(const std::string& application, const std::string& key) override;
  void Set(const std::string& application, const std::string& key, const std::string& secret) override;
  void Delete(const std::string& application, const std::string& key) override;

  void SetReachable(bool reachable);
  // What is held, as "application|key" to secret.
  std::map<std::string, std::string> Contents() const;

 private:
  void Check() const;
  mutable std::mutex mutex_;
  bool reachable_ = true;
  std::map<std::pair<std::string, std::string>, std::string> secrets_;
};

}  // namespace kestrel
