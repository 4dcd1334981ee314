// Test servers on 127.0.0.1 run by Debian's Python, and small helpers of the
// deploy tests.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

namespace kestrel::test {

// A script of tests/net/servers run with /usr/bin/python3; its first
// `lines` output lines are kept.
class PythonServer {
 public:
  PythonServer(const std::string& script, std::vector<std::string> args, int lines = 1);
  int port() const { return std::stoi(lines_.at(0)); }
  const std::string& line(size_t i) const { return lines_.at(i); }

 private:
  std::unique_ptr<ChildProcess> child_;
  std::vector<std::string> lines_;
};

// A listener on 127.0.0.1 that accepts connections (in the kernel's queue)
// and never answers.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Every regular file below `root` as relative name to content.
std::map<std::string, std::string> Tree(const std::filesystem::path& root);

}  // namespace kestrel::test
