/*
 * Lists the files below a folder in a repeatable order and supplies the generator's small path and
 * text helpers. The walk gathers and sorts one folder's entries before it descends, so the order
 * does not depend on the file system.
 */
#include "model/generate/FileWalk.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace kestrel {

namespace {
void Walk(const fs::path& folder, std::vector<fs::path>& out) {
  std::vector<fs::path> files, folders;
  std::error_code ec;
  // An error ends the loop without an exception, so a folder that cannot be read yields no files.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (it->is_symlink(e2) && it->is_directory(e2)) continue;  // not followed
    if (it->is_directory(e2))
      folders.push_back(it->path());
    else
      files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  out.insert(out.end(), files.begin(), files.end());
  for (const auto& f : folders) Walk(f, out);
}
}  // namespace

std::vector<fs::path> WalkFiles(const fs::path& folder) {
  std::vector<fs::path> out;
  Walk(folder, out);
  return out;
}

std::string BaseName(std::string_view path) {
  auto p = path.find_last_of("/\\");
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string Extension(std::string_view path) {
  std::string base = BaseName(path);
  auto p = base.rfind('.');
  // A leading point starts no extension: ".keep" gives "", "a.tar.gz" gives ".gz".
  if (p == std::string::npos || p == 0) return {};
  return base.substr(p);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  if (what.empty()) return text;
  // The search resumes after the inserted text, so replacing "a" with "aa" comes to an end.
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
    text.replace(p, what.size(), with);
  return text;
}

}  // namespace kestrel
