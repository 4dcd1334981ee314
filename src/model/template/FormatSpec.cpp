/*
 * Formats one template value by a format spec. ApplySpec parses the spec once, then picks the
 * text, whole-number or fraction formatter by the JSON kind of the value. The number formatters
 * keep the sign and base prefix apart from the digits, let Group add separators and zeros, and
 * hand both parts to Pad, so that padding can go between them. Widths are counted in code points,
 * and a spec that is malformed or does not suit the value ends in a TemplateError.
 */
#include "model/template/FormatSpec.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/StrFormat.h"
#include "model/template/TemplateText.h"

namespace kestrel::tmpl {
namespace {

// Widths and precisions beyond this are refused rather than allocated.
constexpr int MAX_SPEC_NUMBER = 1000000;

// The parsed spec. -1 means "not given" for width and precision: Pad then adds nothing, as no text
// is that short, and a precision of 0 stays distinct from none.
struct Spec {
  char32_t fill = ' ';
  bool fillGiven = false;
  bool zeroPad = false;  // the "0" before the width
  char align = 0;        // '<', '>', '^', '=' or 0 for the kind's default
  char sign = 0;         // '+', '-', ' ' or 0
  bool alternate = false;
  int width = -1;
  char grouping = 0;  // ',' or '_'
  int precision = -1;
  char type = 0;
};

[[noreturn]] void Fail(const std::string& text) { throw TemplateError(text); }

bool IsAlign(char32_t c) { return c == '<' || c == '>' || c == '^' || c == '='; }

// Reads digits from `i` on and leaves `i` behind them. The limit is tested at each digit, so `n`
// cannot overflow however long the run is. Without a digit it returns 0, so callers look for one
// first.
int ReadNumber(const std::vector<char32_t>& s, size_t& i) {
  long long n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    n = n * 10 + (s[i] - '0');
    if (n > MAX_SPEC_NUMBER) Fail("Too many decimal digits in format string");
    ++i;
  }
  return static_cast<int>(n);
}

// Reads the parts in their fixed order, each optional; whatever is left over at the end is an
// error. "*>+#012,.3f" gives fill '*', align '>', sign '+', alternate, zeroPad, width 12, grouping
// ',', precision 3 and type 'f'.
Spec Parse(std::string_view text) {
  const auto s = DecodeUtf8(text);
  Spec spec;
  size_t i = 0;
  // The two-character form is tried first, so an alignment sign can itself be the fill: "<<" is
  // fill '<' with left alignment. Decoding to code points beforehand lets a fill be any character.
  if (s.size() >= 2 && IsAlign(s[1])) {
    spec.fill = s[0];
    spec.fillGiven = true;
    spec.align = static_cast<char>(s[1]);
    i = 2;
  } else if (!s.empty() && IsAlign(s[0])) {
    spec.align = static_cast<char>(s[0]);
    i = 1;
  }
  if (i < s.size() && (s[i] == '+' || s[i] == '-' || s[i] == ' ')) spec.sign = static_cast<char>(s[i++]);
  if (i < s.size() && s[i] == '#') spec.alternate = true, ++i;
  if (i < s.size() && s[i] == '0') {
    // Zero padding: "0" as the fill unless one was given; numbers put it
    // between sign and digits unless an alignment was given.
    spec.zeroPad = true;
    // Texts see the flag only through this fill and keep their left alignment: "05" writes "ab" as
    // "ab000".
    if (!spec.fillGiven) spec.fill = '0';
    ++i;
  }
  if (i < s.size() && s[i] >= '0' && s[i] <= '9') spec.width = ReadNumber(s, i);
  if (i < s.size() && (s[i] == ',' || s[i] == '_')) spec.grouping = static_cast<char>(s[i++]);
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i >= s.size() || s[i] < '0' || s[i] > '9') Fail("Format specifier missing precision");
    spec.precision = ReadNumber(s, i);
  }
  if (i < s.size()) {
    // Only an ASCII type fits the char field. An unknown letter passes here and is refused by the
    // formatter of the value's kind.
    if (s[i] < 0x80)
      spec.type = static_cast<char>(s[i]);
    else
      Fail(Fmt("Invalid format specifier '{}'", text));
    ++i;
  }
  if (i < s.size()) Fail(Fmt("Invalid format specifier '{}'", text));
  return spec;
}

