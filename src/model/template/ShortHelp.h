// A component's short help is a format text whose only field is `_docurl`;
// a literal brace is written doubled.
#pragma once
#include <string>
#include <string_view>

namespace kestrel {

// Fills `{_docurl}` and undoubles braces. A text whose braces form anything
// else is answered unchanged, so a stray brace in a toolbox file never throws.
std::string FillShortHelp(std::string_view text, std::string_view docurl);

}  // namespace kestrel
