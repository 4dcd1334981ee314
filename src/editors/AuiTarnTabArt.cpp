/*
 * Draws flat notebook tabs on top of wxWidgets' generic tab art, which still does the measuring.
 * The constructor sets the fonts, colours and pictures that both the base class and DrawTab read.
 * SetSizingInfo adds 3 pixels to the shared tab height and DrawTab takes them off again, so the
 * two numbers must change together.
 */
#include "editors/AuiTarnTabArt.h"

#include <algorithm>
#include <cmath>

#include <wx/aui/auibook.h>
#include <wx/dc.h>
#include <wx/renderer.h>

#include "base/TarnBuild.h"
#include "editors/EditorImages.h"

namespace kestrel {

const wxColour AuiTarnTabArt::ACTIVE(247, 248, 249);
const wxColour AuiTarnTabArt::INACTIVE(238, 238, 238);

namespace {

wxFont TabFont() {
  if constexpr (TarnBuild::MAC) return wxFont(13, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT);
  return wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

// Rounds downwards for negative values as well, where a plain cast would turn -0.5 into 0.
int Floor(double v) { return static_cast<int>(std::floor(v)); }

}  // namespace

AuiTarnTabArt::AuiTarnTabArt() : inactiveColour_(INACTIVE) {
  // One font serves normal, selected and measuring use, so a tab's text keeps its measured width
  // when it becomes active.
  const wxFont font = TabFont();
  SetNormalFont(font);
  SetSelectedFont(font);
  SetMeasuringFont(font);
  SetActiveColour(ACTIVE);
  close_ = InstalledImage("close10.png");
  hover_ = InstalledImage("close10-hover.png");
  pressed_ = InstalledImage("close10-pressed.png");
  // The default art measures and draws its own buttons with these.
  m_activeCloseBmp = close_;
  m_disabledCloseBmp = InstalledImage("close10-disabled.png");
}

// The copy carries over fonts, colours and pictures without loading the images again; the caller
// owns it.
wxAuiTabArt* AuiTarnTabArt::Clone() { return new AuiTarnTabArt(*this); }

int AuiTarnTabArt::GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages,
                                      const wxSize& requiredBmpSize) {
  return wxAuiGenericTabArt::GetBestTabCtrlSize(wnd, pages, requiredBmpSize) + 6;
}

void AuiTarnTabArt::SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow* wnd) {
  wxAuiGenericTabArt::SetSizingInfo(tabCtrlSize, tabCount, wnd);
  m_tabCtrlHeight += 3;
}

// No indent, so the first tab starts at the left edge of the strip.
int AuiTarnTabArt::GetIndentSize() { return 0; }

wxString AuiTarnTabArt::ChopText(wxDC& dc, const wxString& text, int maxWidth) {
  if (dc.GetTextExtent(text).x <= maxWidth) return text;
  // Tries ever longer starts and keeps the last that fits with the dots: if five letters of
  // "Settings" fit and six do not, the result is "Setti...". When not even one letter fits, the
  // result is "..." alone, which may itself exceed `maxWidth`.
  std::size_t good = 0;
  for (std::size_t i = 0; i < text.length(); ++i) {
    if (dc.GetTextExtent(text.Left(i) + "...").x > maxWidth) break;
    good = i;
  }
  return text.Left(good) + "...";
}

void AuiTarnTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& rect,
                            int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) {
  const int h = m_tabCtrlHeight - 3;
  int extent = 0;
  const int w = GetTabSize(dc, wnd, page.caption, page.bitmap, page.active, closeButtonState, &extent).x;
  const int x = rect.x;
  // Tabs are aligned to the bottom of `rect`, so spare height stays above them.
  const int y = rect.y + rect.height - h;

  dc.SetFont(page.active ? m_selectedFont : m_normalFont);
  // An empty caption is measured as "Xj" to keep a normal line height for the vertical centring.
  const wxSize text = dc.GetTextExtent(page.caption.empty() ? wxString("Xj") : page.caption);
  const int th = text.y;

  // The extra pixel of width admits the outline's right edge at x + w. A tab wider than the space
  // left in `rect` is cut off there.
  dc.SetClippingRegion(x, y, std::min(w, rect.x + rect.width - x) + 1, h - 3);

  // Two flat bands, no gradient.
  const int r = (h - 3) / 2 - 1;
  const wxColour& fill = page.active ? m_activeColour : inactiveColour_;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(fill));
  dc.DrawRectangle(x + 3, y + 2, w - 4, r);
  dc.DrawRectangle(x + 3, y + 1 + r, w - 4, r);

  const wxPoint outline[] = {{x, y + h - 4}, {x, y + 2},     {x + 2, y},
                             {x + w - 2, y}, {x + w, y + 2}, {x + w, y + h - 4}};
  dc.SetPen(m_borderPen);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawPolygon(WXSIZEOF(outline), outline);
  if (page.active) {
    // Opens the tab onto the page.
    dc.SetPen(m_baseColourPen);
    // Paints over the outline's bottom edge, so this must follow the polygon; starting at x + 1
    // keeps the left side line whole.
    dc.DrawLine(x + 1, y + h - 4, x + w, y + h - 4);
  }

  int textX = x + 8;
  wxRect imageRect;
  if (page.bitmap.IsOk()) {
    const wxBitmap image = page.bitmap.GetBitmapFor(wnd);
    const int ih = image.GetScaledHeight(), iw = image.GetScaledWidth();
    // Centred with fractions kept until the end: h = 27 and a 16 pixel image give 2 + 10.5 - 8 =
    // 4.5, so the image starts at y + 4.
    imageRect = wxRect(x + 8, Floor(y + 2 + (h - 6) / 2.0 - ih / 2.0), iw, ih);
    dc.DrawBitmap(image, imageRect.x, imageRect.y, true);
    textX = x + 8 + iw + 3;
  }

  const bool closeShown = closeButtonState != wxAUI_BUTTON_STATE_HIDDEN;
  const int cw = closeShown ? close_.GetScaledWidth() : 0;
  // The caption gets what the image and close button leave: a tab 100 wide with no image and a 10
  // pixel button has 100 - 8 - 10 = 82.
  const wxString caption = ChopText(dc, page.caption, w - (textX - x) - cw);
  const int textY = Floor(y + 2 + (h - 6) / 2.0 - th / 2.0 - 1);
  dc.SetTextForeground(*wxBLACK);
  dc.DrawText(caption, textX, textY);

  // The focus frame needs the tab control itself to hold the focus, not a window inside the page.
  if (page.active && wnd && wnd->FindFocus() == wnd) {
    wxRect focus = caption.empty() ? imageRect : wxRect(textX, textY, text.x, th);
    if (imageRect.width && !caption.empty()) focus.Union(imageRect);
    focus.Inflate(2, 2);
    wxRendererNative::Get().DrawFocusRect(wnd, dc, focus, 0);
  }

  wxRect button;
  if (closeShown) {
    const wxBitmap& image = closeButtonState == wxAUI_BUTTON_STATE_PRESSED ? pressed_
                            : closeButtonState == wxAUI_BUTTON_STATE_HOVER ? hover_
                                                                           : close_;
    const int bh = image.GetScaledHeight();
    button = wxRect(x + w - cw - 1, Floor(y + (h - bh) / 2.0), cw, h);
    // A pressed button's picture moves one pixel right and down, while the reported rectangle
    // stays put.
    const int shift = closeButtonState == wxAUI_BUTTON_STATE_PRESSED ? 1 : 0;
    dc.DrawBitmap(image, button.x + shift, button.y + shift, true);
  }

  dc.DestroyClippingRegion();
  *outTabRect = wxRect(x, y, w, h);
  *outButtonRect = button;
  *xExtent = extent;
}

}  // namespace kestrel
