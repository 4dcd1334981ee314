/*
 * Gives the docking frame a fixed grey palette, its own caption font and sizes, a close picture
 * and a border built from plain strips. The constructor sets all of it once, while the colours
 * have a step of their own because they must be put back whenever the base class recomputes them
 * from the system. DrawBorder reads colour and width back from the art's settings, so a later
 * change to either shows at the next paint.
 */
#include "frame/AuiTarnDockArt.h"

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/filename.h>

#include "base/TarnLog.h"

namespace kestrel {

namespace {
const wxColour kBase(152, 155, 163);
const wxColour kBorder(163, 163, 163);
const wxColour kSash(183, 183, 183);
const wxColour kWhite(255, 255, 255);
}  // namespace

AuiTarnDockArt::AuiTarnDockArt(const wxString& closeImage) {
  ApplyColours();
#ifdef __WXMAC__
  SetFont(wxAUI_DOCKART_CAPTION_FONT, wxFont(15, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT, false));
#else
  SetFont(wxAUI_DOCKART_CAPTION_FONT, wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
#endif
  SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, wxAUI_GRADIENT_NONE);
  SetMetric(wxAUI_DOCKART_CAPTION_SIZE, 26);
  SetMetric(wxAUI_DOCKART_SASH_SIZE, 4);

  wxBitmap close;
  if (wxFileName::FileExists(closeImage)) close = wxBitmap(closeImage, wxBITMAP_TYPE_PNG);
  // A missing file and one that cannot be decoded both leave the bitmap invalid, so this one test
  // covers both.
  if (!close.IsOk()) {
    log::GetLogger("MainFrame").Warning("Missing image " + closeImage.utf8_string() + "; using the stock close image");
    close = wxArtProvider::GetBitmap(wxART_CLOSE, wxART_MENU, wxSize(16, 16));
  }
  m_activeCloseBitmap = wxBitmapBundle(close);
  m_inactiveCloseBitmap = wxBitmapBundle(close);
}

void AuiTarnDockArt::ApplyColours() {
  // No base-colour setter in this toolkit version: every colour is set itself.
  m_baseColour = kBase;
  SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, kBase);
  SetColour(wxAUI_DOCKART_BORDER_COLOUR, kBorder);
  SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, kBase);
  SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, kBase);
  SetColour(wxAUI_DOCKART_SASH_COLOUR, kSash);
  SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, kWhite);
  SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, kWhite);
}

void AuiTarnDockArt::UpdateColoursFromSystem() {
  // The base class fills in system colours, so ours must follow; in the other order the greys
  // would be lost.
  wxAuiDefaultDockArt::UpdateColoursFromSystem();
  ApplyColours();
}

void AuiTarnDockArt::DrawBorder(wxDC& dc, wxWindow*, const wxRect& rect, wxAuiPaneInfo&) {
  // Each ring as four one-pixel strips: crisp on every device context.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(GetColour(wxAUI_DOCKART_BORDER_COLOUR)));
  wxRect r = rect;
  // Each ring lies one pixel inside the last. The size test ends the loop early on tiny panes:
  // with a border of 5, a rectangle 3 wide gets rings of width 3 and 1, then stops at 0.
  for (int i = 0; i < GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE) && r.width > 0 && r.height > 0; ++i) {
    dc.DrawRectangle(r.x, r.y, r.width, 1);
    dc.DrawRectangle(r.x, r.GetBottom(), r.width, 1);
    dc.DrawRectangle(r.x, r.y, 1, r.height);
    dc.DrawRectangle(r.GetRight(), r.y, 1, r.height);
    r.Deflate(1);
  }
}

}  // namespace kestrel
