/*
 * Replaces files by writing a flushed temporary beside the target and renaming it over the old
 * one, so a reader sees the old or the new content and never a part. A transaction does this for
 * several files: all temporaries first, then a journal listing the steps, then the steps, then the
 * journal's removal. After an interruption CompleteSaveJournal reads that list and finishes the
 * remaining steps. The temporaries' naming pattern is shared by the writer, the journal check and
 * the clean-up, so these must change together.
 */
#include "base/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
// Works once: the save that reads it also clears it through exchange.
std::atomic<bool> g_failNext{false};
std::function<void(std::string_view)> g_stepHook;

// The hook may throw, so a step reached with a descriptor open is wrapped by its caller to close
// it first.
void Step(std::string_view name) {
  if (g_stepHook) g_stepHook(name);
}

constexpr std::string_view kTempMark = ".tmp";
constexpr std::string_view kJournalMagic = "kestrel-save-journal 1\n";

// The name for "/p/a.json" looks like "/p/.a.json.tmp1f3c". Staying in the target's folder keeps
// the later rename within one folder, where it can replace the target in one step. IsTempFor must
// accept whatever is built here.
std::string TempNameBeside(const fs::path& target) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::ostringstream s;
  s << "." << target.filename().string() << ".tmp" << std::hex << rng();
  return (target.parent_path() / s.str()).string();
}

// Our temporaries: "." + the target's name + ".tmp" + hexadecimal digits.
bool IsTempFor(const std::string& tempName, const std::string& targetName) {
  // For target "a.json", ".a.json.tmp1f" passes; ".a.json.tmp" has no digits and ".a.json.tmpx"
  // has a wrong one, so both fail.
  std::string head = "." + targetName + std::string(kTempMark);
  if (tempName.size() <= head.size() || tempName.compare(0, head.size(), head) != 0) return false;
  return tempName.find_first_not_of("0123456789abcdef", head.size()) == std::string::npos;
}

bool IsOurTemp(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return false;
  // The last mark is the one that counts, since the target's own name may hold ".tmp":
  // ".a.tmp.tmp1f" belongs to "a.tmp". A mark before position 2 would leave no target name.
  auto mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark < 2) return false;
  return IsTempFor(name, name.substr(1, mark - 1));
}

// Makes the renames in `folder` durable; answers 0 or the system's error.
// A file system that cannot sync a folder (EINVAL) has nothing to make durable.
int SyncFolder(const fs::path& folder) {
  // A relative path without a folder has an empty parent, which stands for the current folder.
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno;
  int err = 0;
  try {
    Step("syncfolder");
    if (::fsync(dfd) != 0 && errno != EINVAL) err = errno;
  } catch (...) {
    ::close(dfd);
    throw;
  }
  ::close(dfd);
  return err;
}

void SyncFolderOrThrow(const fs::path& folder, const std::string& shown) {
  if (int err = SyncFolder(folder)) throw SaveError("Cannot write " + shown + ": " + std::strerror(err));
}

// Follows a link at the path to the file behind it. Renaming over the path itself would replace
// the link with a plain file and leave the real one unchanged.
fs::path Beside(const std::string& path) {
  std::error_code ec;
  fs::path target = fs::absolute(LinkTarget(path), ec);
  return ec ? fs::path(path) : target;
}

