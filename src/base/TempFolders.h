// The program's own folders in the system's temporary folder. Each name
// holds the process id of the run that made it, so that a later start can
// tell the folders a run left behind when it ended without its shut-down
// (killed, display lost) from those of an instance still running.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

// One folder made by MakeSessionTempFolder. While it lives it holds a lock
// on the folder, so that a start in another process-id namespace sharing the
// temporary folder (a container) does not take it for a left one.
class SessionTempFolder {
 public:
  SessionTempFolder() = default;
  SessionTempFolder(std::string path, int lockFd) : path_(std::move(path)), lockFd_(lockFd) {}
  SessionTempFolder(SessionTempFolder&& other) noexcept { *this = std::move(other); }
  SessionTempFolder& operator=(SessionTempFolder&& other) noexcept;
  SessionTempFolder(const SessionTempFolder&) = delete;
  SessionTempFolder& operator=(const SessionTempFolder&) = delete;
  ~SessionTempFolder();

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }

 private:
  std::string path_;
  int lockFd_ = -1;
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
