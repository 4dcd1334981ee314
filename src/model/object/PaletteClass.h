// Run-time class descriptors of project objects. The built-in classes and
// every toolbox entry become a PaletteClass: a map of class attributes plus
// its bases, ordered once by C3 linearisation (self first), the order in
// which an attribute read looks for a name.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrel {

// Values of objects and classes: ordered maps keep insertion order.
using Json = nlohmann::ordered_json;

// The toolkit's identifier of its missing-image art; `_art` holds it when an
// entry has no icon of its own.
inline constexpr const char* ART_MISSING_IMAGE = "wxART_MISSING_IMAGE";
// MD5 of the empty text; as a cache hash it means that nothing is cached.
inline constexpr const char* NULL_MD5 = "d41d8cd98f00b204e9800998ecf8427e";

// Which C++ class an object of a palette class is made as.
enum class BuiltinKind { Object, Project, Page, Form, Code, Widget };

namespace TarnLoader {
// Palette levels (`_palette` of a class).
inline constexpr int PAL_PRIMITIVE = 0;
inline constexpr int PAL_PROJECT = 1;
inline constexpr int PAL_PAGE = 2;
inline constexpr int PAL_FORM = 3;
inline constexpr int PAL_WIDGET = 4;
inline constexpr int PAL_USER_WIDGET = 5;
inline constexpr int PAL_CODE = 6;
inline constexpr int PAL_IWEBKIT = 7;
inline constexpr int PAL_JQUERY = 8;
inline constexpr int PAL_JQUERY14 = 9;
}  // namespace TarnLoader

class PaletteClass;
using PaletteClassPtr = std::shared_ptr<PaletteClass>;

class PaletteClass {
 public:
  // A class named `name` with the bases in the listed order and its own
  // attributes (a JSON map); `_type` is set to the name. Throws ProjectFormatError when the bases admit
  // no C3 order or name the same class twice. A derived class is made as the
  // first built-in class of its order; MakeBuiltin names the kind itself.
  static PaletteClassPtr Make(std::string name, std::vector<PaletteClassPtr> bases, Json attributes);
  static PaletteClassPtr MakeBuiltin(std::string name, BuiltinKind kind, std::vector<PaletteClassPtr> bases,
                                     Json attributes);

  const std::string& Name() const { return name_; }
  BuiltinKind Kind() const { return kind_; }
  bool IsBuiltin() const { return builtin_; }
  const std::vector<PaletteClassPtr>& Bases() const { return bases_; }
  // This class, then its bases in C3 order.
  const std::vector<PaletteClass*>& Mro() const { return mro_; }
  std::vector<std::string> MroNames() const;
  // True for this class and every class of its order.
  bool DerivesFrom(std::string_view name) const;

  // Attribute reads look at this class, then along Mro(); the first class
  // that holds the name answers. Null pointer when no class has it.
  const Json* FindAttribute(std::string_view name) const;
  // The same, but writable in place on the class that holds it (a change is
  // seen by every class deriving from it). Use SetAttribute to change only this class.
  Json* FindAttributeMutable(std::string_view name);
  bool HasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }
  // The attribute, or `fallback` when no class has it.
  Json GetAttribute(std::string_view name, const Json& fallback = nullptr) const;
  // A text attribute, or `fallback` when absent or not a text.
  std::string GetText(std::string_view name, const std::string& fallback = {}) const;
  // Sets the attribute on this class alone (bases keep theirs).
  void SetAttribute(const std::string& name, Json value);
  const Json& OwnAttributes() const { return own_; }
  // Goes up whenever any class's attribute is set or handed out for writing.
  static std::uint64_t AttributesRevision();

  // Every visible attribute name (own and inherited), ascending code-point order.
  std::vector<std::string> AttributeNames() const;
  // Visible names without a leading underscore: the properties, ascending code-point order.
  std::vector<std::string> PropertyNames() const;
  // Each property with the attribute that gives its default, in
  // PropertyNames() order. Made once and kept until an attribute is set on
  // any class; the pointers live as long as the classes do.
  struct PropertyDefault {
    std::string name;
    const Json* value;
  };
  std::shared_ptr<const std::vector<PropertyDefault>> PropertyDefaults() const;
  // True when the property's shadow names an external file (kept like PropertyDefaults).
  bool HasExternalShadow(std::string_view property) const;
  // The names whose shadow says they hold event code (type "js"), ascending
  // code-point order, each with whether the class gives it a default (kept
  // like PropertyDefaults).
  struct EventName {
    std::string name;
    bool property;
  };
  std::shared_ptr<const std::vector<EventName>> EventNames() const;
  // The shadow `_name` of a property when it is a map, else null pointer.
  const Json* Shadow(std::string_view property) const;

  int Level() const;         // `_palette`, 0 when absent
  std::string Path() const;  // `_path`: folder of the entry's file, empty for built-ins

 private:
  PaletteClass() = default;
  static PaletteClassPtr Build(std::string name, bool builtin, BuiltinKind kind, std::vector<PaletteClassPtr> bases,
                               Json attributes);

  std::string name_;
  bool builtin_ = false;
  BuiltinKind kind_ = BuiltinKind::Object;
  std::vector<PaletteClassPtr> bases_;
  std::vector<PaletteClass*> mro_;
  Json own_ = Json::object();
  // Tables made from the attributes, kept until any class's attributes change.
  struct Tables {
    std::shared_ptr<const std::vector<PropertyDefault>> defaults;
    std::vector<std::string> external;  // sorted
    std::shared_ptr<const std::vector<EventName>> events;
  };
  const Tables& CurrentTables() const;  // with tablesMutex_ held
  mutable std::mutex tablesMutex_;
  mutable Tables tables_;
  mutable std::uint64_t tablesRevision_ = 0;
};

// The palette: type name -> class, in insertion order (a replaced name keeps
// its place). Every palette made by WithBuiltins() starts with fresh
// built-in classes, so a change to one palette's classes stays in it.
class Palette {
 public:
  Palette() = default;
  // "TarnWidget", "TarnForm", "TarnCode", "TarnPage", "TarnProject", "TarnObject".
  static Palette WithBuiltins();

  PaletteClassPtr Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // Adds under the class's name; a class of the same name is replaced in place.
  void Add(PaletteClassPtr cls);
  const std::vector<PaletteClassPtr>& Classes() const { return classes_; }
  // Classes whose `_palette` is `level`, in palette order.
  std::vector<PaletteClassPtr> OfLevel(int level) const;
  // The one class of a level (project, page, form, code), or null when none.
  PaletteClassPtr FirstOfLevel(int level) const;
  std::size_t size() const { return classes_.size(); }

 private:
  std::vector<PaletteClassPtr> classes_;
  std::unordered_map<std::string, std::size_t> index_;
};

// The class attributes of the built-in classes, as maps.
Json BuiltinAttributes(BuiltinKind kind);
const char* BuiltinName(BuiltinKind kind);

}  // namespace kestrel
