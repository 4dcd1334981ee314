/*
 * Carries out the hosting deploy and wires the hosting and native build commands into the main
 * window. GaleDeployCommand obtains an account if needed, deploys, and passes the returned record
 * to DeployDialog, which shows its QR code and its two addresses. InstallGaleCommands fills the
 * frame's command table with lambdas that work on the frame, the controller and the build status
 * window. After a command opens, replaces or closes that window, the frame's _bs pointer must be
 * set again, since the old window may be gone.
 */
#include "dialogs/DeployDialog.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/weakref.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/hyperlink.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "base/Digest.h"
#include "core/config/EmptySetting.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/dialogs/WxHost.h"
#include "deploy/GaleDeploy.h"
#include "dialogs/BuildStatus.h"
#include "dialogs/GaleDialog.h"
#include "deploy/GaleBuilderDeploy.h"
#include "frame/MainFrame.h"
#include "frame/ProjectCommands.h"
#include "base/TarnLog.h"
#include "model/generate/DeployError.h"
#include "model/host/Host.h"
#include "model/project/ProjectPaths.h"

namespace kestrel {

namespace {
wxString T(const char* text) { return wxString::FromUTF8(Translate(text)); }
// The fixed text is translated before the values go in, so the lookup sees the template and not
// the finished message.
std::string Failed(const char* text, const std::string& exception, const std::string& data) {
  return Substitute(Substitute(Translate(text), "{exception}", exception), "{data}", data);
}
constexpr size_t DATA_PREFIX = 22;  // "data:image/png;base64,"
}  // namespace

// Turns the data URL into a framed picture. Text that is too short, bad Base64 and data that is
// not a PNG all give an empty image rather than an exception.
wxImage FramedQrImage(const std::string& url) {
  if (url.size() < DATA_PREFIX) return wxImage();
  std::string text = url.substr(DATA_PREFIX), png;
  // Line breaks inside the Base64 text are removed before decoding.
  text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return ch == '\n' || ch == '\r'; }), text.end());
  try {
    png = Base64Decode(text);
  } catch (const std::exception&) {
    return wxImage();
  }
  // Loading needs a registered PNG handler; wxImage takes ownership of it, and the check keeps a
  // second one from being added.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  // The stream reads straight from png without copying, so that string must live until the image
  // is loaded.
  wxMemoryInputStream in(png.data(), png.size());
  wxImage image;
  if (!image.LoadFile(in, wxBITMAP_TYPE_PNG)) return wxImage();
  // Both frames are computed from this original size. A 100x100 code becomes 120x120 with 10 white
  // pixels on each side, then 122x122 with 1 black pixel around that; the 22 is the 20 of the
  // margin plus 2.
  const wxSize size = image.GetSize();
  image.Resize(size + wxSize(20, 20), wxPoint(10, 10), 255, 255, 255);
  image.Resize(size + wxSize(22, 22), wxPoint(1, 1), 0, 0, 0);
  return image;
}

