// Fmt("{} of {}", a, b): "{}" placeholders filled in order, "{{" and "}}" as
// literal braces. g++ 12 has no <format>; this covers what logging and
// messages need without another library.
#pragma once
#include <sstream>
#include <string>
#include <string_view>

namespace kestrel {

namespace detail {
inline void FmtRest(std::ostringstream& out, std::string_view f) {
  for (size_t i = 0; i < f.size(); ++i) {
    if ((f[i] == '{' || f[i] == '}') && i + 1 < f.size() && f[i + 1] == f[i]) ++i;
    out << f[i];
  }
}
template <typename T, typename... Rest>
void FmtRest(std::ostringstream& out, std::string_view f, const T& v, const Rest&... rest) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '{' && i + 1 < f.size() && f[i + 1] == '{') {
      out << '{';
      ++i;
      continue;
    }
    if (f[i] == '}' && i + 1 < f.size() && f[i + 1] == '}') {
      out << '}';
      ++i;
      continue;
    }
    if (f[i] == '{' && i + 1 < f.size() && f[i + 1] == '}') {
      if constexpr (std::is_same_v<T, bool>)
        out << (v ? "True" : "False");
      else
        out << v;
      FmtRest(out, f.substr(i + 2), rest...);
      return;
    }
    out << f[i];
  }
}
}  // namespace detail

template <typename... Args>
std::string Fmt(std::string_view f, const Args&... args) {
  std::ostringstream out;
  detail::FmtRest(out, f, args...);
  return out.str();
}

}  // namespace kestrel
