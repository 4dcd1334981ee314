// MD5 and SHA-1 digests, random UUIDs, base64 (OpenSSL behind this one file).
#pragma once
#include <string>
#include <string_view>

namespace kestrel {

std::string Md5Hex(std::string_view data);                            // 32 lower-case hex digits
std::string Sha1(std::string_view data);                              // the 20 raw bytes
std::string HmacSha256(std::string_view key, std::string_view data);  // the 32 raw bytes
std::string NewUuid4();                                               // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"
std::string Base64Encode(std::string_view data);
std::string Base64Decode(std::string_view text);  // throws std::invalid_argument

// The TLS library's version text ("OpenSSL 3.0.x ...").
std::string TlsLibraryVersion();

}  // namespace kestrel
