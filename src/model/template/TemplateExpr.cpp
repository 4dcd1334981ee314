/*
 * Reads one block expression and works out its value. Tokenize cuts the whole text into tokens
 * first; the Parser then walks them by recursive descent, one method for each level of binding,
 * from `or` (loosest) down to names, literals and brackets. There is no syntax tree: values are
 * computed while the tokens are read. The `live` flag passed down tells whether a value is wanted;
 * when it is false, syntax is still checked but variables are not looked up and operators are not
 * applied. Errors found here leave as ExprError through Fail.
 */
#include "model/template/TemplateExpr.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/StrFormat.h"
#include "model/template/TemplateText.h"

namespace kestrel::tmpl {

using Json = TemplateValue::Json;

namespace {

// Deeper nesting than any template needs; keeps the recursive reader off the
// end of the stack.
constexpr int MAX_NESTING = 200;

[[noreturn]] void Fail(const std::string& text) { throw ExprError(text); }

enum class Tok { End, Name, Int, Float, Str, Op };

// `i` is set just for Int and `d` just for Float; a default Token is the End mark.
struct Token {
  Tok kind = Tok::End;
  std::string text;
  int64_t i = 0;
  double d = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Closes the list with one End token, which Peek relies on. The whole text is read before parsing
// starts, so a bad character fails even inside an operand that would be skipped.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (true) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size()) break;
    Token t;
    const char c = s[i];
    if (IsNameStart(c)) {
      const size_t b = i;
      while (i < s.size() && IsNameChar(s[i])) ++i;
      t.kind = Tok::Name;
      t.text = std::string(s.substr(b, i - b));
    } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      const size_t b = i;
      while (i < s.size() && IsDigit(s[i])) ++i;
      bool fraction = false;
      if (i < s.size() && s[i] == '.') {
        fraction = true;
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
      }
      t.text = std::string(s.substr(b, i - b));
      if (fraction) {
        t.kind = Tok::Float;
        std::string digits = t.text.front() == '.' ? "0" + t.text : t.text;
        std::from_chars(digits.data(), digits.data() + digits.size(), t.d);
      } else {
        t.kind = Tok::Int;
        auto res = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.i);
        if (res.ec != std::errc()) Fail(Fmt("the whole number {} is too large", t.text));
      }
    } else if (c == '\'' || c == '"') {
      ++i;
      t.kind = Tok::Str;
      bool closed = false;
      while (i < s.size()) {
        // A backslash makes the next byte ordinary content, so `\'` does not close a text opened
        // with an apostrophe.
        if (s[i] == '\\' && i + 1 < s.size()) {
          t.text += s[i + 1];
          i += 2;
        } else if (s[i] == c) {
          closed = true;
          ++i;
          break;
        } else {
          t.text += s[i++];
        }
      }
      if (!closed) Fail("unterminated text literal");
    } else {
      // Two-character operators are tried first; otherwise `<=` would be read as `<` and a stray
      // `=`. A lone `!` or `=` is in neither table and fails.
      static constexpr std::string_view two[] = {"==", "!=", "<>", "<=", ">="};
      t.kind = Tok::Op;
      for (auto op : two)
        if (s.substr(i, 2) == op) t.text = std::string(op);
      if (t.text.empty()) {
        if (std::string_view("<>+-*/%()[],.").find(c) == std::string_view::npos)
          Fail(Fmt("unexpected character '{}'", c));
        t.text = std::string(1, c);
      }
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  out.push_back(Token{});
  return out;
}

TemplateValue Bool(bool b) { return TemplateValue(Json(b)); }

bool IsNumber(const TemplateValue& v) { return v.IsJson() && v.json().is_number(); }
// A whole number for which AsInt has no answer is a number but not an Int, so Order and Arith
// handle it as a double.
bool IsInt(const TemplateValue& v) { return IsNumber(v) && !v.json().is_number_float() && AsInt(v.json()); }

std::string Describe(const TemplateValue& v) { return "a " + KindName(v); }

bool Equal(const TemplateValue& a, const TemplateValue& b);

bool JsonEqual(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    if (!a.is_number_float() && !b.is_number_float()) return a == b;
    // A whole number and a fraction are compared by value, so 1 equals 1.0. Where long double has
    // a 64-bit mantissa, 9007199254740993 also stays different from 9007199254740992.0, which a
    // double would round together.
    const auto la = a.is_number_float()      ? static_cast<long double>(a.get<double>())
                    : a.is_number_unsigned() ? static_cast<long double>(a.get<uint64_t>())
                                             : static_cast<long double>(a.get<int64_t>());
    const auto lb = b.is_number_float()      ? static_cast<long double>(b.get<double>())
                    : b.is_number_unsigned() ? static_cast<long double>(b.get<uint64_t>())
                                             : static_cast<long double>(b.get<int64_t>());
    return la == lb;
  }
  // Numbers are done by now, so a boolean never equals a number: `True == 1` is false.
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!JsonEqual(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // Keys are looked up, not walked in step, so the stored order of a map does not matter. Equal
    // sizes plus each key of `a` found in `b` leave no room for extra keys.
    for (const auto& [k, v] : a.items()) {
      auto f = b.find(k);
      if (f == b.end() || !JsonEqual(v, *f)) return false;
    }
    return true;
  }
  return a == b;
}

