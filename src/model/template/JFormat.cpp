#include "model/template/JFormat.h"

#include <optional>

#include "core/base/StrFormat.h"
#include "core/base/TarnLog.h"
#include "model/template/FormatSpec.h"
#include "model/template/TemplateExpr.h"
#include "model/template/TemplateText.h"

namespace kestrel {

// ---------------------------------------------------------------- values

TemplateValue::TemplateValue(TemplateObjectPtr object) : value_(std::move(object)) {}

const TemplateValue::Json& TemplateValue::NullJson() {
  static const Json null;
  return null;
}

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
  if (object) layers_.push_back(Layer{{}, std::move(object)});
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

// ---------------------------------------------------------------- reading

namespace {

using Json = TemplateValue::Json;

const log::Logger& Log() { return log::GetLogger("JFormat"); }

[[noreturn]] void Fail(const std::string& text) { throw TemplateError(text); }

struct Field {
  std::string name;
  char conversion = 0;
  std::string spec;

  // The field as written, for the next pass to read again.
  std::string Source() const {
    std::string out = "{" + name;
    if (conversion) out += std::string("!") + conversion;
    if (!spec.empty()) out += ":" + spec;
    return out + "}";
  }
};

struct Piece {
  std::string literal;
  std::optional<Field> field;
};

// Alternating literal text and fields; reads lazily, so a pass that stops
// early never sees a fault further on.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  bool Next(Piece& piece) {
    piece = Piece{};
    if (i_ >= s_.size()) return false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c != '{' && c != '}') {
        piece.literal += c;
        ++i_;
        continue;
      }
      if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
        piece.literal += c;
        i_ += 2;
        continue;
      }
      if (c == '}') Fail("Single '}' encountered in template");
      if (i_ + 1 >= s_.size()) Fail("Single '{' encountered in template");
      ++i_;
      piece.field = ReadField();
      return true;
    }
    return true;
  }

 private:
  Field ReadField() {
    Field f;
    const size_t start = i_;
    char c = 0;
    bool ended = false;
    while (!ended && i_ < s_.size()) {
      c = s_[i_++];
      if (c == '{') Fail("Unexpected '{' in field name");
      if (c == '[') {
        while (i_ < s_.size() && s_[i_] != ']') ++i_;
      } else {
        ended = c == '}' || c == ':' || c == '!';
      }
    }
    if (!ended) Fail("Expected '}' before end of template");
    f.name = std::string(s_.substr(start, i_ - 1 - start));
    if (c == '}') return f;
    if (c == '!') {
      if (i_ >= s_.size() || s_[i_] == '}' || s_[i_] == ':')
        Fail(Fmt("Missing conversion letter after '!' in field {{{}", f.name));
      f.conversion = s_[i_++];
      if (i_ >= s_.size()) Fail("Expected '}' before end of template");
      c = s_[i_++];
      if (c == '}') return f;
      if (c != ':')
        Fail(Fmt("Expected ':' or '}' after the conversion letter in field {{{}!{}", f.name, f.conversion));
    }
    const size_t specStart = i_;
    int level = 1;
    while (i_ < s_.size()) {
      c = s_[i_++];
      if (c == '{') ++level;
      if (c == '}' && --level == 0) {
        f.spec = std::string(s_.substr(specStart, i_ - 1 - specStart));
        return f;
      }
    }
    Fail("Unmatched '{' in format spec");
  }

  std::string_view s_;
  size_t i_ = 0;
};

