#include "dialogs/UpdateDialog.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/base/TarnBuild.h"
#include "dialogs/UpdateCheck.h"

namespace kestrel {

UpdateDialog::UpdateDialog(wxWindow* parent, const std::string& updateServer)
    : wxDialog(parent, wxID_ANY, _("Check for Updates")) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto add = [&](const wxString& text) { sizer->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL, 10); };
  try {
    VersionInfo info = new_version_available(updateServer);
    add(info.newer ? wxString::Format(_("A new version (%s) is available."), wxString::FromUTF8(info.version))
                   : _("You have the latest version."));
    add(wxString::Format(_("Installed version: %s"), TarnBuild::VERSION));
    if (info.newer) {
      for (const auto& link : {info.windows, info.macos})
        if (!link.empty())
          sizer->Add(new wxHyperlinkCtrl(this, wxID_ANY, wxString::FromUTF8(link), wxString::FromUTF8(link)), 0,
                     wxLEFT | wxRIGHT | wxBOTTOM, 10);
    }
  } catch (const VersionError& e) {
    add(wxString::FromUTF8(e.what()));
    add(wxString::Format(_("Installed version: %s"), TarnBuild::VERSION));
  }
  sizer->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(sizer);
  CentreOnScreen();
}

}  // namespace kestrel
