/*
 * Expands a template in four passes, list, if, eval and field, each reading the text the one
 * before it left. The first three resolve their own blocks and write other fields back as source
 * with literal braces doubled, so that the next pass reads them unchanged; the field pass writes
 * single braces and puts the values in. Names are looked up in the layers of TemplateVars. One
 * FormatWork runs through the passes and the nested !i expansions and bounds their total cost.
 * Faults are thrown as TemplateError, but a failing if expression counts as false.
 */
#include "model/template/JFormat.h"

#include <cctype>
#include <optional>

#include "base/HtmlEscape.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "model/template/FormatSpec.h"
#include "model/template/TemplateExpr.h"
#include "model/template/TemplateText.h"

namespace kestrel {

// ---------------------------------------------------------------- values

TemplateValue::TemplateValue(TemplateObjectPtr object) : value_(std::move(object)) {}

// One static null, so the returned reference stays valid after the call.
const TemplateValue::Json& TemplateValue::NullJson() {
  static const Json null;
  return null;
}

// Values set after AddObject start a new layer above the object and so hide its members of the
// same name. Within one layer the last value set for a name wins.
TemplateVars& TemplateVars::Set(std::string name, TemplateValue value) {
  if (layers_.empty() || layers_.back().object) layers_.emplace_back();
  layers_.back().values.insert_or_assign(std::move(name), std::move(value));
  return *this;
}

TemplateVars& TemplateVars::SetAll(const TemplateValue::Json& map) {
  for (const auto& [k, v] : map.items()) Set(k, v);
  return *this;
}

// A null object adds no layer, because Set and Find take a layer without an object for one of
// plain values.
TemplateVars& TemplateVars::AddObject(TemplateObjectPtr object) {
  if (object) layers_.push_back(Layer{{}, std::move(object)});
  return *this;
}

// Searches from the newest layer down. An object that does not know the name lets the search go on
// below it. After x = 1, an object whose x is 2, and x = 3, the answer is 3.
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

// A field split as {name!conversion:spec}; a conversion of 0 means none. Nested fields in the spec
// are kept as text until the field pass.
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

// A literal run (a view into the text read; a doubled brace is a run of
// its own, one brace long), then maybe a field.
struct Piece {
  std::string_view literal;
  std::optional<Field> field;
};

// Charges `n` steps to the call's work; fails once past its limit.
void Charge(FormatWork& work, size_t n) {
  // The steps are added before the test and stay in the FormatWork, which the caller of the
  // expansion may share between calls.
  work.steps += n;
  if (work.steps > work.limit)
    Fail(Fmt("The template needs more than {} steps to expand (list blocks that multiply without end?)",
             work.limit));
}

// Alternating literal text and fields; reads lazily, so a pass that stops
// early never sees a fault further on.
class Reader {
 public:
  Reader(std::string_view text, FormatWork& work) : s_(text), work_(work) {}

  // The cost is the characters consumed plus one, so a read that consumes none is not free.
  bool Next(Piece& piece) {
    const size_t from = i_;
    const bool more = Read(piece);
    Charge(work_, i_ - from + 1);
    return more;
  }

 private:
  bool Read(Piece& piece) {
    // The caller reuses one Piece, so the field of the previous read has to be cleared.
    piece = Piece{};
    if (i_ >= s_.size()) return false;
    const char first = s_[i_];
    if ((first == '{' || first == '}') && i_ + 1 < s_.size() && s_[i_ + 1] == first) {
      piece.literal = s_.substr(i_, 1);
      i_ += 2;
      return true;
    }
    const size_t brace = std::min(s_.find_first_of("{}", i_), s_.size());
    piece.literal = s_.substr(i_, brace - i_);
    i_ = brace;
    if (i_ >= s_.size()) return true;
    const char c = s_[i_];
    // `i_` stays on the first of the two braces, and the next call takes the doubled-brace branch
    // at the top.
    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) return true;  // a doubled brace: the next run
    if (c == '}') Fail("Single '}' encountered in template");
    if (i_ + 1 >= s_.size()) Fail("Single '{' encountered in template");
    ++i_;
    piece.field = ReadField();
    return true;
  }

