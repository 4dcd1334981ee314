// Helpers shared by the wx-free tests.
#pragma once
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/TarnLog.h"
#include "model/host/Host.h"

namespace kestrel {
class ChildProcess;
}

namespace kestrel::test {

// A fresh folder below the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes a file below the folder, making its folders; answers its path.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);

// The repository's folders.
std::filesystem::path SourceDir();
std::filesystem::path DataDir();      // SourceDir()/data
std::filesystem::path InstallTree();  // the assembled installation of the build

// The tool service (node <data>/node/tarnserve.js) on a free loopback port,
// ended with the object.
class ToolServiceChild {
 public:
  explicit ToolServiceChild(const std::filesystem::path& data = DataDir());
  ~ToolServiceChild();
  int port() const { return port_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

// A loopback port where nothing listens (taken and released at once).
int RefusedPort();

// Records every message box and answers from a queue (OK / the default when empty).
class FakeHost : public IHost {
 public:
  struct Box {
    std::string text, caption;
    int style;
  };
  int MessageBox(const std::string& text, const std::string& caption, int style) override;
  void Answer(int answer) { answers.push_back(answer); }
  std::vector<Box> boxes;
  std::deque<int> answers;
  int defaultAnswer = ANSWER_OK;
};

// Captures log records while it lives.
class LogCapture {
 public:
  explicit LogCapture(log::Level level = log::Level::Debug);
  ~LogCapture();
  bool Contains(std::string_view text) const { return handler_->Contains(text); }
  std::vector<std::string> lines() const { return handler_->lines(); }

 private:
  std::shared_ptr<log::CaptureHandler> handler_;
};

}  // namespace kestrel::test
