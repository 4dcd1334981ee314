/*
 * Talks to the hosting service over HTTP and turns answers it cannot use into GaleError. upload
 * drives the rest: it logs in when no token is held, finds or creates the app, sends the archive
 * and builds the links for the result. Send carries the JSON calls and upload_version a multipart
 * form; the app calls carry the token that login stores.
 */
#include "net/GaleApi.h"

#include "base/StrFormat.h"
#include "net/QrCode.h"
#include "platform/Http.h"

namespace kestrel {

namespace {
constexpr const char* UNKNOWN_TYPE = "UnknownNetworkError";
constexpr const char* UNKNOWN_MESSAGE = "There was a problem contacting GaleServer.";

GaleError Unknown(long status) { return GaleError(status, UNKNOWN_TYPE, UNKNOWN_MESSAGE); }

// A missing field and one that is not a string both read as empty, which lets GaleCheckError fill
// in its own wording.
std::string TextField(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// A field the caller needs; an answer without it is the service's fault.
std::string RequiredField(const nlohmann::json& j, const char* name, long status) {
  auto it = j.find(name);
  if (it == j.end() || !(it->is_string() || it->is_number())) throw Unknown(status);
  // A number is accepted as well, so an id of 42 becomes "42".
  return it->is_string() ? it->get<std::string>() : it->dump();
}
}  // namespace

// The base class is initialised first, so the text is formatted before t and m are moved into the
// members.
GaleError::GaleError(long s, std::string t, std::string m)
    : std::runtime_error(Fmt("{} ({}): {}", t, s, m)), status(s), type(std::move(t)), message(std::move(m)) {}

void GaleCheckError(long status, const std::string& body) {
  if (status < 400) return;
  // Parsing without exceptions yields a discarded value for a body that is not JSON, such as an
  // HTML error page, and that becomes the general error.
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw Unknown(status);
  std::string type = TextField(j, "type"), message = TextField(j, "message");
  if (type.empty() && message.empty()) throw Unknown(status);
  // One of the two fields is enough; the general wording replaces just the other.
  throw GaleError(status, type.empty() ? UNKNOWN_TYPE : type, message.empty() ? UNKNOWN_MESSAGE : message);
}

GaleApi::GaleApi(std::string base, std::optional<std::string> email, std::optional<std::string> password,
                 std::string dashboard)
    : base_(std::move(base)),
      dashboard_(std::move(dashboard)),
      email_(std::move(email)),
      password_(std::move(password)) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
  // Runs after the trailing slashes are gone, so the default has none either. A dashboard given by
  // the caller is kept as it is.
  if (dashboard_.empty()) dashboard_ = base_;
}

nlohmann::json GaleApi::Send(const std::string& method, const std::string& path, const std::string& body, bool bearer,
                             bool wantJson) {
  HttpRequest r;
  r.method = method;
  r.url = base_ + path;
  r.connectTimeoutSeconds = connectTimeoutSeconds;
  r.lowSpeedSeconds = stallSeconds;
  if (method == "POST") {
    r.body = body;
    r.headers.emplace_back("Content-Type", "application/json");
  }
  if (bearer) r.headers.emplace_back("Authorization", "Bearer " + access_token_.value_or(""));
  HttpResponse a = HttpSend(r);
  GaleCheckError(a.status, a.body);
  // Redirects are not followed: only a 2xx answer is the service's record.
  if (a.status < 200 || a.status >= 300) throw Unknown(a.status);
  if (!wantJson) return nullptr;
  nlohmann::json j = nlohmann::json::parse(a.body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw Unknown(a.status);
  return j;
}

nlohmann::json GaleApi::Login(const std::string& email, const std::string& password) {
  nlohmann::json body = {{"grant_type", "password"}, {"username", email}, {"password", password}};
  return Send("POST", "/api/auth/login", body.dump(), false, true);
}

// Tries the given credentials and drops the answer: a refusal throws, and the stored token stays
// as it was.
void GaleApi::verify(const std::string& email, const std::string& password) { Login(email, password); }

void GaleApi::login() {
  nlohmann::json j = Login(email_.value_or(""), password_.value_or(""));
  access_token_ = RequiredField(j, "access_token", 200);
}

nlohmann::json GaleApi::create_app(const std::string& proj_id) {
  return Send("POST", "/api/app", nlohmann::json{{"suggestion", proj_id}}.dump(), true, true);
}

nlohmann::json GaleApi::get_app(const std::string& app_id) {
  return Send("GET", "/api/app/" + UrlEncode(app_id), {}, true, true);
}

// Does not go through Send, which takes its body as a string: here the form names a file instead.
void GaleApi::upload_version(const std::string& app_id, const std::string& zipfile) {
  HttpRequest r;
  r.method = "POST";
  r.url = base_ + "/api/app/" + UrlEncode(app_id) + "/version";
  r.connectTimeoutSeconds = connectTimeoutSeconds;
  r.lowSpeedSeconds = stallSeconds;
  r.headers.emplace_back("Authorization", "Bearer " + access_token_.value_or(""));
  r.form.push_back({"file", {}, zipfile, "app.zip", "application/zip"});
  HttpResponse a = HttpSend(r);
  GaleCheckError(a.status, a.body);
  if (a.status < 200 || a.status >= 300) throw Unknown(a.status);
}

GaleUploadResult GaleApi::upload(const std::string& proj_id, std::string app_id, const std::string& zipname) {
  GaleUploadResult result;
  // A token from an earlier login is used again.
  if (!access_token_) login();
  nlohmann::json record;
  if (!app_id.empty()) {
    try {
      record = get_app(app_id);
    } catch (const GaleError& e) {
      // 404 means the service no longer knows the app, so clearing the id leads to a new one
      // below. Other errors go to the caller, so that a passing failure does not create a second
      // app.
      if (e.status != 404) throw;
      app_id.clear();
    }
  }
  if (app_id.empty()) {
    record = create_app(proj_id);
    app_id = RequiredField(record, "id", 200);
    result.created = true;
  }
  upload_version(app_id, zipname);
  // The address comes from the record fetched or created above, not from the answer to the upload.
  result.link = RequiredField(record, "url", 200);
  result.qrcode = QrPngDataUrl(result.link);
  result.manage = dashboard_ + "/#/app/" + app_id;
  result.app_id = app_id;
  return result;
}

}  // namespace kestrel
