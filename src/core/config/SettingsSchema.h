// The settings schema text built into the program.
#pragma once
#include <string>

namespace kestrel {

std::string SettingsSchemaText();

}  // namespace kestrel
