// Walking a folder the way the generator lists files: a folder's own files
// (sorted by name) before those of its subfolders (sorted), hidden folders
// included, links to folders not followed.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

std::vector<std::filesystem::path> WalkFiles(const std::filesystem::path& folder);

// The last part of a path written with "/" or "\" separators.
std::string BaseName(std::string_view path);
// The extension of the base name, with its point ("" when none).
std::string Extension(std::string_view path);
bool EndsWith(std::string_view text, std::string_view end);
bool StartsWith(std::string_view text, std::string_view start);
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with);

}  // namespace kestrel
