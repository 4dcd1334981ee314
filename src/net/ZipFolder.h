// Zip archives (libzip behind this one file).
#pragma once
#include <stdexcept>
#include <string>

namespace kestrel {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes a deflate archive of every file below `folder`, named by its path
// relative to the folder with "/" between parts, in top-down walk order;
// folders get no entries of their own. An existing archive is replaced.
// `mode` is the archive's permission bits. Throws ZipError.
void ZipFolder(const std::string& folder, const std::string& zipPath, unsigned mode = 0644);

}  // namespace kestrel