// Creates a file of our own at a fresh name beside `target`: never opened
// through a link, never an existing file. A link found at the name is
// removed (not followed) and the name tried again.
int CreateFresh(const fs::path& target, std::string& tmp) {
  // Up to nine names are tried, and only when the name is taken; another error returns at once
  // with errno still set for the caller's message.
  for (int attempt = 0;; ++attempt) {
    tmp = TempNameBeside(target);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST || attempt >= 8) return fd;
    struct stat st {};
    if (::lstat(tmp.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(tmp.c_str());
  }
}

// Writes and flushes a temporary beside `target`; answers its name. The old
// file's permissions are kept when `keepMode`. Throws SaveError naming `shown`.
std::string WriteTemp(const fs::path& target, const std::string& shown, std::string_view content,
                      bool keepMode = true) {
  std::string tmp;
  Step("temp");
  int fd = CreateFresh(target, tmp);
  if (fd < 0) throw SaveError("Cannot write " + shown + ": " + std::strerror(errno));
  // Takes the error as an argument because close and unlink may overwrite errno before the message
  // is made. It always throws.
  auto bail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw SaveError("Cannot write " + shown + ": " + std::strerror(err));
  };
  // Keep the old file's permissions.
  struct stat st {};
  // The rename brings in a new file, which would otherwise lose the old one's mode. The mask drops
  // the file type bits: 0100600 becomes 0600. A target that does not exist yet keeps the mode from
  // CreateFresh.
  if (keepMode && ::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  size_t off = 0;
  // A write may take only part of the data, so the loop goes on from the offset reached.
  while (off < content.size()) {
    ssize_t n = ::write(fd, content.data() + off, content.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) bail(errno);
    off += static_cast<size_t>(n);
  }
  try {
    Step("fsync");
  } catch (...) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  // The content must be on disk before the name points to it; otherwise a power loss after the
  // rename could leave an empty or partial file.
  if (::fsync(fd) != 0) bail(errno);
  // Closing can still report a write error. The descriptor is not to be closed again after that,
  // so bail is not used here.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw SaveError("Cannot write " + shown + ": " + std::strerror(err));
  }
  return tmp;
}

// The length goes first, so paths with spaces, colons or line breaks need no escaping: "/p/a" is
// written as "4:/p/a".
void AppendField(std::string& out, const std::string& text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

bool ReadField(std::string_view& in, std::string& out) {
  auto colon = in.find(':');
  // At most nine digits are read, which keeps the length below a thousand million and the sum free
  // of overflow.
  if (colon == std::string_view::npos || colon == 0 || colon > 9) return false;
  size_t n = 0;
  for (size_t i = 0; i < colon; ++i) {
    if (in[i] < '0' || in[i] > '9') return false;
    n = n * 10 + static_cast<size_t>(in[i] - '0');
  }
  // Refuses a length that runs past the text. On success the field is taken off the front of the
  // input, ready for the next one.
  if (in.size() - colon - 1 < n) return false;
  out.assign(in.substr(colon + 1, n));
  in.remove_prefix(colon + 1 + n);
  return true;
}

// True only for a path strictly below the root after links are resolved: the root itself gives "."
// and a path elsewhere starts with "..".
bool Inside(const fs::path& root, const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(root, ec), ec);
  fs::path q = fs::weakly_canonical(fs::absolute(p, ec), ec);
  auto rel = q.lexically_relative(r);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}
}  // namespace

void FailNextSaveBeforeRenameForTest() { g_failNext = true; }

void SetSaveStepHookForTest(std::function<void(std::string_view step)> hook) { g_stepHook = std::move(hook); }

std::string LinkTarget(const std::string& path) {
  std::error_code ec;
  // A path that is not itself a link comes back unchanged, not made absolute, even if a folder
  // above it is a link.
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.string();
}

void SafeSave(const std::string& path, std::string_view content) {
  fs::path target = Beside(path);
  std::string tmp = WriteTemp(target, path, content);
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
  SyncFolderOrThrow(target.parent_path(), path);
}

