// The start banner's lines: build, level, folders, component versions.
#pragma once
#include <string>
#include <vector>

namespace kestrel {

std::vector<std::string> StartBanner();

}  // namespace kestrel
