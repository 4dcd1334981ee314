// The program's own folders in the system's temporary folder. Each name
// holds the process id of the run that made it, so that a later start can
// tell the folders a run left behind when it ended without its shut-down
// (killed, display lost) from those of an instance still running.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "base/UniqueFd.h"

namespace kestrel {

// Fills the "XXXXXX" of `pattern` (followed by `suffixLength` more characters)
// and makes a new empty file there (0600), never through a link; false when it
// cannot be made (errno tells why). Removing it stays with the caller.
bool MakeTempFile(std::string& pattern, int suffixLength = 0);
// The same for a new folder only the user can enter.
bool MakeTempFolder(std::string& pattern);

// One folder made by MakeSessionTempFolder. While it lives it holds a lock
// on the folder, so that a start in another process-id namespace sharing the
// temporary folder (a container) does not take it for a left one.
class SessionTempFolder {
 public:
  SessionTempFolder() = default;
  SessionTempFolder(std::string path, UniqueFd lock) : path_(std::move(path)), lock_(std::move(lock)) {}
  SessionTempFolder(SessionTempFolder&& other) noexcept
      : path_(std::exchange(other.path_, {})), lock_(std::move(other.lock_)) {}
  SessionTempFolder& operator=(SessionTempFolder&& other) noexcept {
    path_ = std::exchange(other.path_, {});
    lock_ = std::move(other.lock_);
    return *this;
  }

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }

 private:
  std::string path_;
  UniqueFd lock_;
};

// A new private folder "<temp>/<prefix><pid>-XXXXXX"; empty when it cannot
// be made (errno tells why). Removing it stays with the caller.
SessionTempFolder MakeSessionTempFolder(const std::string& prefix);

// Removes the folders named by MakeSessionTempFolder with one of `prefixes`
// whose process is gone: only directories (never a link) of this user, never
// this process's own, one whose process still runs or one a live
// SessionTempFolder holds. Answers the paths
// removed.
std::vector<std::string> RemoveLeftTempFolders(const std::vector<std::string>& prefixes);

// The prefixes of every folder the program makes there.
const std::vector<std::string>& SessionTempPrefixes();

}  // namespace kestrel
