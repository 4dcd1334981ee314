// Entry point: the command line and the display are checked before the
// toolkit starts, then the application object, its event loop, the shut-down.
#include <wx/init.h>

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <iostream>

#include "app/EarlyCommandLine.h"
#include "app/Kestrel.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // One heap for every thread: what a worker thread allocates (the start-up
  // project it parses ahead) is reused by the GUI thread once freed, instead
  // of staying in a heap of its own. Per-thread caches keep small
  // allocations off the shared lock.
  mallopt(M_ARENA_MAX, 1);
#endif
  std::vector<std::string> args(argv, argv + argc);
  if (auto rc = kestrel::EarlyCommandLine(args, std::cout, std::cerr)) return *rc;
  const std::string missing = kestrel::MissingDisplayText(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (!missing.empty()) {
    std::cerr << missing;
    return 1;
  }
  auto* app = new kestrel::Kestrel;
  wxApp::SetInstance(app);
  if (!wxEntryStart(argc, argv)) {
    const char* display = std::getenv("DISPLAY");
    std::cerr << "Kestrel cannot open the display " << (display && *display ? display : "named by WAYLAND_DISPLAY")
              << ": is a graphical session running there?\n";
    return 1;
  }
  int rc;
  if (!app->CallOnInit()) {
    rc = app->exitCode();
  } else {
    rc = app->OnRun();
    app->Shutdown();
    app->OnExit();
  }
  wxEntryCleanup();
  return rc;
}
