// The search pattern of find and replace over stored scripts: the find text
// matched literally, letter case folded unless it must match, whole words
// bounded by non-word characters (or the ends of the text) that the match
// does not take in, so that two adjacent words both match.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

class FindPattern {
 public:
  FindPattern(std::string find, bool matchCase, bool wholeWord);

  // The first match [start, end) (byte offsets) beginning at or after byte
  // `from`; nothing when there is none or the find text is empty.
  std::optional<std::pair<std::size_t, std::size_t>> Search(std::string_view text, std::size_t from = 0) const;
  bool Matches(std::string_view text) const { return Search(text).has_value(); }
  // Replaces every match, left to right and without overlap, by the
  // replacement as typed; answers the number replaced.
  std::size_t ReplaceAll(std::string& text, const std::string& replacement) const;

  const std::string& find() const { return find_; }
  bool match_case() const { return matchCase_; }
  bool whole_word() const { return wholeWord_; }

 private:
  // The end of a match of the find text at `pos`, ignoring the word rule.
  std::optional<std::size_t> MatchAt(std::string_view text, std::size_t pos) const;

  std::string find_;
  bool matchCase_;
  bool wholeWord_;
  std::vector<char32_t> folded_;  // the find text's code points, folded
};

}  // namespace kestrel
