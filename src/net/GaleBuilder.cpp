/*
 * Submits an app archive to the build service on a background thread, and provides the texts, ids
 * and file names around a build. Start hands a job to the single process-wide Worker; Run obtains
 * a token from the service or signs one itself, stores it and sends the archive. Results go back
 * through job.post, called on the worker thread. Cancelling sets a flag that is handed to the HTTP
 * requests and checked before each post.
 */
#include "net/GaleBuilder.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "base/Digest.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "platform/Http.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("GaleBuilder"); }

// Missing and null read as empty; a value that is not a string gives its JSON text, so true
// becomes "true".
std::string Text(const nlohmann::ordered_json& page, const char* name) {
  auto it = page.find(name);
  if (it == page.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// The URL-safe alphabet without padding, as a JWT needs it: the bytes FB FF encode to "+/8=" and
// leave here as "-_8".
std::string Base64Url(std::string_view bytes) {
  std::string s = Base64Encode(bytes);
  for (char& ch : s) {
    if (ch == '+') ch = '-';
    else if (ch == '/') ch = '_';
  }
  while (!s.empty() && s.back() == '=') s.pop_back();
  return s;
}

// Both sides are encoded, so a "&" or "=" inside a secret cannot split the form body.
std::string FormField(const std::string& name, const std::string& value) { return UrlEncode(name) + "=" + UrlEncode(value); }

// The one submission under way, and the token of the latest.
struct Worker {
  // Guards thread and token. The two flags are atomic because Busy and the running job read them
  // without the lock.
  std::mutex lock;
  std::thread thread;
  std::atomic<bool> busy{false};
  std::atomic<bool> cancelled{false};
  std::string token;
};
Worker& TheWorker() {
  // A std::thread must be joined before it is destroyed, even when its work has ended, or the
  // program terminates. Wait or CancelAll therefore has to run before exit if a job was started.
  static Worker w;
  return w;
}

std::string LocalTime(double timestamp, const char* format) {
  // Fractions of a second are dropped. localtime_r fills our own tm, so a call on another thread
  // cannot overwrite it.
  const std::time_t t = static_cast<std::time_t>(timestamp);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}
}  // namespace

std::string GaleBuilderJsonText(const nlohmann::json& description) {
  // nlohmann::json keeps its keys sorted; ensure_ascii writes \u escapes.
  return description.dump(2, ' ', true);
}

nlohmann::json GaleBuilderDescription(const nlohmann::ordered_json& page, const std::string& clientVersion,
                                      bool googlePlayKeyInside) {
  nlohmann::json d;
  for (const char* key : {"androidAlias", "androidAliasPassword", "androidKeystore", "androidKeystorePassword",
                          "androidPackageType", "googlePlayTrack", "iosDevP12", "iosDevP12Password", "iosDevelopment",
                          "iosDistP12", "iosDistP12Password", "iosDistribution", "iosPackageType", "platform",
                          "release", "verbose"})
    d[key] = Text(page, key);
  const std::string version = Text(page, "androidSigningVersion");
  const auto number = ParseWholeNumberAfterBlanks(version);
  if (!number) throw std::invalid_argument("androidSigningVersion is not a whole number: " + version);
  // Stored as a JSON number, unlike the settings above, which are all text.
  d["androidSigningVersion"] = *number;
  if (Text(page, "release") == "release") {
    d["appStoreConnectAccount"] = Text(page, "itunesAccount");
    d["appStoreConnectAppPassword"] = Text(page, "itunesAppPassword");
  }
  d["client"] = "Kestrel";
  d["clientVersion"] = clientVersion;
  // The key is present either way and is empty when it is not to be included, whereas the App
  // Store fields exist only for a release.
  d["googlePlayKey"] = googlePlayKeyInside ? Text(page, "googlePlayKey") : std::string();
  return d;
}

std::string createToken(const GaleBuilderTokenClaims& c, std::chrono::system_clock::time_point now) {
  // The token is valid for 3600 seconds from now.
  const long exp = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() + 60 * 60;
  nlohmann::ordered_json claims;
  claims["alg"] = "HS256";
  claims["sub"] = "kestrel|" + c.installId;
  claims["iss"] = c.issuer + "/";
  claims["aud"] = c.api + "/";
  claims[c.web + "/email"] = c.installId + "@" + c.mailDomain;
  claims["exp"] = exp;
  if (c.beta) claims["permissions"] = {"write:queue:beta"};
  const nlohmann::ordered_json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  // The signature covers the encoded text "header.claims", exactly the characters that are sent,
  // so both parts must be final before signing.
  const std::string signing = Base64Url(header.dump()) + "." + Base64Url(claims.dump());
  return signing + "." + Base64Url(HmacSha256(c.secret, signing));
}

std::string getTokenUsingCredentials(const std::string& api, const std::string& credentials, const GaleBuilderPost& post,
                                     long limitSeconds, const std::function<bool()>& cancelled) {
  const size_t colon = credentials.find(':');
  // Without a colon there are no credentials to try: nothing is posted, and the empty result makes
  // Run sign its own token.
  if (colon == std::string::npos) return {};
  const std::string id = credentials.substr(0, colon);
  // The secret ends at a second colon, so "a:b:c" gives the id "a" and the secret "b".
  const size_t end = credentials.find(':', colon + 1);
  const std::string secret = credentials.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
  std::string error;
  try {
    HttpRequest r;
    r.method = "POST";
    r.url = api + "/v1/authenticate/";
    r.connectTimeoutSeconds = limitSeconds;
    r.lowSpeedSeconds = limitSeconds;
    r.cancelled = cancelled;
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    r.body = FormField("client_id", id) + "&" + FormField("client_secret", secret) + "&" +
             FormField("grant_type", "client_credentials");
    HttpResponse a = HttpSend(r);
    if (a.status < 400) {
      nlohmann::json j = nlohmann::json::parse(a.body, nullptr, false);
      if (j.is_object() && j.contains("access_token") && j["access_token"].is_string())
        return j["access_token"].get<std::string>();
      error = "the answer holds no access token";
    } else {
      error = "HTTP status " + std::to_string(a.status);
    }
  } catch (const HttpError& e) {
    error = e.what();
  }
  Log().Error("Could not authenticate API Credentials: " + error);
  // The empty result does not end the job. Run goes on with its own token, so this -1 may be
  // followed by a second post.
  if (post && !(cancelled && cancelled())) post(-1, "Could not authenticate API Credentials: " + error);
  return {};
}

bool GaleBuilderThread::Start(Job job) {
  Worker& w = TheWorker();
  std::lock_guard<std::mutex> g(w.lock);
  // On false the job was not taken and its archive is left in place.
  if (w.busy) return false;
  // Assigning to a thread that is still joinable would terminate the program. busy is cleared as
  // the worker's last step, so this join is short.
  if (w.thread.joinable()) w.thread.join();  // the last one has ended
  // Set before the thread exists, so that Busy is already true when Start returns and a second
  // Start is turned away.
  w.busy = true;
  w.cancelled = false;
  w.thread = std::thread([job = std::move(job), &w] {
    log::GuardThread("GaleBuilderThread", [&] { Run(job, w.cancelled); });
    std::error_code ec;
    // Run removes the archive on its own paths too. Removing a file that is already gone is no
    // error, so the repeat does no harm.
    fs::remove(job.zipPath, ec);
    // Cleared last, so a new job cannot start while this one is still removing its archive.
    w.busy = false;
  });
  return true;
}

bool GaleBuilderThread::Busy() { return TheWorker().busy; }

void GaleBuilderThread::Wait() {
  Worker& w = TheWorker();
  std::thread running;
  {
    std::lock_guard<std::mutex> g(w.lock);
    // Moving the handle out leaves nothing to join for a later Wait or CancelAll, so no thread is
    // joined twice.
    running = std::move(w.thread);
  }
  if (running.joinable()) running.join();
}

void GaleBuilderThread::CancelAll() {
  Worker& w = TheWorker();
  std::thread running;
  {
    std::lock_guard<std::mutex> g(w.lock);
    // Set under the lock that Start holds while clearing it, so the two cannot interleave. It
    // stays set until the next Start.
    w.cancelled = true;
    running = std::move(w.thread);
  }
  // Joined outside the lock: the worker takes it to store its token.
  if (running.joinable()) running.join();
}

std::string GaleBuilderThread::Token() {
  Worker& w = TheWorker();
  std::lock_guard<std::mutex> g(w.lock);
  return w.token;
}

void GaleBuilderThread::SetTokenForTest(const std::string& token) {
  Worker& w = TheWorker();
  std::lock_guard<std::mutex> g(w.lock);
  w.token = token;
}

void GaleBuilderThread::Run(const Job& job, const std::atomic<bool>& cancelled) {
  const std::function<bool()> stop = [&cancelled] { return cancelled.load(); };
  auto post = [&](int status, const std::string& value) {
    // The flag is tested at each post, because a cancel can come at any point of the run.
    if (!cancelled && job.post) job.post(status, value);
  };
  std::string token = getTokenUsingCredentials(job.api, job.credentials, post, job.limits.authenticate, stop);
  if (token.empty()) {
    // These four settings go into a token of our own. If one is empty the job ends here with -1
    // and nothing is submitted.
    if (job.claims.secret.empty() || job.claims.issuer.empty() || job.claims.mailDomain.empty() ||
        job.claims.web.empty()) {
      std::error_code ec;
      fs::remove(job.zipPath, ec);
      post(-1, "The build service did not accept the credentials, and no token of our own can be signed: one of the "
               "settings build_GaleBuilderSharedSecret, helpWebsite and galeBuilderWeb is empty.");
      return;
    }
    GaleBuilderTokenClaims claims = job.claims;
    // Replaces whatever the caller set in claims.beta; only the text "1" asks for the beta
    // permission.
    claims.beta = job.beta == "1";
    token = createToken(claims);
  }
  {
    Worker& w = TheWorker();
    std::lock_guard<std::mutex> g(w.lock);
    // Stored before the submission, so Token() already returns it while the archive is being sent.
    w.token = token;
  }
  HttpResponse a;
  try {
    HttpRequest r;
    r.method = "POST";
    r.url = job.api + "/v1/app/";
    r.connectTimeoutSeconds = job.limits.submit;
    r.lowSpeedSeconds = job.limits.submit;
    r.cancelled = stop;
    r.headers.emplace_back("Authorization", "Bearer " + token);
    r.form.push_back({"app", {}, job.zipPath, "app.zip", "application/zip"});
    r.form.push_back({"platform", job.platform, {}, {}, {}});
    r.form.push_back({"beta", job.beta, {}, {}, {}});
    a = HttpSend(r);
  } catch (const HttpError& e) {
    std::error_code ec;
    fs::remove(job.zipPath, ec);
    Log().Error(std::string("Could not connect to GaleBuilder server: ") + e.what());
    post(-1, std::string("Could not connect to GaleBuilder server: ") + e.what());
    return;
  }
  std::error_code ec;
  // The archive goes whatever the status, so another attempt after a refusal needs a new one.
  fs::remove(job.zipPath, ec);
  Log().Error("GaleBuilderThread after return. " + std::to_string(a.status) + " " + a.body);
  // Only 202 counts as accepted; even a 200 is posted as -1 with the status and body in the text.
  if (a.status == 202) post(202, a.body);
  else post(-1, "Build failed: " + std::to_string(a.status) + " " + a.body);
}

// The time is written with dashes because Windows does not allow colons in file names.
std::string GaleBuilderLogName(double timestamp) { return "Galebuilder." + LocalTime(timestamp, "%Y-%m-%d %H-%M-%S") + ".log"; }

std::string GaleBuilderTime(double timestamp) { return LocalTime(timestamp, "%Y-%m-%d %H:%M:%S"); }

std::string GaleBuilderBuildId(const std::string& logUrl) {
  size_t start = logUrl.find("://");
  // Skips the scheme, if there is one, so that the next slash is the one after the host.
  start = start == std::string::npos ? 0 : start + 3;
  const size_t slash = logUrl.find('/', start);
  if (slash == std::string::npos) return {};
  // Takes up to 36 characters; a shorter path gives what it has, and a longer one is cut.
  return logUrl.substr(slash + 1, 36);
}

std::string GaleBuilderPlatform(const std::string& appUrl) {
  auto ends = [&](const char* s) {
    const std::string e = s;
    // The length is tested first, because for a shorter appUrl the unsigned subtraction would
    // wrap. The match is case-sensitive, so ".APK" is not recognised.
    return appUrl.size() >= e.size() && appUrl.compare(appUrl.size() - e.size(), e.size(), e) == 0;
  };
  if (ends(".apk")) return "Android";
  if (ends(".ipa")) return "iOS";
  return {};
}

std::string LastUrlPart(const std::string& url) {
  const size_t slash = url.rfind('/');
  // A URL that ends in a slash gives an empty string.
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

std::string CutIntoPieces(const std::string& text, size_t size) {
  std::string out;
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how long a UTF-8 character is: C3 >> 5 is 6, so two bytes; E2 >> 4 is
    // 14, so three; F0 >> 3 is 30, so four. A stray byte counts as one character.
    size_t len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    // The break goes in only when another character follows, so "abcdef" in threes gives "abc", a
    // line break and "def", with none at the end.
    if (count == size) {
      out += '\n';
      count = 0;
    }
    // append stops at the end of the text, so a character cut short there is copied as far as it
    // goes.
    out.append(text, i, len);
    ++count;
    i += len;
  }
  return out;
}

std::string get_default_file(const std::map<std::string, std::string>& headers, const std::string& fallback) {
  static const std::string marker = "attachment; filename*=UTF-8''";
  for (const auto& [name, value] : headers) {
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower != "content-disposition") continue;
    const size_t at = value.find(marker);
    if (at == std::string::npos) break;
    std::string rest = value.substr(0, at) + value.substr(at + marker.size());
    std::string decoded;
    for (size_t i = 0; i < rest.size(); ++i) {
      // Decodes "%20" to a blank; a "%" without two hex digits after it is kept as it is.
      if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
        decoded += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += rest[i];
      }
    }
    // Cut after decoding, so that an encoded separator counts as well: "..%2Fx.apk" gives "x.apk".
    const size_t cut = decoded.find_last_of("/\\");
    std::string last = cut == std::string::npos ? decoded : decoded.substr(cut + 1);
    // None of these can serve as a file name, so the caller's fallback is used.
    if (last.empty() || last == "." || last == ".." || last.find('\0') != std::string::npos) return fallback;
    return last;
  }
  return fallback;
}

}  // namespace kestrel
