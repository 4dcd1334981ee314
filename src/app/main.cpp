// Entry point: the application object, its event loop, then the shut-down.
#include <wx/init.h>

#include "app/Kestrel.h"

int main(int argc, char** argv) {
  auto* app = new kestrel::Kestrel;
  wxApp::SetInstance(app);
  if (!wxEntryStart(argc, argv)) return 1;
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
