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
    : LocalServer((fs::path(TarnBuild::INSTALL_DIR()) / "node" / "bin" / (TarnBuild::WIN ? "node.exe" : "node")).string(),
                  (fs::path(TarnBuild::INSTALL_DIR()) / "node" / "local-server.js").string()) {}

LocalServer::LocalServer(std::string nodePath, std::string scriptPath)
    : node_(std::move(nodePath)), script_(std::move(scriptPath)) {}

LocalServer::~LocalServer() { stop(); }

void LocalServer::Spawn(int port) {
  child_ = ChildProcess::Spawn({{node_, script_, folder_.path(), std::to_string(port)}});
  due_ = std::chrono::steady_clock::now() + firstLineLimit;
}

std::optional<int> LocalServer::ReadPort(std::chrono::milliseconds wait) {
  std::optional<std::string> line = child_->LineDueBy(due_, firstLineLimit, wait, "The local server");
  if (!line) return std::nullopt;
  *line = Trim(*line);
  if (*line == "X") {
    child_->Wait();
    child_.reset();
    return -1;
  }
  const auto given = line->size() > 5 ? std::nullopt : ParseWholeNumber(*line);
  if (!given) throw LocalServerError(Fmt("The local server answered \"{}\" instead of its port", *line));
  child_->DrainInBackground();
  return static_cast<int>(*given);
}

// Runs a step of the start; on any failure nothing is left running.
template <class Step>
auto LocalServer::Guarded(Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::exception& e) {
    stop();
    if (dynamic_cast<const LocalServerError*>(&e)) throw;
    throw LocalServerError(e.what());
  }
}

void LocalServer::Launch(int port) {
  stop();
  Log().Debug("Starting local server...");
  folder_ = MakeSessionTempFolder("kestrel-run-");
  if (folder_.empty()) throw LocalServerError("Cannot make a folder for the local server");
  asked_ = port;
  fellBack_ = false;
  Guarded([&] { Spawn(port); });
}

std::optional<std::pair<int, std::string>> LocalServer::TakePort(std::chrono::milliseconds wait) {
  if (port_ > 0) return std::pair<int, std::string>{port_, folder_.path()};
  if (!child_) throw LocalServerError("The local server was not started");
  return Guarded([&]() -> std::optional<std::pair<int, std::string>> {
    std::optional<int> served = ReadPort(wait);
    if (served && *served < 0) {
      if (fellBack_) throw LocalServerError("The local server could not serve on any port");
      Log().Warning(Fmt("Could not start the local server on port {}. Resetting port to 0.", asked_));
      fellBack_ = true;
      Spawn(0);
      served = ReadPort(wait);
      if (served && *served < 0) throw LocalServerError("The local server could not serve on any port");
    }
    if (!served) return std::nullopt;
    port_ = *served;
    Log().Debug(Fmt("Local server on port {} serving {}", port_.load(), folder_.path()));
    return std::pair<int, std::string>{port_, folder_.path()};
  });
}

std::pair<int, std::string> LocalServer::start(int port) {
  Launch(port);
  return *TakePort(firstLineLimit);  // each child's line is due within the limit: a port or an error
}

void LocalServer::stop() {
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
