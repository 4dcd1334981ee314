// The update check: the published version document of the update server
// against this build's version.
#pragma once
#include <stdexcept>
#include <string>

namespace kestrel {

// The newest version could not be determined (the reason is logged).
class VersionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct VersionInfo {
  bool newer = false;
  std::string version, macos, windows;
};

// GET {updateServer}/app/version.json; newer only when its "version" is a
// greater version than this build's. Throws VersionError.
VersionInfo new_version_available(const std::string& updateServer, long timeoutSeconds = 15);

}  // namespace kestrel
