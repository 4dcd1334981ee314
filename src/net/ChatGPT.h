// The assistant's conversation with the chat completions service. No
// wxWidgets here; every call blocks.
#pragma once
#include <string>
#include <vector>

namespace kestrel {

inline constexpr const char* MODEL = "gpt-5-mini";

// The service client: one per run, shared by every conversation.
struct ChatService {
  std::string baseUrl;  // ".../v1"; "/chat/completions" is added
  std::string apiKey;   // never logged or shown
  // The request blocks the program: a service that never answers, or
  // answers without end, must not hold it long.
  long connectTimeoutSeconds = 10;
  long timeoutSeconds = 45;
  size_t maxReplyBytes = 1 << 20;
};

struct ChatMessage {
  std::string role;  // "system", "user" or "assistant"
  std::string content;
  bool operator==(const ChatMessage&) const = default;
};

class ChatGPT {
 public:
  ChatGPT(const ChatService& service, const std::string& language);

  // A "user" message sent with every later question.
  void context(const std::string& text);

  // The reply as Markdown, or a failure text; never throws for the service.
  std::string ask(const std::string& question);

  std::vector<ChatMessage> history;

 private:
  const ChatService& service_;
};

// The Markdown text as HTML, rendered by the tool service on `port` (raw
// HTML escaped, unsafe links and remote images dropped). When the service
// fails the text is shown escaped and preformatted.
std::string MarkdownToHtml(int port, const std::string& markdown);

}  // namespace kestrel
