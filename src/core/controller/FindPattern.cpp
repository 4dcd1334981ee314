/*
 * Searches UTF-8 text for a literal string and replaces it, with positions counted in bytes. The
 * constructor folds the find text once; MatchAt tests a single position, Search steps through the
 * text by code point and adds the whole-word test, and ReplaceAll repeats Search from the end of
 * each match.
 */
#include "core/controller/FindPattern.h"

#include <cstring>

#include "model/code/Unicode.h"

namespace kestrel {

FindPattern::FindPattern(std::string find, bool matchCase, bool wholeWord)
    : find_(std::move(find)), matchCase_(matchCase), wholeWord_(wholeWord) {
  // NextCodePoint moves `pos` forward, so the loop has no step of its own.
  for (std::size_t pos = 0; pos < find_.size();)
    folded_.push_back(unicode::SimpleFold(unicode::NextCodePoint(find_, pos)));
}

// Returns the end of the match, because folded characters can differ in byte length from those
// searched for.
std::optional<std::size_t> FindPattern::MatchAt(std::string_view text, std::size_t pos) const {
  if (matchCase_) {
    // `pos` must not exceed the text size, or the unsigned subtraction wraps.
    if (text.size() - pos < find_.size() || std::memcmp(text.data() + pos, find_.data(), find_.size()) != 0)
      return std::nullopt;
    return pos + find_.size();
  }
  for (char32_t wanted : folded_) {
    if (pos >= text.size() || unicode::SimpleFold(unicode::NextCodePoint(text, pos)) != wanted) return std::nullopt;
  }
  return pos;
}

namespace {

// Whether the code point that ends at byte `pos` is a word character.
bool WordBefore(std::string_view text, std::size_t pos) {
  if (pos == 0) return false;
  std::size_t start = pos - 1;
  // Back over at most three continuation bytes to the sequence's lead byte.
  for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++i) --start;
  char32_t c = U'\uFFFD';
  for (std::size_t p = start; p < pos;) c = unicode::NextCodePoint(text, p);
  return unicode::IsWordChar(c);
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> FindPattern::Search(std::string_view text, std::size_t from) const {
  if (find_.empty()) return std::nullopt;
  // Looks behind `from`, so a search starting inside a word does not take its tail for a whole
  // word.
  bool prevWord = wholeWord_ && WordBefore(text, from);
  for (std::size_t pos = from; pos < text.size();) {
    const std::size_t here = pos;
    const char32_t c = unicode::NextCodePoint(text, pos);
    if (!(wholeWord_ && prevWord)) {
      if (auto end = MatchAt(text, here)) {
        bool ok = true;
        if (wholeWord_ && *end < text.size()) {
          std::size_t after = *end;
          ok = !unicode::IsWordChar(unicode::NextCodePoint(text, after));
        }
        if (ok) return std::pair{here, *end};
      }
    }
    // In "concat cat", whole word "cat" fails at 3, since "n" precedes it, and matches as {7, 10}.
    if (wholeWord_) prevWord = unicode::IsWordChar(c);
  }
  return std::nullopt;
}

// Searches the original text, so replacements are not searched again: "aa" to "a" turns "aaaa"
// into "aa" and returns 2. With no match `text` is untouched.
std::size_t FindPattern::ReplaceAll(std::string& text, const std::string& replacement) const {
  std::size_t count = 0;
  std::string out;
  std::size_t copied = 0;
  for (std::size_t from = 0; from <= text.size();) {
    auto match = Search(text, from);
    if (!match) break;
    out.append(text, copied, match->first - copied);
    out += replacement;
    copied = match->second;
    ++count;
    // An empty match cannot happen (the find text is never empty), so the
    // search always moves on.
    from = match->second;
  }
  if (count == 0) return 0;
  out.append(text, copied, std::string::npos);
  text = std::move(out);
  return count;
}

}  // namespace kestrel