DeployDialog::DeployDialog(wxWindow* parent, const GaleUploadResult& record)
    : wxDialog(parent, wxID_ANY, T("Successful Deployment")) {
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(new wxStaticText(this, wxID_ANY,
                          T("Deploy successful. Click link or use QR Code scan utility on your device to start app.")),
         0, wxALL, 20);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const wxImage image = FramedQrImage(record.qrcode);
  // Without a usable code the bitmap stays empty, and the links can still be used.
  qr = new wxStaticBitmap(this, wxID_ANY, image.IsOk() ? wxBitmap(image) : wxBitmap());
  row->Add(qr, 0, wxLEFT | wxRIGHT, 10);

  // Builds one address row and hands its controls back through the two reference parameters, which
  // are the dialog's members. The handlers capture the address by value because they run long
  // after this call.
  auto linkRow = [this](const std::string& address, wxHyperlinkCtrl*& link, wxBitmapButton*& copy) {
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    link = new wxHyperlinkCtrl(this, wxID_ANY, wxString::FromUTF8(address), wxString::FromUTF8(address));
    // The event is not skipped, so the control does not launch a browser itself; openBrowser is
    // looked up at the click, so a replaced opener takes effect.
    link->Bind(wxEVT_HYPERLINK, [this, address](wxHyperlinkEvent&) {
      if (openBrowser) openBrowser(address);
    });
    copy = new wxBitmapButton(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_COPY, wxART_BUTTON), wxDefaultPosition,
                              wxDefaultSize, wxBORDER_NONE);
    copy->Bind(wxEVT_BUTTON, [address](wxCommandEvent&) { copy_to_clipboard(address); });
    r->Add(link, 0, wxRIGHT | wxALIGN_BOTTOM, 10);
    r->Add(copy, 0, wxLEFT, 10);
    return r;
  };
  auto* links = new wxBoxSizer(wxVERTICAL);
  links->Add(new wxStaticText(this, wxID_ANY, T("Your app:")), 0, wxTOP, 10);
  links->Add(linkRow(record.link, app_link, copy_app), 0, wxLEFT, 10);
  links->Add(new wxStaticText(this, wxID_ANY, T("Manage this app in GaleServer:")), 0, wxTOP, 20);
  links->Add(linkRow(record.manage, manage_link, copy_manage), 0, wxLEFT, 10);
  row->Add(links, 0, wxLEFT | wxRIGHT, 10);
  s->Add(row, 0, wxLEFT | wxRIGHT, 20);

  // The wxID_OK identifier is enough to end the modal dialog; no handler is bound.
  auto* close = new wxButton(this, wxID_OK, T("Close"));
  close->SetDefault();
  // The first link would take the focus, and Enter would open the browser.
  close->SetFocus();
  s->Add(close, 0, wxALL | wxALIGN_RIGHT, 20);
  SetSizerAndFit(s);
  CentreOnParent();
}

void DeployDialog::copy_to_clipboard(const std::string& text) {
  // If the clipboard cannot be opened, nothing is copied and the user is not told.
  if (!wxTheClipboard->Open()) return;
  // The clipboard takes ownership of the data object, so it must not be deleted here.
  wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  wxTheClipboard->Close();
}

bool GaleDeployCommand(wxWindow* parent, IDEController& c, const GaleErrorReporter& report) {
  Settings& s = *c.GetSettings();
  // The wizard appears only when no email is stored and the nag is on. Leaving it by anything but
  // OK ends the command with the settings unchanged.
  if (s.gale_email.empty() && !s.gale_disableNag) {
    GaleDialog wizard(parent, s);
    wizard.disable_dialog = s.gale_disableNag;
    wizard.CentreOnParent();
    if (wizard.ShowModal() != wxID_OK) return false;
    s.gale_disableNag = wizard.disable_dialog;
    // OK without an email still goes on to the deploy. An entered account is stored before the
    // deploy and stays stored if the service refuses it.
    if (wizard.email) {
      s.gale_email = *wizard.email;
      s.gale_password = wizard.password.value_or("");
    }
  }
  try {
    GaleUploadResult record = GaleDeploy(c);
    DeployDialog result(parent, record);
    result.ShowModal();
    return true;
  } catch (const GaleError& e) {
    // A refusal goes to the reporter if there is one; otherwise the exact text "Invalid login."
    // leads to the Preferences hint and anything else to the general message.
    c.SetStatusText(Translate("Ready"), 0);
    if (report) {
      report(e.type, e.message);
    } else if (e.message == "Invalid login.") {
      ShowMessageBox(T("Please enter your credentials in the GaleServer tab of Preferences."), "Kestrel", wxOK, parent);
    } else {
      ShowMessageBox(
          wxString::FromUTF8(Failed("Deployment galeserver failed - {exception}: {data}", e.type, e.message)),
          "Kestrel", wxOK, parent);
    }
  }
  return false;
}

