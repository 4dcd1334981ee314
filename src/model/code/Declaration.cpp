/*
 * Creates the objects that stand for names found in code, each backed by a value map. A Make
 * function first fetches its class, whose getter builds it on the first call, after its base
 * class. The constructor then fills the map with a fresh uuid, the class defaults and the id, and
 * Make stores the extra value last. The readers go back to the stored value and check its type
 * before using it.
 */
#include "model/code/Declaration.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "base/Digest.h"

namespace kestrel {

namespace {

// A declaration lives while a scan's result does and is never saved, so its
// uuid only has to differ from the others of the process: a random start
// drawn once, then counted up, instead of fresh random bytes for each.
std::string NextUuid() {
  // Sixteen hex digits are exactly 64 bits, so stoull cannot overflow here. The static is
  // initialised once even when threads race, and fetch_add hands each call its own number.
  static std::atomic<std::uint64_t> counter{[] {
    std::string seed = NewUuid4();
    std::erase(seed, '-');
    return std::stoull(seed.substr(0, 16), nullptr, 16);
  }()};
  static const std::string high = [] {
    std::string u = NewUuid4();
    std::erase(u, '-');
    return u.substr(0, 16);
  }();
  static const char* hex = "0123456789abcdef";
  std::uint64_t n = counter.fetch_add(1);
  std::string out = high;
  // Highest digit first, with leading zeros kept: n = 0x2f adds fourteen zeros and then "2f", so
  // the result has 32 digits and no dashes.
  for (int shift = 60; shift >= 0; shift -= 4) out += hex[(n >> shift) & 15];
  return out;
}

PaletteClassPtr MakeClass(const char* name, const PaletteClassPtr& base, Json attributes) {
  attributes["_type"] = name;
  return PaletteClass::MakeBuiltin(name, BuiltinKind::Object, {base}, std::move(attributes));
}

}  // namespace

Declaration::Declaration(PaletteClassPtr cls, const std::string& id) : TarnObject(cls) {
  // The value map as every object has it: "_uuid", then the class defaults.
  Json& values = MutableValues();
  FillValues(values, *cls, NextUuid(), false);
  // Written after the defaults, so that none of them can replace the declared name.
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
  // Without a signature the class default null stays, which signature() reads as nothing; an empty
  // text is stored and comes back as a text.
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
  // The type test must come first, since get throws on a value that is no boolean.
  return v.is_boolean() && v.get<bool>();
}

const FunctionDeclaration* Declaration::AsFunction() const { return dynamic_cast<const FunctionDeclaration*>(this); }

const VariableDeclaration* Declaration::AsVariable() const { return dynamic_cast<const VariableDeclaration*>(this); }

}  // namespace kestrel
