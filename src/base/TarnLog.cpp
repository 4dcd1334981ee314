/*
 * Turns log calls into text lines and passes them to handlers shared by the process. Logger::Log
 * builds a Record, copies the current handler list under the state mutex and calls Handle outside
 * it; Handle tests level and name filter, formats, and writes through the virtual Emit under the
 * handler's own mutex. Setup picks the handlers from the build level, and until then a stderr
 * handler stands in. Exceptions travel the same path as text made by DescribeException.
 */
#include "base/TarnLog.h"

#include <cxxabi.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <typeinfo>

#include "base/TarnBuild.h"

namespace fs = std::filesystem;

namespace kestrel::log {

const char* LevelName(Level level) {
  switch (level) {
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warning:
      return "WARNING";
    case Level::Error:
      return "ERROR";
    case Level::Critical:
      return "CRITICAL";
  }
  // Reached when the level holds a number that is none of the enumerators, which a cast from int
  // can produce.
  return "NOTSET";
}

std::string FormatRecord(const Record& r) {
  auto t = std::chrono::system_clock::to_time_t(r.time);
  // strftime has no field for milliseconds, so they are the remainder of the epoch count by 1000;
  // 7 prints as ",007".
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(r.time.time_since_epoch()).count() % 1000;
  std::tm tm{};
  // The reentrant form is needed because Handle formats before taking its mutex, so several
  // threads can be here at once.
  localtime_r(&t, &tm);
  char stamp[40];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  char msbuf[8];
  std::snprintf(msbuf, sizeof msbuf, ",%03d", static_cast<int>(ms));
  std::string line = std::string(stamp) + msbuf + " - " + r.name + " - " + LevelName(r.level) + " - " + r.message;
  if (!r.errorText.empty()) {
    line += '\n';
    line += r.errorText;
    while (!line.empty() && line.back() == '\n') line.pop_back();
  }
  return line;
}

MultiFilter::MultiFilter(const std::vector<std::pair<std::string, Level>>& table) {
  // Patterns are compiled once here; a malformed one throws std::regex_error from the constructor.
  for (const auto& [pattern, level] : table) table_.emplace_back(std::regex(pattern), level);
}

bool MultiFilter::filter(const Record& record) const {
  for (const auto& [re, level] : table_) {
    // The match is tied to the start of the name but not to its end: "CodeEditor" also takes in
    // "CodeEditorCtrl", but not "MyCodeEditor".
    if (std::regex_search(record.name, re, std::regex_constants::match_continuous))
      return static_cast<int>(record.level) >= static_cast<int>(level);
  }
  return true;
}

std::vector<std::pair<std::string, Level>> MultiFilter::DefaultTable(bool annoying) {
  std::vector<std::pair<std::string, Level>> t = {{"JFormat", Level::Info}};
  // JFormat is held at INFO in both cases; annoying frees the other names, as far as the handler's
  // own level lets them through.
  if (!annoying) {
    for (const char* name :
         {"TarnObject", "CodeEditor", "CodeEditorCtrl", "ControllerProtocol", "IDEController", "PropertiesPanel"})
      t.emplace_back(name, Level::Info);
  }
  return t;
}

void Handler::Handle(const Record& record) {
  // The cheap level test comes first, so a record below the level costs neither a regex search nor
  // formatting.
  if (static_cast<int>(record.level) < static_cast<int>(level_)) return;
  if (filter_ && !filter_->filter(record)) return;
  // Record and line end are joined before the lock, so Emit gets one text and the lines of two
  // threads do not mix.
  std::string text = FormatRecord(record);
  text += '\n';
  std::lock_guard lock(mutex_);
  Emit(text);
}

void StreamHandler::Emit(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

FileHandler::FileHandler(std::string path, Level level, bool truncate) : Handler(level), path_(std::move(path)) {
  Reopen(truncate);
}

FileHandler::~FileHandler() {
  if (file_) std::fclose(file_);
}

void FileHandler::Reopen(bool truncate) {
  if (file_) std::fclose(file_);
  // A failed open leaves file_ null; Emit then drops records quietly and the program goes on.
  file_ = std::fopen(path_.c_str(), truncate ? "wb" : "ab");
}

void FileHandler::Emit(const std::string& text) {
  if (!file_) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  // Flushing after each record keeps the last lines before a crash, and lets RotatingFileHandler
  // read a true size from the disk.
  std::fflush(file_);
}

RotatingFileHandler::RotatingFileHandler(std::string path, Level level, std::uintmax_t maxBytes, int backupCount)
    : FileHandler(std::move(path), level, false), maxBytes_(maxBytes), backupCount_(backupCount) {}

void RotatingFileHandler::Emit(const std::string& text) {
  std::error_code ec;
  auto size = fs::exists(path_, ec) ? fs::file_size(path_, ec) : 0;
  if (ec) size = 0;
  // With maxBytes 100, a 90-byte file and a 10-byte text, 100 >= 100 rotates first. An empty file
  // takes even an oversized record, since rotating would gain nothing.
  if (size > 0 && size + text.size() >= maxBytes_) Rotate();
  FileHandler::Emit(text);
}

void RotatingFileHandler::Rotate() {
  // Closed before the renames, as some systems refuse to move an open file, and set to null so
  // that Reopen does not close it twice.
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  std::error_code ec;
  auto backup = [&](int n) { return path_ + "." + std::to_string(n); };
  // The oldest goes first and the rest shift from the top down, so no backup overwrites one not
  // yet moved. With nine backups: .9 is deleted, .8 becomes .9, down to .1 becoming .2, then the
  // live file becomes .1.
  fs::remove(backup(backupCount_), ec);
  for (int n = backupCount_ - 1; n >= 1; --n)
    if (fs::exists(backup(n), ec)) fs::rename(backup(n), backup(n + 1), ec);
  fs::rename(path_, backup(1), ec);
  // Truncating gives an empty file even if the rename failed, so the size limit still holds.
  Reopen(true);
}

namespace {

// What the free functions below share, guarded by mutex. preSetup is kept apart from handlers, so
// setting setUp is enough to retire it.
struct State {
  std::mutex mutex;
  bool setUp = false;
  std::vector<std::shared_ptr<Handler>> handlers;
  std::shared_ptr<Handler> preSetup = std::make_shared<StreamHandler>(Level::Warning);
  std::function<void(const std::string&)> reporter;
  std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
};

State& S() {
  static State* s = new State();  // never destroyed: threads may log during exit
  return *s;
}

// Returns a copy, so a slow write does not block GetLogger, and the shared pointers keep a handler
// alive if RemoveHandler runs meanwhile.
std::vector<std::shared_ptr<Handler>> CurrentHandlers() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  auto hs = s.handlers;
  if (!s.setUp) hs.push_back(s.preSetup);
  return hs;
}

std::string Demangle(const char* name) {
  int status = 0;
  // The buffer comes from malloc, hence the free below. On failure it is null, the raw name is
  // used and free does nothing.
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : name;
  std::free(d);
  return out;
}

}  // namespace

void Logger::Log(Level level, std::string_view message, std::string_view errorText) const {
  // One Record serves the whole list, so the handlers agree on the time.
  Record r{name_, level, std::string(message), std::string(errorText), std::chrono::system_clock::now()};
  for (const auto& h : CurrentHandlers()) h->Handle(r);
}

void Logger::Exception(std::string_view m) const { Log(Level::Error, m, DescribeException(std::current_exception())); }

// Nothing erases from the map, ResetForTest included; that is what keeps references held by
// callers valid.
const Logger& GetLogger(std::string_view name) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.loggers.find(name);
  if (it == s.loggers.end())
    it = s.loggers.emplace(std::string(name), std::make_unique<Logger>(std::string(name))).first;
  return *it->second;
}

