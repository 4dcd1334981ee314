/*
 * Sizes a caption-only dialog to its message and then centres it, in that order because centring
 * depends on the final size.
 */
#include "core/dialogs/PleaseWait.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace kestrel {

PleaseWait::PleaseWait(wxWindow* parent, const wxString& message)
    : wxDialog(parent, wxID_ANY, _("Please wait..."), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSTAY_ON_TOP) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, message), 0, wxALL, 20);
  SetSizerAndFit(sizer);
  if (parent)
    CentreOnParent();
  else
    Centre();
}

}  // namespace kestrel
