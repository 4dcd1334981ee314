// The local static server: the installation's Node.js running
// "local-server.js" on a fresh temporary folder, which runs in the desktop
// browser are generated into.
#pragma once
#include <chrono>
#include <memory>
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
  // Ends the child and deletes the folder with everything in it.
  void stop();

  int port() const { return port_; }
  const std::string& folder() const { return folder_.path(); }
  bool running() const { return child_ != nullptr; }

  std::chrono::milliseconds firstLineLimit{10000};

 private:
  int StartChild(int port);  // the first line as a port, or -1 for "X"
  std::string node_, script_;
  std::unique_ptr<ChildProcess> child_;
  SessionTempFolder folder_;
  std::atomic<int> port_{-1};
};

}  // namespace kestrel
