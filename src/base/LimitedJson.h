// The one JSON reader for files from outside: nesting deeper than any real
// file is refused while parsing, since every reader and writer of the tree
// recurses and a crafted file must not exhaust the stack.
#pragma once
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace kestrel {

inline constexpr int MAX_JSON_DEPTH = 512;

class JsonDepthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses one JSON value; throws nlohmann's parse_error on bad input and
// JsonDepthError past MAX_JSON_DEPTH.
template <class JsonT = nlohmann::ordered_json>
JsonT ParseLimitedJson(std::string_view text) {
  auto limit = [](int depth, typename JsonT::parse_event_t, JsonT&) {
    if (depth > MAX_JSON_DEPTH) throw JsonDepthError("JSON nested too deeply");
    return true;
  };
  return JsonT::parse(text.begin(), text.end(), limit);
}

}  // namespace kestrel
