/*
 * Sends one blocking HTTP request through libcurl and returns status, headers and body. HttpSend
 * sets up a handle, the callbacks collect the reply into its local response object, and failures
 * of the transfer become HttpError. An HTTP error status such as 404 is no failure and comes back
 * in the response, as does a redirect, which is not followed.
 */
#include "model/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace kestrel {

namespace {
// libcurl needs its global set-up before any handle is used, and call_once keeps threads from
// running it at the same time.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct BodySink {
  std::string* body;
  size_t limit;
  bool tooLong = false;
};

size_t WriteBody(char* p, size_t size, size_t n, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  // A limit of 0 means none. With a limit of 100 and 90 bytes held, a chunk of 20 is refused
  // whole, while one of 10 still fits.
  if (sink->limit && sink->body->size() + size * n > sink->limit) {
    sink->tooLong = true;
    return 0;  // ends the transfer
  }
  sink->body->append(p, size * n);
  return size * n;
}

size_t WriteHeader(char* p, size_t size, size_t n, void* user) {
  std::string line(p, size * n);
  auto colon = line.find(':');
  // The status line and the blank line that ends the headers have no colon and are passed over.
  // "Content-Type: text/html" is stored as content-type with text/html; a repeated name keeps its
  // last value.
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
// Called by libcurl during the transfer; the pointer is to the request's own cancelled function,
// which outlives the blocking call.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<const std::function<bool()>*>(user);
  return (*cancelled)() ? 1 : 0;  // non-zero aborts the transfer
}
// A handle per thread whose connections outlive the request: reset between
// requests, which keeps its open connections.
struct KeptHandle {
  CURL* handle = nullptr;
  ~KeptHandle() {
    if (handle) curl_easy_cleanup(handle);
  }
};

// With keep, the caller must not clean the handle up: KeptHandle does so when the thread ends. The
// reset drops the last request's options, among them pointers to data that no longer exists.
CURL* Handle(bool keep) {
  if (!keep) return curl_easy_init();
  thread_local KeptHandle kept;
  if (kept.handle) curl_easy_reset(kept.handle);
  else kept.handle = curl_easy_init();
  return kept.handle;
}
}  // namespace

HttpResponse HttpSend(const HttpRequest& req) {
  GlobalInit();
  CURL* c = Handle(req.keepConnection);
  if (!c) throw HttpError("cannot make an HTTP request");
  HttpResponse resp;
  curl_slist* hs = nullptr;
  for (const auto& [k, v] : req.headers) hs = curl_slist_append(hs, (k + ": " + v).c_str());
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // libcurl can speak many other protocols, file among them; a URL with such a scheme now fails.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, hs);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  BodySink sink{&resp.body, req.maxBodyBytes};
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &resp.headers);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, req.timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, req.connectTimeoutSeconds);
  // Ends a transfer that stays below 1 byte per second for this many seconds, apart from the total
  // time limit.
  if (req.lowSpeedSeconds > 0) {
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, req.lowSpeedSeconds);
  }
  if (req.cancelled) {
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &req.cancelled);
    // libcurl calls the progress function only once this switch is off.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }
  if (req.decodeContent) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_mime* mime = nullptr;
  // A form decides the request by itself: it is sent as a multipart POST, and the method and body
  // fields are not looked at.
  if (!req.form.empty()) {
    mime = curl_mime_init(c);
    for (const auto& part : req.form) {
      curl_mimepart* mp = curl_mime_addpart(mime);
      curl_mime_name(mp, part.name.c_str());
      if (!part.filePath.empty()) {
        if (curl_mime_filedata(mp, part.filePath.c_str()) != CURLE_OK) {
          // Nothing here is released automatically, so this early exit frees the form, the headers
          // and an unkept handle by hand.
          curl_mime_free(mime);
          curl_slist_free_all(hs);
          if (!req.keepConnection) curl_easy_cleanup(c);
          throw HttpError("cannot read " + part.filePath);
        }
        // Replaces the name that curl_mime_filedata takes from the local path.
        curl_mime_filename(mp, part.fileName.c_str());
      } else {
        curl_mime_data(mp, part.value.data(), part.value.size());
      }
      if (!part.contentType.empty()) curl_mime_type(mp, part.contentType.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
  } else if (req.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    // Changes only the verb: a PUT is set up like a POST but announced as PUT.
    if (req.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy this body, so it must live until the transfer ends. The explicit size
    // lets it contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  }
  CURLcode rc = curl_easy_perform(c);
  // Must be read before the handle is cleaned up.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resp.status);
  curl_slist_free_all(hs);
  if (!req.keepConnection) curl_easy_cleanup(c);
  curl_mime_free(mime);
  // Tested before the result code, because refusing a chunk also makes libcurl report a write
  // error, which would hide the real reason.
  if (sink.tooLong) throw HttpError("the reply is longer than " + std::to_string(req.maxBodyBytes) + " bytes");
  if (rc != CURLE_OK) throw HttpError(curl_easy_strerror(rc));
  return resp;
}

std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    // ASCII only: the process locale must not change what counts as a letter.
    if ((ch < 128 && std::isalnum(ch)) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      // Works byte by byte on the UTF-8 text: a space becomes %20 and é, the bytes C3 A9, becomes
      // %C3%A9.
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace kestrel
