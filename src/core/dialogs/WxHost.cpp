/*
 * Provides the model's message boxes, file dialog and translations with wxWidgets.
 * WxHost::MessageBox takes MB_ flags, which WxStyle converts, and gives ANSWER_ values;
 * RunMessageBox and ShowMessageBox take wx styles and give wx results. All of them show a
 * TitledMessageBox, whose content is laid out on construction, so its size is known before it is
 * shown.
 */
#include "core/dialogs/WxHost.h"

#include <algorithm>
#include <memory>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/translation.h>

namespace kestrel {

namespace {

class TitledMessageBox : public wxGenericMessageDialog {
 public:
  TitledMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
      : wxGenericMessageDialog(parent, text, caption, style) {
    // Creates the controls now instead of in ShowModal, so that callers can measure and move the
    // box first. The override of AddMessageDialogDetails below is reached because the object
    // already has this class inside its constructor body.
    DoCreateMsgdialog();
  }
  // Made in the constructor already.
  int ShowModal() override { return wxMessageDialogBase::ShowModal(); }

 protected:
  // Room for the caption in a bold title font, and for the title bar's icon
  // and buttons beside it.
  void AddMessageDialogDetails(wxSizer* sizer) override {
    const wxFont bold = GetFont().Bold();
    int width = 0, height = 0;
    GetTextExtent(GetCaption(), &width, &height, nullptr, nullptr, &bold);
    // An empty spacer of zero height that only forces a width: a caption 200 wide and 16 high asks
    // for 200 + 96 = 296 pixels.
    sizer->Add(width + 6 * height, 0);
  }
};

long WxStyle(int style) {
  long wx = 0;
  // Compares against the whole mask, so having just some of its bits does not count as yes/no.
  // Without a full match the box gets an OK button.
  if ((style & MB_YES_NO) == MB_YES_NO)
    wx |= wxYES_NO;
  else
    wx |= wxOK;
  if (style & MB_CANCEL) wx |= wxCANCEL;
  if (style & MB_NO_DEFAULT) wx |= wxNO_DEFAULT;
  // Only one icon is passed on; if several flags are set, the first match in this order wins.
  if (style & MB_ICON_ERROR)
    wx |= wxICON_ERROR;
  else if (style & MB_ICON_WARNING)
    wx |= wxICON_WARNING;
  else if (style & MB_ICON_QUESTION)
    wx |= wxICON_QUESTION;
  else if (style & MB_ICON_INFORMATION)
    wx |= wxICON_INFORMATION;
  return wx | wxCENTRE;
}

}  // namespace

wxDialog* NewMessageBox(wxWindow* parent, const std::string& text, const std::string& caption, int style) {
  return new TitledMessageBox(parent, wxString::FromUTF8(text), wxString::FromUTF8(caption), WxStyle(style));
}

int RunMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
  TitledMessageBox box(parent, text, caption, style);
  // The toolkit centres a box on its parent's frame; a panel's box stands
  // over the panel. Its corner stays on the screen.
  if (parent && !parent->IsTopLevel()) {
    wxRect place = box.GetRect().CentreIn(parent->GetScreenRect());
    const int display = wxDisplay::GetFromWindow(parent);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
    // On an area from 0 to 1919, a box 400 wide wanted at 1700 moves to 1519, and one wanted at
    // -50 moves to 0. The outer max wins if the box is wider than the area, which keeps its left
    // edge visible.
    place.x = std::max(area.x, std::min(place.x, area.GetRight() - place.width));
    place.y = std::max(area.y, std::min(place.y, area.GetBottom() - place.height));
    box.Move(place.GetPosition());
  }
  return box.ShowModal();
}

int ShowMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
  switch (RunMessageBox(parent, text, caption, style)) {
    case wxID_YES:
      return wxYES;
    case wxID_NO:
      return wxNO;
    case wxID_CANCEL:
      return wxCANCEL;
    // Any id other than the three above counts as OK.
    default:
      return wxOK;
  }
}

int WxHost::MessageBox(const std::string& text, const std::string& caption, int style) {
  // The box is on the heap and owned here, so it is deleted on each return.
  std::unique_ptr<wxDialog> box(NewMessageBox(parent_, text, caption, style));
  switch (box->ShowModal()) {
    case wxID_YES:
      return ANSWER_YES;
    case wxID_NO:
      return ANSWER_NO;
    case wxID_CANCEL:
      return ANSWER_CANCEL;
    default:
      return ANSWER_OK;
  }
}

std::optional<std::string> WxHost::SaveFileDialog(const SaveRequest& r) {
  long style = wxFD_SAVE | (r.confirmOverwrite ? wxFD_OVERWRITE_PROMPT : 0);
  wxFileDialog dlg(parent_, wxString::FromUTF8(r.message), wxString::FromUTF8(r.folder),
                   wxString::FromUTF8(r.defaultName), wxString::FromUTF8(r.wildcard), style);
  // Cancelling gives nullopt. The overwrite question, if requested, is asked by the dialog itself
  // before it returns.
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return dlg.GetPath().utf8_string();
}

namespace {
// wxGetTranslation returns the text itself when the catalogue has no entry, so untranslated
// messages still appear.
std::string WxTranslate(const std::string& text) { return wxGetTranslation(wxString::FromUTF8(text)).utf8_string(); }
}  // namespace

void InstallWxTranslator() { SetTranslator(&WxTranslate); }

}  // namespace kestrel
