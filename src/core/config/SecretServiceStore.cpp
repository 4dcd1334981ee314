// libsecret (the Secret Service over D-Bus) behind the CredentialStore
// interface; the only file that includes it.
#include "core/config/CredentialStore.h"

#if defined(__linux__)
#include <libsecret/secret.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace kestrel {

#if defined(__linux__)
namespace {

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.tarnsoft.Kestrel.Credential";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Finds an item by its two attributes whatever schema stored it: the
// documented way to set a credential by hand, `secret-tool store ...
// application Kestrel key build/OpenAIApiKey`, stores it under the generic
// schema.
const SecretSchema* AnySchema() {
  static const SecretSchema schema = [] {
    SecretSchema s = *Schema();
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    return s;
  }();
  return &schema;
}

[[noreturn]] void Fail(GError* error, const char* what) {
  std::string reason = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  throw CredentialStoreError(std::string(what) + ": " + reason);
}

// A cancellable that a watcher thread cancels when the time limit passes
// before the call returns.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds limit) : cancellable_(g_cancellable_new()) {
    watcher_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
        expired_ = true;
        g_cancellable_cancel(cancellable_);
      }
    });
  }
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    watcher_.join();
    g_object_unref(cancellable_);
  }
  GCancellable* get() const { return cancellable_; }
  bool Expired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
  }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false, expired_ = false;
  std::thread watcher_;
};

class SecretServiceStore : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds limit) : limit_(limit) {}

  std::optional<std::string> Get(const std::string& application, const std::string& key) override {
    CheckAnswering("The credential store could not be read");
    GError* error = nullptr;
    Deadline deadline(limit_);
    gchar* secret = secret_password_lookup_sync(AnySchema(), deadline.get(), &error, "application", application.c_str(),
                                                "key", key.c_str(), nullptr);
    if (error) FailAfter(error, "The credential store could not be read", deadline);
    if (!secret) return std::nullopt;
    std::string out(secret);
    secret_password_free(secret);
    return out;
  }

  void Set(const std::string& application, const std::string& key, const std::string& secret) override {
    // One item per key: one stored by hand under another schema would
    // otherwise stand beside ours, and a lookup may find either.
    Clear(application, key, "The credential store did not take the value");
    GError* error = nullptr;
    std::string label = application + ": " + key;
    Deadline deadline(limit_);
    gboolean ok =
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), deadline.get(),
                                   &error, "application", application.c_str(), "key", key.c_str(), nullptr);
    if (error || !ok) FailAfter(error, "The credential store did not take the value", deadline);
  }

  void Delete(const std::string& application, const std::string& key) override {
    Clear(application, key, "The credential store could not remove the value");
  }

 private:
  void Clear(const std::string& application, const std::string& key, const char* what) {
    CheckAnswering(what);
    GError* error = nullptr;
    Deadline deadline(limit_);
    secret_password_clear_sync(AnySchema(), deadline.get(), &error, "application", application.c_str(), "key",
                               key.c_str(), nullptr);
    if (error) FailAfter(error, what, deadline);
  }
  // A store that once let a call run out of time is not asked again this
  // session: a save of many credentials must not wait for each in turn.
  void CheckAnswering(const char* what) const {
    if (silent_) throw CredentialStoreError(std::string(what) + ": it did not answer earlier");
  }
  [[noreturn]] void FailAfter(GError* error, const char* what, Deadline& deadline) {
    if (deadline.Expired()) {
      silent_ = true;
      if (error) g_error_free(error);
      throw CredentialStoreError(std::string(what) + ": it did not answer in time");
    }
    Fail(error, what);
  }
  std::chrono::milliseconds limit_;
  std::atomic<bool> silent_{false};
};

}  // namespace

std::shared_ptr<CredentialStore> MakePlatformCredentialStore(std::chrono::milliseconds timeLimit) {
  return std::make_shared<SecretServiceStore>(timeLimit);
}

#else

namespace {
// Windows and macOS stores are not built yet: nothing secret is kept.
class MissingStore : public CredentialStore {
 public:
  std::optional<std::string> Get(const std::string&, const std::string&) override { Fail(); }
  void Set(const std::string&, const std::string&, const std::string&) override { Fail(); }
  void Delete(const std::string&, const std::string&) override { Fail(); }

 private:
  [[noreturn]] static void Fail() { throw CredentialStoreError("No credential store is available on this platform"); }
};
}  // namespace

std::shared_ptr<CredentialStore> MakePlatformCredentialStore(std::chrono::milliseconds) {
  return std::make_shared<MissingStore>();
}

#endif

}  // namespace kestrel
