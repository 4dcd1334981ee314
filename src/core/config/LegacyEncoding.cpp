// zlib sits behind this file.
#include "core/config/LegacyEncoding.h"

#include <zlib.h>

#include <stdexcept>

#include "base/Digest.h"

namespace kestrel {

namespace {

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    // n is the number of continuation bytes the lead byte calls for: 0xE2 >> 4 is 0xE, so n is 2;
    // a stray 0x80 gives -1.
    int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (n < 0 || (n == 1 && c < 0xC2) || (n > 0 && i + n >= s.size())) return false;
    // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 0x0F, leaving 2; the two
    // later bytes add six bits each and make 0x20AC.
    unsigned cp = n == 0 ? c : c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses overlong forms, values past 0x10FFFF and UTF-16 surrogates.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> DecodeLegacyText(const std::string& encoded) {
  std::string compressed;
  try {
    compressed = Base64Decode(encoded);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  zs.next_in = reinterpret_cast<Bytef*>(compressed.data());
  zs.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char buffer[4096];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    // Input that ends early makes inflate return Z_BUF_ERROR, which ends the loop here.
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - zs.avail_out);
  } while (rc != Z_STREAM_END);
  // Bytes left over after the end of the stream also count as not being in this form.
  bool complete = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (!complete || !ValidUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace kestrel
