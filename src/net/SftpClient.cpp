#include "net/SftpClient.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <libssh/sftp.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/Digest.h"

#ifdef KESTREL_OPEN_LIBSSH
#include "platform/LateLibrary.h"
#endif

namespace kestrel {

namespace {
// The libssh functions this file calls.
// clang-format off
#define KESTREL_SSH_FUNCTIONS(X) \
  X(ssh_new) X(ssh_free) X(ssh_options_set) X(ssh_connect) \
  X(ssh_disconnect) X(ssh_is_connected) X(ssh_session_is_known_server) X(ssh_get_error) \
  X(ssh_pki_import_privkey_file) X(ssh_key_free) X(ssh_userauth_publickey) X(ssh_userauth_password) \
  X(sftp_new) X(sftp_init) X(sftp_free) X(sftp_get_error) \
  X(sftp_opendir) X(sftp_readdir) X(sftp_dir_eof) X(sftp_closedir) \
  X(sftp_attributes_free) X(sftp_stat) X(sftp_mkdir) X(sftp_unlink) \
  X(sftp_rmdir) X(sftp_open) X(sftp_write) X(sftp_close)
// clang-format on

struct SshApi {
#define X(fn) decltype(&::fn) fn = nullptr;
  KESTREL_SSH_FUNCTIONS(X)
#undef X
  std::string error;  // why the library is unusable
};

// On Linux libssh is opened on the first connection: a process that never
// makes one does not map it and its crypto libraries.
SshApi LoadSsh() {
  SshApi api;
#ifdef KESTREL_OPEN_LIBSSH
  LateLibrary lib("libssh.so.4", "SSH");
#define X(fn) api.fn = reinterpret_cast<decltype(api.fn)>(lib.Find(#fn));
  KESTREL_SSH_FUNCTIONS(X)
#undef X
  api.error = lib.error();
#else
#define X(fn) api.fn = &::fn;
  KESTREL_SSH_FUNCTIONS(X)
#undef X
#endif
  return api;
}

// Loaded once, when the first client is made; its Connect reports a failure.
const SshApi& Libssh() {
  static const SshApi api = LoadSsh();
  return api;
}

// Whether a private key file's text is protected by a passphrase: the PEM
// header says so, or the OpenSSH form names a cipher other than "none".
bool EncryptedKey(const std::string& text) {
  if (text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos) return true;
  if (text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos) return true;
  const std::string begin = "-----BEGIN OPENSSH PRIVATE KEY-----", end = "-----END OPENSSH PRIVATE KEY-----";
  const auto b = text.find(begin), e = text.find(end);
  if (b == std::string::npos || e == std::string::npos || e < b) return false;
  std::string body;
  for (char ch : text.substr(b + begin.size(), e - b - begin.size()))
    if (!std::isspace(static_cast<unsigned char>(ch))) body += ch;
  std::string raw;
  try {
    raw = Base64Decode(body);
  } catch (const std::exception&) {
    return false;
  }
  const std::string magic("openssh-key-v1\0", 15);
  if (raw.compare(0, magic.size(), magic) != 0 || raw.size() < magic.size() + 4) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + magic.size();
  const size_t len = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
  if (raw.size() < magic.size() + 4 + len) return false;
  return raw.compare(magic.size() + 4, len, "none") != 0;
}

// Why libssh refused a private key file, in the user's terms.
std::string KeyFileProblem(const std::string& path, bool passphraseGiven) {
  const std::string unread = "Cannot read the private key file " + path + ": ";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return unread + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return unread + "it is not a file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return unread + std::strerror(errno);
  std::ostringstream text;
  text << in.rdbuf();
  if (text.str().find("PRIVATE KEY-----") == std::string::npos) return "The file " + path + " is not a private key";
  if (EncryptedKey(text.str()))
    return passphraseGiven ? "Wrong passphrase for the private key file " + path
                           : "The private key file " + path + " is protected by a passphrase: enter it as the password";
  return "The private key file " + path + " is not in a form SSH can read";
}

class SftpClient : public ISftpClient {
 public:
  ~SftpClient() override { Close(); }

