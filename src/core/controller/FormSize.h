// A form size as the new-project dialog and the page's default form size
// write it: "320x480" gives 320, 480; a part that is no number gives 0.
#pragma once
#include <string>
#include <utility>

namespace kestrel {

inline std::pair<long, long> FormSize(const std::string& text) {
  auto number = [](const std::string& s) -> long {
    try {
      return std::stol(s);
    } catch (...) {
      return 0;
    }
  };
  auto x = text.find('x');
  if (x == std::string::npos) return {number(text), 0};
  auto y = text.find('x', x + 1);
  return {number(text.substr(0, x)), number(text.substr(x + 1, y == std::string::npos ? y : y - x - 1))};
}

}  // namespace kestrel
