/*
 * Uploads a generated folder to a server by FTP or SFTP. FtpUpload and SftpUpload follow the same
 * order: check the page's id, connect, remove the old tree unless refreshing, change into the
 * remote folder, delete old manifests, then store what UploadList found. The change of folder has
 * to come before the last two steps, because both use names relative to it. FTP makes missing
 * sub-folders after a refused store, while SFTP makes them before storing. Errors from connecting,
 * entering the folder and storing files become DeployError.
 */
#include "net/RemoteDeploy.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "base/Paths.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "model/generate/DeployError.h"
#include "model/host/Host.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Deploy"); }

// A translated text with one named placeholder filled.
std::string Named(const std::string& text, const std::string& name, const std::string& value) {
  std::string t = Translate(text);
  const std::string key = "{" + name + "}";
  // The search goes on behind the inserted value, so a value that itself contains the placeholder
  // is not filled again and cannot loop forever.
  for (size_t at = t.find(key); at != std::string::npos; at = t.find(key, at + value.size()))
    t.replace(at, key.size(), value);
  return t;
}

// Trailing slashes are dropped first, so "a/b/" gives "b" and not an empty text. "/" alone gives
// an empty text.
std::string LastComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

void Walk(const fs::path& root, const fs::path& dir, std::vector<std::pair<std::string, std::string>>& out) {
  std::vector<fs::directory_entry> files, dirs;
  std::error_code ec;
  // A folder that cannot be listed adds nothing to the list and raises no error.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_directory(ec))
      dirs.push_back(e);
    else
      files.push_back(e);
  }
  for (const auto& e : files) {
    const std::string name = e.path().filename().string();
    if (name == "Thumbs.db" || name.rfind('.', 0) == 0) continue;
    const std::string rel = fs::relative(e.path(), root).generic_string();
    auto local = ConfinedPath(root.string(), rel);
    if (!local) {
      Log().Warning(Fmt("Not uploading {}: it leads out of the generated folder", rel));
      continue;
    }
    out.emplace_back(*local, rel);
  }
  for (const auto& d : dirs) {
    // Folders are checked before going down, so a linked folder that leads outside is not walked.
    const std::string rel = fs::relative(d.path(), root).generic_string();
    if (!ConfinedPath(root.string(), rel)) continue;
    Walk(root, d.path(), out);
  }
}

// FTP folder creation: each folder is tried once per deploy.
class FtpFolders {
 public:
  // Keeps references to both arguments, so they must outlive this object.
  explicit FtpFolders(IFtpClient& ftp, const StatusFn& status) : ftp_(ftp), status_(status) {}
  void Create(const std::string& folder) {
    if (tried_.count(folder)) {
      Log().Debug("Skipping already created path: " + folder);
      return;
    }
    // Noted before the attempt, so a folder the server refused is not asked for again. A later
    // call for it returns as if it had worked.
    tried_.insert(folder);
    Log().Debug(Fmt("Creating {}", folder));
    status_(Named("Creating {file}", "file", LastComponent(folder)));
    try {
      ftp_.Mkd(folder);
    } catch (const FtpError& e) {
      throw DeployError(e.what(), folder);
    }
  }

 private:
  IFtpClient& ftp_;
  const StatusFn& status_;
  std::set<std::string> tried_;
};

void FtpStore(IFtpClient& ftp, FtpFolders& folders, const std::string& local, const std::string& remote,
              const StatusFn& status) {
  Log().Debug(Fmt("Deploying {} to {}", local, remote));
  status(Named("Deploying {local}", "local", fs::path(local).filename().string()));
  try {
    // Storing is tried before any folder is made, which saves the folder commands when the parents
    // already exist.
    ftp.Stor(remote, local);
    return;
  } catch (const FtpError& storeError) {
    std::vector<std::string> parents;
    // "css/img/a.png" gives "css/" and "css/img/", outermost first, since a folder needs its
    // parent. A slash at position 0 names the root and is left out.
    for (size_t at = remote.find('/'); at != std::string::npos; at = remote.find('/', at + 1))
      if (at > 0) parents.push_back(remote.substr(0, at + 1));
    // A top-level file has no folder to make: its refusal is the failure.
    if (parents.empty()) throw DeployError(storeError.what(), local);
    bool created = false;
    std::optional<DeployError> remembered;
    for (const auto& p : parents) {
      try {
        folders.Create(p);
        created = true;
      } catch (const DeployError& e) {
        // Before the first success a refusal may just mean that the folder exists. After one, a
        // refusal for a deeper folder is taken as a real failure.
        if (created) throw;
        remembered = e;  // it may exist already
      }
    }
    // When all parents were refused, the error of the innermost one is reported and the file is
    // not tried again.
    if (!created) throw *remembered;
  }
  try {
    ftp.Stor(remote, local);
  } catch (const FtpError& e) {
    throw DeployError(e.what(), local);
  }
}

