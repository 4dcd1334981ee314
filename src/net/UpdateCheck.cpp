#include "net/UpdateCheck.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "platform/Http.h"

namespace kestrel {

namespace {
[[noreturn]] void Fail(const std::string& message, const std::string& detail) {
  log::GetLogger("UpdateDialog").Log(log::Level::Error, message, detail);
  throw VersionError(message);
}
}  // namespace

VersionInfo new_version_available(const std::string& updateServer, long timeoutSeconds) {
  const std::string retrieve = "Could not retrieve version information";
  if (updateServer.empty()) Fail(retrieve, "no update server is configured");
  std::string base = updateServer;
  while (!base.empty() && base.back() == '/') base.pop_back();
  HttpResponse reply;
  try {
    HttpRequest request;
    request.url = base + "/app/version.json";
    request.timeoutSeconds = timeoutSeconds;
    request.connectTimeoutSeconds = std::min<long>(timeoutSeconds, 10);
    request.maxBodyBytes = UPDATE_MAX_BODY;
    reply = HttpSend(request);
  } catch (const HttpError& e) {
    Fail(retrieve, std::string("HttpError: ") + e.what());
  }
  if (reply.status >= 400) Fail(retrieve, "HTTP status " + std::to_string(reply.status));

  std::string versionText;
  VersionInfo info;
  try {
    auto doc = nlohmann::json::parse(reply.body);
    if (!doc.is_object()) throw std::runtime_error("the document is not a JSON object");
    versionText = doc.at("version").get<std::string>();
    info.macos = doc.at("macos").get<std::string>();
    info.windows = doc.at("windows").get<std::string>();
  } catch (const std::exception& e) {
    Fail("Could not decode version information", e.what());
  }
  auto v = NormalizedVersion::Parse(versionText);
  if (!v) Fail("Invalid version number retrieved from server", "IrrationalVersionError: " + versionText);
  info.version = *v;
  info.newer = *v > TarnBuild::NORMAL_VERSION();
  return info;
}

}  // namespace kestrel
