// Files beside a project file: every name formed from project data (External
// "file" parts, external property names, linked `src` files) is confined to
// the project's folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The folder of a project file ("." for a bare file name).
std::string ProjectFolder(const std::string& projectFile);

// A project path as it enters (dialog, command line, recent list) made
// absolute against the working folder and normalised; a save changes the
// working folder, so a relative path would later name another file. Empty
// stays empty.
std::string AbsoluteProjectPath(const std::string& path);

// Path parts joined with "/"; a part holding a NUL character makes the
// result empty, which every confined look-up refuses.
std::string JoinParts(const std::vector<std::string>& parts);

// The absolute path below `folder`, or nothing when the name is empty, absolute,
// climbs out with "..", or leads out through a link.
std::optional<std::string> ConfinedProjectPath(const std::string& folder, std::string_view relative);

// The user text shown when a project names a file outside its folder.
std::string OutsideFolderMessage(std::string_view relative);

// No file of a project is larger than this; a larger one is refused unread.
inline constexpr size_t MAX_PROJECT_PART_BYTES = size_t{256} << 20;
// All External children of one project together stay within these.
inline constexpr size_t MAX_EXTERNAL_FILES = 20000;
inline constexpr size_t MAX_EXTERNAL_BYTES = size_t{1} << 30;

// A text file of the project (only a regular file up to MAX_PROJECT_PART_BYTES): UTF-8 with any line end read as a line feed.
// Throws SaveError when it cannot be read, ProjectFormatError when it is not UTF-8.
std::string ReadProjectText(const std::string& path);
// Written with SafeSave, every line feed as the platform's line end.
void WriteProjectText(const std::string& path, std::string_view text);

// "{name}" in a translated text replaced by the value.
std::string Substitute(std::string text, std::string_view name, std::string_view value);

}  // namespace kestrel
