// The update check: the published version document of the update server
// against this build's version.
#pragma once
#include <stdexcept>
#include <string>

#include "base/Version.h"

namespace kestrel {

// The newest version could not be determined (the cause is logged).
class VersionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct VersionInfo {
  bool newer = false;
  NormalizedVersion version;  // the published one
  std::string macos, windows;
};

// A server that accepts the connection and never answers must not hold the
// program long: the main window waits for the start-up check, and the user
// for the one of the menu (under the busy cursor). The document is small.
struct UpdateLimits {
  long startupSeconds = 3;
  long dialogSeconds = 10;
};
inline constexpr size_t UPDATE_MAX_BODY = 64 * 1024;

// GET {updateServer}/app/version.json; newer only when its "version" is a
// greater version than this build's. Throws VersionError.
VersionInfo new_version_available(const std::string& updateServer,
                                  long timeoutSeconds = UpdateLimits{}.dialogSeconds);

}  // namespace kestrel
