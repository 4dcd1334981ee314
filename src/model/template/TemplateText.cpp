/*
 * Renders template values as text in Python's literal style (True, None, 'text', 1e+16) and
 * supplies the UTF-8, number and length helpers this needs. ToText and ToSource both enter
 * ValueForm, which writes project objects and value lists itself and hands JSON values to
 * JsonForm. The two entries differ in whether an outermost text is quoted; texts inside a list or
 * map are quoted either way. Lengths and escapes work on code points, so both go through
 * DecodeUtf8. Nothing here keeps state between calls.
 */
#include "model/template/TemplateText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kestrel::tmpl {

// A failed sequence costs one byte, not its whole length, so decoding resumes at the very next
// byte. E2 82 41 gives U+FFFD, U+FFFD and "A": the lead byte fails on 41, then 82 is tried as a
// lead byte and fails too.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // i + extra is the index of the last byte needed. A sequence cut off by the end of the text
    // has to fail here, before s[i + k] is read.
    bool ok = i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (cb & 0x3F);
    }
    // The smallest code point that needs this many extra bytes. It rejects overlong forms: C0 80
    // decodes to 0, which is below 0x80.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

// Does no range check; a surrogate would be encoded as it stands. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeUtf8(const std::vector<char32_t>& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t c : cps) AppendUtf8(out, c);
  return out;
}

size_t CodePointCount(std::string_view text) { return DecodeUtf8(text).size(); }

// to_chars without a precision yields the shortest digits that read back. They are taken apart
// into sign, digits and exponent and laid out anew: 100.0 arrives as "1e+02", so digits is "1" and
// exp is 2.
std::string FloatRepr(double d) {
  // NaN and infinity must leave first: their text has no exponent for the parsing below to find.
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, res.ptr - buf);  // "-1.2345e+02"
  std::string sign;
  if (sci.front() == '-') sign = "-", sci.remove_prefix(1);
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exp = 0;
  // from_chars accepts a leading minus but no plus, so the plus is stepped over.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
  const int n = static_cast<int>(digits.size());
  std::string out = sign;
  // With n digits the point falls after digit exp + 1. 100.0 pads "1" with two zeros and adds
  // ".0"; 12.5 splits "125" after two digits; 0.00012 (exp -4) puts three zeros before "12".
  if (exp >= -4 && exp < 16) {
    if (exp >= 0) {
      if (n <= exp + 1) {
        out += digits + std::string(exp + 1 - n, '0') + ".0";
      } else {
        out += digits.substr(0, exp + 1) + "." + digits.substr(exp + 1);
      }
    } else {
      out += "0." + std::string(-exp - 1, '0') + digits;
    }
  } else {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    char eb[16];
    // The exponent has at least two digits: 1e-5 gives "1e-05", 1e300 gives "1e+300".
    std::snprintf(eb, sizeof eb, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    out += eb;
  }
  return out;
}