// Literal text as the next pass must read it.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '{' || c == '}') out += c;
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The expression of a block field: after the keyword and blank, with ":" and
// the spec back on.
std::string BlockExpression(const Field& f, size_t keywordLength) {
  std::string expr = f.name.substr(keywordLength + 1);
  if (!f.spec.empty()) expr += ":" + f.spec;
  return expr;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

TemplateValue EvaluateOrFail(const std::string& kind, const std::string& expr, const TemplateVars& vars) {
  try {
    return tmpl::Evaluate(expr, vars);
  } catch (const tmpl::ExprError& e) {
    Fail(Fmt("Cannot compute the {} expression \"{}\": {}", kind, expr, e.what()));
  }
}

struct Call {
  const std::vector<TemplateValue>& args;
  const TemplateVars& vars;
  int depth;  // nesting of !i expansions
};

// ---------------------------------------------------------------- list pass

std::vector<std::string> ListKeys(const std::string& expr, const Call& call) {
  const TemplateValue v = EvaluateOrFail("list", expr, call.vars);
  std::vector<std::string> keys;
  if (v.IsMap()) {
    for (const auto& [k, val] : v.json().items()) keys.push_back(k);
    return keys;
  }
  const auto n = tmpl::Length(v);
  if (!n) Fail(Fmt("The list expression \"{}\" gives a {}, which has no length", expr, tmpl::KindName(v)));
  for (size_t i = 0; i < *n; ++i) keys.push_back(std::to_string(i));
  return keys;
}

std::string ExpandListBody(const std::vector<std::string>& keys, const std::string& body) {
  std::string out;
  for (const auto& key : keys) {
    Reader r(body);
    Piece p;
    while (r.Next(p)) {
      out += Escape(p.literal);
      if (!p.field) continue;
      if (p.field->name == "$") {
        out += Escape(key);
      } else {
        Field f = *p.field;
        f.name = ReplaceAll(std::move(f.name), "$", key);
        out += f.Source();
      }
    }
  }
  return out;
}

std::string ListPass(std::string_view text, const Call& call) {
  struct Block {
    std::vector<std::string> keys;
    std::string body;
  };
  std::vector<Block> open;
  std::string top;
  auto out = [&]() -> std::string& { return open.empty() ? top : open.back().body; };
  auto close = [&] {
    Block b = std::move(open.back());
    open.pop_back();
    out() += ExpandListBody(b.keys, b.body);
  };
  Reader r(text);
  Piece p;
  while (r.Next(p)) {
    out() += Escape(p.literal);
    if (!p.field) continue;
    const Field& f = *p.field;
    if (StartsWith(f.name, "list ")) {
      open.push_back(Block{ListKeys(BlockExpression(f, 4), call), {}});
    } else if (f.name == "/list") {
      if (open.empty()) return top;  // closes nothing: the rest is dropped
      close();
    } else {
      out() += f.Source();
    }
  }
  while (!open.empty()) close();
  return top;
}

// ---------------------------------------------------------------- if pass

bool IfValue(const std::string& expr, const Call& call) {
  try {
    // The reader takes "<>" as not-equal itself, so a "<>" inside a quoted
    // text stays text instead of being rewritten.
    return tmpl::Truthy(tmpl::Evaluate(expr, call.vars));
  } catch (const std::exception& e) {
    const auto& log = Log();
    log.Error("TOOLBOX/PROJECT BUG! FIX ME!");
    log.Error(expr);
    log.Error(e.what());
    return false;
  }
}

std::string IfPass(std::string_view text, const Call& call) {
  struct Block {
    bool value;
    std::string body;
  };
  std::vector<Block> open;
  std::string top;
  auto out = [&]() -> std::string& { return open.empty() ? top : open.back().body; };
  auto close = [&] {
    Block b = std::move(open.back());
    open.pop_back();
    std::string& o = out();
    if (b.value) o += b.body;
    else if (!o.empty() && o.back() == '\n') o.pop_back();
  };
  Reader r(text);
  Piece p;
  while (r.Next(p)) {
    out() += Escape(p.literal);
    if (!p.field) continue;
    const Field& f = *p.field;
    if (StartsWith(f.name, "if ")) {
      open.push_back(Block{IfValue(BlockExpression(f, 2), call), {}});
    } else if (f.name == "/if") {
      if (open.empty()) return top;
      close();
    } else {
      out() += f.Source();
    }
  }
  while (!open.empty()) close();
  return top;
}

// ---------------------------------------------------------------- eval pass

std::string EvalPass(std::string_view text, const Call& call) {
  std::string out;
  Reader r(text);
  Piece p;
  while (r.Next(p)) {
    out += Escape(p.literal);
    if (!p.field) continue;
    if (StartsWith(p.field->name, "eval ")) {
      out += Escape(ToText(EvaluateOrFail("eval", BlockExpression(*p.field, 4), call.vars)));
    } else {
      out += p.field->Source();
    }
  }
  return out;
}

// ---------------------------------------------------------------- field pass

std::string RunPasses(std::string_view tmpl, const Call& call);

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

size_t ParseIndex(std::string_view digits, const std::string& field) {
  size_t n = 0;
  for (char c : digits) {
    if (n > (SIZE_MAX - 9) / 10) Fail(Fmt("Too many decimal digits in field {{{}}}", field));
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n;
}

TemplateValue ElementAt(const TemplateValue& v, std::string_view key, const std::string& field) {
  if (AllDigits(key)) {
    const size_t i = ParseIndex(key, field);
    if (v.IsList()) {
      if (i >= *tmpl::Length(v)) Fail(Fmt("List position {} out of range in field {{{}}}", i, field));
      return tmpl::ListElement(v, i);
    }
    if (v.IsText()) {
      const auto cps = tmpl::DecodeUtf8(v.json().get_ref<const std::string&>());
      if (i >= cps.size()) Fail(Fmt("Text position {} out of range in field {{{}}}", i, field));
      std::string ch;
      tmpl::AppendUtf8(ch, cps[i]);
      return TemplateValue(Json(ch));
    }
    if (v.IsMap()) Fail(Fmt("Missing key {} in field {{{}}}", i, field));
  } else {
    if (v.IsMap()) {
      auto f = v.json().find(std::string(key));
      if (f == v.json().end()) Fail(Fmt("Missing key '{}' in field {{{}}}", key, field));
      return TemplateValue(*f);
    }
    if (v.IsList() || v.IsText()) Fail(Fmt("Positions are whole numbers, not '{}', in field {{{}}}", key, field));
  }
  Fail(Fmt("A {} cannot be indexed in field {{{}}}", tmpl::KindName(v), field));
}

class FieldPass {
 public:
  explicit FieldPass(const Call& call) : call_(call) {}

  std::string Run(std::string_view text, int level) {
    std::string out;
    Reader r(text);
    Piece p;
    while (r.Next(p)) {
      out += p.literal;
      if (!p.field) continue;
      // Fields inside a spec are replaced one level deep only.
      if (level > 1) Fail("Max string recursion exceeded");
      const Field& f = *p.field;
      TemplateValue v = LookUp(f.name);
      if (f.conversion) v = Convert(v, f.conversion, call_);
      std::string spec = f.spec;
      if (spec.find_first_of("{}") != std::string::npos) spec = Run(spec, level + 1);
      out += tmpl::ApplySpec(v, spec);
    }
    return out;
  }

  static TemplateValue Convert(const TemplateValue& v, char conversion, const Call& call) {
    switch (conversion) {
      case 'h':
      case 'b': return TemplateValue(Json(HtmlEscape(ToText(v))));
      case 'p': return TemplateValue(Json(CssLength(v)));
      case 'j': return TemplateValue(Json(JsEscape(ToText(v))));
      case 'i': {
        if (!v.IsText()) return v;
        if (call.depth >= JFormatter::MAX_INCLUDE_DEPTH) {
          const std::string text = Fmt(
              "Template expansion through !i nested deeper than {} levels (a template that includes itself?)",
              JFormatter::MAX_INCLUDE_DEPTH);
          Log().Error(text);
          Fail(text);
        }
        const Call inner{call.args, call.vars, call.depth + 1};
        return TemplateValue(Json(RunPasses(v.json().get_ref<const std::string&>(), inner)));
      }
      case 'g': {
        if (!v.IsText()) return v;
        std::string s = v.json().get<std::string>();
        for (char& c : s)
          if (c == '\n') c = ' ';
        return TemplateValue(Json(std::move(s)));
      }
      case 's': return TemplateValue(Json(ToText(v)));
      case 'r': return TemplateValue(Json(ToSource(v, false)));
      case 'a': return TemplateValue(Json(ToSource(v, true)));
      default: Fail(Fmt("Unknown conversion specifier {}", conversion));
    }
  }

 private:
  static std::string HtmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '>': out += "&gt;"; break;
        case '<': out += "&lt;"; break;
        default: out += c;
      }
    }
    return out;
  }

  static std::string JsEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : tmpl::DecodeUtf8(s)) {
      if (c == '\'' || c == '"' || c == '\\' || c == '/') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 32 || c > 126 || c == '<' || c == '>') {
        // "<" and ">" escaped too, so that no value ends or opens a script
        // block ("</script>", "<!--") around the literal it sits in.
        out += JFormatter::utf16_escape(c);
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }

  static bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
  }

  static std::string CssLength(const TemplateValue& v) {
    if (!v.IsText()) return ToText(v) + "px";
    // A length holds none of these; kept, they would end the attribute or
    // style block the length stands in.
    std::string s = v.json().get<std::string>();
    std::erase_if(s, [](char c) { return c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c == '\\'; });
    if (s.find('%') != std::string::npos || s.find("calc") != std::string::npos) return s;
    for (std::string_view unit : {"px", "vh", "vw", "em", "rem", "vmin", "vmax"})
      if (EndsWith(s, unit)) return s;
    if (s == "auto" || s == "initial" || s == "inherit") return s;
    return s + "px";
  }

  TemplateValue LookUp(const std::string& name) {
    const size_t firstEnd = std::min(name.find('.'), name.find('['));
    const std::string_view first = std::string_view(name).substr(0, firstEnd);
    TemplateValue v;
    if (first.empty() || AllDigits(first)) {
      size_t index = 0;
      if (first.empty()) {
        if (manual_) Fail("Cannot switch from manual field numbering to automatic field numbering");
        automatic_ = true;
        index = next_++;
      } else {
        if (automatic_) Fail("Cannot switch from automatic field numbering to manual field numbering");
        manual_ = true;
        index = ParseIndex(first, name);
      }
      if (index >= call_.args.size())
        Fail(Fmt("The field {{{}}} asks for positional argument {}, but only {} are passed", name, index,
                 call_.args.size()));
      v = call_.args[index];
    } else {
      auto found = call_.vars.Find(first);
      if (!found) Fail(Fmt("The template variable '{}' is not defined", first));
      v = std::move(*found);
    }
    size_t i = firstEnd;
    while (i < name.size()) {
      if (name[i] == '.') {
        const size_t end = std::min(name.find('.', i + 1), name.find('[', i + 1));
        const std::string member = name.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        if (member.empty()) Fail(Fmt("Empty member name in field {{{}}}", name));
        if (!v.IsObject() || !v.object())
          Fail(Fmt("A {} has no member '{}' in field {{{}}}", tmpl::KindName(v), member, name));
        auto m = v.object()->TemplateMember(member);
        if (!m) Fail(Fmt("The object has no member '{}' in field {{{}}}", member, name));
        v = std::move(*m);
        i = end == std::string::npos ? name.size() : end;
      } else {
        const size_t close = name.find(']', i + 1);
        if (close == std::string::npos) Fail(Fmt("Missing ']' in field {{{}}}", name));
        const std::string_view key = std::string_view(name).substr(i + 1, close - i - 1);
        if (key.empty()) Fail(Fmt("Empty index in field {{{}}}", name));
        v = ElementAt(v, key, name);
        i = close + 1;
        if (i < name.size() && name[i] != '.' && name[i] != '[')
          Fail(Fmt("Only '.' or '[' may follow ']' in field {{{}}}", name));
      }
    }
    return v;
  }

  const Call& call_;
  size_t next_ = 0;
  bool automatic_ = false, manual_ = false;
};

std::string RunPasses(std::string_view tmpl, const Call& call) {
  std::string text = ListPass(tmpl, call);
  text = IfPass(text, call);
  text = EvalPass(text, call);
  return FieldPass(call).Run(text, 0);
}

}  // namespace

// ---------------------------------------------------------------- JFormatter

std::string JFormatter::format(std::string_view tmpl, const TemplateVars& vars) const {
  return vformat(tmpl, {}, vars);
}

std::string JFormatter::vformat(std::string_view tmpl, const std::vector<TemplateValue>& args,
                                const TemplateVars& vars) const {
  return RunPasses(tmpl, Call{args, vars, 0});
}

TemplateValue JFormatter::convert_field(const TemplateValue& value, char conversion,
                                        const TemplateVars& vars) const {
  static const std::vector<TemplateValue> noArgs;
  return FieldPass::Convert(value, conversion, Call{noArgs, vars, 0});
}

std::string JFormatter::utf16_escape(char32_t c) {
  char buf[16];
  if (c < 0x10000) {
    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
    return buf;
  }
  const unsigned v = static_cast<unsigned>(c) - 0x10000;
  std::snprintf(buf, sizeof buf, "\\u%04X\\u%04X", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
  return buf;
}

}  // namespace kestrel
