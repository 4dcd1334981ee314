#include "net/Text.h"

#include <cctype>

#include "platform/Http.h"

namespace kestrel {

bool IsOpenableLink(std::string_view address) {
  auto startsWith = [&](std::string_view prefix) {
    if (address.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
    return true;
  };
  auto hasHost = [&](size_t from) {
    return address.size() > from && address[from] != '/' && address[from] != ':' && address[from] != '@';
  };
  if (startsWith("https://")) return hasHost(8);
  if (startsWith("http://127.0.0.1")) {
    if (address.size() == 16) return true;
    char next = address[16];
    return next == ':' || next == '/' || next == '?' || next == '#';
  }
  return false;
}

std::string DecodeUtf8Lenient(std::string_view s) {
  static const char* REPLACEMENT = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80                   ? 1
                 : (b >= 0xC2 && b <= 0xDF) ? 2
                 : (b >= 0xE0 && b <= 0xEF) ? 3
                 : (b >= 0xF0 && b <= 0xF4) ? 4
                                            : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && len >= 3) {
      auto b1 = static_cast<unsigned char>(s[i + 1]);
      // No overlong forms, no surrogates, nothing above U+10FFFF.
      if (b == 0xE0 && b1 < 0xA0) ok = false;
      if (b == 0xED && b1 >= 0xA0) ok = false;
      if (b == 0xF0 && b1 < 0x90) ok = false;
      if (b == 0xF4 && b1 >= 0x90) ok = false;
    }
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += REPLACEMENT;
      ++i;
    }
  }
  return out;
}

std::string FileUrl(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');  // "C:/x" on Windows
  std::string out = "file://";
  size_t from = 0;
  for (;;) {
    size_t slash = p.find('/', from);
    std::string segment = p.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    // A drive letter keeps its colon.
    bool drive =
        from == 1 && segment.size() == 2 && segment[1] == ':' && std::isalpha(static_cast<unsigned char>(segment[0]));
    out += drive ? segment : UrlEncode(segment);
    if (slash == std::string::npos) break;
    out += '/';
    from = slash + 1;
  }
  return out;
}

}  // namespace kestrel
