/*
 * Turns names from project data into paths and moves project text between disk and memory.
 * JoinParts answers a bad part with an empty string and ConfinedProjectPath refuses an empty name,
 * so the two chain without a separate error. Text in memory has line feeds only; the read and
 * write functions convert at the disk.
 */
#include "model/project/ProjectPaths.h"

#include <filesystem>

#include "base/Paths.h"
#include "base/SafeSave.h"
#include "model/exception/Errors.h"
#include "model/host/Host.h"
#include "model/project/ProjectJson.h"

namespace fs = std::filesystem;

namespace kestrel {

std::string ProjectFolder(const std::string& projectFile) {
  fs::path parent = fs::path(projectFile).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string AbsoluteProjectPath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec);
  // Normalising works on the text alone: "a/../b" becomes "b" without looking at the disk. When
  // the absolute form cannot be had, the path comes back as given.
  return ec ? path : absolute.lexically_normal().string();
}

std::string JoinParts(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    // A NUL would cut the name short below the check.
    if (p.find('\0') != std::string::npos) return {};
    if (p.empty()) continue;
    // "a", "", "b/" and "c" give "a/b/c".
    if (!out.empty() && out.back() != '/') out += '/';
    out += p;
  }
  return out;
}

std::optional<std::string> ConfinedProjectPath(const std::string& folder, std::string_view relative) {
  if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
  return ConfinedPath(folder, relative);
}

std::string OutsideFolderMessage(std::string_view relative) {
  return Substitute(Translate("The project names the file {path}, which lies outside the project "
                              "folder. It was refused."),
                    "{path}", relative);
}

std::string ReadProjectText(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw SaveError("Cannot read " + path + ": it is a folder");
  std::string raw = ReadWholeFile(path, MAX_PROJECT_PART_BYTES);
  if (!IsUtf8(raw)) throw ProjectFormatError("The file " + path + " is not UTF-8 text");
  return ToLineFeeds(raw);
}

void WriteProjectText(const std::string& path, std::string_view text) {
  SafeSave(path, FromLineFeeds(text));
}

std::string Substitute(std::string text, std::string_view name, std::string_view value) {
  // The search goes on behind the inserted value, so a value holding `name` is not replaced again.
  // `name` must not be empty.
  for (size_t p = text.find(name); p != std::string::npos; p = text.find(name, p + value.size()))
    text.replace(p, name.size(), value);
  return text;
}

}  // namespace kestrel
