// A small FTP client for uploads: control connection, passive (EPSV, then
// PASV) or active (EPRT, then PORT) data connections, multi-line replies,
// binary STOR. Every wait has a time limit so a dead server cannot hang the
// caller. Sockets are ours; no outside library.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel {

// A failed FTP step: an error reply ("550 No such file") or a network failure.
class FtpError : public std::runtime_error {
 public:
  explicit FtpError(const std::string& text, int code = 0) : std::runtime_error(text), code_(code) {}
  int code() const { return code_; }  // the reply code, 0 for a network failure

 private:
  int code_;
};

struct FtpOptions {
  bool passive = true;
  std::chrono::milliseconds connectTimeout{30000};
  std::chrono::milliseconds stallTimeout{60000};  // longest wait for any reply or data
  // The protocol trace, one line per command and reply; the password masked.
  std::function<void(const std::string&)> trace;
};

class IFtpClient {
 public:
  virtual ~IFtpClient() = default;
  virtual void Connect(const std::string& host, int port) = 0;
  virtual void Login(const std::string& user, const std::string& password) = 0;
  virtual std::string Pwd() = 0;
  virtual std::vector<std::string> Nlst(const std::string& path) = 0;
  virtual void Cwd(const std::string& path) = 0;
  virtual void Mkd(const std::string& path) = 0;
  virtual void Rmd(const std::string& path) = 0;
  virtual void Dele(const std::string& path) = 0;
  // Binary STOR of a local file.
  virtual void Stor(const std::string& remote, const std::string& localPath) = 0;
  virtual void Quit() = 0;
};

std::unique_ptr<IFtpClient> MakeFtpClient(FtpOptions options = {});

}  // namespace kestrel
