/*
 * Fetches a small JSON document from the update server and compares its version with this build's.
 * The steps run in a fixed order: address, request, status, decoding, comparison. Whichever step
 * fails ends in Fail, so callers handle a single exception type.
 */
#include "dialogs/UpdateCheck.h"

#include <nlohmann/json.hpp>

#include "core/base/TarnBuild.h"
#include "core/base/TarnLog.h"
#include "core/base/Version.h"
#include "model/net/Http.h"

namespace kestrel {

namespace {
// `detail` goes only to the log; the exception carries just `message`.
[[noreturn]] void Fail(const std::string& message, const std::string& detail) {
  log::GetLogger("UpdateDialog").Log(log::Level::Error, message, detail);
  throw VersionError(message);
}
}  // namespace

VersionInfo new_version_available(const std::string& updateServer, long timeoutSeconds) {
  const std::string retrieve = "Could not retrieve version information";
  if (updateServer.empty()) Fail(retrieve, "no update server is configured");
  // Trailing slashes are cut so that "host//" still gives "host/app/version.json".
  std::string base = updateServer;
  while (!base.empty() && base.back() == '/') base.pop_back();
  HttpResponse reply;
  try {
    HttpRequest request;
    request.url = base + "/app/version.json";
    request.timeoutSeconds = timeoutSeconds;
    reply = HttpSend(request);
  } catch (const HttpError& e) {
    Fail(retrieve, std::string("HttpError: ") + e.what());
  }
  if (reply.status < 200 || reply.status >= 300) Fail(retrieve, "HTTP status " + std::to_string(reply.status));

  VersionInfo info;
  try {
    // at() throws on a missing key and get() on a non-string value, so a document without either
    // download entry is rejected too.
    auto doc = nlohmann::json::parse(reply.body);
    info.version = doc.at("version").get<std::string>();
    info.macos = doc.at("macos").get<std::string>();
    info.windows = doc.at("windows").get<std::string>();
  } catch (const std::exception& e) {
    Fail("Could not decode version information", e.what());
  }
  auto v = NormalizedVersion::Parse(info.version);
  if (!v) Fail("Invalid version number retrieved from server", info.version);
  // Strictly greater: an equal version is not newer.
  info.newer = *v > TarnBuild::NORMAL_VERSION();
  return info;
}

}  // namespace kestrel
