// YAML documents as JSON values; the YAML library stays behind this file.
#pragma once
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kestrel {

class YamlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Maps become ordered JSON maps, sequences lists, scalars texts, an empty
// value null. Throws YamlError with the parser's message.
nlohmann::ordered_json ParseYaml(std::string_view text);

}  // namespace kestrel
