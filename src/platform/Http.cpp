/*
 * Sends one blocking HTTP request through libcurl and returns the status, headers and body, and
 * percent-encodes URL components. HttpSend takes the function table from Curl() and a handle from
 * Handle(), sets the options, runs the transfer and frees what it allocated before it reports an
 * error. During the transfer libcurl calls back into WriteBody, WriteHeader and Progress, which
 * work on objects in HttpSend's frame or in the caller's request. The function table is shared by
 * the whole process, while a kept handle belongs to one thread.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#ifdef KESTREL_OPEN_CURL
#include "platform/LateLibrary.h"
#endif

namespace kestrel {

namespace {
// The libcurl functions this file calls, without their curl_ prefix.
// clang-format off
#define KESTREL_CURL_FUNCTIONS(X) \
  X(global_init) X(easy_init) X(easy_reset) X(easy_cleanup) \
  X(easy_setopt) X(easy_getinfo) X(easy_perform) X(easy_strerror) \
  X(slist_append) X(slist_free_all) X(mime_init) X(mime_addpart) \
  X(mime_name) X(mime_filedata) X(mime_filename) X(mime_data) \
  X(mime_type) X(mime_free)
// clang-format on

struct CurlApi {
// The pointer types come from libcurl's own declarations, so they cannot disagree with its header.
#define X(name) decltype(&::curl_##name) name = nullptr;
  KESTREL_CURL_FUNCTIONS(X)
#undef X
  std::string error;  // why the library is unusable
};

// On Linux libcurl is opened on the first request: a process that never
// makes one does not map it and its TLS, LDAP and RTMP libraries.
CurlApi LoadCurl() {
  CurlApi api;
#ifdef KESTREL_OPEN_CURL
  LateLibrary lib("libcurl.so.4", "network");
// Once a lookup fails, Find returns null for the rest, so one check after the whole list is enough
// and the first error survives.
#define X(name) api.name = reinterpret_cast<decltype(api.name)>(lib.Find("curl_" #name));
  KESTREL_CURL_FUNCTIONS(X)
#undef X
  if (!lib.ok()) {
    api.error = lib.error();
    return api;
  }
#else
#define X(name) api.name = &::curl_##name;
  KESTREL_CURL_FUNCTIONS(X)
#undef X
#endif
  api.global_init(CURL_GLOBAL_DEFAULT);
  return api;
}

// Loaded once, on first use; throws HttpError when libcurl is unusable.
const CurlApi& Curl() {
  // A failed load is remembered as well: later calls throw the same error without another try.
  static const CurlApi api = LoadCurl();
  if (!api.error.empty()) throw HttpError(api.error);
  return api;
}

struct BodySink {
  std::string* body;
  size_t limit;
  bool tooLong = false;
};

size_t WriteBody(char* p, size_t size, size_t n, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  // With a limit of 10 and 8 bytes held, a chunk of 3 is refused whole (11 > 10), while a chunk of
  // 2 still fits.
  if (sink->limit && sink->body->size() + size * n > sink->limit) {
    // libcurl reports the refused chunk as a plain write error; this flag lets HttpSend name the
    // real cause.
    sink->tooLong = true;
    return 0;  // ends the transfer
  }
  sink->body->append(p, size * n);
  return size * n;
}

// Gets one header line per call, not null-terminated. "Content-Type: text/html\r\n" is stored as
// "content-type" with "text/html"; a line without a colon is skipped, and a repeated name keeps
// the last value.
size_t WriteHeader(char* p, size_t size, size_t n, void* user) {
  std::string line(p, size * n);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    auto b = value.find_first_not_of(" \t");
    auto e = value.find_last_not_of(" \t\r\n");
    value = b == std::string::npos ? "" : value.substr(b, e - b + 1);
    (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
  }
  return size * n;
}
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<const std::function<bool()>*>(user);
  return (*cancelled)() ? 1 : 0;  // non-zero aborts the transfer
}
// A handle per thread whose connections outlive the request: reset between
// requests, which keeps its open connections.
struct KeptHandle {
  CURL* handle = nullptr;
  // Runs when the thread ends. A handle exists only after Curl() has succeeded, so the call cannot
  // throw here.
  ~KeptHandle() {
    if (handle) Curl().easy_cleanup(handle);
  }
};

// Without `keep` the caller owns the handle and must clean it up; with it the thread does, and the
// caller must not.
CURL* Handle(const CurlApi& curl, bool keep) {
  if (!keep) return curl.easy_init();
  thread_local KeptHandle kept;
  // The reset also drops the last request's pointers, which led to objects that are gone by now.
  if (kept.handle)
    curl.easy_reset(kept.handle);
  else
    kept.handle = curl.easy_init();
  return kept.handle;
}
}  // namespace

HttpResponse HttpSend(const HttpRequest& req) {
  const CurlApi& curl = Curl();
  CURL* c = Handle(curl, req.keepConnection);
  if (!c) throw HttpError("cannot make an HTTP request");
  HttpResponse resp;
  curl_slist* hs = nullptr;
  for (const auto& [k, v] : req.headers) hs = curl.slist_append(hs, (k + ": " + v).c_str());
  curl.easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(c, CURLOPT_HTTPHEADER, hs);
  curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  BodySink sink{&resp.body, req.maxBodyBytes};
  curl.easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl.easy_setopt(c, CURLOPT_HEADERDATA, &resp.headers);
  curl.easy_setopt(c, CURLOPT_TIMEOUT, req.timeoutSeconds);
  curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, req.connectTimeoutSeconds);
  if (req.lowSpeedSeconds > 0) {
    curl.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, req.lowSpeedSeconds);
  }
  if (req.cancelled) {
    curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl.easy_setopt(c, CURLOPT_XFERINFODATA, &req.cancelled);
    // libcurl leaves the progress callback uncalled unless this is switched off.
    curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }
  if (req.decodeContent) curl.easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_mime* mime = nullptr;
  if (!req.form.empty()) {
    mime = curl.mime_init(c);
    for (const auto& part : req.form) {
      curl_mimepart* mp = curl.mime_addpart(mime);
      curl.mime_name(mp, part.name.c_str());
      if (!part.filePath.empty()) {
        if (curl.mime_filedata(mp, part.filePath.c_str()) != CURLE_OK) {
          curl.mime_free(mime);
          curl.slist_free_all(hs);
          if (!req.keepConnection) curl.easy_cleanup(c);
          throw HttpError("cannot read " + part.filePath);
        }
        // Must follow mime_filedata, which sets the part's file name from the path.
        curl.mime_filename(mp, part.fileName.c_str());
      } else {
        curl.mime_data(mp, part.value.data(), part.value.size());
      }
      if (!part.contentType.empty()) curl.mime_type(mp, part.contentType.c_str());
    }
    curl.easy_setopt(c, CURLOPT_MIMEPOST, mime);
  } else if (req.method == "GET") {
    curl.easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    // This replaces only the verb; the POST options below still send the body, so a PUT carries
    // its data.
    if (req.method != "POST") curl.easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    curl.easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy the body; `req` keeps it alive until easy_perform returns.
    curl.easy_setopt(c, CURLOPT_POSTFIELDS, req.body.data());
    // The explicit size lets the body hold zero bytes. easy_setopt is variadic, so the cast must
    // give the exact type.
    curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  }
  CURLcode rc = curl.easy_perform(c);
  curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resp.status);
  curl.slist_free_all(hs);
  if (!req.keepConnection) curl.easy_cleanup(c);
  curl.mime_free(mime);
  // Checked before `rc`, which is an error too in this case.
  if (sink.tooLong) throw HttpError("the reply is longer than " + std::to_string(req.maxBodyBytes) + " bytes");
  if (rc != CURLE_OK) throw HttpError(curl.easy_strerror(rc));
  return resp;
}

std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works on bytes, so a UTF-8 "é" (C3 A9) becomes "%C3%A9".
  for (unsigned char ch : text) {
    // ASCII only: the process locale must not change what counts as a letter.
    if ((ch < 128 && std::isalnum(ch)) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace kestrel
