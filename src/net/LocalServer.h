// The local static server: the installation's Node.js running
// "local-server.js" on a fresh temporary folder, which runs in the desktop
// browser are generated into.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <atomic>

#include "base/TempFolders.h"

namespace kestrel {

class ChildProcess;

class LocalServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LocalServer {
 public:
  // Node.js and the script of the installation (INSTALL_DIR/node).
  LocalServer();
  LocalServer(std::string nodePath, std::string scriptPath);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Serves a new temporary folder on `port` (0: any free port), falling back
  // to any free port when that one cannot be had. Answers the port served on
  // and the folder. Throws LocalServerError; nothing is left running then.
  std::pair<int, std::string> start(int port);
  // The same in steps, so that other work goes on while Node.js loads:
  // Launch starts the child on `port`; TakePort looks at most `wait` for
  // the port it serves on and answers start's answer once it has come. A
  // failing step throws LocalServerError and leaves nothing running.
  void Launch(int port);
  std::optional<std::pair<int, std::string>> TakePort(std::chrono::milliseconds wait);
  // Ends the child and deletes the folder with everything in it.
  void stop();

  int port() const { return port_; }
  const std::string& folder() const { return folder_.path(); }
  bool running() const { return child_ != nullptr; }

  std::chrono::milliseconds firstLineLimit{10000};

 private:
  void Spawn(int port);
  // The child's first line as a port, -1 for "X", nothing while it is due.
  std::optional<int> ReadPort(std::chrono::milliseconds wait);
  template <class Step>
  auto Guarded(Step step) -> decltype(step());
  std::string node_, script_;
  std::unique_ptr<ChildProcess> child_;
  SessionTempFolder folder_;
  std::atomic<int> port_{-1};
  int asked_ = 0;
  bool fellBack_ = false;  // the asked port was taken; now any port
  std::chrono::steady_clock::time_point due_;
};

}  // namespace kestrel
