#include "core/config/Settings.h"

namespace kestrel {

std::shared_ptr<Settings> Settings::getInstance(const std::string& schemaPath, IHost*) {
  std::shared_ptr<Settings> s(new Settings());
  s->schemaPath_ = schemaPath;
  return s;
}

bool Settings::SaveSettings() { return true; }

nlohmann::ordered_json Settings::Get(const std::string&) const { return nullptr; }
bool Settings::Set(const std::string&, const nlohmann::ordered_json&) { return false; }
const std::vector<std::string>& Settings::Names() {
  static const std::vector<std::string> names;
  return names;
}

}  // namespace kestrel
