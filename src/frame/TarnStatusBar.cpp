/*
 * Lays out one row of labels and lets callers write and read them by index as UTF-8; an index out
 * of range is ignored or reads as empty.
 */
#include "frame/TarnStatusBar.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace kestrel {

TarnStatusBar::TarnStatusBar(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, HEIGHT)) {
  SetMinSize(wxSize(-1, HEIGHT));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  for (int i = 0; i < FIELDS; ++i) {
    const int width = i == 2 ? POSITION_WIDTH : -1;
    texts[i] = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(width, 19),
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    // Fields 0 and 1 share what field 2 and the borders leave: at 400 wide, 400 - 18 - 100 gives
    // them 141 each.
    texts[i]->SetMinSize(wxSize(i == 2 ? POSITION_WIDTH : 1, 19));
    row->Add(texts[i], i == 2 ? 0 : 1, wxALL, 3);
  }
  SetSizer(row);
}

void TarnStatusBar::SetField(int field, const std::string& text) {
  if (field < 0 || field >= FIELDS) return;
  texts[field]->SetLabelText(wxString::FromUTF8(text));
}

std::string TarnStatusBar::Field(int field) const {
  if (field < 0 || field >= FIELDS) return {};
  return texts[field]->GetLabelText().utf8_string();
}

}  // namespace kestrel