std::optional<int64_t> AsInt(const TemplateValue::Json& j) {
  // Unsigned comes first because is_number_integer is also true for unsigned values, and
  // get<int64_t> would wrap one above the int64 maximum.
  if (j.is_number_unsigned()) {
    const auto u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  return std::nullopt;
}

double AsDouble(const TemplateValue::Json& j) {
  if (j.is_number_float()) return j.get<double>();
  if (j.is_number_unsigned()) return static_cast<double>(j.get<uint64_t>());
  return static_cast<double>(j.get<int64_t>());
}

std::optional<size_t> Length(const TemplateValue& v) {
  if (v.IsValueList()) return v.items().size();
  if (!v.IsJson()) return std::nullopt;
  const auto& j = v.json();
  // Texts count code points, not bytes: "é" is two bytes long but has length 1.
  if (j.is_string()) return CodePointCount(j.get_ref<const std::string&>());
  if (j.is_array() || j.is_object()) return j.size();
  return std::nullopt;
}

TemplateValue ListElement(const TemplateValue& list, size_t index) {
  if (list.IsValueList()) return list.items()[index];
  return TemplateValue(list.json()[index]);
}

std::string KindName(const TemplateValue& v) {
  if (v.IsObject()) return "project object";
  if (v.IsValueList()) return "list";
  const auto& j = v.json();
  switch (j.type()) {
    case TemplateValue::Json::value_t::string:
      return "text";
    case TemplateValue::Json::value_t::number_integer:
    case TemplateValue::Json::value_t::number_unsigned:
      return "whole number";
    case TemplateValue::Json::value_t::number_float:
      return "fraction";
    case TemplateValue::Json::value_t::boolean:
      return "boolean";
    case TemplateValue::Json::value_t::null:
      return "null";
    case TemplateValue::Json::value_t::array:
      return "list";
    case TemplateValue::Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

namespace {

// Prefers single quotes and switches to double ones when the text holds a single quote and no
// double one: it's becomes "it's". With both present, single quotes stay and the inner ones are
// escaped.
std::string QuoteText(std::string_view text, bool ascii) {
  const bool hasSingle = text.find('\'') != std::string_view::npos;
  const bool hasDouble = text.find('"') != std::string_view::npos;
  const char quote = hasSingle && !hasDouble ? '"' : '\'';
  std::string out(1, quote);
  char buf[16];
  for (char32_t c : DecodeUtf8(text)) {
    if (c == '\\' || c == static_cast<char32_t>(quote)) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (ascii && c > 0x7F)) {
      if (c < 0x100)
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
      else if (c < 0x10000)
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      else
        std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(c));
      out += buf;
    } else {
      AppendUtf8(out, c);
    }
  }
  out += quote;
  return out;
}

std::string JsonForm(const TemplateValue::Json& j, bool source, bool ascii);

std::string ValueForm(const TemplateValue& v, bool source, bool ascii) {
  // An empty object pointer is written as None; source and ascii have no effect on an object's own
  // text.
  if (v.IsObject()) return v.object() ? v.object()->TemplateText() : "None";
  if (v.IsValueList()) {
    std::string out = "[";
    bool first = true;
    for (const auto& item : v.items()) {
      if (!first) out += ", ";
      first = false;
      // Items are written with source on, whatever the caller asked: the text a prints as a, but a
      // list holding it prints as ['a'].
      out += ValueForm(item, true, ascii);
    }
    return out + "]";
  }
  return JsonForm(v.json(), source, ascii);
}

std::string JsonForm(const TemplateValue::Json& j, bool source, bool ascii) {
  using V = TemplateValue::Json::value_t;
  switch (j.type()) {
    case V::string: {
      const auto& s = j.get_ref<const std::string&>();
      return source ? QuoteText(s, ascii) : s;
    }
    case V::number_integer:
      return std::to_string(j.get<int64_t>());
    case V::number_unsigned:
      return std::to_string(j.get<uint64_t>());
    case V::number_float:
      return FloatRepr(j.get<double>());
    case V::boolean:
      return j.get<bool>() ? "True" : "False";
    case V::array: {
      std::string out = "[";
      for (size_t i = 0; i < j.size(); ++i) {
        if (i) out += ", ";
        out += JsonForm(j[i], true, ascii);
      }
      return out + "]";
    }
    case V::object: {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, val] : j.items()) {
        if (!first) out += ", ";
        first = false;
        out += QuoteText(k, ascii) + ": " + JsonForm(val, true, ascii);
      }
      return out + "}";
    }
    default:
      // Null ends here, as does any JSON kind without a case above.
      return "None";
  }
}

}  // namespace
}  // namespace kestrel::tmpl

namespace kestrel {

std::string ToText(const TemplateValue& value) { return tmpl::ValueForm(value, false, false); }
std::string ToSource(const TemplateValue& value, bool ascii) { return tmpl::ValueForm(value, true, ascii); }

}  // namespace kestrel
