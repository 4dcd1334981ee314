/*
 * Starts Python servers as child processes, opens a loopback socket whose connections are never
 * accepted, and reads a directory tree into a map for comparison. A PythonServer constructor
 * returns only after the script has printed the expected lines, so its port can be read right
 * away.
 */
#include "DeployTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "TestSupport.h"

namespace fs = std::filesystem;

namespace kestrel::test {

PythonServer::PythonServer(const std::string& script, std::vector<std::string> args, int lines) {
  ChildOptions o;
  o.argv = {"/usr/bin/python3", (SourceDir() / "tests" / "net" / "servers" / script).string()};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  // Without PYTHONUNBUFFERED, Python may hold printed lines in its buffer while RequireLine waits
  // for them.
  o.env = {{"PYTHONWARNINGS", "ignore"}, {"PYTHONUNBUFFERED", "1"}};
  child_ = ChildProcess::Spawn(o);
  for (int i = 0; i < lines; ++i) lines_.push_back(child_->RequireLine(std::chrono::seconds(120), script));
  child_->DrainInBackground();
}

SilentListener::SilentListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves port 0, so the kernel picks a free port and getsockname reads it
  // back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  port_ = ntohs(a.sin_port);
}

SilentListener::~SilentListener() { ::close(fd_); }

std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  // A missing root gives an empty map; empty folders leave no entry either.
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = ReadFile(e.path());
  return out;
}

}  // namespace kestrel::test
