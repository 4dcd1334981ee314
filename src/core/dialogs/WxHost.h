// The GUI's IHost: the model's message boxes as real message boxes, and its
// texts translated through the installed catalogue.
#pragma once
#include <string>

#include <wx/defs.h>
#include <wx/string.h>

#include "model/host/Host.h"

class wxDialog;
class wxWindow;

namespace kestrel {

class WxHost : public IHost, public IFileDialogHost {
 public:
  explicit WxHost(wxWindow* parent = nullptr) : parent_(parent) {}
  int MessageBox(const std::string& text, const std::string& caption, int style) override;
  std::optional<std::string> SaveFileDialog(const SaveRequest& request) override;

 private:
  wxWindow* parent_;
};

// The box MessageBox shows, made and laid out but not yet shown (the caller
// owns it): the toolkit's generic message box, at least as wide as its title
// needs, since a window manager cuts a title longer than its window short.
wxDialog* NewMessageBox(wxWindow* parent, const std::string& text, const std::string& caption, int style);

// That box, modal and centred on `parent`, with the toolkit's message styles
// (GTK's own message box draws no icon): answers the button's id, wxID_YES ...
int RunMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);
// wxMessageBox's call in that box: answers wxYES, wxNO, wxOK or wxCANCEL.
int ShowMessageBox(const wxString& text, const wxString& caption, long style = wxOK | wxCENTRE,
                   wxWindow* parent = nullptr);

// Makes Translate() use the toolkit's translations (catalogue "kestrel").
void InstallWxTranslator();

}  // namespace kestrel
