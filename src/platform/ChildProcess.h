// A child process with pipes: spawn, read its first output line with a time
// limit, drain the rest, end it by pid. Shared by the tool service, the
// static server, Electron and npm.
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/UniqueFd.h"

namespace kestrel {

class ChildProcessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ChildOptions {
  std::vector<std::string> argv;  // argv[0] is the program; no shell is involved
  std::string cwd{};              // empty: the parent's
  bool pipeStdout = true;         // else inherited
  bool pipeStderr = false;        // else inherited
  bool pipeStdin = false;         // else inherited
  bool newProcessGroup = false;   // the child leads a new group (ended as a group)
  // The child leads a new session (setsid), hence a new group: no signal of
  // the program's terminal or group reaches it. Ended as a group.
  bool newSession = false;
  bool mergeStderr = false;  // standard error goes into the standard output pipe
  // The child gets SIGTERM when the thread that started it ends, so that no
  // child outlives the program; start long-lived children from the main thread.
  bool endWithParent = true;
  std::vector<std::pair<std::string, std::string>> env{};  // added to the parent's
};

class ChildProcess {
 public:
  // Throws ChildProcessError when the program cannot be started.
  static std::unique_ptr<ChildProcess> Spawn(const ChildOptions& options);
  ~ChildProcess();  // ends a child still running, quietly
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }
  // One line of standard output without its line end; nothing on end of
  // output or when the time limit passes first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // As ReadLine, but a missing line is an error: ChildProcessError saying
  // whether `what` ended its output or stayed silent past the time limit.
  std::string RequireLine(std::chrono::milliseconds timeout, const std::string& what);
  // Standard output has ended (or was never piped); a partial last line may stay buffered.
  bool StdoutEnded() const { return !out_; }
  // Everything left on standard output (and standard error when piped), until both close.
  std::string ReadAll();
  std::string ReadAllStderr();
  // Threads read and discard the rest of standard output and standard error
  // so the child never blocks; the first `keepStderr` bytes of standard error
  // are kept for DrainedStderr.
  void DrainInBackground(size_t keepStderr = 0);
  // What the drain kept of standard error, once it ended or `wait` passed.
  std::string DrainedStderr(std::chrono::milliseconds wait);
  // Some output: true with what arrived within `timeout` (empty when none
  // did), false once standard output has ended.
  bool ReadSome(std::string& into, std::chrono::milliseconds timeout);
  void WriteStdin(const std::string& data);
  void CloseStdin();

  bool Running();
  // Waits for the end; the exit status, or 128 + signal.
  int Wait();
  std::optional<int> WaitFor(std::chrono::milliseconds timeout);
  // SIGTERM, then SIGKILL when it has not ended within grace; reaps it.
  void Terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
  void Kill();  // SIGKILL at once, reaps
  // The child outlives this object: the destructor neither ends it nor
  // waits for its output to end. Terminate and Kill still work meanwhile.
  void Release() { released_ = true; }
  bool released() const { return released_; }

 private:
  struct Drained {
    std::mutex lock;
    std::condition_variable ended;
    std::string err;
    bool errEnded = false;
  };
  ChildProcess() = default;
  int pid_ = -1;
  bool group_ = false;
  bool released_ = false;
  std::shared_ptr<Drained> drained_;
  std::thread drainErr_;
  UniqueFd out_, err_, in_;
  std::string buffer_;
  std::optional<int> status_;
  std::thread drain_;
};

}  // namespace kestrel
