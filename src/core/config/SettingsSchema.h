// The settings schema text built into the program.
#pragma once
#include <optional>
#include <string>

namespace kestrel {

std::string SettingsSchemaText();
// Tests: load and save with another schema text; nothing restores the built-in one.
void OverrideSettingsSchemaForTest(std::optional<std::string> text);

}  // namespace kestrel
