// File-system work of the project commands: copies that go through SafeSave
// and keep permission bits and file times, and the folder comparisons that
// keep Save As from deleting or copying a folder into itself.
#pragma once
#include <filesystem>
#include <string>

namespace kestrel {

// Copies one file (content, permission bits, modification time), making
// the target's folders. Throws SaveError or std::filesystem::filesystem_error.
void CopyFileKept(const std::filesystem::path& source, const std::filesystem::path& target);
// Copies a folder tree into `target`, merging with what is there and
// replacing files of the same name; links are copied as links.
void CopyTree(const std::filesystem::path& source, const std::filesystem::path& target);

// The path with links and "." / ".." resolved as far as it exists.
std::filesystem::path Canonical(const std::filesystem::path& path);
// Both canonical: `inner` lies strictly below `outer`.
bool LiesInside(const std::filesystem::path& outer, const std::filesystem::path& inner);
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);
// One of them is, holds or lies inside the other.
bool Overlap(const std::filesystem::path& a, const std::filesystem::path& b);

// The folder directly holds a file matching "*.project".
bool HoldsProjectFile(const std::filesystem::path& folder);

}  // namespace kestrel
