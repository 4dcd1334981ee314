// A shared library opened on first use instead of linked, so that a process
// that never needs it does not map it and all it brings in (Linux only: the
// callers link the library directly elsewhere). An opened library stays for
// the life of the process.
#pragma once
#include <string>

namespace kestrel {

class LateLibrary {
 public:
  // `what` names the library for the user: "network", "SSH".
  LateLibrary(const char* file, const char* what);
  LateLibrary(const LateLibrary&) = delete;
  LateLibrary& operator=(const LateLibrary&) = delete;

  // The named function; null once anything failed, and `error` says why.
  void* Find(const char* name);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void Fail();

  void* handle_ = nullptr;
  std::string file_, what_, error_;
};

}  // namespace kestrel
