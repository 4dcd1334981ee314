/*
 * Makes uniquely named temporary files and folders, and clears away folders left by ended runs.
 * MakeSessionTempFolder writes the process id into the name and, outside Windows, tries to hold a
 * shared lock on the folder. RemoveLeftTempFolders reads the id back through OwnerOf and asks
 * ProcessGone and Held before deleting, so the name layout must stay the same on both sides. The
 * Windows half picks the random names itself and removes nothing.
 */
#include "base/TempFolders.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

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

// A prefix given to MakeSessionTempFolder but absent here is not covered by a clean-up using this
// list.
const std::vector<std::string>& SessionTempPrefixes() {
  static const std::vector<std::string> prefixes{"kestrel-design-", "kestrel-run-", "kestrel-db-"};
  return prefixes;
}

#if !defined(_WIN32)

bool MakeTempFile(std::string& pattern, int suffixLength) {
  // The chosen name is written into the string's own buffer, so on success pattern is the real
  // path.
  const int fd = ::mkostemps(pattern.data(), suffixLength, O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool MakeTempFolder(std::string& pattern) { return ::mkdtemp(pattern.data()) != nullptr; }

SessionTempFolder MakeSessionTempFolder(const std::string& prefix) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return {};
  std::string pattern = (temp / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!MakeTempFolder(pattern)) return {};
  // A shared lock: the folder's owner never waits on it, a cleaner's
  // exclusive try fails while it is held.
  UniqueFd lock(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  // A refused lock is not an error: the folder is still returned, and then the process id alone
  // protects it.
  if (lock && ::flock(lock.get(), LOCK_SH | LOCK_NB) != 0) lock.reset();
  return {pattern, std::move(lock)};
}

namespace {
// The process id in "<prefix><pid>-XXXXXX"; 0 when the name is not of that form.
pid_t OwnerOf(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return 0;
  const std::string rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  // At most nine digits, so the sum below cannot overflow; 7 is the second dash plus six random
  // characters. For "kestrel-run-4711-aB3xYz" the rest is "4711-aB3xYz": dash 4, size 11.
  if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() != dash + 7) return 0;
  pid_t pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

// Signal 0 delivers nothing and just tests for the process. A refusal for lack of rights means
// that it exists, so only ESRCH counts as gone.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Whether a live SessionTempFolder of some process, perhaps of another
// process-id namespace, holds the folder.
bool Held(const fs::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  // A folder that cannot be opened counts as held, so in doubt it stays.
  if (!fd) return true;
  // If the exclusive lock is granted, it is given back when fd closes on return.
  return ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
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
    // Skips names of another form (0), this process's own folders and those of running processes.
    if (pid <= 0 || pid == ::getpid() || !ProcessGone(pid)) continue;
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder is not taken for one.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (Held(it->path())) continue;
    std::error_code gone;
    fs::remove_all(it->path(), gone);
    // Only a complete removal is reported; a failure leaves the path out and the loop goes on.
    if (!gone) removed.push_back(it->path().string());
  }
  return removed;
}

#else

namespace {
// Tries random names in the "XXXXXX" of `pattern` until `make` succeeds.
template <class Make>
bool MakeUnique(std::string& pattern, int suffixLength, Make make) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t tail = static_cast<std::size_t>(suffixLength) + 6;
  // The X's must sit right before the suffix. For "a-XXXXXX.db" with suffixLength 3, tail is 9 and
  // at is 2.
  if (suffixLength < 0 || pattern.size() < tail || pattern.compare(pattern.size() - tail, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return false;
  }
  const std::size_t at = pattern.size() - tail;
  std::mt19937 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The subtraction leaves out the string's terminating zero.
    for (int i = 0; i < 6; ++i) pattern[at + i] = letters[rng() % (sizeof letters - 1)];
    if (make(pattern)) return true;
    // Only a name already taken is worth another try; other errors would repeat.
    if (errno != EEXIST) return false;
  }
  return false;
}
}  // namespace

bool MakeTempFile(std::string& pattern, int suffixLength) {
  return MakeUnique(pattern, suffixLength, [](const std::string& path) {
    // _O_EXCL makes the test for an existing name and the creation one step, failing with EEXIST
    // when it is taken.
    const int fd = ::_open(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    ::_close(fd);
    return true;
  });
}

bool MakeTempFolder(std::string& pattern) {
  return MakeUnique(pattern, 0, [](const std::string& path) { return ::_mkdir(path.c_str()) == 0; });
}

SessionTempFolder MakeSessionTempFolder(const std::string& prefix) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return {};
  std::string pattern = (temp / (prefix + std::to_string(::_getpid()) + "-XXXXXX")).string();
  if (!MakeTempFolder(pattern)) return {};
  // No lock is held on this platform, so the descriptor is empty.
  return {pattern, UniqueFd()};
}
// Which process still runs is not looked up here yet: nothing is removed.
std::vector<std::string> RemoveLeftTempFolders(const std::vector<std::string>&) { return {}; }

#endif

}  // namespace kestrel
