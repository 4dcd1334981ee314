/*
 * Text helpers for the code views: line edits split a text at its line breaks, change each piece
 * and join the pieces again, while handler names and stubs are put together from their parts.
 * Entries typed by the user come back as optionals, so a caller can tell refused input from a
 * usable value. Apart from constant tables of file extensions nothing is kept between calls, so
 * the functions may be called in any order.
 */
#include "editors/CodeEditorText.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "model/code/CodeScan.h"
#include "model/code/Unicode.h"

namespace kestrel::codetext {

namespace {

// A text with n line breaks gives n + 1 pieces: "a\n" yields "a" and "", and an empty text yields
// one empty line. JoinLines relies on this to bring back a trailing break. A '\r' stays at the end
// of its piece.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string CommentMarker(const std::string& language) { return language == "BASIC" ? "'" : "//"; }

std::string CommentLines(const std::string& text, const std::string& marker) {
  std::vector<std::string> lines = SplitLines(text);
  for (auto& line : lines) line = marker + line;
  return JoinLines(lines);
}

std::string UncommentLines(const std::string& text, const std::string& marker) {
  std::vector<std::string> lines = SplitLines(text);
  for (auto& line : lines) {
    // On a blank line the index ends at line.size(), which compare still accepts as a start; it
    // then sees an empty rest and nothing is erased.
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (line.compare(i, marker.size(), marker) == 0) line.erase(i, marker.size());
  }
  return JoinLines(lines);
}

bool IsHandlerRequest(const std::string& value, const std::string& id, const std::string& property) {
  // The 1 is the separator and the 2 the "()". The exact length is checked first so that the
  // compares below stay inside the text: "Btn1" and "onclick" need 4 + 1 + 7 + 2 = 14 characters.
  if (id.empty() || value.size() != id.size() + 1 + property.size() + 2) return false;
  return value.compare(0, id.size(), id) == 0 && value.compare(id.size() + 1, property.size(), property) == 0 &&
         value.compare(value.size() - 2, 2, "()") == 0;
}

bool SignatureMatches(const std::string& name, const std::string& signature) {
  const SplitLine split = symbolize_string(signature);
  if (split.symbols.empty()) return false;
  const std::string wanted = unicode::ToLower(name);
  if (unicode::ToLower(split.symbols[0]) == wanted) return true;
  return split.symbols.size() > 1 && unicode::ToLower(split.symbols[0] + split.symbols[1]) == wanted;
}

std::string StubName(std::string name, const std::string& pageId, const std::string& language) {
  if (!pageId.empty()) {
    if (name == pageId) {
      name = "window";
    } else {
      const std::string from = pageId + "_";
      // The search goes on 7 characters later, the length of "window_", so text just written is
      // not matched again; with a page id of "window" it would otherwise loop forever.
      for (std::size_t at = name.find(from); at != std::string::npos; at = name.find(from, at + 7))
        name.replace(at, from.size(), "window_");
    }
  }
  // The dots come last, because the search above needs the "_" behind the page's id:
  // "Form1_onshow" becomes "window_onshow" and then "window.onshow".
  if (language == "JavaScript") std::replace(name.begin(), name.end(), '_', '.');
  return name;
}

std::string HandlerStub(const std::string& name, const std::vector<std::string>& params, const std::string& language) {
  std::string joined;
  for (std::size_t i = 0; i < params.size(); ++i) joined += (i ? ", " : "") + params[i];
  if (language == "JavaScript") return "\n" + name + "=function(" + joined + "){\n  \n}\n";
  return "\nFunction " + name + "(" + joined + ")\n  \nEnd Function\n";
}

std::optional<long> ParseLineNumber(const std::string& entry) {
  // Signs and leading spaces are refused here, since strtol alone would accept them.
  if (entry.empty() || !std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // strtol saturates, so a long run of digits still means the last line.
  return std::strtol(entry.c_str(), nullptr, 10);
}

std::optional<Json> EslintConfig(const std::string& rules, std::string* error) {
  Json parsed;
  try {
    // An empty entry is read as an empty object, so it ends as "no rules" below instead of as a
    // parse error.
    parsed = Json::parse(rules.empty() ? std::string("{}") : rules);
  } catch (const Json::parse_error& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
  if (parsed.empty() || parsed.is_null()) return Json(nullptr);
  return Json{{"overrideConfig", {{"rules", parsed}}}};
}

std::string FirstChars(const std::string& text, std::size_t count) {
  std::size_t chars = 0;
  // UTF-8 continuation bytes are not counted, so the cut falls on the first byte of a character.
  // For "aéb" and a count of 2, the "b" at byte 3 is the third character and ends the result after
  // 3 bytes.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (chars++ == count) return text.substr(0, i);
  }
  return text;
}

std::string Extension(const std::string& fileName) {
  // Only the last path component is searched, so a full stop in a folder name does not count:
  // "a.b/readme" has no extension.
  const std::string name = std::filesystem::path(fileName).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsPreviewImage(const std::string& src) {
  static const std::vector<std::string> kinds{".bmp", ".gif", ".jpg", ".png", ".tif"};
  return !src.empty() && std::find(kinds.begin(), kinds.end(), Extension(src)) != kinds.end();
}

bool IsDroppableText(const std::string& fileName) {
  static const std::vector<std::string> kinds{".txt", ".cod", ".bas", ".js", ".json", ".jsonp"};
  return std::find(kinds.begin(), kinds.end(), Extension(fileName)) != kinds.end();
}

}  // namespace kestrel::codetext