// Pads `body` (sign and prefix first, then digits) to the width.
std::string Pad(const std::string& prefix, const std::string& body, const Spec& spec, char defaultAlign) {
  const char align = spec.align ? spec.align : defaultAlign;
  // Code points, not bytes, so an accented letter takes one column of the width.
  const int len = static_cast<int>(CodePointCount(prefix) + CodePointCount(body));
  if (spec.width <= len) return prefix + body;
  const int pad = spec.width - len;
  std::string fill;
  auto fills = [&](int n) {
    std::string out;
    for (int k = 0; k < n; ++k) AppendUtf8(out, spec.fill);
    return out;
  };
  switch (align) {
    case '<':
      return prefix + body + fills(pad);
    case '^':
      // An odd remainder goes to the right: "abc" in width 6 gets one fill before it and two
      // after.
      return fills(pad / 2) + prefix + body + fills(pad - pad / 2);
    case '=':
      // The fill goes behind the sign and prefix: "-" and "42" in width 6 with fill '0' give
      // "-00042".
      return prefix + fills(pad) + body;
    default:
      return fills(pad) + prefix + body;
  }
}

// Inserts the separator every `group` digits from the right; with zero
// padding the digits are first filled with zeros so that the grouped text
// reaches `minWidth` (and never starts with a separator).
std::string Group(std::string digits, char sep, int group, int minWidth) {
  if (!sep) {
    if (static_cast<int>(digits.size()) < minWidth) digits.insert(0, minWidth - digits.size(), '0');
    return digits;
  }
  // `n` digits take one separator per full group before the last digit: seven digits by threes
  // make 7 + 2 = 9 characters.
  auto groupedLen = [&](int n) { return n + (n - 1) / group; };
  int n = static_cast<int>(digits.size());
  while (groupedLen(n) < minWidth) ++n;
  // "1234" by threes with minWidth 8: six digits make only 7 characters, so `n` becomes 7 and the
  // result is "0,001,234", nine wide. Eight characters would have begun with a separator.
  digits.insert(0, n - digits.size(), '0');
  std::string out;
  for (int k = 0; k < n; ++k) {
    // n - k digits are still to come, so a separator falls where that is a multiple of the group,
    // but not before the first digit.
    if (k && (n - k) % group == 0) out += sep;
    out += digits[k];
  }
  return out;
}

std::string SignText(bool negative, const Spec& spec) {
  if (negative) return "-";
  if (spec.sign == '+') return "+";
  if (spec.sign == ' ') return " ";
  return "";
}

// True for the zero flag as well as for an explicit "0=". Group then makes the zeros, so that they
// take separators too; any other fill is left to Pad.
bool ZeroFilled(const Spec& spec) { return spec.fill == '0' && spec.align == '='; }

// Numbers: the zero flag without an alignment pads after the sign.
Spec NumberSpec(Spec spec) {
  if (spec.zeroPad && !spec.align) spec.align = '=';
  return spec;
}

std::string FormatText(const std::string& text, const Spec& spec) {
  if (spec.type && spec.type != 's') Fail(Fmt("Unknown format code '{}' for a text", spec.type));
  if (spec.sign) Fail("Sign not allowed in string format specifier");
  if (spec.alternate) Fail("Alternate form (#) not allowed in string format specifier");
  if (spec.align == '=') Fail("'=' alignment not allowed in string format specifier");
  if (spec.grouping) Fail(Fmt("Cannot specify '{}' with a text", spec.grouping));
  std::string body = text;
  // For a text the precision is a maximum length, cut before padding. Cutting code points keeps a
  // multi-byte character whole.
  if (spec.precision >= 0) {
    auto cps = DecodeUtf8(text);
    if (static_cast<int>(cps.size()) > spec.precision) {
      cps.resize(spec.precision);
      body = EncodeUtf8(cps);
    }
  }
  return Pad("", body, spec, '<');
}

std::string FormatFloat(double d, Spec spec);