namespace {
// The journal is our own file at its own name: written fresh beside that
// name and renamed onto it, so a link planted there is replaced, never
// followed.
void PlaceJournal(const std::string& path, std::string_view content, bool& placed) {
  std::error_code ec;
  fs::path at = fs::absolute(path, ec);
  if (ec) at = path;
  // The mode is not taken over, because looking it up would follow a link standing at the
  // journal's name.
  std::string tmp = WriteTemp(at, path, content, false);
  if (::rename(tmp.c_str(), at.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw SaveError("Cannot write " + path + ": " + std::strerror(err));
  }
  // Set before the folder is synced: if that sync throws, the journal already names the
  // temporaries and the destructor must leave them.
  placed = true;
  SyncFolderOrThrow(at.parent_path(), path);
}
}  // namespace

SaveTransaction::SaveTransaction(std::string journal, std::string root)
    : journal_(std::move(journal)), root_(std::move(root)) {}

SaveTransaction::~SaveTransaction() {
  if (journaled_) return;  // the journal names them: the next opening completes the save
  for (const auto& w : writes_)
    if (!w.temp.empty()) ::unlink(w.temp.c_str());
}

void SaveTransaction::Write(const std::string& path, std::string content) {
  writes_.push_back({path, std::move(content), {}});
}

void SaveTransaction::Remove(const std::string& path) { removes_.push_back(path); }

void SaveTransaction::Commit() {
  if (Empty()) return;
  std::string journal(kJournalMagic);
  // No target is touched in this loop. Each temporary's name is stored as soon as it exists, so if
  // a later file fails, the destructor removes those already written.
  for (auto& w : writes_) {
    fs::path target = Beside(w.target);
    w.temp = WriteTemp(target, w.target, w.content);
    // A record reads "R 10:/p/.a.tmp1 4:/p/a", the temporary and then the resolved target; a
    // removal reads "D" and one path. CompleteSaveJournal parses exactly this form.
    journal += "R ";
    AppendField(journal, w.temp);
    journal += ' ';
    AppendField(journal, target.string());
    journal += '\n';
  }
  for (const auto& r : removes_) {
    journal += "D ";
    AppendField(journal, r);
    journal += '\n';
  }
  journal += "end\n";
  if (g_failNext.exchange(false)) throw SaveError("Cannot write " + writes_.front().target + ": simulated failure");
  Step("journal");
  // The point of no return: from here the new project wins. A journal that
  // is in place but not yet durable keeps its temporaries for the next
  // opening to complete.
  PlaceJournal(journal_, journal, journaled_);
  // A failure from here on throws with the journal still in place, so the steps not yet done can
  // be finished later.
  for (auto& w : writes_) {
    Step("rename");
    fs::path target = Beside(w.target);
    if (::rename(w.temp.c_str(), target.c_str()) != 0)
      throw SaveError("Cannot write " + w.target + ": " + std::strerror(errno));
    w.temp.clear();
  }
  for (const auto& r : removes_) {
    Step("remove");
    std::error_code ec;
    // Removing a file that is already gone is no error.
    fs::remove(r, ec);
    if (ec) throw SaveError("Cannot delete " + r + ": " + ec.message());
  }
  // Several files often share a folder, so each folder is synced once. This comes before the
  // journal is deleted: without it a power loss could undo a rename when nothing is left to repeat
  // it.
  std::vector<fs::path> folders;
  for (const auto& w : writes_) folders.push_back(Beside(w.target).parent_path());
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const auto& f : folders) SyncFolderOrThrow(f, writes_.empty() ? journal_ : writes_.front().target);
  Step("done");
  ::unlink(journal_.c_str());
  SyncFolder(fs::path(journal_).parent_path());  // a journal that comes back is completed again, harmlessly
}

