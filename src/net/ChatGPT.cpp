/*
 * Holds a conversation with a chat completion service over HTTP and turns Markdown into HTML for
 * display. The history is the shared state: the constructor seeds it, context() adds to it, and
 * ask() sends the whole of it with each question, so earlier answers shape later ones. A failed
 * request comes back as ordinary text in place of an answer, after the key is masked and the
 * question is taken out of the history. Rendering is separate and uses the local tool service,
 * with escaped plain text as the fallback.
 */
#include "net/ChatGPT.h"

#include <nlohmann/json.hpp>

#include "base/TarnLog.h"
#include "net/Text.h"
#include "platform/Http.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("ChatGPT"); }

// The service may quote a part of the key back; no trace of it leaves here.
std::string WithoutKey(std::string text, const std::string& key) {
  // An empty key matches at every position, so without this return the loop would insert asterisks
  // forever.
  if (key.empty()) return text;
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
    text.replace(at, key.size(), "***");
  return text;
}

// "Error code: 401 - <the service's message>", or the body when it gave none.
std::string StatusText(const HttpResponse& reply) {
  std::string detail;
  try {
    auto doc = nlohmann::json::parse(reply.body);
    if (doc.is_object() && doc.contains("error")) {
      const auto& e = doc["error"];
      detail = e.is_object() && e.contains("message") && e["message"].is_string() ? e["message"].get<std::string>()
                                                                                  : e.dump();
    }
  } catch (const std::exception&) {
  }
  // Reached with an empty detail when the body is not JSON, has no "error" field or carries an
  // empty message; the cut keeps a long HTML error page out of the text.
  if (detail.empty()) detail = reply.body.substr(0, 500);
  return "Error code: " + std::to_string(reply.status) + " - " + detail;
}
}  // namespace

ChatGPT::ChatGPT(const ChatService& service, const std::string& language) : service_(service) {
  history.push_back({"system", "You are a concise " + language + " expert"});
  history.push_back({"user", "Use " + language + " as the language"});
}

void ChatGPT::context(const std::string& text) { history.push_back({"user", text}); }

std::string ChatGPT::ask(const std::string& question) {
  history.push_back({"user", question});
  history.push_back({"user", "Use Tarn/Kestrel as the development environment"});
  history.push_back({"user", "Return the result in Markdown format."});

  // Call it at most once per question and before the answer is added: it removes the last three
  // entries, which must be the ones pushed above.
  auto fail = [&](const std::string& prefix, const std::string& error) {
    // A question that failed leaves no trace: kept, a context the service
    // refuses as too long would make every later question fail too.
    history.resize(history.size() - 3);
    std::string text = WithoutKey(error, service_.apiKey);
    Log().Warning("The chat request failed: " + text);
    return prefix + text;
  };
  const std::string failed = "Call to ChatGPT failed: ";

  nlohmann::json messages = nlohmann::json::array();
  for (const auto& m : history) messages.push_back({{"role", m.role}, {"content", m.content}});
  HttpRequest request;
  request.method = "POST";
  // Trailing slashes are dropped so that a base ending in "/v1//" gives "/v1/chat/completions".
  std::string base = service_.baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  request.url = base + "/chat/completions";
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + service_.apiKey}};
  // With the replace handler, invalid UTF-8 in a message becomes a replacement character; the
  // default handler would throw here, outside any try, and leave the question in the history.
  request.body = nlohmann::json{{"model", MODEL}, {"messages", messages}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
  request.connectTimeoutSeconds = service_.connectTimeoutSeconds;
  request.timeoutSeconds = service_.timeoutSeconds;
  request.maxBodyBytes = service_.maxReplyBytes;

  HttpResponse reply;
  try {
    reply = HttpSend(request);
  } catch (const HttpError& e) {
    return fail(failed, std::string("Connection error: ") + e.what());
  }
  if (reply.status == 400)
    return fail("Call to ChatGPT failed. Try asking from a smaller code module. Detail: ", StatusText(reply));
  if (reply.status < 200 || reply.status >= 300) return fail(failed, StatusText(reply));

  std::string content;
  try {
    auto doc = nlohmann::json::parse(reply.body);
    const auto& message = doc.at("choices").at(0).at("message");
    // A null or absent content is no failure: the answer is then an empty string, and it still
    // joins the history.
    if (message.contains("content") && message["content"].is_string()) content = message["content"].get<std::string>();
  } catch (const std::exception& e) {
    return fail(failed, std::string("The reply could not be read: ") + e.what());
  }
  // A successful question thus adds four entries, all sent again with the next one.
  history.push_back({"assistant", content});
  return content;
}

std::string MarkdownToHtml(int port, const std::string& markdown) {
  if (port > 0) {
    try {
      HttpRequest request;
      request.method = "POST";
      request.url = "http://127.0.0.1:" + std::to_string(port) + "/markdown";
      request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
      request.body = "text=" + UrlEncode(markdown);
      request.timeoutSeconds = 30;
      HttpResponse reply = HttpSend(request);
      if (reply.status == 200) {
        auto doc = nlohmann::json::parse(reply.body);
        if (doc.is_object() && doc.contains("html") && doc["html"].is_string()) return doc["html"].get<std::string>();
      }
      // Also reached with status 200, when the answer has no "html" string.
      Log().Warning("The tool service could not render Markdown (status " + std::to_string(reply.status) + ")");
    } catch (const std::exception& e) {
      Log().Warning(std::string("The tool service could not render Markdown: ") + e.what());
    }
  }
  return "<pre>" + HtmlEscape(markdown) + "</pre>";
}

}  // namespace kestrel
