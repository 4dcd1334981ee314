#include "base/TempFolders.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <process.h>

#include <random>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace kestrel {

const std::vector<std::string>& SessionTempPrefixes() {
  static const std::vector<std::string> prefixes{"kestrel-design-", "kestrel-run-", "kestrel-db-"};
  return prefixes;
}

#if !defined(_WIN32)

SessionTempFolder& SessionTempFolder::operator=(SessionTempFolder&& other) noexcept {
  if (this != &other) {
    if (lockFd_ >= 0) ::close(lockFd_);
    path_ = std::exchange(other.path_, {});
    lockFd_ = std::exchange(other.lockFd_, -1);
  }
  return *this;
}

SessionTempFolder::~SessionTempFolder() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

SessionTempFolder MakeSessionTempFolder(const std::string& prefix) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return {};
  std::string pattern = (temp / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  // A shared lock: the folder's owner never waits on it, a cleaner's
  // exclusive try fails while it is held.
  const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return {pattern, -1};
  }
  return {pattern, fd};
}

namespace {
// The process id in "<prefix><pid>-XXXXXX"; 0 when the name is not of that form.
pid_t OwnerOf(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return 0;
  const std::string rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() != dash + 7) return 0;
  pid_t pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Whether a live SessionTempFolder of some process, perhaps of another
// process-id namespace, holds the folder.
bool Held(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}
}  // namespace

std::vector<std::string> RemoveLeftTempFolders(const std::vector<std::string>& prefixes) {
  std::vector<std::string> removed;
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return removed;
  for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    pid_t pid = 0;
    for (const auto& prefix : prefixes)
      if ((pid = OwnerOf(name, prefix)) != 0) break;
    if (pid <= 0 || pid == ::getpid() || !ProcessGone(pid)) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (Held(it->path())) continue;
    std::error_code gone;
    fs::remove_all(it->path(), gone);
    if (!gone) removed.push_back(it->path().string());
  }
  return removed;
}

#else

SessionTempFolder& SessionTempFolder::operator=(SessionTempFolder&& other) noexcept {
  path_ = std::exchange(other.path_, {});
  return *this;
}
SessionTempFolder::~SessionTempFolder() = default;

SessionTempFolder MakeSessionTempFolder(const std::string& prefix) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return {};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + std::to_string(::_getpid()) + "-";
    for (int i = 0; i < 6; ++i) name += letters[rng() % (sizeof letters - 1)];
    if (fs::create_directory(temp / name, ec)) return {(temp / name).string(), -1};
  }
  return {};
}
// Which process still runs is not looked up here yet: nothing is removed.
std::vector<std::string> RemoveLeftTempFolders(const std::vector<std::string>&) { return {}; }

#endif

}  // namespace kestrel
