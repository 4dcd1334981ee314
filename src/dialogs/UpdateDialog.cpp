/*
 * Runs the update check while the dialog is being constructed, then renders the outcome as one
 * HTML page. Success fills the verdict, both download addresses and the version label; a
 * VersionError leaves those addresses empty and changes only the message. Links are filtered
 * twice, by Link when the page is written and by RouteLinks when one is clicked.
 */
#include "dialogs/UpdateDialog.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/TarnBuild.h"
#include "core/config/EmptySetting.h"
#include "core/controller/BusyCursor.h"
#include "net/Text.h"
#include "net/UpdateCheck.h"

namespace kestrel {

namespace {
// Translates to UTF-8, the encoding in which the page is assembled before SetPage converts it
// back.
std::string Tr(const char* text) { return wxGetTranslation(text).utf8_string(); }

// A link only to an address that may leave the program; else its plain label.
std::string Link(const std::string& address, const std::string& label) {
  if (!IsOpenableLink(address)) return HtmlEscape(label);
  return "<a href=\"" + HtmlEscape(address) + "\">" + HtmlEscape(label) + "</a>";
}
}  // namespace

UpdateDialog::UpdateDialog(wxWindow* parent, const std::string& updateServer, const std::string& helpWiki,
                           long timeoutSeconds)
    : wxDialog(parent, wxID_ANY, _("Check for Updates")) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  AddProductHeader(this, sizer);
  version_label = new wxStaticText(this, wxID_ANY, "");
  sizer->Add(version_label, 0, wxLEFT | wxRIGHT | wxBOTTOM, 20);
  html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(600, 300), wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN);
  sizer->Add(html, 0, wxLEFT | wxRIGHT, 20);
  sizer->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 15);
  // Passes the member's address, not a copy, so an opener assigned after construction is the one
  // used.
  RouteLinks(html, &openBrowser);

  std::string message, windows, macos;
  bool checked = false;
  try {
    // Joins the failure path below without sending a request.
    if (updateServer.empty()) throw VersionError("no update server");
    // The call blocks until a reply or failure, so the dialog cannot be shown before the check has
    // ended.
    VersionInfo info =
        busy_cursor([&] { return new_version_available(updateServer, timeoutSeconds); });
    checked = true;
    message = info.newer ? Tr("Your version is out of date.") : Tr("No update needed.");
    windows = info.windows;
    macos = info.macos;
    version_label->SetLabel(wxString::Format(_("Current version is %s"), wxString::FromUTF8(info.version.text())));
  } catch (const VersionError&) {
    message = updateServer.empty() ? Tr("No update server is set.") : Tr("Unable to determine current version.");
  }

  std::string wiki;
  // Only a completed check gets a release notes address; "wiki//" becomes "wiki/Version_9".
  // Otherwise Link receives an empty address.
  if (checked && !helpWiki.empty()) {
    wiki = helpWiki;
    while (!wiki.empty() && wiki.back() == '/') wiki.pop_back();
    wiki += "/Version_9";
  }
  page = "<html><head><title>Latest Version Info</title></head><body><h3>" + HtmlEscape(Tr("You are using")) + " " +
         HtmlEscape(TarnBuild::VERSION) + ". " + HtmlEscape(message) + "</h3>" +
         (updateServer.empty() ? "<p>" + HtmlEscape(EmptySettingText("updateServer")) + "</p>" : std::string()) + "<ul><li>" +
         Link(windows, Tr("Download for") + " Windows") + "</li><li>" + Link(macos, Tr("Download for") + " Mac") +
         "</li></ul><br><br><p>" + HtmlEscape(Tr("Please visit the")) + " " + Link(wiki, "Tarn/Kestrel Wiki") + " " +
         HtmlEscape(Tr("for the current release notes.")) + "</p></body></html>";
  html->SetPage(wxString::FromUTF8(page));

  // Fitting comes after the label has its final text, and centring after fitting, because each
  // depends on the size set before it.
  SetSizerAndFit(sizer);
  CentreOnParent();
}

}  // namespace kestrel
