#include "frame/TarnToolBar.h"

#include <algorithm>

#include <wx/sizer.h>

namespace kestrel {

TarnToolBar::TarnToolBar(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, HEIGHT)) {
  SetMinSize(wxSize(-1, HEIGHT));
  row_ = new wxBoxSizer(wxHORIZONTAL);
  row_->AddSpacer(5);
  SetSizer(row_);
}

void TarnToolBar::AddControl(wxWindow* control, int flags) { row_->Add(control, 0, wxALL | wxEXPAND | flags, 5); }

void TarnToolBar::AddSeparator() { row_->AddStretchSpacer(); }

bool TarnToolBar::Enable(bool enable) {
  for (wxSizerItem* item : row_->GetChildren())
    if (wxWindow* w = item->GetWindow()) w->Enable(enable);
  return true;
}

void TarnToolBar::Realize() {
  // Some toolkits draw a drop-down taller than 25 pixels: the row grows to
  // fit its tallest control rather than clip it.
  int tallest = 0;
  for (wxSizerItem* item : row_->GetChildren())
    if (wxWindow* w = item->GetWindow()) tallest = std::max(tallest, w->GetBestSize().y);
  SetMinSize(wxSize(-1, std::max(HEIGHT, tallest + 10)));
  Layout();
}

}  // namespace kestrel
