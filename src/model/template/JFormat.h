// The template formatter: turns toolbox templates into the generated HTML, CSS
// and JavaScript, and formats required-file and external file names.
//
// Brace fields as in the usual format-string syntax, plus list, if and eval
// blocks and the conversions h, b, p, j, i, g, n, v, u (and s, r, a). Block
// expressions are read by a small evaluator of our own that only reads
// variables and literals; nothing outside is ever run.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/exception/Errors.h"

namespace kestrel {

// A template that cannot be expanded: malformed text, a missing variable, a
// conversion or spec that does not fit, a failing list or eval expression.
class TemplateError : public Error {
 public:
  using Error::Error;
};

class TemplateObject;
using TemplateObjectPtr = std::shared_ptr<const TemplateObject>;

// One template value. Plain values (text, whole number, fraction, boolean,
// null, list, map with keys in stored order) are JSON; a project object is
// held by pointer and read member by member, so passing one copies nothing
// and parent links make no cycles. A list may mix plain values and objects
// (an object's `children`).
class TemplateValue {
 public:
  using Json = nlohmann::ordered_json;
  using List = std::vector<TemplateValue>;

  TemplateValue() = default;  // null
  TemplateValue(Json json) : value_(std::make_shared<const Json>(std::move(json))) {}
  TemplateValue(TemplateObjectPtr object);
  template <typename T>
  requires std::is_base_of_v<TemplateObject, T> TemplateValue(std::shared_ptr<T> object)
      : TemplateValue(TemplateObjectPtr(std::move(object))) {}
  TemplateValue(List items) : value_(std::move(items)) {}
  // Anything JSON is made from: texts, numbers, booleans, nullptr.
  template <typename T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, TemplateValue> && !std::is_same_v<std::remove_cvref_t<T>, Json> &&
           !std::is_same_v<std::remove_cvref_t<T>, List> && std::is_constructible_v<Json, T>) TemplateValue(T&& value)
      : value_(std::make_shared<const Json>(std::forward<T>(value))) {}

  bool IsObject() const { return std::holds_alternative<TemplateObjectPtr>(value_); }
  bool IsValueList() const { return std::holds_alternative<List>(value_); }
  bool IsJson() const { return std::holds_alternative<JsonPtr>(value_); }

  // The plain value; throws std::bad_variant_access for the other forms.
  const Json& json() const {
    const auto& p = std::get<JsonPtr>(value_);
    return p ? *p : NullJson();
  }
  const TemplateObjectPtr& object() const { return std::get<TemplateObjectPtr>(value_); }
  const List& items() const { return std::get<List>(value_); }

  bool IsText() const { return IsJson() && json().is_string(); }
  bool IsNull() const { return IsJson() && json().is_null(); }
  // A list in either form.
  bool IsList() const { return IsValueList() || (IsJson() && json().is_array()); }
  bool IsMap() const { return IsJson() && json().is_object(); }

 private:
  // Shared, so that looking a variable up copies no tree.
  using JsonPtr = std::shared_ptr<const Json>;
  static const Json& NullJson();
  std::variant<JsonPtr, TemplateObjectPtr, List> value_;
};

// A project object as a template value: its members are its template
// variables (what `all_vars` gives), looked up one at a time.
class TemplateObject {
 public:
  virtual ~TemplateObject() = default;
  // The template variable `name` of this object, or nullopt when it has none.
  virtual std::optional<TemplateValue> TemplateMember(std::string_view name) const = 0;
  // The object's text form in a template (a field without spec, str()).
  virtual std::string TemplateText() const { return "<TarnObject>"; }
};

// The variable table of one call. Layers stack: a name set later, or a member
// of an object added later, hides the same name of every earlier layer. So
// "preset variables, then the object's variables laid over them, then a few
// set after" is Set..., AddObject(obj), Set....
class TemplateVars {
 public:
  TemplateVars() = default;
  TemplateVars& Set(std::string name, TemplateValue value);
  // Every entry of a JSON map, in its order.
  TemplateVars& SetAll(const TemplateValue::Json& map);
  TemplateVars& AddObject(TemplateObjectPtr object);
  std::optional<TemplateValue> Find(std::string_view name) const;

 private:
  struct Layer {
    std::unordered_map<std::string, TemplateValue> values;
    TemplateObjectPtr object;
  };
  std::vector<Layer> layers_;
};

// The text form of a value: a text unchanged, whole numbers in decimal,
// fractions in their shortest form that reads back ("1.0", "0.1"), booleans
// "True"/"False", null "None", lists and maps in their quoted source form,
// objects by TemplateText().
std::string ToText(const TemplateValue& value);
// The quoted source form: texts in single quotes (double quotes when the text
// holds an apostrophe and no double quote) with backslash escapes; `ascii`
// escapes every character above code 127 as well.
std::string ToSource(const TemplateValue& value, bool ascii = false);

// The work of one call, counted in steps: a byte read by a pass, a byte
// written, a field looked up. Every pass reads its input once, so a call
// costs a small multiple of its template and output; a call that would pass
// `limit` (a template whose blocks multiply without end, say) fails.
struct FormatWork {
  static constexpr size_t DEFAULT_LIMIT = size_t{64} << 20;
  size_t steps = 0;
  size_t limit = DEFAULT_LIMIT;
};

// Keeps nothing between calls: one formatter may be shared by every object of
// a class, and calls may run on several threads.
class JFormatter {
 public:
  // Nested !i expansions allowed within one call.
  static constexpr int MAX_INCLUDE_DEPTH = 32;
  // List blocks open at once (the expansion recurses through them).
  static constexpr size_t MAX_LIST_DEPTH = 500;

  // The finished text; throws TemplateError.
  std::string format(std::string_view tmpl, const TemplateVars& vars) const;
  std::string format(std::string_view tmpl, const TemplateVars& vars, FormatWork& work) const;
  // The list, if, eval and field passes in turn.
  std::string vformat(std::string_view tmpl, const std::vector<TemplateValue>& args, const TemplateVars& vars) const;
  // One conversion; `i` formats the value with `vars`.
  TemplateValue convert_field(const TemplateValue& value, char conversion, const TemplateVars& vars) const;
  // One character as JavaScript "\uXXXX" escapes (two for a surrogate pair).
  static std::string utf16_escape(char32_t c);
};

}  // namespace kestrel
