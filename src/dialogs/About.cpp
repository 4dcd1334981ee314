/*
 * Builds the about box and serves its two log buttons: one opens the log folder through
 * openBrowser, the other shows the latest log as text. Both use the folder path worked out in the
 * constructor, and the log is read anew at each click.
 */
#include "dialogs/About.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/TarnBuild.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "net/Text.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {
const char* LEGAL_NOTICE =
    "Tarn/Kestrel is copyright Tarnsoft. All rights reserved.\n\n"
    "This program is licensed, not sold, to you under the terms you accepted when you installed it. "
    "You may use it to build and publish your own applications; you may not copy, resell or "
    "redistribute the program itself except as those terms allow.\n\n"
    "The program includes open-source components, each under its own licence; their notices are "
    "in ThirdPartyNotices.txt in the program's folder.\n\n"
    "The program is provided as it is, without warranty of any kind, to the extent the law allows.";
}  // namespace

std::string LatestLogText(const std::string& logsDir) {
  fs::path file = fs::path(logsDir) / "kestrel-latest.log";
  std::ifstream in(file, std::ios::binary);
  // A log that cannot be opened gives this text; one that exists but is empty gives an empty
  // string.
  if (!in) return "No log data available.";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return DecodeUtf8Lenient(bytes.str());
}

About::About(wxWindow* parent, const std::string& appDataDir)
    : wxDialog(parent, wxID_ANY, _("About Tarn/Kestrel")), logs_((fs::path(appDataDir) / "Logs").string()) {
  // Controls are created with the dialog as parent, so wxWidgets destroys them with it.
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  AddProductHeader(this, sizer);
  sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(TarnBuild::BUILD())), 0, wxLEFT | wxRIGHT, 20);
  auto* notice =
      new wxTextCtrl(this, wxID_ANY, LEGAL_NOTICE, wxDefaultPosition, wxSize(500, 175), wxTE_MULTILINE | wxTE_READONLY);
  if (TarnBuild::MAC) notice->Disable();
  sizer->Add(notice, 0, wxALL, 20);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, ID_OPEN_LOG_FOLDER, _("Open Log Folder")));
  buttons->AddSpacer(10);
  buttons->Add(new wxButton(this, ID_VIEW_LOG, _("View Log")));
  buttons->AddSpacer(10);
  // Needs no handler here: wxDialog itself closes on wxID_OK.
  auto* ok = new wxButton(this, wxID_OK, _("Continue"));
  ok->SetDefault();
  buttons->Add(ok);
  sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 20);

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpenLogFolder(); }, ID_OPEN_LOG_FOLDER);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnViewLog(); }, ID_VIEW_LOG);
  // The size comes from the children, so this follows the last addition, and centring follows the
  // final size.
  SetSizerAndFit(sizer);
  CentreOnParent();
}

void About::OnOpenLogFolder() {
  // With openBrowser empty the button does nothing.
  if (openBrowser) openBrowser(FileUrl(logs_));
}

void About::OnViewLog() {
  ClipboardMessageDialog dialog(this, wxString::FromUTF8(LatestLogText(logs_)), "Kestrel Log");
  dialog.CentreOnParent();
  // Blocks until the dialog is closed, which is why it can live on the stack.
  dialog.ShowModal();
}

}  // namespace kestrel
