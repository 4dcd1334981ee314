// The hosting deploy's result: the app's QR code, its address and its
// dashboard page, each address with a copy button; and the deploy command
// that leads to it.
#pragma once
#include <functional>
#include <string>

#include <wx/dialog.h>

#include "net/GaleApi.h"
#include "dialogs/ProductHeader.h"

class wxBitmapButton;
class wxHyperlinkCtrl;
class wxStaticBitmap;

namespace kestrel {

class IDEController;

// The record's QR code as shown: decoded, a white margin of 10 pixels and a
// black frame of 1 pixel around it. An invalid image gives an empty one.
wxImage FramedQrImage(const std::string& qrcodeDataUrl);

class DeployDialog : public wxDialog {
 public:
  DeployDialog(wxWindow* parent, const GaleUploadResult& record);
  static void copy_to_clipboard(const std::string& text);

  wxStaticBitmap* qr = nullptr;
  wxHyperlinkCtrl* app_link = nullptr;
  wxHyperlinkCtrl* manage_link = nullptr;
  wxBitmapButton* copy_app = nullptr;
  wxBitmapButton* copy_manage = nullptr;
  BrowserOpener openBrowser = SystemBrowser();
};

class MainFrame;

// Tells the user of a refusal of the hosting service (type, message).
using GaleErrorReporter = std::function<void(const std::string& type, const std::string& message)>;

// The hosting deploy command: the sign-in wizard when no account is stored
// and it is not turned off, the account kept in the settings, the deploy,
// then the result dialog. A refusal of the service goes to `report` (a
// message box of its own without one); a DeployError reaches the caller.
// Answers whether the app was deployed.
bool GaleDeployCommand(wxWindow* parent, IDEController& controller, const GaleErrorReporter& report = {});

// The main window's hosting and native build commands, its handler of build
// results and the forwarding of those results from the application object.
void InstallGaleCommands(MainFrame& frame, IDEController& controller);

}  // namespace kestrel
