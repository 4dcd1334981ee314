// Runs a long controller command under the toolkit's busy cursor, which ends
// however the command ends; its result or exception passes through.
#pragma once
#include <utility>

namespace kestrel {

void BeginBusyCursor();
void EndBusyCursor();  // a complaint of the toolkit is ignored

template <class F>
decltype(auto) busy_cursor(F&& command) {
  struct End {
    ~End() { EndBusyCursor(); }
  };
  BeginBusyCursor();
  End end;
  return std::forward<F>(command)();
}

}  // namespace kestrel
