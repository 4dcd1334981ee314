// The SFTP client for uploads (libssh behind this one file). Host keys are
// checked against the user's known hosts: an unknown or changed key fails
// the connection. Paths not starting with "/" are taken below the current
// folder, which starts as the login folder.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel {

// A failed SFTP step. The text never holds the password or the passphrase.
class SftpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SftpOptions {
  std::string host;
  std::string user;
  int port = 22;
  std::string password;    // the login password, or the key's passphrase
  std::string keyFile;     // a private key file: log in with it
  std::string knownHosts;  // empty: the user's ~/.ssh/known_hosts
  long timeoutSeconds = 30;
};

struct SftpEntry {
  std::string name;
  bool folder = false;
};

class ISftpClient {
 public:
  virtual ~ISftpClient() = default;
  virtual void Connect(const SftpOptions& options) = 0;
  // The entries of a folder, without "." and "..".
  virtual std::vector<SftpEntry> List(const std::string& path) = 0;
  virtual void Chdir(const std::string& path) = 0;
  virtual void Mkdir(const std::string& path, int mode) = 0;
  // Creates the folder and every missing parent.
  virtual void MakeDirs(const std::string& path, int mode) = 0;
  virtual void Remove(const std::string& path) = 0;
  virtual void Rmdir(const std::string& path) = 0;
  virtual void Put(const std::string& localPath, const std::string& remote) = 0;
  virtual void Close() = 0;
};

std::unique_ptr<ISftpClient> MakeSftpClient();

// The SSH library's version, for the start banner.
std::string SshLibraryVersion();

}  // namespace kestrel