bool Equal(const TemplateValue& a, const TemplateValue& b) {
  // Objects are equal when they are the same object; members are not compared, and an object never
  // equals a plain value.
  if (a.IsObject() || b.IsObject()) return a.IsObject() && b.IsObject() && a.object() == b.object();
  if (a.IsValueList() || b.IsValueList()) {
    if (!a.IsList() || !b.IsList()) return false;
    const size_t n = *Length(a);
    if (n != *Length(b)) return false;
    for (size_t i = 0; i < n; ++i)
      if (!Equal(ListElement(a, i), ListElement(b, i))) return false;
    return true;
  }
  return JsonEqual(a.json(), b.json());
}

// Orders two numbers or two texts; fails on other kinds.
int Order(const TemplateValue& a, const TemplateValue& b) {
  if (IsNumber(a) && IsNumber(b)) {
    if (IsInt(a) && IsInt(b)) {
      const auto x = *AsInt(a.json()), y = *AsInt(b.json());
      return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = AsDouble(a.json()), y = AsDouble(b.json());
    if (std::isnan(x) || std::isnan(y)) return 2;  // unordered: every test false
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a.IsText() && b.IsText()) {
    // UTF-8 byte order is code-point order.
    const int c = a.json().get_ref<const std::string&>().compare(b.json().get_ref<const std::string&>());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  Fail(Fmt("cannot order {} and {}", Describe(a), Describe(b)));
}

// Means a substring for a text, an equal element for a list, and a key for a map. A non-text on
// the left is an error against a text but simply false against a map.
bool Contains(const TemplateValue& item, const TemplateValue& in) {
  if (in.IsText()) {
    if (!item.IsText()) Fail(Fmt("'in <text>' needs a text on the left, not {}", Describe(item)));
    return in.json().get_ref<const std::string&>().find(item.json().get_ref<const std::string&>()) != std::string::npos;
  }
  if (in.IsList()) {
    const size_t n = *Length(in);
    for (size_t i = 0; i < n; ++i)
      if (Equal(item, ListElement(in, i))) return true;
    return false;
  }
  if (in.IsMap()) return item.IsText() && in.json().contains(item.json().get_ref<const std::string&>());
  Fail(Fmt("'in' needs a text, list or map on the right, not {}", Describe(in)));
}

TemplateValue IntResult(bool overflow, int64_t r) {
  if (overflow) Fail("whole number too large");
  return TemplateValue(Json(r));
}

// Applies + - * / or %, with % in the `default` branches. Only + also takes two texts or two
// lists. Booleans are not numbers here, so `True + 1` fails.
TemplateValue Arith(char op, const TemplateValue& a, const TemplateValue& b) {
  if (op == '+') {
    if (a.IsText() && b.IsText())
      return TemplateValue(Json(a.json().get<std::string>() + b.json().get_ref<const std::string&>()));
    if (a.IsList() && b.IsList()) {
      // Two JSON arrays join into a JSON array; if either side is a List, the result must be one
      // too, as JSON cannot hold an object pointer.
      if (a.IsJson() && b.IsJson()) {
        Json r = a.json();
        for (const auto& e : b.json()) r.push_back(e);
        return TemplateValue(std::move(r));
      }
      TemplateValue::List r;
      for (size_t i = 0; i < *Length(a); ++i) r.push_back(ListElement(a, i));
      for (size_t i = 0; i < *Length(b); ++i) r.push_back(ListElement(b, i));
      return TemplateValue(std::move(r));
    }
  }
  if (!IsNumber(a) || !IsNumber(b))
    Fail(Fmt("unsupported operand kinds for {}: {} and {}", op, KindName(a), KindName(b)));
  const bool ints = IsInt(a) && IsInt(b);
  // Two Ints stay whole for every operator but /, so `6 * 2` gives 12 and `6 / 2` gives 3.0.
  if (op == '/' || !ints) {
    const double x = AsDouble(a.json()), y = AsDouble(b.json());
    switch (op) {
      case '+':
        return TemplateValue(Json(x + y));
      case '-':
        return TemplateValue(Json(x - y));
      case '*':
        return TemplateValue(Json(x * y));
      case '/':
        if (y == 0) Fail("division by zero");
        return TemplateValue(Json(x / y));
      default: {
        if (y == 0) Fail("division by zero");
        // fmod takes the sign of the dividend, but the result must take that of the divisor: for
        // -7.5 % 2, fmod gives -1.5 and adding 2 gives 0.5. A zero result takes the divisor's sign
        // as well.
        double r = std::fmod(x, y);
        if (r != 0 && ((r < 0) != (y < 0)))
          r += y;
        else if (r == 0)
          r = std::copysign(0.0, y);
        return TemplateValue(Json(r));
      }
    }
  }
  const int64_t x = *AsInt(a.json()), y = *AsInt(b.json());
  int64_t r = 0;
  switch (op) {
    case '+': {
      const bool overflow = __builtin_add_overflow(x, y, &r);
      return IntResult(overflow, r);
    }
    case '-': {
      const bool overflow = __builtin_sub_overflow(x, y, &r);
      return IntResult(overflow, r);
    }
    case '*': {
      const bool overflow = __builtin_mul_overflow(x, y, &r);
      return IntResult(overflow, r);
    }
    default:
      if (y == 0) Fail("division by zero");
      // The remainder by -1 is 0 for every whole number, and computing it for the smallest int64
      // would overflow, which is undefined in C++.
      if (y == -1) return TemplateValue(Json(int64_t{0}));
      r = x % y;
      // C++ rounds the quotient toward zero, so -7 % 3 comes out as -1; adding the divisor gives
      // 2, matching the fraction case.
      if (r != 0 && ((r < 0) != (y < 0))) r += y;
      return TemplateValue(Json(r));
  }
}

TemplateValue Index(const TemplateValue& v, const TemplateValue& index) {
  if (v.IsList() || v.IsText()) {
    if (!IsInt(index)) Fail(Fmt("positions are whole numbers, not {}", Describe(index)));
    int64_t i = *AsInt(index.json());
    if (v.IsText()) {
      // Positions count code points, not bytes, so the text is decoded in full on each lookup.
      const auto cps = DecodeUtf8(v.json().get_ref<const std::string&>());
      const auto n = static_cast<int64_t>(cps.size());
      if (i < 0) i += n;
      if (i < 0 || i >= n) Fail(Fmt("text position {} out of range", *AsInt(index.json())));
      std::string ch;
      AppendUtf8(ch, cps[i]);
      return TemplateValue(Json(ch));
    }
    const auto n = static_cast<int64_t>(*Length(v));
    // Negative positions count from the end: with n = 3, -1 becomes 2, while -4 becomes -1 and
    // fails the range check. The error names the position as it was given.
    if (i < 0) i += n;
    if (i < 0 || i >= n) Fail(Fmt("list position {} out of range", *AsInt(index.json())));
    return ListElement(v, static_cast<size_t>(i));
  }
  if (v.IsMap()) {
    if (index.IsText()) {
      auto f = v.json().find(index.json().get_ref<const std::string&>());
      if (f != v.json().end()) return TemplateValue(*f);
    }
    Fail(Fmt("missing key {}", ToSource(index)));
  }
  Fail(Fmt("{} cannot be indexed", Describe(v)));
}

// Dot access reads project objects only; a map entry needs `v['key']`. A null object pointer is
// refused before it is used.
TemplateValue Member(const TemplateValue& v, const std::string& name) {
  if (!v.IsObject() || !v.object()) Fail(Fmt("{} has no member '{}'", Describe(v), name));
  auto m = v.object()->TemplateMember(name);
  if (!m) Fail(Fmt("the object has no member '{}'", name));
  return *m;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

TemplateValue ToInt(const TemplateValue& v) {
  if (IsInt(v)) return v;
  if (v.IsJson() && v.json().is_boolean()) return TemplateValue(Json(int64_t{v.json().get<bool>() ? 1 : 0}));
  if (v.IsJson() && v.json().is_number_float()) {
    const double d = std::trunc(v.json().get<double>());
    // The bound is 2 to the 63rd, one more than the largest int64, hence >= at the top and < at
    // the bottom. The check must come before the cast, which is undefined for values out of range.
    if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
      Fail(Fmt("cannot make a whole number of {}", FloatRepr(v.json().get<double>())));
    return TemplateValue(Json(static_cast<int64_t>(d)));
  }
  if (v.IsText()) {
    const std::string& text = v.json().get_ref<const std::string&>();
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) negative = s.front() == '-', s.remove_prefix(1);
    bool ok = !s.empty();
    for (char c : s) ok = ok && IsDigit(c);
    if (!ok) Fail(Fmt("invalid whole number {}", ToSource(v)));
    // The minus goes back on before conversion so that -9223372036854775808, which has no positive
    // int64 counterpart, can be read. A plus is left off because from_chars does not accept one.
    std::string digits = (negative ? "-" : "") + std::string(s);
    int64_t r = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), r);
    if (res.ec != std::errc()) Fail(Fmt("the whole number {} is too large", ToSource(v)));
    return TemplateValue(Json(r));
  }
  Fail(Fmt("cannot make a whole number of {}", Describe(v)));
}

