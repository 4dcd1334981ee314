// Whole numbers read from text.
#pragma once
#include <charconv>
#include <optional>
#include <string_view>

namespace kestrel {

enum class NumberSign { None, Allowed };

// The whole text as a whole number: ASCII digits, after one '+' or '-' when
// the sign is allowed. Nothing for an empty text, any other character (white
// space included) or a value beyond long long.
inline std::optional<long long> ParseWholeNumber(std::string_view text, NumberSign sign = NumberSign::None) {
  std::string_view digits = text;
  if (sign == NumberSign::Allowed && !digits.empty() && (digits.front() == '+' || digits.front() == '-'))
    digits.remove_prefix(1);
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  if (text.front() == '+') text = digits;  // from_chars takes a '-' only
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// As std::stol reads a whole text: white space before the number allowed, a
// sign allowed, nothing after it.
inline std::optional<long long> ParseWholeNumberAfterBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'))) text.remove_prefix(1);
  return ParseWholeNumber(text, NumberSign::Allowed);
}

}  // namespace kestrel
