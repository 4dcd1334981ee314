// Text placed in an HTML page.
#pragma once
#include <string>
#include <string_view>

namespace kestrel {

// &, <, >, " and ' as entities: safe in element text and in quoted attributes.
// `apostrophe` is the entity written for ' (XML files name it "&apos;").
inline std::string HtmlEscape(std::string_view text, std::string_view apostrophe = "&#39;") {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += apostrophe; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace kestrel