  void Connect(const SftpOptions& o) override {
    Close();
    if (!lib_.error.empty()) throw SftpError(lib_.error);
    session_ = lib_.ssh_new();
    if (!session_) throw SftpError("Cannot make an SSH session");
    unsigned int port = static_cast<unsigned int>(o.port);
    long timeout = o.timeoutSeconds;
    lib_.ssh_options_set(session_, SSH_OPTIONS_HOST, o.host.c_str());
    lib_.ssh_options_set(session_, SSH_OPTIONS_USER, o.user.c_str());
    lib_.ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
    lib_.ssh_options_set(session_, SSH_OPTIONS_TIMEOUT, &timeout);
    int nodelay = 1;  // small requests wait on their answers: Nagle's delay would add up per file
    lib_.ssh_options_set(session_, SSH_OPTIONS_NODELAY, &nodelay);
    if (!o.knownHosts.empty()) lib_.ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, o.knownHosts.c_str());
    if (lib_.ssh_connect(session_) != SSH_OK) Fail("Cannot connect");
    switch (lib_.ssh_session_is_known_server(session_)) {
      case SSH_KNOWN_HOSTS_OK:
        break;
      case SSH_KNOWN_HOSTS_CHANGED:
      case SSH_KNOWN_HOSTS_OTHER:
        Drop();
        throw SftpError(
            "The server's host key has changed; it may be an impostor. Check the key and "
            "update the known hosts file of SSH");
      case SSH_KNOWN_HOSTS_UNKNOWN:
      case SSH_KNOWN_HOSTS_NOT_FOUND:
        Drop();
        throw SftpError("The server's host key is unknown. Connect once with SSH to check and accept it");
      default:
        Fail("Cannot check the host key");
    }
    if (!o.keyFile.empty()) {
      ssh_key key = nullptr;
      const char* passphrase = o.password.empty() ? nullptr : o.password.c_str();
      if (lib_.ssh_pki_import_privkey_file(o.keyFile.c_str(), passphrase, nullptr, nullptr, &key) != SSH_OK) {
        Drop();
        throw SftpError(KeyFileProblem(o.keyFile, passphrase != nullptr));
      }
      int rc = lib_.ssh_userauth_publickey(session_, nullptr, key);
      lib_.ssh_key_free(key);
      if (rc != SSH_AUTH_SUCCESS) Fail("Authentication failed");
    } else if (lib_.ssh_userauth_password(session_, nullptr, o.password.c_str()) != SSH_AUTH_SUCCESS) {
      Fail("Authentication failed");
    }
    sftp_ = lib_.sftp_new(session_);
    if (!sftp_ || lib_.sftp_init(sftp_) != SSH_OK) Fail("Cannot start SFTP");
    cwd_ = ".";
  }

  std::vector<SftpEntry> List(const std::string& path) override {
    sftp_dir dir = lib_.sftp_opendir(Sftp(), Abs(path).c_str());
    if (!dir) FailSftp("Cannot list " + path);
    std::vector<SftpEntry> entries;
    while (sftp_attributes a = lib_.sftp_readdir(sftp_, dir)) {
      std::string name = a->name ? a->name : "";
      bool folder = a->type == SSH_FILEXFER_TYPE_DIRECTORY;
      lib_.sftp_attributes_free(a);
      if (name.empty() || name == "." || name == "..") continue;
      entries.push_back({name, folder});
    }
    bool complete = lib_.sftp_dir_eof(dir);
    lib_.sftp_closedir(dir);
    if (!complete) FailSftp("Cannot list " + path);
    return entries;
  }

  void Chdir(const std::string& path) override {
    std::string target = Abs(path);
    sftp_attributes a = lib_.sftp_stat(Sftp(), target.c_str());
    if (!a) FailSftp("No such folder " + path);
    bool folder = a->type == SSH_FILEXFER_TYPE_DIRECTORY;
    lib_.sftp_attributes_free(a);
    if (!folder) throw SftpError("Not a folder: " + path);
    cwd_ = target;
  }

  void Mkdir(const std::string& path, int mode) override {
    if (lib_.sftp_mkdir(Sftp(), Abs(path).c_str(), static_cast<mode_t>(mode)) != SSH_OK)
      FailSftp("Cannot create " + path);
  }

