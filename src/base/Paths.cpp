/*
 * Decides whether a path from outside data stays below a root folder, first by its text and then
 * by where its links lead on disk. The path need not exist yet. A refusal is an empty optional
 * from one function and an exception from the other.
 */
#include "base/Paths.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace kestrel {

namespace {
// Compares whole components, so "/a/bc" is not within "/a/b". A path equal to the root counts as
// within.
bool IsWithin(const fs::path& root, const fs::path& p) {
  auto r = root.lexically_normal();
  auto q = p.lexically_normal();
  auto rit = r.begin(), qit = q.begin();
  for (; rit != r.end(); ++rit, ++qit) {
    if (rit->empty()) continue;  // trailing separator
    if (qit == q.end() || *rit != *qit) return false;
  }
  return true;
}
}  // namespace

std::optional<std::string> ConfinedPath(const std::string& root, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  std::string rel(relative);
  // Backslashes become separators first, so that "..\x" is seen to hold a ".." part.
  for (auto& c : rel)
    if (c == '\\') c = '/';
  fs::path r(rel);
  if (r.is_absolute() || r.has_root_name() || r.has_root_directory()) return std::nullopt;
  for (const auto& part : r)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  fs::path base = fs::weakly_canonical(fs::absolute(root, ec), ec);
  if (ec) return std::nullopt;
  fs::path full = base / r;
  // Follow links for the part that exists.
  fs::path resolved = fs::weakly_canonical(full, ec);
  if (ec || !IsWithin(base, resolved)) return std::nullopt;
  // The links were resolved for the check only; the answer keeps the path as named.
  return full.lexically_normal().string();
}

std::string RequireConfinedPath(const std::string& root, std::string_view relative) {
  auto p = ConfinedPath(root, relative);
  if (!p)
    throw PathEscapeError("The path \"" + std::string(relative) + "\" lies outside the folder " + root +
                          " and was refused.");
  return *p;
}

}  // namespace kestrel
