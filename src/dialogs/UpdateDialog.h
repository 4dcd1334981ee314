// The modal "Check for Updates" dialog: runs the update check itself and
// shows the verdict, the download links and the published version.
#pragma once
#include <string>

#include <wx/dialog.h>

#include "dialogs/ProductHeader.h"
#include "net/UpdateCheck.h"

class wxHtmlWindow;
class wxStaticText;

namespace kestrel {

class UpdateDialog : public wxDialog {
 public:
  UpdateDialog(wxWindow* parent, const std::string& updateServer, const std::string& helpWiki,
               long timeoutSeconds = UpdateLimits{}.dialogSeconds);

  wxHtmlWindow* html = nullptr;
  wxStaticText* version_label = nullptr;
  std::string page;               // what the view shows
  BrowserOpener openBrowser = SystemBrowser();
};

}  // namespace kestrel
