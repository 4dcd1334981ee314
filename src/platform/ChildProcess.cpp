#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace kestrel {

namespace {
// Both ends close on exec: only what dup2 places survives into the child.
bool MakePipe(UniqueFd (&ends)[2]) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  ends[0].reset(fds[0]);
  ends[1].reset(fds[1]);
  return true;
}

int DecodeStatus(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}
}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const ChildOptions& o) {
  if (o.argv.empty()) throw ChildProcessError("no program to start");
  UniqueFd outp[2], errp[2], inp[2];
  auto fail = [](const std::string& what) { throw ChildProcessError(what); };
  if (o.pipeStdout && !MakePipe(outp)) fail("pipe failed");
  if (o.pipeStderr && !MakePipe(errp)) fail("pipe failed");
  if (o.pipeStdin && !MakePipe(inp)) fail("pipe failed");

  std::vector<std::string> envStore;
  for (char** e = environ; e && *e; ++e) {
    std::string kv = *e;
    bool replaced = false;
    for (const auto& [k, v] : o.env)
      if (kv.compare(0, k.size() + 1, k + "=") == 0) replaced = true;
    if (!replaced) envStore.push_back(kv);
  }
  for (const auto& [k, v] : o.env) envStore.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& s : envStore) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = o.argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The child tells a failed exec through this pipe; a successful one closes it.
  UniqueFd report[2];
  if (!MakePipe(report)) fail("pipe failed");
  sigset_t none;
  sigemptyset(&none);
  const pid_t parent = ::getpid();
  // Everything the child needs is made above: between fork and exec only
  // async-signal-safe calls run.
  pid_t pid = ::fork();
  if (pid < 0) {
    fail(std::string("cannot start ") + o.argv[0] + ": " + std::strerror(errno));
  }
  if (pid == 0) {
    auto die = [&](int err) {
      ssize_t w = ::write(report[1].get(), &err, sizeof err);
      (void)w;
      ::_exit(127);
    };
#ifdef __linux__
    // The child ends with the program, however the program ends.
    if (o.endWithParent) {
      if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) die(errno);
      if (::getppid() != parent) ::_exit(0);
    }
#endif
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (o.newSession) {
      if (::setsid() < 0) die(errno);
    } else if (o.newProcessGroup && ::setpgid(0, 0) != 0) {
      die(errno);
    }
    if (o.pipeStdout && ::dup2(outp[1].get(), 1) < 0) die(errno);
    if (o.pipeStderr && ::dup2(errp[1].get(), 2) < 0) die(errno);
    if (o.mergeStderr && o.pipeStdout && !o.pipeStderr && ::dup2(1, 2) < 0) die(errno);
    if (o.pipeStdin && ::dup2(inp[0].get(), 0) < 0) die(errno);
    if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) die(errno);
    ::execvpe(argv[0], argv.data(), envp.data());
    die(errno);
  }
  report[1].reset();
  int childErr = 0;
  ssize_t got;
  do {
    got = ::read(report[0].get(), &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  report[0].reset();
  if (got == static_cast<ssize_t>(sizeof childErr)) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    fail("cannot start " + o.argv[0] + ": " + std::strerror(childErr));
  }

  std::unique_ptr<ChildProcess> c(new ChildProcess());
  c->pid_ = pid;
  c->group_ = o.newProcessGroup || o.newSession;
  c->out_ = std::move(outp[0]);
  c->err_ = std::move(errp[0]);
  c->in_ = std::move(inp[1]);
  return c;
}