void DeleteManifests(const std::function<void(const std::string&)>& del, const char* logText) {
  for (const char* name : {"OfflineApp.manifest", "OfflineApp.appcache"}) {
    try {
      del(name);
    } catch (const std::exception& e) {
      Log().Info(Fmt(logText, name, e.what()));
    }
  }
}
}  // namespace

void CheckPageId(const std::string& id) {
  // Any ".." is refused, so "a..b" fails as well. The characters are compared as unsigned, which
  // lets the bytes of UTF-8 names from 0x80 up pass.
  bool bad = id.empty() || id == "." || id.find('/') != std::string::npos || id.find('\\') != std::string::npos ||
             id.find("..") != std::string::npos ||
             std::any_of(id.begin(), id.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (bad) throw DeployError(Translate("The page's id cannot name a deployment folder"), id);
}

// "apps" and "shop" give "apps/shop". An empty path gives "shop" alone, which is relative to the
// folder the login starts in.
std::string RemoteFolder(const std::string& path, const std::string& pageId) {
  std::string folder = path;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + pageId;
}

std::vector<std::pair<std::string, std::string>> UploadList(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  std::error_code ec;
  // Walk compares paths against this root, so links in it are resolved beforehand. A missing
  // folder gives an empty list, not an exception.
  fs::path root = fs::canonical(folder, ec);
  if (ec) return out;
  Walk(root, root, out);
  return out;
}

int ParsePort(const std::string& text) {
  // At most five characters are accepted, so the number fits an int and the cast cannot overflow.
  const auto port = text.size() > 5 ? std::nullopt : ParseWholeNumber(text);
  if (!port) throw std::invalid_argument("Not a port number: \"" + text + "\"");
  return static_cast<int>(*port);
}

// Empties the folder depth first and then removes it. A listing that fails is taken as nothing to
// remove. A failed Dele is passed on to the caller, but a failed Rmd is just logged.
void FtpRmTree(IFtpClient& ftp, const std::string& path) {
  const std::string home = ftp.Pwd();
  std::vector<std::string> names;
  try {
    names = ftp.Nlst(path);
  } catch (const FtpError& e) {
    Log().Debug(Fmt("FtpRmTree: Could not remove {}: {}", path, e.what()));
    return;
  }
  for (std::string name : names) {
    const std::string last = LastComponent(name);
    if (last == "." || last == "..") continue;
    // Some servers list bare names; they belong below `path`.
    if (name.find('/') == std::string::npos) name = path + "/" + name;
    Log().Debug(Fmt("FtpRmTree: Checking {}", name));
    bool folder = false;
    try {
      // NLST gives names without types, so an entry counts as a folder when the server lets the
      // client change into it. Going back to `home` at once keeps relative paths valid for the
      // next commands.
      ftp.Cwd(name);
      ftp.Cwd(home);
      folder = true;
    } catch (const FtpError&) {
    }
    if (folder)
      FtpRmTree(ftp, name);
    else
      ftp.Dele(name);
  }
  try {
    ftp.Rmd(path);
  } catch (const FtpError& e) {
    Log().Debug(Fmt("FtpRmTree: Could not remove {}: {}", path, e.what()));
  }
}

void FtpUpload(IFtpClient& ftp, const RemoteTarget& t, const std::string& folder, bool refresh,
               const StatusFn& status) {
  CheckPageId(t.pageId);
  const std::string remote = RemoteFolder(t.path, t.pageId);
  try {
    status(Named("Connecting to {server}", "server", t.server));
    ftp.Connect(t.server, t.port);
    status(Named("Logging on as {username}", "username", t.userName));
    ftp.Login(t.userName, t.password);
  } catch (const FtpError& e) {
    throw DeployError(e.what(), t.userName);
  }
  if (!refresh) {
    status(Translate("Removing old deployment."));
    FtpRmTree(ftp, remote);
  }
  // One object serves the whole upload, so its record of tried folders covers the remote folder
  // and the parents of all files.
  FtpFolders folders(ftp, status);
  status(Named("Changing current directory to {path}", "path", t.pageId));
  try {
    ftp.Cwd(remote);
  } catch (const FtpError&) {
    // After a full removal the folder is normally gone, so this is the usual path. It is a single
    // Mkd call, where SFTP uses MakeDirs.
    folders.Create(remote);
    try {
      ftp.Cwd(remote);
    } catch (const FtpError& e) {
      throw DeployError(e.what(), remote);
    }
  }
  status(Translate("Removing old manifest"));
  DeleteManifests([&](const std::string& n) { ftp.Dele(n); }, "FtpDel: Attempted to delete {}: {}");
  status(Translate("Uploading files."));
  for (const auto& [local, name] : UploadList(folder)) FtpStore(ftp, folders, local, name, status);
  status(Translate("Ready"));
  ftp.Quit();
}

// The listing tells folders from files, so no probing is needed as with FTP. Unlike there, a
// failed Rmdir is passed on to the caller.
void SftpRmTree(ISftpClient& sftp, const std::string& path) {
  Log().Debug(Fmt("SftpRmTree called on {}", path));
  std::vector<SftpEntry> entries;
  try {
    entries = sftp.List(path);
  } catch (const SftpError& e) {
    Log().Debug(Fmt("SftpRmTree: Could not remove {}: {}", path, e.what()));
    return;
  }
  for (const auto& e : entries) {
    const std::string child = path + "/" + e.name;
    if (e.folder)
      SftpRmTree(sftp, child);
    else
      sftp.Remove(child);
  }
  if (!entries.empty()) Log().Debug(Fmt("SftpRmTree: Last one {}", path + "/" + entries.back().name));
  sftp.Rmdir(path);
}

void SftpUpload(ISftpClient& sftp, SftpOptions o, const RemoteTarget& t, const std::string& folder, bool refresh,
                const StatusFn& status) {
  CheckPageId(t.pageId);
  const std::string remote = RemoteFolder(t.path, t.pageId);
  // `o` is the function's own copy, so filling in the target leaves the caller's options
  // unchanged.
  o.host = t.server;
  o.user = t.userName;
  o.port = t.port;
  o.keyFile = t.key;
  o.password = t.password;
  status(Named("Connecting to {server}", "server", t.server));
  try {
    sftp.Connect(o);
  } catch (const SftpError& e) {
    throw DeployError(e.what(), Fmt("host {}, user {}, port {}", t.server, t.userName, t.port));
  }
  if (!refresh) {
    status(Translate("Removing old deployment."));
    Log().Info(Fmt("Removing old deployment: {}", t.pageId));
    SftpRmTree(sftp, remote);
  }
  status(Named("Changing current directory to {path}", "path", t.pageId));
  try {
    sftp.Chdir(remote);
  } catch (const SftpError&) {
    Log().Info(Fmt("SFTP directory not found: {}", remote));
    try {
      sftp.MakeDirs(remote, 0777);
      sftp.Chdir(remote);
    } catch (const SftpError& e) {
      throw DeployError(e.what(), remote);
    }
  }
  status(Translate("Removing old manifest"));
  DeleteManifests([&](const std::string& n) { sftp.Remove(n); }, "SftpDel: Attempted to delete {}: {}");
  status(Translate("Uploading files."));
  std::set<std::string> made;  // parents already there, asked once per deploy
  for (const auto& [local, name] : UploadList(folder)) {
    std::string path = local;
    if (path.rfind('~', 0) == 0)
      if (const char* home = std::getenv("HOME")) path = home + path.substr(1);
    Log().Debug(Fmt("Deploying {} to {}", path, name));
    status(Named("Deploying {local}", "local", fs::path(path).filename().string()));
    auto slash = name.rfind('/');
    // For "css/img/a.png" this makes "css/img" once; insert answers false for the next file of the
    // same folder. Top-level files have no slash and need no folder.
    if (slash != std::string::npos && slash > 0 && made.insert(name.substr(0, slash)).second)
      sftp.MakeDirs(name.substr(0, slash), 0777);
    try {
      sftp.Put(path, name);
    } catch (const SftpError& e) {
      throw DeployError(e.what(), path);
    }
  }
  status(Translate("Ready"));
  sftp.Close();
}

}  // namespace kestrel