TemplateValue ToFloat(const TemplateValue& v) {
  if (IsNumber(v)) return TemplateValue(Json(AsDouble(v.json())));
  if (v.IsText()) {
    std::string_view s = Trim(v.json().get_ref<const std::string&>());
    std::string_view body = s;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    size_t digits = 0, points = 0;
    for (char c : body) digits += IsDigit(c), points += c == '.';
    // Every character must be a digit or the one allowed point, with at least one digit. `-.5` and
    // `5.` pass; `1e5`, `inf` and `1.2.3` fail.
    if (body.empty() || digits == 0 || points > 1 || digits + points != body.size())
      Fail(Fmt("invalid decimal number {}", ToSource(v)));
    std::string text(s.front() == '+' ? s.substr(1) : s);
    if (text.front() == '.' || (text.front() == '-' && text[1] == '.')) text.insert(text.find('.'), "0");
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return TemplateValue(Json(d));
  }
  Fail(Fmt("cannot make a fraction of {}", Describe(v)));
}

// Serves one expression: pos_ only moves forward, and each level's method starts on its first
// token and leaves the cursor just after its last.
class Parser {
 public:
  Parser(std::string_view text, const TemplateVars& vars) : vars_(vars), toks_(Tokenize(text)) {}

  TemplateValue Whole() {
    if (Peek().kind == Tok::End) Fail("empty expression");
    TemplateValue v = Or(true);
    if (Peek().kind != Tok::End) Fail(Fmt("unexpected '{}'", Peek().text));
    return v;
  }