ChildProcess::~ChildProcess() {
  if (released_) {
    // The drain threads own their descriptors and end with the output.
    if (drain_.joinable()) drain_.detach();
    if (drainErr_.joinable()) drainErr_.detach();
  } else {
    if (!status_ && pid_ > 0) Kill();
    if (drain_.joinable()) drain_.join();
    if (drainErr_.joinable()) drainErr_.join();
  }
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (!out_) return std::nullopt;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{out_.get(), POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    char buf[4096];
    ssize_t n = ::read(out_.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out_.reset();
      return std::nullopt;  // end of output before a whole line
    }
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

std::string ChildProcess::RequireLine(std::chrono::milliseconds timeout, const std::string& what) {
  if (auto line = ReadLine(timeout)) return *line;
  if (!out_) throw ChildProcessError(what + " ended its output before writing a line");
  throw ChildProcessError(what + " wrote no line within " + std::to_string(timeout.count()) + " ms");
}

std::string ChildProcess::ReadAll() {
  std::string all = std::move(buffer_);
  buffer_.clear();
  char buf[8192];
  while (out_) {
    ssize_t n = ::read(out_.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
  }
  out_.reset();
  return all;
}

std::string ChildProcess::ReadAllStderr() {
  std::string all;
  char buf[8192];
  while (err_) {
    ssize_t n = ::read(err_.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
  }
  err_.reset();
  return all;
}

void ChildProcess::DrainInBackground(size_t keepStderr) {
  if (drain_.joinable() || drainErr_.joinable()) return;
  buffer_.clear();
  drained_ = std::make_shared<Drained>();
  if (out_) {
    drain_ = std::thread([fd = std::move(out_)] {
      char buf[8192];
      for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
      }
    });
  }
  if (err_) {
    drainErr_ = std::thread([fd = std::move(err_), keepStderr, d = drained_]() mutable {
      char buf[8192];
      for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::lock_guard<std::mutex> hold(d->lock);
        if (d->err.size() < keepStderr)
          d->err.append(buf, std::min(static_cast<size_t>(n), keepStderr - d->err.size()));
      }
      fd.reset();
      std::lock_guard<std::mutex> hold(d->lock);
      d->errEnded = true;
      d->ended.notify_all();
    });
  } else {
    drained_->errEnded = true;
  }
}

std::string ChildProcess::DrainedStderr(std::chrono::milliseconds wait) {
  if (!drained_) return {};
  std::unique_lock<std::mutex> hold(drained_->lock);
  drained_->ended.wait_for(hold, wait, [&] { return drained_->errEnded; });
  return drained_->err;
}

bool ChildProcess::ReadSome(std::string& into, std::chrono::milliseconds timeout) {
  if (!buffer_.empty()) {
    into += buffer_;
    buffer_.clear();
    return true;
  }
  if (!out_) return false;
  pollfd p{out_.get(), POLLIN, 0};
  int r;
  do r = ::poll(&p, 1, static_cast<int>(timeout.count()));
  while (r < 0 && errno == EINTR);
  if (r <= 0) return true;
  char buf[8192];
  ssize_t n;
  do n = ::read(out_.get(), buf, sizeof buf);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    out_.reset();
    return false;
  }
  into.append(buf, static_cast<size_t>(n));
  return true;
}

void ChildProcess::WriteStdin(const std::string& data) {
  size_t off = 0;
  while (in_ && off < data.size()) {
    ssize_t n = ::write(in_.get(), data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
}

void ChildProcess::CloseStdin() { in_.reset(); }

bool ChildProcess::Running() {
  if (status_) return false;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, WNOHANG);
  if (r == pid_) {
    status_ = DecodeStatus(st);
    return false;
  }
  return r == 0;
}

int ChildProcess::Wait() {
  if (status_) return *status_;
  int st = 0;
  pid_t r;
  do r = ::waitpid(pid_, &st, 0);
  while (r < 0 && errno == EINTR);
  status_ = r == pid_ ? DecodeStatus(st) : -1;
  return *status_;
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

void ChildProcess::Terminate(std::chrono::milliseconds grace) {
  if (!Running()) return;
  ::kill(group_ ? -pid_ : pid_, SIGTERM);
  if (!WaitFor(grace)) Kill();
}

void ChildProcess::Kill() {
  if (!Running()) return;
  ::kill(group_ ? -pid_ : pid_, SIGKILL);
  Wait();
}

}  // namespace kestrel
