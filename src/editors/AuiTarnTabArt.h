// The work panel's tab art: flat light tabs without gradient or bold
// captions, a larger caption on the active tab, a six-point outline and the
// installation's own close-button pictures.
#pragma once
#include <wx/aui/tabart.h>

namespace kestrel {

class AuiTarnTabArt : public wxAuiGenericTabArt {
 public:
  static const wxColour ACTIVE;
  static const wxColour INACTIVE;

  AuiTarnTabArt();
  // The notebook clones the art for every tab control.
  wxAuiTabArt* Clone() override;

  int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages, const wxSize& requiredBmpSize) override;
  void SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow* wnd = nullptr) override;
  int GetIndentSize() override;
  void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& rect, int closeButtonState,
               wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;

  // The caption cut to `maxWidth`: as it is when it fits, else its longest
  // start that fits with "..." after it.
  static wxString ChopText(wxDC& dc, const wxString& text, int maxWidth);

 private:
  wxColour inactiveColour_;
  wxBitmap close_, hover_, pressed_;
};

}  // namespace kestrel
