#include "model/template/JFormat.h"

namespace kestrel {

TemplateValue::TemplateValue(TemplateObjectPtr object) : value_(std::move(object)) {}

TemplateVars& TemplateVars::Set(std::string name, TemplateValue value) {
  if (layers_.empty() || layers_.back().object) layers_.emplace_back();
  layers_.back().values.insert_or_assign(std::move(name), std::move(value));
  return *this;
}

TemplateVars& TemplateVars::SetAll(const TemplateValue::Json& map) {
  for (const auto& [k, v] : map.items()) Set(k, v);
  return *this;
}

TemplateVars& TemplateVars::AddObject(TemplateObjectPtr object) {
  layers_.push_back(Layer{{}, std::move(object)});
  return *this;
}

std::optional<TemplateValue> TemplateVars::Find(std::string_view name) const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if (it->object) {
      if (auto v = it->object->TemplateMember(name)) return v;
    } else if (auto f = it->values.find(std::string(name)); f != it->values.end()) {
      return f->second;
    }
  }
  return std::nullopt;
}

std::string JFormatter::format(std::string_view tmpl, const TemplateVars& vars) const {
  return vformat(tmpl, {}, vars);
}

std::string JFormatter::vformat(std::string_view tmpl, const std::vector<TemplateValue>&,
                                const TemplateVars&) const {
  return std::string(tmpl);  // not yet expanded
}

}  // namespace kestrel