void Setup(const SetupOptions& o) {
  if (IsSetUp()) return;  // once per process: the handlers never change afterwards
  std::vector<std::shared_ptr<Handler>> hs;
  // Below TEST, records go to stderr alone. From TEST up they go to two files: both take DEBUG at
  // level 5, while at level 10 the rotating one takes INFO and the latest one ERROR.
  if (o.level < TarnBuild::TEST) {
    hs.push_back(std::make_shared<StreamHandler>(Level::Debug));
  } else {
    fs::path logs = fs::path(o.appDataDir) / "Logs";
    std::error_code ec;
    // A plain file in the place of "Logs" would stop create_directories, so it is removed first.
    if (fs::exists(logs, ec) && !fs::is_directory(logs, ec)) fs::remove(logs, ec);
    fs::create_directories(logs, ec);
    bool release = o.level >= TarnBuild::REL;
    hs.push_back(std::make_shared<RotatingFileHandler>(
        (logs / "kestrel.log").string(), release ? Level::Info : Level::Debug, LOG_MAX_BYTES, LOG_BACKUPS));
    hs.push_back(std::make_shared<FileHandler>((logs / "kestrel-latest.log").string(),
                                               release ? Level::Error : Level::Debug, true));
  }
  auto filter = std::make_shared<const MultiFilter>(MultiFilter::DefaultTable(o.annoying));
  // SetFilter takes no lock, so the filter is set before other threads can see these handlers.
  for (auto& h : hs) h->SetFilter(filter);
  auto& s = S();
  std::lock_guard lock(s.mutex);
  // Handlers added before set-up are kept and run after these, without being given this filter.
  s.handlers.insert(s.handlers.begin(), hs.begin(), hs.end());
  s.setUp = true;
}

