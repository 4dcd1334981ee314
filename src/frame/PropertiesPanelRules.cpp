/*
 * Converts between the texts the model stores and the values the grid's rows hold, and judges ids,
 * paths and links; nothing here keeps state between calls. Several functions come in opposite
 * pairs that must change together: ColourFromText with ColourToText, FileRowValue with
 * FileWriteBack, EventEntry with EventOfEntry. The path functions share AbsoluteIn, InsideFolder
 * and WithoutTrailingSlash, which compare normalized text and do not look at the disk. Colour text
 * that cannot be read gives an unset colour, not an exception, so callers must test the result.
 */
#include "frame/PropertiesPanelRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include <wx/gdicmn.h>

#include "base/Paths.h"
#include "model/code/LanguageTables.h"
#include "model/code/Unicode.h"
#include "model/host/Host.h"

namespace fs = std::filesystem;

namespace kestrel::props {

namespace {

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

std::string AsciiLower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool IsIdChar(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$') return true;
  return !first && c >= '0' && c <= '9';
}

// A whole number or a decimal fraction, blanks around it allowed.
std::optional<double> Number(std::string_view text) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  std::size_t used = 0;
  double value = 0;
  try {
    // stod stops at the first character it cannot use, so `used` tells "12" from "12px". Trimming
    // first matters, since a trailing blank would otherwise count as unread text.
    value = std::stod(t, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Rounds, then limits to one byte: 127.5 gives 128, 300 gives 255 and -5 gives 0.
unsigned char Channel(double v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

fs::path WithoutTrailingSlash(fs::path p) {
  p = p.lexically_normal();
  // A normalized "/a/b/" ends in an empty component, which would never match a component of a path
  // below it. The root stays as it is, having no shorter form.
  if (p.filename().empty() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

std::string NullText(const Json& nullValue) {
  return nullValue.is_string() ? nullValue.get<std::string>() : std::string();
}

}  // namespace

std::optional<IdProblem> CheckNewId(const std::string& id, const std::set<std::string>& taken) {
  if (taken.count(id))
    return IdProblem{Translate("This ID is already used by another object."), Translate("Duplicate ID")};
  const std::string bad = Translate("Bad ID");
  if (id.find_first_of(" -") != std::string::npos)
    return IdProblem{Translate("ID cannot contain spaces or dashes."), bad};
  std::size_t pos = 0;
  // The empty test must come first, because NextCodePoint reads from the text.
  if (id.empty() || !unicode::IsLetter(unicode::NextCodePoint(id, pos)))
    return IdProblem{Translate("ID must start with a letter."), bad};
  // This loop goes byte by byte, so a non-ASCII letter that passed the test above is refused here,
  // with the identifier message.
  for (std::size_t i = 0; i < id.size(); ++i)
    if (!IsIdChar(id[i], i == 0)) return IdProblem{Translate("ID must be a valid javascript identifier."), bad};
  // The lookup uses the lowercased id, so "DIM" and "dim" are treated alike.
  if (VB_KW_DICT().count(unicode::ToLower(id))) return IdProblem{Translate("ID cannot be a VB keyword."), bad};
  return std::nullopt;
}

wxColour ColourFromText(const std::string& stored) {
  std::string text = Trim(stored);
  // Rewritten so that the bracket branch below reads it as zero alpha.
  if (AsciiLower(text) == "transparent") text = "rgba(0, 0, 0, 0)";
  if (const auto open = text.find('('); open != std::string::npos) {
    const auto close = text.find(')', open);
    if (close == std::string::npos) return wxColour();
    std::vector<double> parts;
    std::string_view inner(text.data() + open + 1, close - open - 1);
    // Reads one number per comma-separated piece. An empty or non-numeric piece, such as "50%",
    // makes the whole colour unset.
    for (std::size_t start = 0;;) {
      const auto comma = inner.find(',', start);
      auto n = Number(inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (!n) return wxColour();
      parts.push_back(*n);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (parts.size() < 3) return wxColour();
    // Alpha is stored as a fraction: 0.5 * 255 = 127.5, which Channel rounds to 128. Without a
    // fourth part the colour is opaque.
    const unsigned char alpha = parts.size() > 3 ? Channel(parts[3] * 255.0) : wxALPHA_OPAQUE;
    return wxColour(Channel(parts[0]), Channel(parts[1]), Channel(parts[2]), alpha);
  }
  if (const auto hash = text.find('#'); hash != std::string::npos) {
    std::string digits = text.substr(hash + 1);
    // The CSS short form "#f00" doubles each digit.
    if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    if (digits.size() < 6) return wxColour();
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
      auto hi = HexDigit(digits[2 * i]), lo = HexDigit(digits[2 * i + 1]);
      if (!hi || !lo) return wxColour();
      // Two digits make one channel: "80" gives 8 * 16 + 0 = 128.
      rgb[i] = *hi * 16 + *lo;
    }
    return wxColour(rgb[0], rgb[1], rgb[2]);
  }
  if (text.empty()) return wxColour();
  // What is left is taken as a colour name; an unknown name gives an unset colour. The database
  // pointer can be null when wxWidgets is not initialized.
  return wxTheColourDatabase ? wxTheColourDatabase->Find(wxString::FromUTF8(text)) : wxColour();
}

std::string ColourToText(const wxColour& colour) {
  if (!colour.IsOk()) return {};
  return colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

bool InsideFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  const fs::path p = WithoutTrailingSlash(fs::path(path));
  const fs::path f = WithoutTrailingSlash(fs::path(folder));
  auto pi = p.begin();
  // Walks both paths in step until the folder's components run out, so a folder counts as inside
  // itself. "/p/../q" is not inside "/p", because normalizing has already made it "/q".
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
    if (pi == p.end() || *pi != *fi) return false;
  return true;
}

std::string AbsoluteIn(const std::string& path, const std::string& folder) {
  fs::path p(path);
  if (p.is_relative() && !folder.empty()) p = fs::path(folder) / p;
  return p.lexically_normal().string();
}

std::string FileRowValue(const std::string& stored, const std::string& projectDir, const Json& nullValue) {
  // Tested before the path is made absolute; otherwise a null value of "none" would show as a file
  // called "none" in the project folder.
  if (nullValue.is_string() && Trim(stored) == nullValue.get<std::string>()) return {};
  // Joining an empty text to the project folder would show the folder itself.
  if (stored.empty()) return {};
  return AbsoluteIn(stored, projectDir);
}

std::string FileWriteBack(const std::string& text, const std::string& projectDir, const Json& nullValue) {
  // Returned before the separator replacement at the end, so embedded data is not altered.
  if (text.rfind("data:", 0) == 0) return text;
  std::string out;
  if (text.empty()) {
    out = NullText(nullValue);
  } else if (text == "none") {
    out = "";
  } else {
    const std::string absolute = AbsoluteIn(text, projectDir);
    // With the project in "/p/Shop", "/p/Shop/img/a.png" is written as "img/a.png", while
    // "/p/b.png" stays absolute. An empty `projectDir` contains nothing, so the text is then only
    // normalized.
    out = InsideFolder(absolute, projectDir)
              ? fs::path(absolute).lexically_relative(WithoutTrailingSlash(fs::path(projectDir))).generic_string()
              : absolute;
  }
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string LanguageOfPath(const std::string& path) {
  const std::string lower = AsciiLower(path);
  // The extension may stand anywhere in the path, so "lib.js?v=2" is still JavaScript. Order
  // decides when several occur: "a.bas.js" is BASIC.
  if (lower.find(".bas") != std::string::npos || lower.find(".cod") != std::string::npos) return "BASIC";
  if (lower.find(".js") != std::string::npos) return "JavaScript";
  if (lower.find(".php") != std::string::npos) return "PHP";
  return "Other";
}

std::string EventSeparator(const TarnObject& object) {
  std::string language;
  // An object that has the property answers for itself, even when its value is empty; the direct
  // parent is asked only when the property is absent.
  if (object.HasProperty("language")) {
    language = object.GetText("language");
  } else if (auto parent = object.Parent()) {
    language = parent->GetText("language");
  }
  return language == "JavaScript" ? "." : "_";
}

std::string EventEntry(const std::string& event, const std::string& id, const std::string& separator,
                       const std::vector<std::string>& functions) {
  const std::string handler = id + separator + event;
  // The handler's name must match exactly, including case. For id "Button1", "_" and "onclick",
  // the entry is "onclick: Button1_onclick()" if that function is listed.
  if (std::find(functions.begin(), functions.end(), handler) != functions.end()) return event + ": " + handler + "()";
  return event;
}

// Without a colon, find returns npos and substr keeps the whole text, so both forms of entry give
// back the event name.
std::string EventOfEntry(const std::string& entry) { return entry.substr(0, entry.find(':')); }

TarnObjectPtr GoverningCode(const TarnObjectPtr& object) {
  for (TarnObjectPtr o = object; o; o = o->Parent()) {
    const BuiltinKind kind = o->Kind();
    if (kind == BuiltinKind::Code || kind == BuiltinKind::Page || kind == BuiltinKind::Form) return o;
  }
  return nullptr;
}

bool LinkMayOpen(const std::string& url, const std::string& installDir) {
  const auto colon = url.find(':');
  // A link without a scheme, such as a relative one, is refused.
  if (colon == std::string::npos) return false;
  const std::string scheme = AsciiLower(url.substr(0, colon));
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return true;
  if (scheme != "file" || installDir.empty()) return false;
  std::string path = url.substr(colon + 1);
  if (path.rfind("//", 0) == 0) {
    path.erase(0, 2);
    // "file://localhost/x" and "file:///x" name the same file.
    if (path.rfind("localhost/", 0) == 0) path.erase(0, 9);
    // Any other host leaves its name in front, as in "server/x", and is refused.
    if (path.empty() || path[0] != '/') return false;
  }
  const fs::path file = fs::path(path).lexically_normal();
  if (!file.is_absolute()) return false;
  const fs::path relative = file.lexically_relative(WithoutTrailingSlash(fs::path(installDir)));
  // An empty result means no relative path exists, and must be ruled out before begin() is read. A
  // leading ".." component means the file lies outside the folder.
  if (relative.empty() || *relative.begin() == "..") return false;
  return ConfinedPath(installDir, relative.generic_string()).has_value();
}

}  // namespace kestrel::props
