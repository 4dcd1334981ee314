// The form in which older versions kept credentials in the configuration
// store: base64 of the zlib-compressed UTF-8 text. Read only, never written.
#pragma once
#include <optional>
#include <string>

namespace kestrel {

// The plain text, or nothing when the text is not in that form.
std::optional<std::string> DecodeLegacyText(const std::string& encoded);

}  // namespace kestrel