void InstallGaleCommands(MainFrame& frame, IDEController& c) {
  // The lambdas outlive this call, so they capture pointers; the frame and the controller must
  // outlive the commands.
  MainFrame* f = &frame;
  IDEController* ctl = &c;
  // Computed at each use, so a changed setting counts from the next command on.
  auto dashboard = [f] { return GaleDashboardAddress(*f->settings); };
  auto report = [f](const std::string& type, const std::string& message) { f->ReportGaleError(type, message); };
  auto deployFailed = [f](const DeployError& e) {
    log::GetLogger("MainFrame").Warning(e.source() + ": " + e.data());
    f->SetStatusText(e.source(), 0);
    ShowMessageBox(wxString::FromUTF8(Failed("Deployment failed - {exception}: {data}", e.source(), e.data())),
                   "Kestrel", wxOK, f);
  };
  frame.targets.GaleDeploy = [f, ctl, report] { GaleDeployCommand(f, *ctl, report); };
  frame.commands["OnMenuRunGaleDashboard"] = [f, dashboard](wxCommandEvent&) { f->openBrowser(dashboard() + "/"); };
  frame.commands["OnMenuRunManageGaleApp"] = [f, ctl, dashboard](wxCommandEvent&) {
    auto project = ctl->GetCurrent();
    // The app identifier is read from the project's first child, so an empty project has nothing
    // to open.
    if (!project || project->Children().empty()) return;
    f->openBrowser(dashboard() + "/#/app/" + project->Children().front()->GetText("galeAppId"));
  };
  frame.commands["OnMenuRunGaleSignerMenu"] = [f](wxCommandEvent&) {
    std::string web = f->settings->galeBuilderWeb;
    if (web.empty()) {
      ShowMessageBox(wxString::FromUTF8(EmptySettingText("galeBuilderWeb")), "Kestrel", wxOK, f);
      return;
    }
    while (!web.empty() && web.back() == '/') web.pop_back();
    f->openBrowser(web + "/GaleSigner/index.html?kestrel=true");
  };
  frame.commands["OnMenuRunNativeAppGaleMenu"] = [f, ctl, deployFailed](wxCommandEvent&) {
    // Sent before the project is read and saved below.
    ctl->Message(f, IDECMessages::MSG_COMMIT);
    auto project = ctl->GetCurrent();
    const Json sample = project ? project->GetProperty("_sample") : Json();
    // Only a "_sample" property that is boolean true prevents the save; a missing value or one of
    // another type does not.
    if (f->settings->saveOnDeploy && project && !(sample.is_boolean() && sample.get<bool>()))
      f->projectCommands->SaveProject();
    // The window of the previous build is closed before the new build is submitted, and the
    // pointer to it is cleared.
    CloseBuildStatus();
    f->_bs = nullptr;
    try {
      GaleBuilderDeploy(*ctl);
    } catch (const DeployError& e) {
      deployFailed(e);
    }
    // Also reached after a DeployError, which is reported and handled above.
    ctl->Message(f, IDECMessages::MSG_REFRESH);
  };
  frame.commands["OnMenuRunGaleBuilderStatusMenu"] = [f, ctl](wxCommandEvent&) {
    f->_bs = ShowBuildStatus(f, *ctl);
    ctl->Message(f, IDECMessages::MSG_REFRESH);
  };
  frame.commands["OnViewGaleBuilderStatus"] = [f, ctl](wxCommandEvent&) {
    OnViewGaleBuilderStatus(f, *ctl);
    // The handler may have replaced the window or left none, so the pointer is read again.
    f->_bs = CurrentBuildStatus();
  };
  frame.OnGaleBuilder = [f, ctl](wxThreadEvent& e) {
    OnGaleBuilder(f, *ctl, e);
    f->_bs = CurrentBuildStatus();
  };
  // The status window is held weakly: a replaced one is gone.
  frame.projectCommands->closeBuildStatus = [f] {
    CloseBuildStatus();
    f->_bs = nullptr;
  };
}

}  // namespace kestrel