// Sign and magnitude come separately, so that both the full unsigned range and the lowest signed
// value fit. The fraction types go through a double, which holds whole numbers exactly only up to
// 2^53.
std::string FormatInt(bool negative, uint64_t magnitude, const Spec& spec) {
  const char type = spec.type ? spec.type : 'd';
  switch (type) {
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case '%': {
      const double d = static_cast<double>(magnitude);
      return FormatFloat(negative ? -d : d, spec);
    }
    case 'd':
    case 'n':
    case 'b':
    case 'o':
    case 'x':
    case 'X':
    case 'c':
      break;
    default:
      Fail(Fmt("Unknown format code '{}' for a whole number", type));
  }
  // Tested after the switch, since the fraction types handed on above do take a precision.
  if (spec.precision >= 0) Fail("Precision not allowed in integer format specifier");
  if (type == 'c') {
    if (spec.sign) Fail("Sign not allowed with integer format specifier 'c'");
    if (spec.alternate) Fail("Alternate form (#) not allowed with integer format specifier 'c'");
    if (spec.grouping) Fail("Cannot specify grouping with 'c'");
    // The range is checked while the magnitude is still 64 bits wide; the cast below would
    // otherwise cut a large number down to some other character.
    if (negative || magnitude > 0x10FFFF) Fail("%c arg not in range(0x110000)");
    std::string ch;
    AppendUtf8(ch, static_cast<char32_t>(magnitude));
    return Pad("", ch, spec, '<');
  }
  int base = 10, group = 3;
  std::string prefix;
  if (type == 'b') base = 2, group = 4, prefix = "0b";
  if (type == 'o') base = 8, group = 4, prefix = "0o";
  if (type == 'x') base = 16, group = 4, prefix = "0x";
  if (type == 'X') base = 16, group = 4, prefix = "0X";
  // A comma groups decimal digits only. "_" also serves the other bases, in fours: 0x12345 with
  // "_x" gives "1_2345".
  if (spec.grouping == ',' && base != 10) Fail(Fmt("Cannot specify ',' with '{}'", type));
  if (spec.grouping && type == 'n') Fail(Fmt("Cannot specify '{}' with 'n'", spec.grouping));
  if (!spec.alternate) prefix.clear();
  const char* digitChars = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  // The body runs at least once, so that zero is written as "0" and not as nothing.
  do {
    digits.insert(digits.begin(), digitChars[magnitude % base]);
    magnitude /= base;
  } while (magnitude);
  const std::string lead = SignText(negative, spec) + prefix;
  int minWidth = 0;
  // The sign and prefix take their share of the width first. 255 with "#010x" has the lead "0x"
  // and minWidth 8, giving "0x000000ff"; Pad then finds nothing left to add.
  if (ZeroFilled(spec) && spec.width > 0) minWidth = spec.width - static_cast<int>(lead.size());
  return Pad(lead, Group(digits, spec.grouping, group, minWidth), spec, '>');
}

// Fixed and scientific forms through to_chars, which unlike printf ignores
// the process locale (the GUI sets one).
std::string ToChars(double a, std::chars_format fmt, int precision) {
  // The largest double has 309 digits before the point, so 400 characters beside the precision
  // hold any result, with point or exponent.
  std::string out(static_cast<size_t>(precision) + 400, '\0');
  auto res = std::to_chars(out.data(), out.data() + out.size(), a, fmt, precision);
  out.resize(res.ptr - out.data());
  return out;
}

std::string Fixed(double a, int precision, bool alt) {
  std::string out = ToChars(a, std::chars_format::fixed, precision);
  if (alt && precision == 0) out += '.';
  return out;
}

std::string Sci(double a, int precision, bool alt) {
  std::string out = ToChars(a, std::chars_format::scientific, precision);
  // The point belongs before the exponent: 5 with "#.0e" gives "5.e+00".
  if (alt && precision == 0) out.insert(out.find('e'), ".");
  return out;
}

// The exponent after rounding to `significant` digits, read from the scientific form: 999.9 at
// three digits is "1.00e+03", hence 3 and not 2. `significant` must be at least 1.
int DecimalExponent(double a, int significant) {
  const std::string e = Sci(a, significant - 1, false);
  return std::stoi(e.substr(e.find('e') + 1));
}

// Drops trailing zeros of the fraction (and a point left bare), keeping an exponent.
std::string StripZeros(const std::string& s) {
  const size_t e = s.find_first_of("eE");
  std::string mant = s.substr(0, e);
  const std::string exp = e == std::string::npos ? "" : s.substr(e);
  // Without a point the zeros count: "100" stays, while "1.50e+10" becomes "1.5e+10".
  if (mant.find('.') != std::string::npos) {
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    if (!mant.empty() && mant.back() == '.') mant.pop_back();
  }
  return mant + exp;
}