  // Starts behind the opening brace and ends behind the closing one. The name runs to the first
  // '}', ':' or '!' outside square brackets, so "{a[x:y]}" is all name. An unclosed bracket runs
  // to the end of the text and fails as an unfinished field.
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
    // A '!' outside brackets begins a conversion even in a block field, so an expression there
    // writes not-equal as "<>".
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
    // Level 1 is the field's own brace. In "{v:{w}}" the inner pair goes to 2 and back to 1, and
    // the last brace reaches 0, leaving the spec "{w}".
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
  FormatWork& work_;
};

// Literal text as the next pass must read it.
void EscapeInto(std::string& out, std::string_view text) {
  // Text without braces, the common case, is copied in one go.
  if (text.find_first_of("{}") == std::string_view::npos) {
    out.append(text);
    return;
  }
  for (char c : text) {
    out += c;
    if (c == '{' || c == '}') out += c;
  }
}

std::string Escape(std::string_view text) {
  std::string out;
  EscapeInto(out, text);
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The expression of a block field: after the keyword and blank, with ":" and
// the spec back on.
std::string BlockExpression(const Field& f, size_t keywordLength) {
  // ReadField knows nothing of quotes and splits an expression at its first colon: if x == "a:b"
  // arrives as the name if x == "a and the spec b". Joining them restores it.
  std::string expr = f.name.substr(keywordLength + 1);
  if (!f.spec.empty()) expr += ":" + f.spec;
  return expr;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // Goes on behind the inserted text, so a "$" brought in by a key is not replaced by that same
  // key again.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Rethrows an expression error as a TemplateError that names the block kind and the expression.
// Other exceptions pass through unchanged.
TemplateValue EvaluateOrFail(const std::string& kind, const std::string& expr, const TemplateVars& vars) {
  try {
    return tmpl::Evaluate(expr, vars);
  } catch (const tmpl::ExprError& e) {
    Fail(Fmt("Cannot compute the {} expression \"{}\": {}", kind, expr, e.what()));
  }
}

// What the passes of one expansion share. It holds references, so the arguments, variables and
// work must outlive it; a nested !i expansion gets its own Call with a greater depth but the same
// work.
struct Call {
  const std::vector<TemplateValue>& args;
  const TemplateVars& vars;
  int depth;  // nesting of !i expansions
  FormatWork& work;
};

// ---------------------------------------------------------------- list pass

std::vector<std::string> ListKeys(const std::string& expr, const Call& call) {
  const TemplateValue v = EvaluateOrFail("list", expr, call.vars);
  std::vector<std::string> keys;
  if (v.IsMap()) {
    Charge(call.work, v.json().size());
    for (const auto& [k, val] : v.json().items()) keys.push_back(k);
    return keys;
  }
  // Anything but a map gives its positions as keys: a length of 3 gives "0", "1" and "2". The
  // count is charged before the keys are built, so an overlong list fails before its strings take
  // memory.
  const auto n = tmpl::Length(v);
  if (!n) Fail(Fmt("The list expression \"{}\" gives a {}, which has no length", expr, tmpl::KindName(v)));
  Charge(call.work, *n);
  for (size_t i = 0; i < *n; ++i) keys.push_back(std::to_string(i));
  return keys;
}

// A list block read once: its keys and its body, inner blocks as children.
// The body is written out per key from this tree, never read again, so a
// template costs its length plus its output however deep blocks nest.
struct ListBlock {
  std::vector<std::string> keys;
  // ListPass fills just one of the three in each item. `block` is tested first when the items are
  // written out.
  struct Item {
    std::string literal;  // already escaped for the next pass
    std::optional<Field> field;
    std::unique_ptr<ListBlock> block;
  };
  std::vector<Item> items;
};

// Writes `block` once per key. `outer` holds the keys of the enclosing blocks,
// innermost last: a "$" in a field name stands for the innermost key, and a
// "$" that a key brings in is read by the block around it, as when each block
// is written out from the text of its inner ones.
void ExpandList(const ListBlock& block, std::vector<const std::string*>& outer, std::string& out,
                const Call& call) {
  for (const auto& key : block.keys) {
    Charge(call.work, 1);  // a body without items costs its keys too
    for (const auto& item : block.items) {
      if (item.block) {
        // The pointer stays good because the keys do not change while the tree is written out.
        outer.push_back(&key);
        ExpandList(*item.block, outer, out, call);
        outer.pop_back();
        continue;
      }
      const size_t before = out.size();
      out += item.literal;
      if (item.field) {
        // A bare "{$}" becomes the key as literal text, escaped so that braces in the key are not
        // read as a field later.
        if (item.field->name == "$") {
          out += Escape(key);
        } else {
          Field f = *item.field;
          // Other fields stay fields with the key put into the name: for key "2",
          // "{items[$].name}" becomes "{items[2].name}" and "{if $ > 0}" becomes "{if 2 > 0}", for
          // the later passes to resolve. A "$" in the spec is left alone.
          f.name = ReplaceAll(std::move(f.name), "$", key);
          // Runs only when the key itself brought in a "$": an inner key "a$" below the outer key
          // "1" gives "a1".
          for (auto k = outer.rbegin(); k != outer.rend() && f.name.find('$') != std::string::npos; ++k)
            f.name = ReplaceAll(std::move(f.name), "$", **k);
          out += f.Source();
        }
      }
      Charge(call.work, out.size() - before + 1);
    }
  }
}

std::string ListPass(std::string_view text, const Call& call) {
  std::string top;
  std::vector<std::unique_ptr<ListBlock>> open;
  // A closed inner block becomes an item of the block around it; only the outermost is written
  // out, when its whole tree is known. Blocks still open at the end of the text are closed the
  // same way, innermost first.
  auto close = [&] {
    std::unique_ptr<ListBlock> b = std::move(open.back());
    open.pop_back();
    if (!open.empty()) {
      open.back()->items.push_back({"", std::nullopt, std::move(b)});
    } else {
      std::vector<const std::string*> outer;
      ExpandList(*b, outer, top, call);
    }
  };
  Reader r(text, call.work);
  Piece p;
  while (r.Next(p)) {
    if (open.empty()) EscapeInto(top, p.literal);
    else if (!p.literal.empty()) open.back()->items.push_back({Escape(p.literal), std::nullopt, nullptr});
    if (!p.field) continue;
    const Field& f = *p.field;
    if (StartsWith(f.name, "list ")) {
      // ExpandList calls itself once per level, so this also bounds its recursion.
      if (open.size() >= JFormatter::MAX_LIST_DEPTH)
        Fail(Fmt("List blocks nested deeper than {} levels", JFormatter::MAX_LIST_DEPTH));
      auto b = std::make_unique<ListBlock>();
      // Evaluated once, as the block opens and before any "$" is replaced. An inner list therefore
      // has the same keys for each key of the outer one.
      b->keys = ListKeys(BlockExpression(f, 4), call);
      open.push_back(std::move(b));
    } else if (f.name == "/list") {
      if (open.empty()) return top;  // closes nothing: the rest is dropped
      close();
    } else if (open.empty()) {
      top += f.Source();
    } else {
      open.back()->items.push_back({"", f, nullptr});
    }
  }
  while (!open.empty()) close();
  return top;
}

// ---------------------------------------------------------------- if pass

bool IfValue(const std::string& expr, const Call& call) {
  // A failing expression is logged and counts as false, so its block vanishes and the expansion
  // goes on, whereas list and eval expressions stop it with an error.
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

// One output text: a block remembers where its body starts, and a false one
// cuts the text back there, so no body is copied from level to level.
std::string IfPass(std::string_view text, const Call& call) {
  struct Block {
    bool value;
    size_t start;  // where the body starts in `out`
  };
  std::vector<Block> open;
  std::string out;
  // Ends the innermost block: a true one leaves its body in place, a false one cuts it off. Blocks
  // left open at the end of the text go through here too.
  auto close = [&] {
    const Block b = open.back();
    open.pop_back();
    if (b.value) return;
    out.resize(b.start);
    const size_t levelStart = open.empty() ? 0 : open.back().start;
    // A removed block also takes one line feed before it, so that a block on a line of its own
    // leaves no blank line: "a\n", a false block and "\nc" give "a\nc". The cut stops at the
    // enclosing body's start, which has to stay a valid position in `out`.
    if (out.size() > levelStart && out.back() == '\n') out.pop_back();
  };
  Reader r(text, call.work);
  Piece p;
  while (r.Next(p)) {
    EscapeInto(out, p.literal);
    if (!p.field) continue;
    const Field& f = *p.field;
    if (StartsWith(f.name, "if ")) {
      // The expression is evaluated even inside a block already known to be false, so its error is
      // logged although the text is cut later.
      open.push_back(Block{IfValue(BlockExpression(f, 2), call), out.size()});
    } else if (f.name == "/if") {
      // An end tag without an open block ends the pass, and the rest of the text is dropped.
      if (open.empty()) return out;
      close();
    } else {
      out += f.Source();
    }
  }
  while (!open.empty()) close();
  return out;
}

// ---------------------------------------------------------------- eval pass

std::string EvalPass(std::string_view text, const Call& call) {
  std::string out;
  Reader r(text, call.work);
  Piece p;
  while (r.Next(p)) {
    EscapeInto(out, p.literal);
    if (!p.field) continue;
    if (StartsWith(p.field->name, "eval ")) {
      const size_t before = out.size();
      // The result is escaped, so braces in a computed value reach the field pass as literal text
      // and not as fields.
      out += Escape(ToText(EvaluateOrFail("eval", BlockExpression(*p.field, 4), call.vars)));
      Charge(call.work, out.size() - before);
    } else {
      out += p.field->Source();
    }
  }
  return out;
}

// ---------------------------------------------------------------- field pass

std::string RunPasses(std::string_view tmpl, const Call& call);

bool AllDigits(std::string_view s) {
  // An empty text is not a number; LookUp tests for it separately, as an automatic position.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

size_t ParseIndex(std::string_view digits, const std::string& field) {
  size_t n = 0;
  for (char c : digits) {
    // The bound leaves room for the next step: n * 10 + 9 still fits in size_t.
    if (n > (SIZE_MAX - 9) / 10) Fail(Fmt("Too many decimal digits in field {{{}}}", field));
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n;
}

// One "[key]" step of a field name. A key of digits alone is a position in a list or text and is
// not looked up in a map; any other key is valid for a map only.
TemplateValue ElementAt(const TemplateValue& v, std::string_view key, const std::string& field) {
  if (AllDigits(key)) {
    const size_t i = ParseIndex(key, field);
    if (v.IsList()) {
      if (i >= *tmpl::Length(v)) Fail(Fmt("List position {} out of range in field {{{}}}", i, field));
      return tmpl::ListElement(v, i);
    }
    if (v.IsText()) {
      // Positions in a text count code points, so that an index cannot cut a multi-byte character.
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

// Looks up and writes the fields of one expansion. The numbering state belongs to the object, and
// specs run through the same object, so "{:{}}" takes argument 0 as the value and argument 1 as
// its spec.
class FieldPass {
 public:
  explicit FieldPass(const Call& call) : call_(call) {}

  std::string Run(std::string_view text, int level) {
    std::string out;
    Reader r(text, call_.work);
    Piece p;
    while (r.Next(p)) {
      // Written without doubling the braces again, since no further pass reads this text.
      out += p.literal;
      if (!p.field) continue;
      // Fields inside a spec are replaced one level deep only.
      if (level > 1) Fail("Max string recursion exceeded");
      const Field& f = *p.field;
      TemplateValue v = LookUp(f.name);
      // The conversion comes before the spec, so the spec must fit the converted value: after !s a
      // number is a text, and a type of "d" is refused.
      if (f.conversion) v = Convert(v, f.conversion, call_);
      std::string spec = f.spec;
      // The text runs at level 0 and a spec at level 1. In "{a:{b:{c}}}" the spec of b would run
      // at level 2, where the field c fails.
      if (spec.find_first_of("{}") != std::string::npos) spec = Run(spec, level + 1);
      const size_t before = out.size();
      out += tmpl::ApplySpec(v, spec);
      Charge(call_.work, out.size() - before);
    }
    return out;
  }

  // Static, so that convert_field can apply a conversion without a template around it.
  static TemplateValue Convert(const TemplateValue& v, char conversion, const Call& call) {
    switch (conversion) {
      case 'h':
      case 'b': return TemplateValue(Json(HtmlEscape(ToText(v), "&apos;")));
      case 'p': return TemplateValue(Json(CssLength(v)));
      case 'j': return TemplateValue(Json(JsEscape(ToText(v))));
      case 'i': {
        // A value that is not a text holds no template and passes through with its kind unchanged.
        if (!v.IsText()) return v;
        // The work limit bounds the steps; this bounds the depth of the call stack when a template
        // keeps including itself.
        if (call.depth >= JFormatter::MAX_INCLUDE_DEPTH) {
          const std::string text = Fmt(
              "Template expansion through !i nested deeper than {} levels (a template that includes itself?)",
              JFormatter::MAX_INCLUDE_DEPTH);
          Log().Error(text);
          Fail(text);
        }
        const Call inner{call.args, call.vars, call.depth + 1, call.work};
        // Runs all four passes on the value with the same arguments and variables. The nested
        // field pass is a new object, so automatic numbering starts again at 0.
        return TemplateValue(Json(RunPasses(v.json().get_ref<const std::string&>(), inner)));
      }
      case 'g': {
        if (!v.IsText()) return v;
        std::string s = v.json().get<std::string>();
        for (char& c : s)
          if (c == '\n') c = ' ';
        return TemplateValue(Json(std::move(s)));
      }
      case 'n': return TemplateValue(Json(JsNumber(v)));
      case 'v': return TemplateValue(Json(JsName(ToText(v))));
      // The scheme is judged on the raw text; escaping first would change the characters SafeUrl
      // reads.
      case 'u': return TemplateValue(Json(HtmlEscape(SafeUrl(ToText(v)), "&apos;")));
      case 's': return TemplateValue(Json(ToText(v)));
      case 'r': return TemplateValue(Json(ToSource(v, false)));
      case 'a': return TemplateValue(Json(ToSource(v, true)));
      default: Fail(Fmt("Unknown conversion specifier {}", conversion));
    }
  }

 private:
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

  // A JavaScript number literal: a number as its text, a text that reads as a
  // decimal number as it stands (blanks trimmed); anything else is NaN, never
  // code.
  static std::string JsNumber(const TemplateValue& v) {
    if (v.IsJson() && v.json().is_number()) {
      const std::string t = ToText(v);
      // These texts are not JavaScript number literals, so both infinities are written as NaN as
      // well.
      return t == "inf" || t == "-inf" || t == "nan" ? "NaN" : t;
    }
    if (!v.IsText()) return "NaN";
    std::string_view t = v.json().get_ref<const std::string&>();
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    size_t i = 0, digits = 0;
    auto isDigit = [&](size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    while (isDigit(i)) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
      ++i;
      while (isDigit(i)) ++i, ++digits;
    }
    // The exponent is taken only when digits follow it. "1e5" is read to its end, while "1e" stops
    // at the "e" and becomes NaN below.
    if (digits && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
      size_t j = i + 1;
      if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
      if (isDigit(j)) {
        while (isDigit(j)) ++j;
        i = j;
      }
    }
    // The whole text has to be consumed and hold a digit before the exponent: ".5" and "5." pass,
    // "." and "0x10" do not.
    if (!digits || i != t.size()) return "NaN";
    return std::string(t);
  }

  // A JavaScript name made from a text: every character that cannot stand in
  // a name becomes "_", and one is put in front of a leading digit.
  static std::string JsName(std::string_view s) {
    std::string out;
    for (char32_t c : tmpl::DecodeUtf8(s)) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
      out += ok ? static_cast<char>(c) : '_';
    }
    // An empty text would give no name at all, so it becomes "_"; "2nd" becomes "_2nd".
    if (out.empty() || (out[0] >= '0' && out[0] <= '9')) out.insert(out.begin(), '_');
    return out;
  }

  // A URL that loads no script: one whose scheme runs code (read as the
  // browser reads it: case, blanks and control characters ignored) becomes
  // about:blank; every other URL stays.
  static std::string SafeUrl(const std::string& url) {
    // Collects the lower-case scheme up to the first colon, skipping blanks and control
    // characters, so "Java Script:x" is compared as "javascript".
    std::string scheme;
    for (char c : url) {
      const auto u = static_cast<unsigned char>(c);
      if (u <= 32) continue;
      if (c == ':') break;
      if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return url;  // no scheme: a relative URL
      scheme += static_cast<char>(std::tolower(u));
      // Longer than any scheme compared below, so the rest need not be read.
      if (scheme.size() > 16) return url;
    }
    // The loop also ends without a colon, as for "page"; such a text has no scheme, even if it
    // spells one.
    if (url.find(':') == std::string::npos) return url;
    if (scheme == "javascript" || scheme == "vbscript") return "about:blank";
    // Only the media type's first six characters are needed, the length of each of the three
    // prefixes: "data:image/png" is kept, while "data:text/html" gives "text/h" and is replaced.
    if (scheme == "data") {
      std::string rest;
      for (char c : url.substr(url.find(':') + 1)) {
        if (static_cast<unsigned char>(c) <= 32) continue;
        rest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (rest.size() >= 6) break;
      }
      if (rest != "image/" && rest != "audio/" && rest != "video/") return "about:blank";
    }
    return url;
  }

  static bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
  }

  // Gives a length its unit: 12 and "12" become "12px", while "50%", "2em" and "auto" keep their
  // form. The characters are erased before the tests, so these see the text that is returned.
  static std::string CssLength(const TemplateValue& v) {
    if (!v.IsText()) return ToText(v) + "px";
    // A length holds none of these; kept, they would end the attribute, style
    // block or script text the length stands in.
    std::string s = v.json().get<std::string>();
    std::erase_if(s, [](char c) {
      return c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c == '\\' ||
             static_cast<unsigned char>(c) < 0x20;
    });
    // A percent sign or "calc" anywhere marks the text as complete, since a "px" behind it would
    // spoil the value.
    if (s.find('%') != std::string::npos || s.find("calc") != std::string::npos) return s;
    for (std::string_view unit : {"px", "vh", "vw", "em", "rem", "vmin", "vmax"})
      if (EndsWith(s, unit)) return s;
    if (s == "auto" || s == "initial" || s == "inherit") return s;
    return s + "px";
  }

  // Resolves the first part of the name to an argument or variable, then applies each ".member" or
  // "[key]" to the value reached so far: "rows[2].title" takes the variable rows, its element 2
  // and that object's member title.
  TemplateValue LookUp(const std::string& name) {
    // npos is the largest size_t, so the minimum is the nearer mark, or npos when the name has
    // neither; the loop below then does not run.
    const size_t firstEnd = std::min(name.find('.'), name.find('['));
    const std::string_view first = std::string_view(name).substr(0, firstEnd);
    TemplateValue v;
    if (first.empty() || AllDigits(first)) {
      size_t index = 0;
      if (first.empty()) {
        // Within one pass, specs included, positions are either all counted or all written out,
        // since the two flags last as long as the object.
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
        // A dot reaches members of template objects only. An entry of a JSON map needs brackets:
        // "{m[x]}", not "{m.x}".
        if (!v.IsObject() || !v.object())
          Fail(Fmt("A {} has no member '{}' in field {{{}}}", tmpl::KindName(v), member, name));
        auto m = v.object()->TemplateMember(member);
        if (!m) Fail(Fmt("The object has no member '{}' in field {{{}}}", member, name));
        v = std::move(*m);
        i = end == std::string::npos ? name.size() : end;
      } else {
        // The key runs to the first ']', so it may hold dots, and quotes in it would be part of
        // the key.
        const size_t close = name.find(']', i + 1);
        if (close == std::string::npos) Fail(Fmt("Missing ']' in field {{{}}}", name));
        const std::string_view key = std::string_view(name).substr(i + 1, close - i - 1);
        if (key.empty()) Fail(Fmt("Empty index in field {{{}}}", name));
        v = ElementAt(v, key, name);
        i = close + 1;
        // Each round of the loop must begin at a '.' or '['; without this check other text behind
        // a bracket would be taken for another index.
        if (i < name.size() && name[i] != '.' && name[i] != '[')
          Fail(Fmt("Only '.' or '[' may follow ']' in field {{{}}}", name));
      }
    }
    return v;
  }

  // A reference, so the pass must not outlive the Call it was made from.
  const Call& call_;
  size_t next_ = 0;
  bool automatic_ = false, manual_ = false;
};

// The order matters. Lists go first, so that each copy of an if or eval expression has its key in
// place; if goes before eval, so that expressions in a removed block are not computed. Field
// values come last, so braces inside them are not read as fields unless !i asks for it.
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

// Counts into the caller's FormatWork, so several calls can share one limit.
std::string JFormatter::format(std::string_view tmpl, const TemplateVars& vars, FormatWork& work) const {
  // Static because Call keeps only a reference to the arguments.
  static const std::vector<TemplateValue> noArgs;
  return RunPasses(tmpl, Call{noArgs, vars, 0, work});
}

std::string JFormatter::vformat(std::string_view tmpl, const std::vector<TemplateValue>& args,
                                const TemplateVars& vars) const {
  // A new count for each call, so every call has the full limit to itself.
  FormatWork work;
  return RunPasses(tmpl, Call{args, vars, 0, work});
}

TemplateValue JFormatter::convert_field(const TemplateValue& value, char conversion,
                                        const TemplateVars& vars) const {
  static const std::vector<TemplateValue> noArgs;
  FormatWork work;
  // Depth 0 and no arguments: a text expanded with 'i' here can use the variables but no
  // positional fields.
  return FieldPass::Convert(value, conversion, Call{noArgs, vars, 0, work});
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
