#include "net/ZipFolder.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace kestrel {

namespace {
// Top-down: a folder's files, then each of its folders in turn, by name.
void Walk(const fs::path& dir, std::vector<fs::path>& files) {
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(dir)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  std::vector<fs::path> dirs;
  for (const auto& p : entries) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(p, ec)))
      dirs.push_back(p);
    else if (fs::is_regular_file(p, ec))
      files.push_back(p);
  }
  for (const auto& d : dirs) Walk(d, files);
}

std::string ZipText(zip_t* z) { return zip_strerror(z); }
}  // namespace

void ZipFolder(const std::string& folder, const std::string& zipPath, unsigned mode) {
  const fs::path root = fs::absolute(folder).lexically_normal();
  std::vector<fs::path> files;
  try {
    Walk(root, files);
  } catch (const fs::filesystem_error& e) {
    throw ZipError(e.what());
  }
  std::error_code ec;
  fs::remove(zipPath, ec);
  int err = 0;
  zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw ZipError("cannot create " + zipPath + ": " + text);
  }
  for (const auto& f : files) {
    const std::string name = f.lexically_relative(root).generic_string();
    zip_source_t* src = zip_source_file(z, f.c_str(), 0, -1);
    if (!src) {
      std::string text = ZipText(z);
      zip_discard(z);
      throw ZipError("cannot read " + f.string() + ": " + text);
    }
    zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(src);
      std::string text = ZipText(z);
      zip_discard(z);
      throw ZipError("cannot add " + name + ": " + text);
    }
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(z) != 0) {
    std::string text = ZipText(z);
    zip_discard(z);
    fs::remove(zipPath, ec);
    throw ZipError("cannot write " + zipPath + ": " + text);
  }
  ::chmod(zipPath.c_str(), mode);
}

}  // namespace kestrel
