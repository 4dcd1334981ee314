/*
 * Deploys a generated application into a local folder so that a failure while writing keeps the
 * old file contents in place. CopyDeployment walks the generated tree, passes over files whose
 * bytes the target already holds, and hands the rest to a Staging object, which writes temporaries
 * and renames them in Commit. With a hot-reload port, the top index.html is rewritten with the
 * text of HotReloadScript instead of being copied. The manifests and the generated folder are
 * deleted after Commit, so an exception before that point keeps both. LocalDeployTarget works out
 * a target folder from a path and a page's id.
 */
#include "net/LocalCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "base/Paths.h"
#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "net/RemoteDeploy.h"
#include "model/generate/DeployError.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Deploy"); }

// Whether the file `to` holds `text` already.
bool Holds(const fs::path& to, const std::string& text) {
  std::error_code ec;
  // Comparing sizes first avoids reading a file that cannot match. Any error, here or while
  // reading, counts as no match, which leads to a fresh copy rather than a failed deploy.
  if (!fs::is_regular_file(to, ec) || fs::file_size(to, ec) != text.size() || ec) return false;
  try {
    return ReadWholeFile(to.string()) == text;
  } catch (const std::exception&) {
    return false;
  }
}

// Whether `to` already holds the bytes of `from`.
bool SameFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const auto size = fs::file_size(from, ec);
  if (ec || !fs::is_regular_file(to, ec) || fs::file_size(to, ec) != size || ec) return false;
  try {
    return Holds(to, ReadWholeFile(from.string()));
  } catch (const std::exception&) {
    return false;
  }
}

// The copy is staged: every new or changed file is written in full to a
// temporary beside its target first, and only when all are written do they
// replace their targets. A failure while staging (a full disk) removes the
// temporaries and the folders it made, so the target stays as it was found.
class Staging {
 public:
  // Covers the ways out by exception that do not pass through Fail. After a full Commit both lists
  // are empty and nothing is removed.
  ~Staging() { Abandon(); }

  void Folder(const fs::path& to, fs::perms mode) {
    std::error_code ec;
    if (fs::is_directory(to, ec)) return;
    if (!fs::create_directory(to, ec) && ec) Fail(to, ec.value());
    // A folder that was there before has returned above, so Abandon does not touch it.
    made_.push_back(to);
    fs::permissions(to, mode, ec);
  }
  // A file with the bytes of `from`, its mode and time.
  void Copy(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw DeployError(std::strerror(errno), from.string());
    // Closes the source on every way out, including the throws from Create and WriteAll. The
    // output descriptor is closed by hand on each path instead.
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st {};
    ::fstat(in, &st);
    const int out = Create(to, st.st_mode & 07777);
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Saved because close may overwrite errno. The throw leaves the temporary to the
        // destructor of Staging.
        const int err = errno;
        ::close(out);
        throw DeployError(std::strerror(err), from.string());
      }
      if (n == 0) break;
      WriteAll(out, to, buf, static_cast<size_t>(n));
    }
    // The times are set after the last write, since writing would move the modification time
    // again.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    Close(out, to);
  }
  // Unlike Copy this sets no times, so the file carries the time at which it was written.
  void Text(const fs::path& to, const std::string& text, fs::perms mode) {
    const int out = Create(to, static_cast<mode_t>(mode));
    WriteAll(out, to, text.data(), text.size());
    Close(out, to);
  }
  // Every staged file over its target.
  void Commit() {
    // Files are replaced one by one. A failure at the third (i = 2) reports 2 files replaced, and
    // those keep their new contents.
    for (size_t i = 0; i < staged_.size(); ++i) {
      if (::rename(staged_[i].temp.c_str(), staged_[i].target.c_str()) != 0) {
        const int err = errno;
        throw DeployError(std::strerror(err),
                          staged_[i].target.string() + " (" + std::to_string(i) + " files before it were replaced)");
      }
      // An empty temp marks the entry as done, so Abandon unlinks just the temporaries still
      // waiting.
      staged_[i].temp.clear();
    }
    staged_.clear();
    made_.clear();
  }

 private:
  struct Staged {
    fs::path temp, target;
  };
  // Opens a new temporary in the target's own folder, where the later rename needs no move between
  // file systems. The entry joins staged_ as soon as the file exists, so a failure from then on
  // removes it.
  int Create(const fs::path& to, mode_t mode) {
    static std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::ostringstream name;
      name << "." << to.filename().string() << ".tmp" << std::hex << rng();
      const fs::path temp = to.parent_path() / name.str();
      // O_EXCL refuses a name already taken with EEXIST, and another random suffix is tried, up to
      // 100 times. The umask may cut the mode given here, which is why fchmod sets it again.
      int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) {
        ::fchmod(fd, mode);
        staged_.push_back({temp, to});
        return fd;
      }
      if (errno != EEXIST) Fail(to, errno);
    }
    Fail(to, EEXIST);
  }
  void WriteAll(int fd, const fs::path& to, const char* data, size_t size) {
    // write may take fewer bytes than asked: if it takes 40000 of 65536, the next round starts at
    // 40000 with 25536 left.
    for (size_t off = 0; off < size;) {
      ssize_t n = ::write(fd, data + off, size - off);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        ::close(fd);
        Fail(to, err);
      }
      off += static_cast<size_t>(n);
    }
  }
  void Close(int fd, const fs::path& to) {
    // close can still report a write error that was held back, so its result is checked before
    // Commit may put the file in place.
    if (::close(fd) != 0) Fail(to, errno);
  }
  [[noreturn]] void Fail(const fs::path& to, int err) {
    Abandon();
    throw DeployError(std::strerror(err), to.string() + " (the deployment folder was left as it was)");
  }
  void Abandon() {
    for (const auto& s : staged_)
      if (!s.temp.empty()) ::unlink(s.temp.c_str());
    staged_.clear();
    std::error_code ec;
    // Goes backwards because parents were recorded before their sub-folders, and a folder must be
    // empty to be removed.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);  // only when empty
    made_.clear();
  }
  std::vector<Staged> staged_;
  std::vector<fs::path> made_;
};
}  // namespace

