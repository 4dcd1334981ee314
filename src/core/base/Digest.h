// MD5 digests and random UUIDs (OpenSSL behind this one file).
#pragma once
#include <string>
#include <string_view>

namespace kestrel {

std::string Md5Hex(std::string_view data);   // 32 lower-case hex digits
std::string NewUuid4();                       // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"
std::string Base64Encode(std::string_view data);
std::string Base64Decode(std::string_view text);  // throws std::invalid_argument

}  // namespace kestrel
