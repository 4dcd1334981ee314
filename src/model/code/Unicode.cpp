/*
 * Reads UTF-8 text one code point at a time and answers questions about case and character class
 * through ICU. A scanner takes a code point with NextCodePoint and passes it to the tests, which
 * keep no state.
 */
#include "model/code/Unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace kestrel::unicode {

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = static_cast<int32_t>(pos);
  const int32_t length = static_cast<int32_t>(text.size());
  UChar32 c = 0;
  // U8_NEXT moves i forward and sets c negative on a malformed sequence. It reads before checking
  // the end, so pos must be below the text's size.
  U8_NEXT(s, i, length, c);
  pos = static_cast<std::size_t>(i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool IsLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)) != 0; }

bool IsDigit(char32_t c) { return u_isdigit(static_cast<UChar32>(c)) != 0; }

bool IsWordChar(char32_t c) {
  if (c == U'_') return true;
  const auto u = static_cast<UChar32>(c);
  // The numeric type also covers characters such as "½", which IsDigit refuses.
  return u_isalpha(u) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

char32_t SimpleFold(char32_t c) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::string ToLower(std::string_view text) {
  bool ascii = true;
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  }
  std::string out;
  if (ascii) {
    out.reserve(text.size());
    for (char ch : text) out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps "I" becoming "i" even on a Turkish system.
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

}  // namespace kestrel::unicode