std::string HotReloadScript(int port) {
  const std::string s12(12, ' '), s14(14, ' '), s16(16, ' ');
  return "\n" + s12 + "<script>\n" + s12 + "var ws = new WebSocket('ws://127.0.0.1:" + std::to_string(port) + "/');\n" +
         s12 + "ws.addEventListener('message', function (event) {\n" + s14 + "if (event.data === 'refresh') {\n" + s16 +
         "document.location.reload(true);\n" + s14 + "}\n" + s12 + "});\n" + s12 + "</script>\n" + s12 + "</body>\n" +
         s12;
}

// With `projName` true and the id "shop", "/srv/app" gives "/srv/app/shop" while "/srv/www" stays
// as it is. The last four characters decide, so "/srv/www/" counts as an ordinary path.
std::string LocalDeployTarget(const std::string& localPath, const std::string& pageId, bool projName) {
  const bool www = localPath.size() >= 4 && (localPath.compare(localPath.size() - 4, 4, "\\www") == 0 ||
                                             localPath.compare(localPath.size() - 4, 4, "/www") == 0);
  if (www || !projName) return localPath;
  CheckPageId(pageId);
  return (fs::path(localPath) / pageId).string();
}

std::string CopyDeployment(const std::string& generated, const std::string& target, int hotreloadPort) {
  std::error_code ec;
  if (!fs::is_directory(target, ec)) {
    fs::create_directories(target, ec);
    if (ec) {
      Log().Warning(Fmt("Could not create deployment path: {} - {}", target, ec.message()));
      throw DeployError(ec.message(), target);
    }
  }

  Staging staging;
  const fs::path root = fs::canonical(generated);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    const std::string to = RequireConfinedPath(target, rel);
    if (it->is_directory()) {
      // The iterator reaches a folder before its contents, so the folder exists by the time a
      // temporary is opened in it.
      staging.Folder(to, fs::status(it->path()).permissions());
    } else if (it->is_regular_file()) {
      if (!ConfinedPath(root.string(), rel)) continue;         // a link out of the generated folder
      if (hotreloadPort > 0 && rel == "index.html") continue;  // written below with the script
      if (SameFile(it->path(), to)) {
        // Left as it is, so that whatever watches the folder sees only the
        // files that changed; its mode made the source's.
        const auto mode = fs::status(it->path()).permissions();
        if (fs::status(to).permissions() != mode) fs::permissions(to, mode);
        continue;
      }
      staging.Copy(it->path(), to);
    }
  }

  const std::string index = (fs::path(target) / "index.html").string();
  const fs::path source = root / "index.html";
  if (hotreloadPort > 0 && fs::is_regular_file(source)) {
    std::string html = ReadWholeFile(source.string());
    const std::string script = HotReloadScript(hotreloadPort);
    const std::string tag = "</body>";
    std::string out;
    size_t pos = 0;
    // For "a</body>b" the tag is found at 1, out becomes "a" plus the script, pos moves to 8, and
    // the tail "b" follows after the loop. A page without the tag comes out unchanged.
    for (size_t at; (at = html.find(tag, pos)) != std::string::npos; pos = at + tag.size())
      out += html.substr(pos, at - pos) + script;
    out += html.substr(pos);
    const auto perms = fs::status(source).permissions();
    if (!Holds(index, out))
      staging.Text(index, out, perms);
    else
      fs::permissions(index, perms, ec);
  }
  staging.Commit();
  for (const char* name : {"OfflineApp.manifest", "OfflineApp.appcache"}) fs::remove(fs::path(target) / name, ec);
  // The files are in place by now, so an error here is ignored. After a success the caller cannot
  // deploy the same generated folder again.
  fs::remove_all(generated, ec);
  return index;
}

}  // namespace kestrel
