/*
 * Builds the word tables for code editing from the keyword sets and short literal lists, and reads
 * the call tips from a text file. Each table is a static inside its getter, filled on the first
 * call and constant afterwards, so the references handed out stay valid. Tables made from others
 * call those getters, so they may be asked for in any order. The call tips are cut into lines,
 * filtered by number, put together again and translated in part.
 */
#include "model/code/LanguageTables.h"

#include <filesystem>
#include <optional>

#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "model/code/CodeScan.h"
#include "model/code/Unicode.h"
#include "model/host/Host.h"

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("LanguageTables"); }

// Changes A to Z only; bytes of multi-byte UTF-8 characters pass through untouched and the length
// stays the same.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimRightBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

CaseTable MakeCaseTable() {
  CaseTable table;
  // Member words keep their point in the key too: ".innerHTML" is found under ".innerhtml", not
  // under "innerhtml".
  for (const auto& word : VB_KW_ALL()) table[AsciiLower(word)] = word;
  return table;
}

// Whether `text` is a decimal whole number of 1000 or more; nothing when it is no number.
std::optional<bool> NumberAtLeast1000(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  // Counting digits after the leading zeros avoids a conversion that a very long number could
  // overflow: "0999" leaves three digits and is below 1000, "1000" leaves four and is not.
  auto first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return false;
  return text.size() - first > 3;
}

}  // namespace

std::vector<std::string> KeywordWords(const KeywordSet& set) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < set.words.size()) {
    auto end = set.words.find(' ', start);
    if (end == std::string_view::npos) end = set.words.size();
    // An empty stretch between two blanks gives no word. The blank that ends the last word puts
    // start at the end of the text, which ends the loop.
    if (end > start) words.emplace_back(set.words.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string LexerKeywords(const KeywordSet& set) { return AsciiLower(set.words); }

const std::vector<std::string>& VB_KW_ALL() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> words;
    for (const auto& set : KEYWORD_SETS) {
      auto part = KeywordWords(set);
      words.insert(words.end(), part.begin(), part.end());
    }
    return words;
  }();
  return all;
}

const CaseTable& VB_KW_DICT() {
  static const CaseTable table = MakeCaseTable();
  return table;
}

const std::vector<std::string>& JS_KW() {
  static const std::vector<std::string> words{"do",    "for", "case", "else", "function", "while",
                                              "if",    "with", "try", "throw", "catch",   "class"};
  return words;
}

const CaseTable& JS_KW_DICT() {
  static const CaseTable table = [] {
    CaseTable t;
    for (const auto& w : JS_KW()) t[w] = w;
    return t;
  }();
  return table;
}

const CaseTable& NOT_JS_KW_DICT() {
  static const CaseTable table = [] {
    CaseTable t;
    for (const auto& w : JS_KW()) {
      std::string spelled = w;
      // Relies on each word in JS_KW beginning with a lower-case ASCII letter: "do" becomes "Do".
      // Another first character would be turned into a wrong one.
      spelled[0] = static_cast<char>(spelled[0] - 'a' + 'A');
      t[w] = spelled;
    }
    return t;
  }();
  return table;
}

const std::vector<std::string>& INDENT() {
  static const std::vector<std::string> words{"async", "do",         "for", "function", "if",    "sub",
                                              "while", "else",       "elseif", "javascript", "try", "catch",
                                              "finally", "select",   "case", "with"};
  return words;
}

// "else", "elseif", "catch", "finally" and "case" stand in INDENT as well: such a line moves out
// itself and still opens a block below it.
const std::vector<std::string>& OUTDENT() {
  static const std::vector<std::string> words{"next",  "else",    "elseif", "end", "wend",
                                              "catch", "finally", "loop",   "case"};
  return words;
}

const std::vector<std::string>& KW_DEF() {
  static const std::vector<std::string> words{"sub", "function", "dim"};
  return words;
}

std::string CallTipFilePath() {
  return (std::filesystem::path(TarnBuild::INSTALL_DIR()) / "lang" / "strTable_English.txt").string();
}

CallTipMap LoadCallTips(const std::string& path, const std::function<std::string(const std::string&)>& translate) {
  CallTipMap tips;
  std::string text;
  try {
    text = ReadWholeFile(path);
  } catch (const std::exception& e) {
    // A failed read gives an empty map instead of an exception, and CALLTIPS then keeps that empty
    // map for the rest of the process.
    Log().Error(Fmt("Call tips not loaded: {}", e.what()));
    return tips;
  }
  std::size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    // The last line may lack its line feed; it then runs to the end of the text, and start lands
    // past it.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNumber;

    SplitLine split = symbolize_string(line);
    // The number is what stands before the first symbol, so it is found in the first nonsymbol
    // part.
    auto number = TrimBlanks(split.nonsymbols.front());
    auto atLeast1000 = NumberAtLeast1000(number);
    if (!atLeast1000) {
      Log().Warning(Fmt("{} line {}: no entry number, skipped: {}", path, lineNumber, TrimRightBlanks(line)));
      continue;
    }
    if (*atLeast1000) continue;
    if (split.symbols.empty()) {
      Log().Warning(Fmt("{} line {}: no keyword after the number, skipped", path, lineNumber));
      continue;
    }
    std::string tip;
    for (std::size_t i = 0; i < split.symbols.size(); ++i) {
      tip += split.symbols[i];
      // Symbols and the text between them alternate, so part i + 1 follows symbol i. Part 0, the
      // number, is left out of the tip.
      if (i + 1 < split.nonsymbols.size()) tip += split.nonsymbols[i + 1];
    }
    tip = std::string(TrimRightBlanks(tip));
    auto apostrophe = tip.find('\'');
    // Only the description is translated: "Abs(n) 'Absolute value" keeps everything up to the
    // apostrophe and passes "Absolute value" on. A tip that ends in its apostrophe has nothing to
    // translate.
    if (apostrophe != std::string::npos && apostrophe + 1 < tip.size())
      tip = tip.substr(0, apostrophe + 1) + translate(tip.substr(apostrophe + 1));
    // A later line for the same keyword replaces the earlier tip.
    tips[unicode::ToLower(split.symbols.front())] = std::move(tip);
  }
  return tips;
}

const CallTipMap& CALLTIPS() {
  // The translation happens during this one load, so a later change of interface language does not
  // reach the tips.
  static const CallTipMap tips = LoadCallTips(CallTipFilePath(), Translate);
  return tips;
}

void InitLanguageTables() {
  VB_KW_ALL();
  VB_KW_DICT();
  JS_KW_DICT();
  NOT_JS_KW_DICT();
  CALLTIPS();
}

}  // namespace kestrel
