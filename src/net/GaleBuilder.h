// The native build service: its build description, its token, the
// submission worker and the helpers of its status page. No wx here.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/HtmlEscape.h"

namespace kestrel {

// galebuilder.json: keys sorted, two-blank indent, non-ASCII as \u escapes.
std::string GaleBuilderJsonText(const nlohmann::json& description);

// The description of a build from the page's values. `googlePlayKeyInside`
// tells whether the page's googlePlayKey names a file inside the build folder.
nlohmann::json GaleBuilderDescription(const nlohmann::ordered_json& page, const std::string& clientVersion,
                                      bool googlePlayKeyInside);

// What the build token says and how it is signed.
struct GaleBuilderTokenClaims {
  std::string secret;  // the shared signing key
  std::string installId;
  std::string issuer;      // the maker's web address
  std::string api;         // the build service's API address
  std::string web;         // the build service's web address (names the e-mail claim)
  std::string mailDomain;  // the maker's mail domain
  bool beta = false;
};
// A JSON Web Token (HS256) valid for 60 minutes from `now`.
std::string createToken(const GaleBuilderTokenClaims& claims,
                        std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Limits of the build service's calls: connection and stall, in seconds.
struct GaleBuilderLimits {
  long authenticate = 30;
  long submit = 300;
};

using GaleBuilderPost = std::function<void(int status, const std::string& value)>;

// A token from the authenticate call, "" without a colon in the credentials
// (nothing is sent) or when the call fails (reported through `post` as -1).
std::string getTokenUsingCredentials(const std::string& api, const std::string& credentials,
                                     const GaleBuilderPost& post, long limitSeconds = 30,
                                     const std::function<bool()>& cancelled = {});

// One submission on its own thread: authenticate (or the build token),
// submit, delete the archive, report through `post` (status 202 or -1).
// At most one runs at a time; CancelAll ends it at shut-down.
class GaleBuilderThread {
 public:
  struct Job {
    std::string api;
    std::string zipPath;
    std::string platform;
    std::string credentials;
    std::string beta;  // "1" or ""
    GaleBuilderTokenClaims claims;
    GaleBuilderLimits limits;
    GaleBuilderPost post;
  };
  // False, and nothing started, while another submission is under way.
  static bool Start(Job job);
  static bool Busy();
  // Waits for a running submission to end by itself.
  static void Wait();
  // Ends a running submission (its transfer stops at once) and waits for it.
  static void CancelAll();
  // The bearer token of the latest submission ("" before the first).
  static std::string Token();
  static void SetTokenForTest(const std::string& token);

 private:
  static void Run(const Job& job, const std::atomic<bool>& cancelled);
};

// ---- the status window's rules

// "Galebuilder.%Y-%m-%d %H-%M-%S.log" of the build's time (local).
std::string GaleBuilderLogName(double timestamp);
// The build's time as "%Y-%m-%d %H:%M:%S" (local).
std::string GaleBuilderTime(double timestamp);
// The 36 characters after the host name and its "/" in the log address.
std::string GaleBuilderBuildId(const std::string& logUrl);
// "Android" for ".apk", "iOS" for ".ipa", else "".
std::string GaleBuilderPlatform(const std::string& appUrl);
// The text after the last "/".
std::string LastUrlPart(const std::string& url);
// Pieces of `size` code points joined by line feeds; the last holds the rest.
std::string CutIntoPieces(const std::string& text, size_t size = 60);
// The name from content-disposition "attachment; filename*=UTF-8''...",
// percent-decoded, its last path part; else `fallback`. "", "." and ".."
// are never answered: they become `fallback`.
std::string get_default_file(const std::map<std::string, std::string>& headers, const std::string& fallback);

}  // namespace kestrel
