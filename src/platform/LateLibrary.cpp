/*
 * Opens a shared library with dlopen and looks up its functions by name, keeping the first failure
 * as a text for the user; on other systems an object starts out failed.
 */
#include "platform/LateLibrary.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace kestrel {

#if defined(__linux__)

LateLibrary::LateLibrary(const char* file, const char* what) : file_(file), what_(what) {
  handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) Fail();
}

void* LateLibrary::Find(const char* name) {
  if (!ok()) return nullptr;
  void* found = dlsym(handle_, name);
  if (!found) Fail();
  return found;
}

void LateLibrary::Fail() {
  // Read before dlclose, which may replace the pending message.
  const char* why = dlerror();
  error_ = "Could not load the " + what_ + " library " + file_ + ": " + (why ? why : "no reason given");
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

#else

LateLibrary::LateLibrary(const char* file, const char* what) : file_(file), what_(what) { Fail(); }
void* LateLibrary::Find(const char*) { return nullptr; }
void LateLibrary::Fail() { error_ = "Could not load the " + what_ + " library " + file_ + ": not on this system"; }

#endif

}  // namespace kestrel
