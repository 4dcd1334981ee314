// The HTTP client (libcurl behind this one file). Blocking calls; the caller
// chooses the time limit.
#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel {

// The request never got an answer (no connection, time limit, TLS failure).
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One part of a multipart form body: a field, or a file streamed from disk.
struct HttpFormPart {
  std::string name;
  std::string value;     // a field's text
  std::string filePath;  // set: the part's content is this file, read as it is sent
  std::string fileName;  // the name the receiver sees
  std::string contentType;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  long timeoutSeconds = 0;  // 0: no limit
  long connectTimeoutSeconds = 10;
  long lowSpeedSeconds = 0;         // > 0: fail when (almost) nothing arrives this long
  size_t maxBodyBytes = 0;          // 0: no limit; a longer reply body is an HttpError
  std::vector<HttpFormPart> form;   // not empty: a multipart form body (POST), `body` unused
  std::function<bool()> cancelled;  // asked while the transfer runs; true ends it (HttpError)
  bool decodeContent = false;       // ask for and undo content encodings (gzip, deflate)
  // The connection stays open for this thread's next request of the same
  // kind (many small calls to one local service).
  bool keepConnection = false;
};

struct HttpResponse {
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
};

// Throws HttpError when no answer arrived; any status is an answer.
HttpResponse HttpSend(const HttpRequest& request);

// Percent-encoding of one URL component (RFC 3986 unreserved kept).
std::string UrlEncode(const std::string& text);

}  // namespace kestrel
