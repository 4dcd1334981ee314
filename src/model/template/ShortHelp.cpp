/*
 * A single left-to-right pass builds the answer in a fresh string, and inserted text is not
 * scanned again.
 */
#include "model/template/ShortHelp.h"

namespace kestrel {

std::string FillShortHelp(std::string_view text, std::string_view docurl) {
  static constexpr std::string_view kField = "{_docurl}";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    // For `{{_docurl}}` the first two braces pair up, so the result is `{_docurl}`.
    if (c == '{' && text.substr(i, kField.size()) == kField) {
      out += docurl;
      i += kField.size();
    } else if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out += c;
      i += 2;
    } else if (c == '{' || c == '}') {
      return std::string(text);
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace kestrel
