/*
 * Copies single files and whole trees, and tells how two folders lie to each other. CopyTree walks
 * the source and hands each regular file to CopyFileKept, which writes the content first and then
 * restores mode and time. The folder comparisons go through Canonical, so a path with ".."
 * compares by the folder it leads to. Failed copies throw, while HoldsProjectFile turns a read
 * error into false.
 */
#include "frame/FileCopy.h"

#include "base/SafeSave.h"

namespace fs = std::filesystem;

namespace kestrel {

void CopyFileKept(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  // A file copied onto itself, perhaps under another path, is left untouched.
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return;
  fs::create_directories(target.parent_path());
  SafeSave(target.string(), ReadWholeFile(source.string()));
  fs::permissions(target, fs::status(source).permissions(), fs::perm_options::replace);
  // Writing the content gives the target a new time, so the old one can only be set afterwards.
  fs::last_write_time(target, fs::last_write_time(source));
}

void CopyTree(const fs::path& source, const fs::path& target) {
  fs::create_directories(target);
  for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path to = target / fs::relative(it->path(), source);
    // The entry's own status, not its target's: otherwise a link would be copied as the file or
    // folder it points to.
    const auto status = it->symlink_status();
    if (fs::is_symlink(status)) {
      std::error_code ec;
      // copy_symlink fails on an existing name, so an old link or file goes first. A real folder
      // in the way stays, and the copy throws.
      if (fs::is_symlink(fs::symlink_status(to, ec)) || fs::is_regular_file(fs::symlink_status(to, ec))) fs::remove(to);
      fs::copy_symlink(it->path(), to);
    } else if (fs::is_directory(status)) {
      fs::create_directories(to);
    } else if (fs::is_regular_file(status)) {
      CopyFileKept(it->path(), to);
    }
  }
}

fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
  if (ec) p = fs::absolute(path).lexically_normal();
  // No trailing separator, so that comparisons see the same names.
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

bool LiesInside(const fs::path& outer, const fs::path& inner) {
  const fs::path o = Canonical(outer), i = Canonical(inner);
  auto rel = i.lexically_relative(o);
  // Compares whole path parts: for outer /a/b, inner /a/b/c gives "c" and lies inside, /a/bc gives
  // "../bc" and does not, and the folder itself gives ".". Paths with different roots give an
  // empty result.
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

bool SameFolder(const fs::path& a, const fs::path& b) { return Canonical(a) == Canonical(b); }

bool Overlap(const fs::path& a, const fs::path& b) { return SameFolder(a, b) || LiesInside(a, b) || LiesInside(b, a); }

bool HoldsProjectFile(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // As the pattern "*.project" reads it: hidden names (another tool's
    // ".project") do not count.
    if (name.size() > 8 && name[0] != '.' && name.compare(name.size() - 8, 8, ".project") == 0) return true;
  }
  return false;
}

}  // namespace kestrel
