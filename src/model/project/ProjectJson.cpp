#include "model/project/ProjectJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/base/TarnBuild.h"

namespace kestrel {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendU16(std::string& out, unsigned unit) {
  out += "\\u";
  out += kHex[(unit >> 12) & 0xF];
  out += kHex[(unit >> 8) & 0xF];
  out += kHex[(unit >> 4) & 0xF];
  out += kHex[unit & 0xF];
}

// Decodes one UTF-8 sequence at s[i]; answers its length, 0 when malformed.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}


struct Writer {
  KeyOrder order;
  std::string_view lineEnd;
  std::string out;

  void Newline(int depth) {
    out += lineEnd;
    out.append(static_cast<size_t>(depth) * 2, ' ');
  }

  void Write(const Json& v, int depth) {
    switch (v.type()) {
      case Json::value_t::null: out += "null"; break;
      case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
      case Json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
      case Json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
      case Json::value_t::number_float: out += FloatText(v.get<double>()); break;
      case Json::value_t::string: AppendJsonString(out, v.get_ref<const std::string&>()); break;
      case Json::value_t::array: {
        if (v.empty()) {
          out += "[]";
          break;
        }
        out += '[';
        bool first = true;
        for (const auto& item : v) {
          if (!first) out += ',';
          first = false;
          Newline(depth + 1);
          Write(item, depth + 1);
        }
        Newline(depth);
        out += ']';
        break;
      }
      case Json::value_t::object: {
        if (v.empty()) {
          out += "{}";
          break;
        }
        std::vector<const std::string*> keys;
        keys.reserve(v.size());
        for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(&it.key());
        // UTF-8 byte order is code-point order.
        if (order == KeyOrder::Sorted)
          std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
        out += '{';
        bool first = true;
        for (const std::string* k : keys) {
          if (!first) out += ',';
          first = false;
          Newline(depth + 1);
          AppendJsonString(out, *k);
          out += ": ";
          Write(v.at(*k), depth + 1);
        }
        Newline(depth);
        out += '}';
        break;
      }
      case Json::value_t::binary:
      case Json::value_t::discarded:
        throw std::invalid_argument("Value cannot be written as JSON");
    }
  }
};

}  // namespace

void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) throw std::invalid_argument("Text is not valid UTF-8");
    i += n;
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      default: break;
    }
    // Printable ASCII stays; everything else (controls, DEL, non-ASCII) is escaped.
    if (cp >= 0x20 && cp <= 0x7E) {
      out += static_cast<char>(cp);
    } else if (cp > 0xFFFF) {
      char32_t v = cp - 0x10000;
      AppendU16(out, 0xD800 + (v >> 10));
      AppendU16(out, 0xDC00 + (v & 0x3FF));
    } else {
      AppendU16(out, cp);
    }
  }
  out += '"';
}

std::string_view PlatformLineEnd() { return TarnBuild::WIN ? "\r\n" : "\n"; }

std::string FloatText(double value) {
  // Non-finite numbers cannot come from a parsed file, and a token such as
  // "Infinity" would make the file unreadable here; store null instead.
  if (!std::isfinite(value)) return "null";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  std::string sign;
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.remove_prefix(1);
  }
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exp = 0;
  std::string_view es = sci.substr(e + 1);
  if (!es.empty() && es[0] == '+') es.remove_prefix(1);
  std::from_chars(es.data(), es.data() + es.size(), exp);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int decpt = exp + 1;  // value = 0.DIGITS x 10^decpt
  std::string out = sign;
  if (decpt > -4 && decpt <= 16) {
    int n = static_cast<int>(digits.size());
    if (decpt <= 0) {
      out += "0.";
      out.append(static_cast<size_t>(-decpt), '0');
      out += digits;
    } else if (decpt >= n) {
      out += digits;
      out.append(static_cast<size_t>(decpt - n), '0');
      out += ".0";
    } else {
      out += digits.substr(0, static_cast<size_t>(decpt));
      out += '.';
      out += digits.substr(static_cast<size_t>(decpt));
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    int x = decpt - 1;
    out += x < 0 ? "e-" : "e+";
    std::string xs = std::to_string(x < 0 ? -x : x);
    if (xs.size() < 2) xs.insert(0, "0");
    out += xs;
  }
  return out;
}

std::string DumpJson(const Json& value, KeyOrder order, std::string_view lineEnd) {
  Writer w{order, lineEnd, {}};
  w.Write(value, 0);
  return std::move(w.out);
}

Json ParseJson(std::string_view text) { return ParseLimitedJson<Json>(text); }

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ToLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FromLineFeeds(std::string_view text, std::string_view lineEnd) {
  if (lineEnd == "\n") return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += lineEnd;
    else
      out += c;
  }
  return out;
}

}  // namespace kestrel