std::string FormatFloat(double d, Spec spec) {
  switch (spec.type) {
    case 0:
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'n':
    case '%':
      break;
    default:
      Fail(Fmt("Unknown format code '{}' for a fraction", spec.type));
  }
  // signbit also sees a negative zero, which keeps its minus. A NaN is written without one.
  const bool negative = std::signbit(d) && !std::isnan(d);
  const double a = std::fabs(d);
  const bool upper = spec.type == 'E' || spec.type == 'F' || spec.type == 'G';
  std::string body, suffix;
  if (std::isnan(a) || std::isinf(a)) {
    body = std::isnan(a) ? "nan" : "inf";
    if (upper) body = std::isnan(a) ? "NAN" : "INF";
    if (spec.type == '%') suffix = "%";
    // Zero padding of nan/inf pads with zeros like any number.
    return Pad(SignText(negative, spec), body + suffix, spec, '>');
  }
  const int p = spec.precision;
  const bool alt = spec.alternate;
  switch (spec.type) {
    case 0:
      if (p < 0) {
        body = FloatRepr(a);
      } else {
        // Like 'g', but at least one digit after the point when fixed, and
        // scientific from an exponent of precision - 1 on.
        const int prec = p == 0 ? 1 : p;
        // With precision 3, 12.0 has exponent 1 and is written fixed: "12.0" is stripped to "12"
        // and gets its ".0" back below. 123.0 has exponent 2, which reaches prec - 1, and becomes
        // "1.23e+02".
        const int exp = DecimalExponent(a, prec);
        if (exp < -4 || exp >= prec - 1) {
          body = Sci(a, prec - 1, alt);
          if (!alt) body = StripZeros(body);
        } else {
          body = Fixed(a, prec - 1 - exp, alt);
          if (!alt) body = StripZeros(body);
          if (body.find('.') == std::string::npos) body += ".0";
        }
      }
      break;
    case 'e':
    case 'E':
      body = Sci(a, p < 0 ? 6 : p, alt);
      break;
    case 'f':
    case 'F':
      body = Fixed(a, p < 0 ? 6 : p, alt);
      break;
    case 'g':
    case 'G':
    case 'n': {
      // `prec` counts significant digits here, so 0 is raised to 1. With the default 6, 100000 has
      // exponent 5 and stays fixed, while 1234567 has exponent 6 and becomes "1.23457e+06".
      const int prec = p < 0 ? 6 : (p == 0 ? 1 : p);
      const int exp = DecimalExponent(a, prec);
      if (exp < -4 || exp >= prec)
        body = Sci(a, prec - 1, alt);
      else
        body = Fixed(a, prec - 1 - exp, alt);
      if (!alt) body = StripZeros(body);
      break;
    }
    case '%':
      body = Fixed(a * 100, p < 0 ? 6 : p, alt);
      suffix = "%";
      break;
  }
  if (upper)
    for (char& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (spec.type == 'n' && spec.grouping) Fail(Fmt("Cannot specify '{}' with 'n'", spec.grouping));
  // Group the whole-number part; zero padding fills it.
  size_t intEnd = body.find_first_not_of("0123456789");
  if (intEnd == std::string::npos) intEnd = body.size();
  const std::string lead = SignText(negative, spec);
  // Point, fraction, exponent and percent sign stay out of the grouping but count towards the
  // width. -1234.5 with "010,.2f" has the lead "-" and the rest ".50", which leaves minWidth 6:
  // "01,234" and in full "-01,234.50".
  const std::string rest = body.substr(intEnd) + suffix;
  int minWidth = 0;
  if (ZeroFilled(spec) && spec.width > 0) minWidth = spec.width - static_cast<int>(lead.size() + rest.size());
  return Pad(lead, Group(body.substr(0, intEnd), spec.grouping, 3, minWidth) + rest, spec, '>');
}

}  // namespace

// An empty spec returns before any parsing, so every kind of value can be written without one.
// With a spec, null, lists, maps and objects match none of the branches and end in the failure
// below.
std::string ApplySpec(const TemplateValue& value, std::string_view specText) {
  if (specText.empty()) return ToText(value);
  const Spec spec = Parse(specText);
  if (value.IsJson()) {
    const auto& j = value.json();
    if (j.is_string()) return FormatText(j.get_ref<const std::string&>(), spec);
    const Spec number = NumberSpec(spec);
    // A boolean with a spec is written as the number it stands for.
    if (j.is_boolean()) return FormatInt(false, j.get<bool>() ? 1 : 0, number);
    // Must stand before the is_number_integer test, which holds for unsigned values too; read as
    // int64_t, a number above its maximum would turn negative.
    if (j.is_number_unsigned()) return FormatInt(false, j.get<uint64_t>(), number);
    if (j.is_number_integer()) {
      const auto v = j.get<int64_t>();
      // Negated as unsigned, because the lowest int64_t has no positive counterpart: it gives the
      // magnitude 9223372036854775808.
      return FormatInt(v < 0, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), number);
    }
    if (j.is_number_float()) return FormatFloat(j.get<double>(), number);
  }
  Fail(Fmt("The format spec '{}' does not fit a {}", specText, KindName(value)));
}

}  // namespace kestrel::tmpl
