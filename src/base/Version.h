// Version texts of the N.N[.N]*[{a|b|c|rc}N[.N]*][.postN][.devN] form, compared
// as release numbers: 1.0a1 < 1.0b2 < 1.0c1 == 1.0rc1 < 1.0 < 1.0.post1 and
// 1.0.dev1 < 1.0; trailing ".0" parts beyond the second do not count.
#pragma once
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class NormalizedVersion {
 public:
  // Nothing when the text is not such a version (leading zeros included).
  static std::optional<NormalizedVersion> Parse(std::string_view text);
  const std::string& text() const { return text_; }

  std::strong_ordering operator<=>(const NormalizedVersion& other) const { return key_ <=> other.key_; }
  bool operator==(const NormalizedVersion& other) const { return key_ == other.key_; }

 private:
  std::string text_;
  std::vector<std::vector<long>> key_;  // release, pre-release, post/dev
};

}  // namespace kestrel
