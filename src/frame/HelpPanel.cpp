/*
 * Shows a title over an HTML description and decides what happens to clicked links. Text arrives
 * by a direct SetHelpText call or through Message, which finds the same method by name in the
 * handler table. A click goes to OnLink, which tests the address against the installation folder
 * and passes it on to openBrowser if allowed.
 */
#include "frame/HelpPanel.h"

#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "frame/PropertiesPanelRules.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("HelpPanel"); }
}  // namespace

HelpPanel::HelpPanel(wxWindow* parent, IDEController* controller)
    : IDEPanel(parent, controller, {}, {"TarnObject"}, wxSize(400, 400), "HelpPanel") {
  openBrowser = [](const std::string& url) { wxLaunchDefaultBrowser(wxString::FromUTF8(url)); };

  _label = new wxStaticText(this, wxID_ANY, wxEmptyString);
  _label->SetFont(_label->GetFont().Bold());
  _desc = new wxHtmlWindow(this, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(_label, 0, wxEXPAND | wxLEFT | wxTOP | wxRIGHT, 5);
  sizer->Add(_desc, 1, wxEXPAND | wxALL, 5);
  SetSizer(sizer);
  _desc->Bind(wxEVT_HTML_LINK_CLICKED, &HelpPanel::OnLink, this);

  handlers_.Add("SetHelpText", [this](const MessageArgs& a) -> Json {
    // Anything that is not a string becomes empty text, since get would throw on it.
    auto text = [](const Json& v) { return v.is_string() ? v.get<std::string>() : std::string(); };
    SetHelpText(text(a.Arg(0, "")), text(a.Arg(1, "")));
    return nullptr;
  });
}

void HelpPanel::SetHelpText(const std::string& label, const std::string& description) {
  // Plain text: a "&" in a title is not a mnemonic.
  _label->SetLabelText(wxString::FromUTF8(label));
  _desc->SetPage(wxString::FromUTF8(description));
  Layout();
}

// An unknown name and a handled "SetHelpText" both answer null, so the caller cannot tell them
// apart by the result.
Json HelpPanel::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  if (handlers_.Call(method, args, answer)) return answer;
  return nullptr;
}

void HelpPanel::OnLink(wxHtmlLinkEvent& event) {
  // Not skipped: the view never follows a link, its page stays.
  const std::string url = event.GetLinkInfo().GetHref().utf8_string();
  // A refused address is only logged; the user sees no message.
  if (!props::LinkMayOpen(url, TarnBuild::INSTALL_DIR())) {
    Log().Warning("Help link not opened: " + url);
    return;
  }
  // The function can be replaced from outside, and calling an empty one would throw.
  if (openBrowser) openBrowser(url);
}

}  // namespace kestrel