 private:
  // Counts open levels while in scope. Or takes one for each expression, which covers parentheses,
  // indexes and arguments; Not and Unary take their own because they call themselves, and a list
  // literal adds one. With the limit at 200, 199 nested parentheses pass and 200 fail, as the
  // outermost Or uses one.
  struct Nest {
    explicit Nest(int& d) : depth(d) {
      if (++depth > MAX_NESTING) Fail("expression nested too deeply");
    }
    ~Nest() { --depth; }
    int& depth;
  };

  // Looking past the end gives the End token, so lookahead needs no bounds check. The reference
  // stays good after pos_ moves, as toks_ does not change once built.
  const Token& Peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
  bool IsOp(std::string_view op, size_t ahead = 0) const {
    return Peek(ahead).kind == Tok::Op && Peek(ahead).text == op;
  }
  bool IsWord(std::string_view w, size_t ahead = 0) const {
    return Peek(ahead).kind == Tok::Name && Peek(ahead).text == w;
  }
  void Expect(std::string_view op) {
    if (!IsOp(op))
      Fail(Fmt("expected '{}'", op) + (Peek().kind == Tok::End ? " at the end" : Fmt(" before '{}'", Peek().text)));
    ++pos_;
  }

  // Gives an operand, not a boolean: `0 or 'x'` is 'x' and `5 or 'x'` is 5. The right side is
  // always read, to move the cursor, but is live only if the value so far is false, so `5 or
  // missing` never looks up `missing`.
  TemplateValue Or(bool live) {
    Nest nest(depth_);
    TemplateValue v = And(live);
    while (IsWord("or")) {
      ++pos_;
      const bool need = live && !Truthy(v);
      TemplateValue r = And(need);
      if (need) v = std::move(r);
    }
    return v;
  }

