// Text helpers of the dialogs: HTML escaping, which links may leave the
// program, lenient UTF-8 and file addresses. No wxWidgets here.
#pragma once
#include <string>
#include <string_view>

#include "base/HtmlEscape.h"

namespace kestrel {

// Only https leaves the program, and http to this machine (127.0.0.1).
bool IsOpenableLink(std::string_view address);

// Bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string DecodeUtf8Lenient(std::string_view bytes);

// "file://" and the absolute path percent-encoded ("/" kept; "\\" becomes "/").
std::string FileUrl(const std::string& path);

}  // namespace kestrel
