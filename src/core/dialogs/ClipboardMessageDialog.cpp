/*
 * Builds a resizable dialog around a read-only text box and one default button. The button has the
 * id wxID_OK, and its handler copies the text and then skips the event, so one click both copies
 * and closes.
 */
#include "core/dialogs/ClipboardMessageDialog.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"

namespace kestrel {

ClipboardMessageDialog::ClipboardMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, wxID_ANY, caption, pos, size, style) {
  // A position given by the caller is kept; only the default one leads to centring.
  if (pos == wxDefaultPosition) CentreOnScreen(wxBOTH);

  text = new wxTextCtrl(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
  text->SetFont(wxFont(wxFontInfo(TarnBuild::MAC ? 12 : 10).Family(wxFONTFAMILY_TELETYPE).FaceName("monospace")));

  auto* button = new wxButton(this, wxID_OK, _("Copy to Clipboard"));
  button->SetDefault();
  button->Bind(wxEVT_BUTTON, &ClipboardMessageDialog::copy_to_clipboard, this);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer();
  row->Add(button, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  row->AddStretchSpacer();

  auto* column = new wxBoxSizer(wxVERTICAL);
  // Proportion 1 gives the text box all extra height when the dialog is resized, while the button
  // row keeps its own.
  column->Add(text, 1, wxEXPAND | wxALL, 20);
  column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizer(column);
  Layout();
}

void ClipboardMessageDialog::copy_to_clipboard(wxCommandEvent& event) {
  if (wxTheClipboard->Open()) {
    // The clipboard takes ownership of the data object, so it is not deleted here. Open and Close
    // must stay paired.
    wxTheClipboard->SetData(new wxTextDataObject(text->GetValue()));
    wxTheClipboard->Flush();  // the text stays available after the dialog is gone
    wxTheClipboard->Close();
  } else {
    log::GetLogger("ClipboardMessageDialog").Warning("Could not open the clipboard");
  }
  event.Skip();  // the dialog's own OK handling ends the modal run or hides it
}

}  // namespace kestrel