  TemplateValue And(bool live) {
    TemplateValue v = Not(live);
    while (IsWord("and")) {
      ++pos_;
      // The mirror of Or: `0 and missing` gives 0 without looking up the name.
      const bool need = live && Truthy(v);
      TemplateValue r = Not(need);
      if (need) v = std::move(r);
    }
    return v;
  }

  // Calls itself for `not not x` and otherwise goes on to Compare, so `not a == b` means `not (a
  // == b)`.
  TemplateValue Not(bool live) {
    if (IsWord("not")) {
      Nest nest(depth_);
      ++pos_;
      TemplateValue v = Not(live);
      return live ? Bool(!Truthy(v)) : TemplateValue();
    }
    return Compare(live);
  }

  // The comparison operator at the cursor ("not in" as "notin"), or empty.
  std::string ComparisonAt() const {
    static constexpr std::string_view ops[] = {"==", "!=", "<>", "<", "<=", ">", ">="};
    if (Peek().kind == Tok::Op)
      for (auto op : ops)
        if (Peek().text == op) return std::string(op);
    if (IsWord("in")) return "in";
    if (IsWord("not") && IsWord("in", 1)) return "notin";
    return "";
  }

  TemplateValue Compare(bool live) {
    TemplateValue a = Sum(live);
    const std::string op = ComparisonAt();
    if (op.empty()) return a;
    pos_ += op == "notin" ? 2 : 1;
    TemplateValue b = Sum(live);
    // Checked even when not live. `1 < 2 < 3` fails, while `(1 < 2) == True` is accepted, as the
    // parentheses make a single operand.
    if (!ComparisonAt().empty()) Fail("comparisons do not chain");
    if (!live) return {};
    if (op == "==") return Bool(Equal(a, b));
    if (op == "!=" || op == "<>") return Bool(!Equal(a, b));
    if (op == "in") return Bool(Contains(a, b));
    if (op == "notin") return Bool(!Contains(a, b));
    const int o = Order(a, b);
    if (o == 2) return Bool(false);
    if (op == "<") return Bool(o < 0);
    if (op == "<=") return Bool(o <= 0);
    if (op == ">") return Bool(o > 0);
    return Bool(o >= 0);
  }

  // Folding in a loop groups from the left: `10 - 4 - 3` is 6 - 3 = 3. `live` is passed on
  // unchanged because neither operand can be skipped.
  TemplateValue Sum(bool live) {
    TemplateValue v = Term(live);
    while (IsOp("+") || IsOp("-")) {
      const char op = Peek().text[0];
      ++pos_;
      TemplateValue r = Term(live);
      if (live) v = Arith(op, v, r);
    }
    return v;
  }

  TemplateValue Term(bool live) {
    TemplateValue v = Unary(live);
    while (IsOp("*") || IsOp("/") || IsOp("%")) {
      const char op = Peek().text[0];
      ++pos_;
      TemplateValue r = Unary(live);
      if (live) v = Arith(op, v, r);
    }
    return v;
  }

  TemplateValue Unary(bool live) {
    if (IsOp("-")) {
      Nest nest(depth_);
      ++pos_;
      TemplateValue v = Unary(live);
      if (!live) return {};
      if (!IsNumber(v)) Fail(Fmt("bad operand kind for unary -: {}", KindName(v)));
      if (v.json().is_number_float()) return TemplateValue(Json(-v.json().get<double>()));
      if (!IsInt(v)) return TemplateValue(Json(-AsDouble(v.json())));
      // Subtracting from zero uses Arith's overflow check, so negating the smallest int64 fails
      // instead of overflowing.
      return Arith('-', TemplateValue(Json(int64_t{0})), v);
    }
    return Postfix(live);
  }

  // Applies members and indexes from left to right, so `a.b[0]` indexes the result of Member. It
  // binds tighter than Unary, so `-a[0]` negates the element.
  TemplateValue Postfix(bool live) {
    TemplateValue v = Primary(live);
    while (true) {
      if (IsOp(".")) {
        ++pos_;
        if (Peek().kind != Tok::Name) Fail("expected a member name after '.'");
        const std::string name = Peek().text;
        ++pos_;
        if (live) v = Member(v, name);
      } else if (IsOp("[")) {
        ++pos_;
        TemplateValue index = Or(live);
        Expect("]");
        if (live) v = Index(v, index);
      } else if (IsOp("(")) {
        Fail("only the built-in functions can be called");
      } else {
        return v;
      }
    }
  }

