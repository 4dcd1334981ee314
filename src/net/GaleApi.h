// The client of the hosting service's REST API. Blocking calls on the
// calling thread; every refusal of the service becomes a GaleError.
#pragma once
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrel {

class GaleError : public std::runtime_error {
 public:
  GaleError(long status, std::string type, std::string message);
  long status;
  std::string type;
  std::string message;
};

// What `upload` answers: everything the result dialog shows.
struct GaleUploadResult {
  std::string link;    // the app's public address
  std::string qrcode;  // "data:image/png;base64,..." of the link's QR code
  std::string manage;  // the app's page on the dashboard
  bool created = false;
  std::string app_id;
};

class GaleApi {
 public:
  // `base` is the service's address without a trailing "/"; `dashboard` the
  // base of the dashboard pages (defaults to `base`).
  explicit GaleApi(std::string base, std::optional<std::string> email = std::nullopt,
                   std::optional<std::string> password = std::nullopt, std::string dashboard = {});

  void verify(const std::string& email, const std::string& password);
  void login();
  nlohmann::json create_app(const std::string& proj_id);
  nlohmann::json get_app(const std::string& app_id);
  // The archive is streamed from disk, never read into memory.
  void upload_version(const std::string& app_id, const std::string& zipfile);
  GaleUploadResult upload(const std::string& proj_id, std::string app_id, const std::string& zipname);

  const std::optional<std::string>& access_token() const { return access_token_; }

  // Limits of every request: the connection, and a stall (nothing moving) of
  // this many seconds. There is no limit on the whole transfer.
  long connectTimeoutSeconds = 10;
  long stallSeconds = 60;

 private:
  nlohmann::json Send(const std::string& method, const std::string& path, const std::string& body, bool bearer,
                      bool wantJson);
  nlohmann::json Login(const std::string& email, const std::string& password);

  std::string base_, dashboard_;
  std::optional<std::string> email_, password_, access_token_;
};

// Turns an answer into a GaleError unless its status is below 400.
void GaleCheckError(long status, const std::string& body);

}  // namespace kestrel
