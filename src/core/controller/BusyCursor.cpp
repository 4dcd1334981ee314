/*
 * Forwards to wxWidgets' global busy cursor and ends it only while one is active.
 */
#include "core/controller/BusyCursor.h"

#include <wx/utils.h>

namespace kestrel {

void BeginBusyCursor() { wxBeginBusyCursor(); }

void EndBusyCursor() {
  try {
    if (wxIsBusy()) wxEndBusyCursor();
  } catch (...) {
  }
}

}  // namespace kestrel
