// What a command tells the user when a setting it needs is empty (the
// command then does nothing else): where to fill it in, or for a credential
// ("build_..."), how to store it in the keyring.
#pragma once
#include <string>

namespace kestrel {

std::string EmptySettingText(const std::string& setting);

}  // namespace kestrel
