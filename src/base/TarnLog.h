// Process-wide logging: one named logger per module, handlers chosen once at
// set-up by the build level, a name filter that holds noisy modules at INFO,
// and the hook that reports uncaught errors.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/StrFormat.h"

namespace kestrel::log {

enum class Level : int { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };
const char* LevelName(Level level);

struct Record {
  std::string name;
  Level level = Level::Info;
  std::string message;
  std::string errorText;  // the attached error and its trace, lines after the record
  std::chrono::system_clock::time_point time;
};

// "2026-12-14 17:20:05,123 - name - LEVEL - message", then the error's lines.
std::string FormatRecord(const Record& record);

// Ordered (pattern, minimum level) pairs; the first pattern matching the start
// of the logger name decides, no match lets the record through.
class MultiFilter {
 public:
  explicit MultiFilter(const std::vector<std::pair<std::string, Level>>& table);
  bool filter(const Record& record) const;
  static std::vector<std::pair<std::string, Level>> DefaultTable(bool annoying);

 private:
  std::vector<std::pair<std::regex, Level>> table_;
};

class Handler {
 public:
  explicit Handler(Level level) : level_(level) {}
  virtual ~Handler() = default;
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;

  void SetFilter(std::shared_ptr<const MultiFilter> filter) { filter_ = std::move(filter); }
  Level level() const { return level_; }
  // Writes the record whole, under the handler's own lock.
  void Handle(const Record& record);

 protected:
  virtual void Emit(const std::string& text) = 0;  // text ends with a line end

 private:
  Level level_;
  std::shared_ptr<const MultiFilter> filter_;
  std::mutex mutex_;
};

class StreamHandler : public Handler {
 public:
  explicit StreamHandler(Level level) : Handler(level) {}

 protected:
  void Emit(const std::string& text) override;
};

// A plain file, emptied when opened (truncate) or appended to.
class FileHandler : public Handler {
 public:
  FileHandler(std::string path, Level level, bool truncate);
  ~FileHandler() override;

 protected:
  void Emit(const std::string& text) override;
  void Reopen(bool truncate);
  std::string path_;
  std::FILE* file_ = nullptr;
};

// Rotates before a record that would bring a non-empty file to maxBytes or
// more: backup 1 is the newest, the oldest beyond backupCount is deleted.
class RotatingFileHandler : public FileHandler {
 public:
  RotatingFileHandler(std::string path, Level level, std::uintmax_t maxBytes, int backupCount);

 protected:
  void Emit(const std::string& text) override;

 private:
  void Rotate();
  std::uintmax_t maxBytes_;
  int backupCount_;
};

class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  void Log(Level level, std::string_view message, std::string_view errorText = {}) const;
  void Debug(std::string_view m) const { Log(Level::Debug, m); }
  void Info(std::string_view m) const { Log(Level::Info, m); }
  void Warning(std::string_view m) const { Log(Level::Warning, m); }
  void Error(std::string_view m) const { Log(Level::Error, m); }
  void Critical(std::string_view m) const { Log(Level::Critical, m); }
  // Inside an error handler: the current exception is attached.
  void Exception(std::string_view m) const;

 private:
  std::string name_;
};

// The logger of a module; the reference stays valid for the process.
const Logger& GetLogger(std::string_view name);

inline constexpr std::uintmax_t LOG_MAX_BYTES = 10485760;
inline constexpr int LOG_BACKUPS = 9;

struct SetupOptions {
  int level = 10;  // the build level
  bool annoying = false;
  std::string appDataDir;  // "Logs" is made below it
};

// Chooses the handlers; later calls do nothing. Before it runs, WARNING and up go to stderr.
void Setup(const SetupOptions& options);
bool IsSetUp();
// Tests: drop every handler and return to the state before set-up.
void ResetForTest();
// Extra handlers (tests capture records this way).
void AddHandler(std::shared_ptr<Handler> handler);
void RemoveHandler(const std::shared_ptr<Handler>& handler);

// "TypeName: what()" of an exception, for logs and reports.
std::string DescribeException(const std::exception_ptr& error);

// The hook for uncaught errors of the GUI thread: logs "An exception has
// occurred!" at ERROR on the root logger, then calls the reporter when set
// (the GUI shows the error dialog there below the release level).
void ExceptionLogger(const std::exception_ptr& error);
void SetUncaughtReporter(std::function<void(const std::string& details)> reporter);

// Runs a thread body, sending an escaping error to the log instead of terminate().
void GuardThread(std::string_view threadName, const std::function<void()>& body);

// Records everything it receives; for tests.
class CaptureHandler : public Handler {
 public:
  explicit CaptureHandler(Level level = Level::Debug) : Handler(level) {}
  std::vector<std::string> lines() const;
  bool Contains(std::string_view text) const;

 protected:
  void Emit(const std::string& text) override;

 private:
  mutable std::mutex m_;
  std::vector<std::string> lines_;
};

}  // namespace kestrel::log
