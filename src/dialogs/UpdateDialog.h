// The modal "Check for Updates" dialog: runs the update check itself and
// shows the verdict, the installed version and the download links.
#pragma once
#include <string>

#include <wx/dialog.h>

namespace kestrel {

class UpdateDialog : public wxDialog {
 public:
  UpdateDialog(wxWindow* parent, const std::string& updateServer);
};

}  // namespace kestrel