JournalOutcome CompleteSaveJournal(const std::string& journal, const std::string& root,
                                   const std::string& allowedOutside) {
  JournalOutcome out;
  std::error_code ec;
  const auto status = fs::symlink_status(journal, ec);
  if (fs::is_symlink(status)) {
    ::unlink(journal.c_str());  // never ours: a link planted at the journal's name
    return out;
  }
  if (!fs::is_regular_file(status)) return out;
  std::string text;
  try {
    // The limit is 16 MiB. A journal that cannot be read or is larger stays where it is and is
    // reported as not found.
    text = ReadWholeFile(journal, 16 << 20);
  } catch (const SaveError&) {
    return out;
  }
  out.found = true;
  // Keeps the first problem only, while the remaining records are still tried.
  auto fail = [&](const std::string& what, int err) {
    if (out.problem.empty()) out.problem = what + ": " + std::strerror(err);
  };
  std::string_view in(text);
  // Only a whole journal of ours is followed; it is put in place by one rename.
  bool whole =
      in.substr(0, kJournalMagic.size()) == kJournalMagic && in.size() >= 4 && in.substr(in.size() - 4) == "end\n";
  // Text without the opening line and the closing "end" runs no step; the file is still removed
  // below.
  if (whole) {
    in.remove_prefix(kJournalMagic.size());
    in.remove_suffix(4);
    // Commit records the target with its link resolved, so the allowed path is resolved too before
    // they are compared.
    const fs::path allowed = allowedOutside.empty() ? fs::path() : fs::path(LinkTarget(allowedOutside));
    while (!in.empty()) {
      char kind = in[0];
      if (in.size() < 2 || in[1] != ' ') break;
      in.remove_prefix(2);
      std::string a, b;
      if (!ReadField(in, a)) break;
      if (kind == 'R') {
        if (in.empty() || in[0] != ' ') break;
        in.remove_prefix(1);
        if (!ReadField(in, b)) break;
        fs::path temp(a), target(b);
        // The temporary must lie in the target's folder and carry its name: "/p/.a.tmp1f" may
        // become "/p/a" but not "/p/b" or "/q/a". A journal can therefore not move an arbitrary
        // file.
        bool ours = temp.parent_path() == target.parent_path() &&
                    IsTempFor(temp.filename().string(), target.filename().string());
        bool placed =
            Inside(root, target) || (!allowed.empty() && fs::absolute(target, ec) == fs::absolute(allowed, ec));
        // A temporary that is gone was renamed before the save ended.
        if (ours && placed && fs::is_regular_file(fs::symlink_status(temp, ec))) {
          if (::rename(temp.c_str(), target.c_str()) != 0)
            fail("Cannot write " + target.string(), errno);
          else if (int err = SyncFolder(target.parent_path()))
            fail("Cannot write " + target.string(), err);
        }
      } else if (kind == 'D') {
        fs::path target(a);
        // Folders are never deleted. A file already gone counts as done, so running the same
        // journal twice gives the same result.
        if (Inside(root, target) && !fs::is_directory(fs::symlink_status(target, ec))) {
          if (::unlink(target.c_str()) != 0 && errno != ENOENT) fail("Cannot delete " + target.string(), errno);
        }
      } else {
        break;
      }
      if (in.empty() || in[0] != '\n') break;
      in.remove_prefix(1);
    }
  }
  // Kept while a step failed, so that the next opening tries again.
  if (!out.problem.empty()) return out;
  // Deleted last, after each step that ran has succeeded; an end before this point means the next
  // opening runs the records again.
  fs::remove(journal, ec);
  SyncFolder(fs::path(journal).parent_path());
  out.completed = true;
  return out;
}

// Run this only after a journal has been completed: the temporaries a waiting journal names match
// the same pattern, and without them its renames would be skipped as already done.
void RemoveStaleTemporaries(const std::string& folder) {
  std::error_code ec;
  // A project folder may hold many files; looking further than this is not worth an opening's time.
  size_t budget = 20000;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end && budget > 0; it.increment(ec), --budget) {
    // Entries directly in the folder have depth 0; a folder at depth 9 is seen but not entered.
    if (it.depth() > 8) it.disable_recursion_pending();
    const auto& entry = *it;
    // The regular file test follows links, so links are excluded separately.
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    if (IsOurTemp(entry.path().filename().string())) fs::remove(entry.path(), ec);
  }
}

bool SafeSaveIfChanged(const std::string& path, std::string_view content) {
  std::error_code ec;
  // Comparing sizes first avoids reading a file that must differ. One that cannot be read is
  // treated as changed and goes on to SafeSave, which reports any real trouble.
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == content.size()) {
    try {
      if (ReadWholeFile(path) == content) return false;
    } catch (const SaveError&) {
    }
  }
  SafeSave(path, content);
  return true;
}

std::string ReadWholeFile(const std::string& path, size_t limit) {
  // Non-blocking, so that a FIFO is refused instead of waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw SaveError("Cannot read " + path + ": " + std::strerror(errno));
  // Closes the descriptor on every way out, the throws included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw SaveError("Cannot read " + path + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw SaveError("Cannot read " + path + ": " + std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) throw SaveError("Cannot read " + path + ": not a regular file");
  if (static_cast<unsigned long long>(st.st_size) > limit)
    throw SaveError("Cannot read " + path + ": the file is larger than " + std::to_string(limit) + " bytes");
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) throw SaveError("Cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    // Counted again while reading, because the file may grow after its size was taken.
    if (out.size() + static_cast<size_t>(n) > limit)
      throw SaveError("Cannot read " + path + ": the file is larger than " + std::to_string(limit) + " bytes");
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Creating a file also meets causes that permission bits do not show, such as a read-only mount or
// a full disk. O_EXCL makes an existing file of the probe's name an error instead of opening it.
// Folders made here stay.
std::string FolderWriteProblem(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ec.message();
  const std::string probe = (fs::path(folder) / (".write-check-" + std::to_string(::getpid()))).string();
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

}  // namespace kestrel
