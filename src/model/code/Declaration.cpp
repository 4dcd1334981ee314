#include "model/code/Declaration.h"

#include <algorithm>

#include "core/base/Digest.h"

namespace kestrel {

namespace {

PaletteClassPtr MakeClass(const char* name, const PaletteClassPtr& base, Json attributes) {
  attributes["_type"] = name;
  return PaletteClass::MakeBuiltin(name, BuiltinKind::Object, {base}, std::move(attributes));
}

}  // namespace

Declaration::Declaration(PaletteClassPtr cls, const std::string& id) : TarnObject(cls) {
  // The value map as every object has it: "_uuid", then the class defaults.
  Json& values = MutableValues();
  values = Json::object();
  std::string uuid = NewUuid4();
  std::erase(uuid, '-');
  values["_uuid"] = uuid;
  for (const auto& name : cls->PropertyNames()) values[name] = *cls->FindAttribute(name);
  values["id"] = id;
}

const PaletteClassPtr& Declaration::ClassOfDeclaration() {
  static const PaletteClassPtr cls =
      MakeClass("Declaration", Palette::WithBuiltins().Find("TarnObject"), Json::object());
  return cls;
}

const PaletteClassPtr& FunctionDeclaration::ClassOfFunctionDeclaration() {
  static const PaletteClassPtr cls =
      MakeClass("FunctionDeclaration", Declaration::ClassOfDeclaration(), Json{{"signature", nullptr}});
  return cls;
}

const PaletteClassPtr& VariableDeclaration::ClassOfVariableDeclaration() {
  static const PaletteClassPtr cls =
      MakeClass("VariableDeclaration", Declaration::ClassOfDeclaration(), Json{{"is_array", false}});
  return cls;
}

std::shared_ptr<Declaration> Declaration::Make(const std::string& id) {
  return std::shared_ptr<Declaration>(new Declaration(ClassOfDeclaration(), id));
}

std::shared_ptr<FunctionDeclaration> FunctionDeclaration::Make(const std::string& id,
                                                               std::optional<std::string> signature) {
  std::shared_ptr<FunctionDeclaration> d(new FunctionDeclaration(ClassOfFunctionDeclaration(), id));
  if (signature) d->StoreValue("signature", *signature);
  return d;
}

std::shared_ptr<VariableDeclaration> VariableDeclaration::Make(const std::string& id, bool isArray) {
  std::shared_ptr<VariableDeclaration> d(new VariableDeclaration(ClassOfVariableDeclaration(), id));
  d->StoreValue("is_array", isArray);
  return d;
}

std::optional<std::string> FunctionDeclaration::signature() const {
  Json v = GetProperty("signature");
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

bool VariableDeclaration::is_array() const {
  Json v = GetProperty("is_array");
  return v.is_boolean() && v.get<bool>();
}

const FunctionDeclaration* Declaration::AsFunction() const {
  return dynamic_cast<const FunctionDeclaration*>(this);
}

const VariableDeclaration* Declaration::AsVariable() const {
  return dynamic_cast<const VariableDeclaration*>(this);
}

}  // namespace kestrel
