// A long text shown read-only with a "Copy to Clipboard" button: logs, lint
// reports, generated code, child-process errors, the unexpected-error report.
#pragma once
#include <wx/dialog.h>

class wxTextCtrl;

namespace kestrel {

class ClipboardMessageDialog : public wxDialog {
 public:
  ClipboardMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
                         long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

  // The read-only text box; a keeper of a modeless dialog may replace its text.
  wxTextCtrl* text = nullptr;

  // The button's handler: copies the box's text as it is now, then closes.
  void copy_to_clipboard(wxCommandEvent& event);
};

}  // namespace kestrel
