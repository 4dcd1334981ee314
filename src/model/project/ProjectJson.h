// The JSON layout of project, external and exported form files. Existing
// project files were written by a writer with two-space indentation, ": "
// after keys, sorted keys and every non-ASCII character as a \u escape; this
// writer gives the same bytes so unchanged files stay unchanged.
#pragma once
#include <nlohmann/json.hpp>

#include "base/LimitedJson.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel {

using Json = nlohmann::ordered_json;

enum class KeyOrder { Sorted, AsStored };

// "\r\n" on Windows, "\n" elsewhere.
std::string_view PlatformLineEnd();

// The value in the files' layout; no line end after the last character.
// Sorted: keys by code point at every level (project and external files);
// AsStored: keys in map order (exported forms).
// Throws std::invalid_argument for a text that is not UTF-8. `expectedSize`
// (the size of the file written last time, say) is room taken at once, so a
// large text is not copied over and over as it grows.
std::string DumpJson(const Json& value, KeyOrder order = KeyOrder::Sorted, std::string_view lineEnd = PlatformLineEnd(),
                     size_t expectedSize = 0);

// Appends a JSON string literal: printable ASCII as it is, the usual short
// escapes, everything else as \u escapes (surrogate pairs above U+FFFF).
// Throws std::invalid_argument for a text that is not UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// A float as the original writer spelled it: shortest round-trip digits,
// fixed notation for exponents -4..15 (always with a fraction), else
// d.ddde+XX.
std::string FloatText(double value);

// Parses one JSON value; throws nlohmann::json::exception on bad input and
// JsonDepthError past MAX_JSON_DEPTH.
Json ParseJson(std::string_view text);

bool IsUtf8(std::string_view text);

// Any line end (CR LF, CR, LF) as a line feed, as every reader of these files
// takes them.
std::string ToLineFeeds(std::string_view text);
// Every line feed as the given line end, for writing.
std::string FromLineFeeds(std::string_view text, std::string_view lineEnd = PlatformLineEnd());

}  // namespace kestrel