  void MakeDirs(const std::string& path, int mode) override {
    std::string so_far = path.rfind('/', 0) == 0 ? "/" : "";
    size_t pos = 0;
    while (pos <= path.size()) {
      size_t end = path.find('/', pos);
      if (end == std::string::npos) end = path.size();
      std::string part = path.substr(pos, end - pos);
      pos = end + 1;
      if (part.empty() || part == ".") continue;
      so_far += (so_far.empty() || so_far.back() == '/' ? "" : "/") + part;
      sftp_attributes a = lib_.sftp_stat(Sftp(), Abs(so_far).c_str());
      if (a) {
        bool folder = a->type == SSH_FILEXFER_TYPE_DIRECTORY;
        lib_.sftp_attributes_free(a);
        if (!folder) throw SftpError("Not a folder: " + so_far);
        continue;
      }
      Mkdir(so_far, mode);
    }
  }

  void Remove(const std::string& path) override {
    if (lib_.sftp_unlink(Sftp(), Abs(path).c_str()) != SSH_OK) FailSftp("Cannot remove " + path);
  }

  void Rmdir(const std::string& path) override {
    if (lib_.sftp_rmdir(Sftp(), Abs(path).c_str()) != SSH_OK) FailSftp("Cannot remove " + path);
  }

  void Put(const std::string& localPath, const std::string& remote) override {
    std::ifstream in(localPath, std::ios::binary);
    if (!in) throw SftpError("Cannot read " + localPath);
    sftp_file f = lib_.sftp_open(Sftp(), Abs(remote).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!f) FailSftp("Cannot write " + remote);
    char buf[32768];
    while (in) {
      in.read(buf, sizeof buf);
      std::streamsize n = in.gcount();
      if (n > 0 && lib_.sftp_write(f, buf, static_cast<size_t>(n)) != n) {
        // Read before the close, which replaces the session's error.
        const std::string reason = Reason();
        lib_.sftp_close(f);
        throw SftpError("Cannot write " + remote + ": " + reason);
      }
    }
    if (lib_.sftp_close(f) != SSH_OK) FailSftp("Cannot write " + remote);
  }

  void Close() override {
    if (sftp_) lib_.sftp_free(sftp_);
    sftp_ = nullptr;
    Drop();
  }

 private:
  sftp_session Sftp() {
    if (!sftp_) throw SftpError("Not connected");
    return sftp_;
  }
  std::string Abs(const std::string& path) const {
    if (path.rfind('/', 0) == 0 || cwd_ == ".") return path;
    return cwd_ + "/" + path;
  }
  void Drop() {
    if (session_) {
      if (lib_.ssh_is_connected(session_)) lib_.ssh_disconnect(session_);
      lib_.ssh_free(session_);
    }
    session_ = nullptr;
  }
  [[noreturn]] void Fail(const std::string& what) {
    std::string text = what + ": " + (session_ ? lib_.ssh_get_error(session_) : "");
    Close();
    throw SftpError(text);
  }
  // The last SFTP status as a word, else the session's error text.
  std::string Reason() {
    static const char* const names[] = {"ok",         "end of file", "no such file",  "permission denied",
                                        "failure",    "bad message", "no connection", "connection lost",
                                        "unsupported"};
    int code = sftp_ ? lib_.sftp_get_error(sftp_) : -1;
    // "ok" names no failure: the session's own error says more.
    return code > 0 && code < 9 ? names[code] : (session_ ? lib_.ssh_get_error(session_) : "");
  }
  [[noreturn]] void FailSftp(const std::string& what) { throw SftpError(what + ": " + Reason()); }

  const SshApi& lib_ = Libssh();
  ssh_session session_ = nullptr;
  sftp_session sftp_ = nullptr;
  std::string cwd_ = ".";
};

}  // namespace

std::unique_ptr<ISftpClient> MakeSftpClient() { return std::make_unique<SftpClient>(); }

// The version built against: asking the library would load it at start-up.
std::string SshLibraryVersion() { return SSH_STRINGIFY(LIBSSH_VERSION); }

}  // namespace kestrel
