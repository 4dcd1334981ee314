/*
 * Parses YAML text with yaml-cpp and copies the node tree recursively into ordered JSON.
 */
#include "model/code/Yaml.h"

#include <yaml-cpp/yaml.h>

#include <string>

namespace kestrel {

namespace {

nlohmann::ordered_json Convert(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Scalar:
      // Scalars are not interpreted: 12 and true arrive as the texts "12" and "true".
      return node.Scalar();
    case YAML::NodeType::Sequence: {
      auto list = nlohmann::ordered_json::array();
      for (const auto& item : node) list.push_back(Convert(item));
      return list;
    }
    case YAML::NodeType::Map: {
      auto map = nlohmann::ordered_json::object();
      // A key that is itself a list or map makes as throw, which ParseYaml turns into a YamlError.
      for (const auto& entry : node) map[entry.first.as<std::string>()] = Convert(entry.second);
      return map;
    }
    default:
      return nullptr;
  }
}

}  // namespace

nlohmann::ordered_json ParseYaml(std::string_view text) {
  try {
    return Convert(YAML::Load(std::string(text)));
  } catch (const YAML::Exception& e) {
    throw YamlError(e.what());
  }
}

}  // namespace kestrel
