/*
 * Turns byte strings into digests, keyed hashes and base64 text through OpenSSL, and makes random
 * identifiers from the system's generator. The functions do not call one another and share no
 * state; only the identifiers keep a pool of random bytes, one per thread, so no lock is needed.
 * Raw digests and decoded data travel in std::string and may hold zero bytes, so go by their size,
 * not by a terminator.
 */
#include "base/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/crypto.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace kestrel {

std::string Md5Hex(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

std::string Sha1(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha1(), nullptr);
  return std::string(reinterpret_cast<char*>(md), len);
}

std::string HmacSha256(std::string_view key, std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), md, &len);
  return std::string(reinterpret_cast<char*>(md), len);
}

std::string TlsLibraryVersion() { return OpenSSL_version(OPENSSL_VERSION); }

std::string NewUuid4() {
  // One refill serves many uuids: every object of a project takes one as it
  // opens, thousands in a large project. The system's generator, not the TLS
  // library's, whose first draw sets the whole library up, megabytes of it.
  thread_local unsigned char pool[16 * 256];
  // Starting at the end of the pool marks it as spent, so a thread's first call fills it.
  thread_local std::size_t used = sizeof pool;
  if (used == sizeof pool) {
    thread_local std::random_device source;
    for (std::size_t i = 0; i < sizeof pool; i += sizeof(unsigned)) {
      const unsigned r = source();
      std::memcpy(pool + i, &r, sizeof r);
    }
    used = 0;
  }
  // Each uuid takes its own 16 bytes and they are not handed out again until a refill. The pool is
  // a multiple of 16, so a slice never runs past its end: 4096 bytes serve 256 uuids.
  unsigned char* b = pool + used;
  used += 16;
  // These two bytes carry the version and the variant: 0xa7 in byte 6 becomes 0x47, so the third
  // group starts with 4, and 0xff in byte 8 becomes 0xbf, so the fourth starts with 8, 9, a or b.
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  return out;
}

std::string Base64Encode(std::string_view data) {
  // Four characters for each started group of three bytes, plus the zero EVP_EncodeBlock appends:
  // 5 bytes need 8 + 1.
  std::vector<unsigned char> out(4 * ((data.size() + 2) / 3) + 1);
  int n =
      EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

std::string Base64Decode(std::string_view text) {
  std::string clean;
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ') clean += c;
  if (clean.size() % 4 != 0) throw std::invalid_argument("not base64 text");
  std::vector<unsigned char> out(clean.size() / 4 * 3 + 1);
  int n =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) throw std::invalid_argument("not base64 text");
  // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here: "TQ==" gives n
  // = 3 and pad = 2, leaving one byte.
  size_t pad = 0;
  if (!clean.empty() && clean.back() == '=') ++pad;
  if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
  return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n) - pad);
}

}  // namespace kestrel