  TemplateValue Call(const std::string& name, bool live) {
    Expect("(");
    std::vector<TemplateValue> args;
    if (!IsOp(")")) {
      args.push_back(Or(live));
      while (IsOp(",")) {
        ++pos_;
        args.push_back(Or(live));
      }
    }
    Expect(")");
    if (args.size() != 1) Fail(Fmt("{}() takes exactly one argument ({} given)", name, args.size()));
    if (!live) return {};
    const TemplateValue& a = args.front();
    if (name == "len") {
      auto n = Length(a);
      if (!n) Fail(Fmt("{} has no length", Describe(a)));
      return TemplateValue(Json(static_cast<int64_t>(*n)));
    }
    if (name == "str") return TemplateValue(Json(ToText(a)));
    if (name == "int") return ToInt(a);
    // Just `float` is left, since Primary lets no other name reach Call.
    return ToFloat(a);
  }

  TemplateValue Primary(bool live) {
    const Token& t = Peek();
    switch (t.kind) {
      case Tok::End:
        Fail("unexpected end of the expression");
      case Tok::Int:
        ++pos_;
        return TemplateValue(Json(t.i));
      case Tok::Float:
        ++pos_;
        return TemplateValue(Json(t.d));
      case Tok::Str:
        ++pos_;
        return TemplateValue(Json(t.text));
      case Tok::Name: {
        const std::string name = t.text;
        if (name == "or" || name == "and" || name == "not" || name == "in") Fail(Fmt("unexpected '{}'", name));
        ++pos_;
        if (name == "True" || name == "False") return Bool(name == "True");
        if (IsOp("(")) {
          if (name != "len" && name != "str" && name != "int" && name != "float")
            Fail(Fmt("'{}' is not a built-in function", name));
          return Call(name, live);
        }
        // Lookup must wait for this test: a skipped operand may name a variable that does not
        // exist.
        if (!live) return {};
        if (auto v = vars_.Find(name)) return *v;
        Fail(Fmt("name '{}' is not defined", name));
      }
      case Tok::Op:
        if (t.text == "(") {
          ++pos_;
          TemplateValue v = Or(live);
          Expect(")");
          return v;
        }
        if (t.text == "[") {
          Nest nest(depth_);
          ++pos_;
          TemplateValue::List items;
          if (!IsOp("]")) {
            items.push_back(Or(live));
            while (IsOp(",")) {
              ++pos_;
              items.push_back(Or(live));
            }
          }
          Expect("]");
          if (!live) return {};
          // The list stays plain JSON when all items are, and becomes a List as soon as one item
          // is an object or a List, which json() cannot give.
          bool plain = true;
          for (const auto& item : items) plain = plain && item.IsJson();
          if (!plain) return TemplateValue(std::move(items));
          Json list = Json::array();
          for (auto& item : items) list.push_back(item.json());
          return TemplateValue(std::move(list));
        }
        Fail(Fmt("unexpected '{}'", t.text));
    }
    Fail("unreadable expression");
  }

  const TemplateVars& vars_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// The truth test behind `or`, `and` and `not`. Zero, null, False and empty texts, lists and maps
// are false; any other text is true, `'0'` and `'False'` included. An object is true unless its
// pointer is null.
bool Truthy(const TemplateValue& v) {
  if (v.IsObject()) return static_cast<bool>(v.object());
  if (v.IsValueList()) return !v.items().empty();
  const Json& j = v.json();
  switch (j.type()) {
    case Json::value_t::null:
      return false;
    case Json::value_t::boolean:
      return j.get<bool>();
    case Json::value_t::number_integer:
      return j.get<int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return j.get<uint64_t>() != 0;
    case Json::value_t::number_float:
      return j.get<double>() != 0;
    case Json::value_t::string:
      return !j.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return !j.empty();
    default:
      return true;
  }
}

// The parser lives only for this call, so the reference it keeps to `vars` cannot outlive the
// argument.
TemplateValue Evaluate(std::string_view expression, const TemplateVars& vars) {
  return Parser(expression, vars).Whole();
}

}  // namespace kestrel::tmpl
