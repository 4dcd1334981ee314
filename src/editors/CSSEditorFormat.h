// The CSS view's formatter: the installation's node runs our script
// node/css-format.js (js-beautify's CSS formatter) outside the tool service.
#pragma once
#include <optional>
#include <string>

namespace kestrel {

// The style sheet formatted with `indent` spaces; nothing when the formatter
// could not run or failed. Empty paths take the installation's node and script.
std::optional<std::string> FormatCss(const std::string& css, int indent, const std::string& node = {},
                                     const std::string& script = {});

}  // namespace kestrel
