/*
 * Runs a child process that serves a temporary folder, and keeps the child, its folder and its
 * port together as one state. start clears any earlier run, makes the folder and has StartChild
 * launch the child and read the port from its first line of output. stop takes all of this down
 * and is also the cleanup after a failed start. Constructing the object merely stores the two
 * paths.
 */
#include "net/LocalServer.h"

#include <cstdlib>
#include <filesystem>

#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/TempFolders.h"
#include "base/WholeNumber.h"
#include "platform/ChildProcess.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("LocalServer"); }

std::string Trim(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

LocalServer::LocalServer()
    : LocalServer(
          (fs::path(TarnBuild::INSTALL_DIR()) / "node" / "bin" / (TarnBuild::WIN ? "node.exe" : "node")).string(),
          (fs::path(TarnBuild::INSTALL_DIR()) / "node" / "local-server.js").string()) {}

LocalServer::LocalServer(std::string nodePath, std::string scriptPath)
    : node_(std::move(nodePath)), script_(std::move(scriptPath)) {}

LocalServer::~LocalServer() { stop(); }

int LocalServer::StartChild(int port) {
  child_ = ChildProcess::Spawn({{node_, script_, folder_.path(), std::to_string(port)}});
  std::string line = child_->RequireLine(firstLineLimit, "The local server");
  line = Trim(line);
  if (line == "X") {
    // The child is waited for and dropped, so that start can launch another one with port 0.
    child_->Wait();
    child_.reset();
    return -1;
  }
  // Refusing more than five characters keeps the value at 99999 or less, so the cast to int below
  // cannot overflow. On a throw the child is still held, and the catch in start ends it.
  const auto given = line.size() > 5 ? std::nullopt : ParseWholeNumber(line);
  if (!given) throw LocalServerError(Fmt("The local server answered \"{}\" instead of its port", line));
  child_->DrainInBackground();
  return static_cast<int>(*given);
}

std::pair<int, std::string> LocalServer::start(int port) {
  stop();
  Log().Debug("Starting local server...");
  folder_ = MakeSessionTempFolder("kestrel-run-");
  if (folder_.empty()) throw LocalServerError("Cannot make a folder for the local server");
  try {
    int served = StartChild(port);
    if (served < 0) {
      Log().Warning(Fmt("Could not start the local server on port {}. Resetting port to 0.", port));
      served = StartChild(0);
      if (served < 0) throw LocalServerError("The local server could not serve on any port");
    }
    port_ = served;
    Log().Debug(Fmt("Local server on port {} serving {}", port_.load(), folder_.path()));
    return {port_, folder_.path()};
  } catch (const std::exception& e) {
    // The exception stays current during the cleanup, so the plain throw passes a LocalServerError
    // on unchanged.
    stop();
    if (dynamic_cast<const LocalServerError*>(&e)) throw;
    throw LocalServerError(e.what());
  }
}

void LocalServer::stop() {
  // The child ends before the folder it serves is deleted.
  if (child_) {
    child_->Terminate();
    child_.reset();
  }
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_.path(), ec);
    folder_ = {};
  }
  port_ = -1;
}

}  // namespace kestrel