bool IsSetUp() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.setUp;
}

void ResetForTest() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.handlers.clear();
  s.setUp = false;
  s.reporter = nullptr;
}

void AddHandler(std::shared_ptr<Handler> handler) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.handlers.push_back(std::move(handler));
}

void RemoveHandler(const std::shared_ptr<Handler>& handler) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  // Compares pointers: a handler added twice goes completely, an unknown one changes nothing.
  std::erase(s.handlers, handler);
}

std::string DescribeException(const std::exception_ptr& error) {
  // Also the answer when Logger::Exception is called outside a catch block.
  if (!error) return "NoneType: None";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Caught by reference, so typeid gives the thrown type rather than std::exception.
    return Demangle(typeid(e).name()) + ": " + e.what();
  } catch (...) {
    // Names types outside std::exception: throwing 42 gives "int: (no message)".
    auto* t = abi::__cxa_current_exception_type();
    return (t ? Demangle(t->name()) : std::string("unknown")) + ": (no message)";
  }
}

void ExceptionLogger(const std::exception_ptr& error) {
  std::string details = DescribeException(error);
  GetLogger("root").Log(Level::Error, "An exception has occurred!", details);
  // Copied under the lock but called outside it, so that the reporter may itself log; the state
  // mutex is not recursive.
  std::function<void(const std::string&)> reporter;
  {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    reporter = s.reporter;
  }
  if (reporter) reporter(details);
}

void SetUncaughtReporter(std::function<void(const std::string&)> reporter) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.reporter = std::move(reporter);
}

void GuardThread(std::string_view threadName, const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    // The error ends here and the thread's body returns normally. Unlike ExceptionLogger, this
    // path does not call the reporter.
    GetLogger(threadName).Log(Level::Error, "An exception has occurred!", DescribeException(std::current_exception()));
  }
}

std::vector<std::string> CaptureHandler::lines() const {
  std::lock_guard lock(m_);
  return lines_;
}

bool CaptureHandler::Contains(std::string_view text) const {
  std::lock_guard lock(m_);
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void CaptureHandler::Emit(const std::string& text) {
  std::lock_guard lock(m_);
  // Drops the line end added by Handle; a record with error text stays one entry with inner line
  // ends.
  lines_.push_back(text.substr(0, text.size() - 1));
}

}  // namespace kestrel::log
