/*
 * Builds the header row for a window and supplies the link handling for HTML views.
 * AddProductHeader adds its row to the caller's sizer, with or without the logo. RouteLinks binds
 * a click handler that sorts each link into page anchor, address to open, or log entry. The opener
 * it calls is the caller's, and SystemBrowser supplies one that launches the default browser.
 */
#include "dialogs/ProductHeader.h"

#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <filesystem>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "net/Text.h"

namespace kestrel {

void AddProductHeader(wxWindow* parent, wxSizer* sizer) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  std::filesystem::path logo = std::filesystem::path(TarnBuild::INSTALL_DIR()) / "images" / "64.png";
  wxBitmap bitmap;
  // The existence test comes first, so LoadFile is not tried on a missing file; either failure
  // leaves the row with the text column alone.
  if (std::filesystem::exists(logo) && bitmap.LoadFile(wxString::FromUTF8(logo.string()), wxBITMAP_TYPE_PNG))
    row->Add(new wxStaticBitmap(parent, wxID_ANY, bitmap), 0, wxALL, 10);
  else
    log::GetLogger("Dialogs").Warning("No logo at " + logo.string());
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* name = new wxStaticText(parent, wxID_ANY, "Tarn/Kestrel");
  name->SetFont(wxFont(wxFontInfo(18).Bold()));
  column->Add(name, 0, wxALL, 5);
  column->Add(new wxStaticText(parent, wxID_ANY, _("The easiest way to make mobile and desktop apps.")), 0, wxALL, 5);
  row->Add(column, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  sizer->Add(row, 0, wxALL, 10);
}

BrowserOpener SystemBrowser() {
  return [](const std::string& address) { wxLaunchDefaultBrowser(wxString::FromUTF8(address)); };
}

// The handler keeps both pointers and reads `*open` at each click, so the opener must outlive the
// view, and replacing it later takes effect without binding again.
void RouteLinks(wxHtmlWindow* view, const BrowserOpener* open) {
  view->Bind(wxEVT_HTML_LINK_CLICKED, [view, open](wxHtmlLinkEvent& event) {
    std::string href = event.GetLinkInfo().GetHref().utf8_string();
    if (!href.empty() && href.front() == '#') {
      view->LoadPage(wxString::FromUTF8(href));  // an anchor of this page: only scrolls
    } else if (IsOpenableLink(href)) {
      if (*open) (*open)(href);
    } else {
      log::GetLogger("Dialogs").Info("Link not opened: " + href);
    }
    // Not skipped: the view itself never loads the link.
  });
}

}  // namespace kestrel
