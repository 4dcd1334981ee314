#include "core/dialogs/WxHost.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

namespace kestrel {

int WxHost::MessageBox(const std::string& text, const std::string& caption, int style) {
  long wx = 0;
  if ((style & MB_YES_NO) == MB_YES_NO) wx |= wxYES_NO;
  else wx |= wxOK;
  if (style & MB_CANCEL) wx |= wxCANCEL;
  if (style & MB_ICON_ERROR) wx |= wxICON_ERROR;
  else if (style & MB_ICON_WARNING) wx |= wxICON_WARNING;
  else if (style & MB_ICON_QUESTION) wx |= wxICON_QUESTION;
  else if (style & MB_ICON_INFORMATION) wx |= wxICON_INFORMATION;
  switch (wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wx, parent_)) {
    case wxYES: return ANSWER_YES;
    case wxNO: return ANSWER_NO;
    case wxCANCEL: return ANSWER_CANCEL;
    default: return ANSWER_OK;
  }
}

std::optional<std::string> WxHost::SaveFileDialog(const SaveRequest& r) {
  long style = wxFD_SAVE | (r.confirmOverwrite ? wxFD_OVERWRITE_PROMPT : 0);
  wxFileDialog dlg(parent_, wxString::FromUTF8(r.message), wxString::FromUTF8(r.folder),
                   wxString::FromUTF8(r.defaultName), wxString::FromUTF8(r.wildcard), style);
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return dlg.GetPath().utf8_string();
}

namespace {
std::string WxTranslate(const std::string& text) {
  return wxGetTranslation(wxString::FromUTF8(text)).utf8_string();
}
}  // namespace

void InstallWxTranslator() { SetTranslator(&WxTranslate); }

}  // namespace kestrel
