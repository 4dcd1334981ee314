// Character classes and case folding of UTF-8 text, for the scanners. The
// Unicode library stays behind this file.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel::unicode {

// The code point that starts at byte `pos`; `pos` moves past it. A malformed
// sequence counts as one U+FFFD per bad byte run, so scanning always advances.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// A letter of any script (general category L).
bool IsLetter(char32_t c);
// A decimal digit of any script (general category Nd).
bool IsDigit(char32_t c);

// A word character: a letter, digit or other number of any script, or "_".
bool IsWordChar(char32_t c);
// Simple (one to one) case folding of one code point, locale-independent.
char32_t SimpleFold(char32_t c);

// Full Unicode lower case of UTF-8 text (locale-independent).
std::string ToLower(std::string_view text);

}  // namespace kestrel::unicode
