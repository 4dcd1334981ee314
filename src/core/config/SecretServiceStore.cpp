// libsecret (the Secret Service over D-Bus) behind the CredentialStore
// interface; the only file that includes it.
#include "core/config/CredentialStore.h"

#if defined(__linux__)
#include <libsecret/secret.h>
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

[[noreturn]] void Fail(GError* error, const char* what) {
  std::string reason = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  throw CredentialStoreError(std::string(what) + ": " + reason);
}

class SecretServiceStore : public CredentialStore {
 public:
  std::optional<std::string> Get(const std::string& application, const std::string& key) override {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "application", application.c_str(),
                                                "key", key.c_str(), nullptr);
    if (error) Fail(error, "The credential store could not be read");
    if (!secret) return std::nullopt;
    std::string out(secret);
    secret_password_free(secret);
    return out;
  }

  void Set(const std::string& application, const std::string& key, const std::string& secret) override {
    GError* error = nullptr;
    std::string label = application + ": " + key;
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                             nullptr, &error, "application", application.c_str(), "key",
                                             key.c_str(), nullptr);
    if (error || !ok) Fail(error, "The credential store did not take the value");
  }

  void Delete(const std::string& application, const std::string& key) override {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "application", application.c_str(), "key", key.c_str(),
                               nullptr);
    if (error) Fail(error, "The credential store could not remove the value");
  }
};

}  // namespace

std::shared_ptr<CredentialStore> MakePlatformCredentialStore() { return std::make_shared<SecretServiceStore>(); }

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

std::shared_ptr<CredentialStore> MakePlatformCredentialStore() { return std::make_shared<MissingStore>(); }

#endif

}  // namespace kestrel
