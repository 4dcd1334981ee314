/*
 * Writes content to a temporary file beside the target, syncs it and renames it over the target,
 * so a reader finds either the old bytes or the new ones whole. SafeSaveIfChanged compares through
 * ReadWholeFile first and calls SafeSave when it finds no equal file. Failures up to and including
 * the rename unlink the temporary file and surface as SaveError.
 */
#include "core/base/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace kestrel {

namespace {
std::atomic<bool> g_failNext{false};

std::string TempNameBeside(const fs::path& target) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::ostringstream s;
  s << "." << target.filename().string() << ".tmp" << std::hex << rng();
  return (target.parent_path() / s.str()).string();
}
}  // namespace

void FailNextSaveBeforeRenameForTest() { g_failNext = true; }

void SafeSave(const std::string& path, std::string_view content) {
  fs::path target(path);
  // A bare name such as "a.json" has an empty parent path; "./a.json" gives the directory sync at
  // the end a folder to open.
  if (target.parent_path().empty()) target = fs::path(".") / target;
  std::string tmp = TempNameBeside(target);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw SaveError("Cannot write " + path + ": " + std::strerror(errno));
  // Takes the error by value, because close and unlink may overwrite errno before the message is
  // built.
  auto bail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw SaveError("Cannot write " + path + ": " + std::strerror(err));
  };
  // Keep the old file's permissions.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  size_t off = 0;
  while (off < content.size()) {
    ssize_t n = ::write(fd, content.data() + off, content.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) bail(errno);
    // A write may take fewer bytes than asked; the loop goes on from off.
    off += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) bail(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw SaveError("Cannot write " + path + ": " + std::strerror(err));
  }
  if (g_failNext.exchange(false)) {
    ::unlink(tmp.c_str());
    throw SaveError("Cannot write " + path + ": simulated failure");
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw SaveError("Cannot write " + path + ": " + std::strerror(err));
  }
  // Make the rename itself durable.
  int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

bool SafeSaveIfChanged(const std::string& path, std::string_view content) {
  std::error_code ec;
  // Comparing sizes first spares reading a file that must differ. If the read below fails, the
  // save goes ahead.
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == content.size()) {
    try {
      if (ReadWholeFile(path) == content) return false;
    } catch (const SaveError&) {
    }
  }
  SafeSave(path, content);
  return true;
}

std::string ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw SaveError("Cannot read " + path + ": " + std::strerror(EISDIR));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SaveError("Cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw SaveError("Cannot read " + path);
  return s.str();
}

}  // namespace kestrel
