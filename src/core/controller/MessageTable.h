// Messages named by text ("Copy", "CanCopy") reach a receiver through its own
// table of handlers, filled in the receiver's constructor. Arguments and the
// answer are JSON values; a null answer means "nothing", which a capability
// test reads as false.
#pragma once
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrel {

using Json = nlohmann::ordered_json;

// The positional arguments (a list) and the named ones (a map) of a message.
struct MessageArgs {
  Json args = Json::array();
  Json kwargs = Json::object();

  MessageArgs() = default;
  MessageArgs(Json a, Json k = Json::object()) : args(std::move(a)), kwargs(std::move(k)) {}
  // Positional argument i, or `fallback` when there are fewer.
  Json Arg(std::size_t i, const Json& fallback = nullptr) const {
    return args.is_array() && i < args.size() ? args[i] : fallback;
  }
};

class MessageTable {
 public:
  using Handler = std::function<Json(const MessageArgs&)>;

  void Add(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }
  bool Has(const std::string& name) const { return handlers_.count(name) != 0; }
  // Calls the handler of exactly that name (case included); false when none.
  bool Call(const std::string& name, const MessageArgs& args, Json& answer) const {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return false;
    answer = it->second(args);
    return true;
  }
  const std::map<std::string, Handler>& Handlers() const { return handlers_; }

 private:
  std::map<std::string, Handler> handlers_;
};

// The truth of an answer: nothing (null) is false, so a capability test
// nobody answered counts as false; numbers, texts and lists as usual.
inline bool Truthy(const Json& answer) {
  if (answer.is_boolean()) return answer.get<bool>();
  if (answer.is_number()) return answer.get<double>() != 0;
  if (answer.is_string()) return !answer.get_ref<const std::string&>().empty();
  if (answer.is_array() || answer.is_object()) return !answer.empty();
  return false;
}

}  // namespace kestrel
