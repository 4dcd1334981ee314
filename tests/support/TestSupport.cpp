/*
 * Provides what tests need around them: temporary folders, file access, a message box that answers
 * by itself, captured logs, a dead port and a running tool service. TempDir, LogCapture and
 * ToolServiceChild take their resource in the constructor and give it back in the destructor, so a
 * test that leaves early still cleans up.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/ChildProcess.h"

namespace fs = std::filesystem;

namespace kestrel::test {

TempDir::TempDir() {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    auto p = fs::temp_directory_path() / ("kestrel-test-" + std::to_string(rd()));
    std::error_code ec;
    // False also when the folder already exists, so a name in use leads to another try and a
    // folder is never shared.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& relative, const std::string& content) const {
  auto p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path SourceDir() { return fs::path(KESTREL_SOURCE_DIR); }
fs::path DataDir() { return SourceDir() / "data"; }
fs::path InstallTree() { return fs::path(KESTREL_INSTALL_TREE); }

int FakeHost::MessageBox(const std::string& text, const std::string& caption, int style) {
  boxes.push_back({text, caption, style});
  if (answers.empty()) return defaultAnswer;
  int a = answers.front();
  answers.pop_front();
  return a;
}

LogCapture::LogCapture(log::Level level) : handler_(std::make_shared<log::CaptureHandler>(level)) {
  log::AddHandler(handler_);
}

LogCapture::~LogCapture() { log::RemoveHandler(handler_); }

int RefusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // The port was left at 0, so the system picked one; getsockname tells which.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

ToolServiceChild::ToolServiceChild(const std::filesystem::path& data) {
  ChildOptions o;
  o.argv = {"node", (data / "node" / "tarnserve.js").string()};
  process_ = ChildProcess::Spawn(o);
  // The service's first line is its port number. It has to be read before the background draining
  // takes over the output.
  port_ = std::stoi(process_->RequireLine(std::chrono::seconds(120), "the tool service"));
  process_->DrainInBackground();
}

ToolServiceChild::~ToolServiceChild() { process_->Terminate(); }

}  // namespace kestrel::test
