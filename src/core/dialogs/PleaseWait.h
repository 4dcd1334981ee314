// A notice without buttons, on screen while a blocking call runs; the caller
// shows it, makes the call and destroys it.
#pragma once
#include <wx/dialog.h>

namespace kestrel {

class PleaseWait : public wxDialog {
 public:
  PleaseWait(wxWindow* parent, const wxString& message);
};

}  // namespace kestrel
