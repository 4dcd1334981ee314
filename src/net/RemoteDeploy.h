// Uploading a generated application by FTP or SFTP: the upload list, the
// remote folder, removing the old deployment and storing every file. The
// clients come in through their interfaces so that tests can run these
// steps against real servers on the loopback interface.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/FtpClient.h"
#include "net/SftpClient.h"

namespace kestrel {

// Progress texts for status field 0 (already translated).
using StatusFn = std::function<void(const std::string&)>;

struct RemoteTarget {
  std::string server;
  int port = 0;
  std::string path;    // the deploy settings' remote path
  std::string pageId;  // the remote folder's last component
  std::string userName;
  std::string password;
  std::string key;  // SFTP: a private key file; the password is then its passphrase
};

// Throws DeployError unless `id` is fit to name a folder: not empty, no "/",
// "\\", ".." or control characters. A full deploy deletes that folder.
void CheckPageId(const std::string& id);

// `path`, "/" when it is not empty and lacks one, and the page's id.
std::string RemoteFolder(const std::string& path, const std::string& pageId);

// Every file below `folder`, top-down (a folder's files before its
// sub-folders'), without "Thumbs.db" and names beginning with ".": pairs of
// local path and the name relative to `folder` with "/" separators. A file
// that leads out of `folder` through a link is left out.
std::vector<std::pair<std::string, std::string>> UploadList(const std::string& folder);

// The port text of the deploy settings as a number; std::invalid_argument
// for anything but decimal digits.
int ParsePort(const std::string& text);

// Connects, logs in, (unless refresh) removes the old tree, changes into the
// remote folder (creating it), removes the old manifests and uploads. QUIT at
// the end. Throws DeployError as each step says, other errors unwrapped.
void FtpUpload(IFtpClient& ftp, const RemoteTarget& target, const std::string& folder, bool refresh,
               const StatusFn& status);

// The same over SFTP; `options` carries the time limit and known hosts.
void SftpUpload(ISftpClient& sftp, SftpOptions options, const RemoteTarget& target, const std::string& folder,
                bool refresh, const StatusFn& status);

// The remote-tree removals, public for tests.
void FtpRmTree(IFtpClient& ftp, const std::string& path);
void SftpRmTree(ISftpClient& sftp, const std::string& path);

}  // namespace kestrel
