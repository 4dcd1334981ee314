// The pop-up code editor: one long-text property of the objects selected in
// the property grid, edited in a code control in a modeless, stay-on-top,
// resizable dialog. OK and Apply write the text back through the controller;
// while it is open the dialog is one of the controller's views.
#pragma once
#include <functional>
#include <string>

#include <wx/dialog.h>

#include "core/controller/ControllerProtocol.h"

namespace kestrel {

class CodeEditorCtrl;

// What the property grid hands the editor when a row's button is pressed.
// The selection and the property's name are copies made then: a grid
// rebuild deletes the row, so the row is found again by name (giveBack).
struct CodeEditorRequest {
  wxWindow* grid = nullptr;  // the dialog's parent
  std::string caption;       // "{first id}.{label}"
  IDEController* controller = nullptr;
  std::string language;
  Selection selection;
  std::string real_name;
  // Enables the row again unless the grid has shown another selection.
  std::function<void()> giveBack;
};

class CodeEditorDialog : public wxDialog, public ControllerProtocol {
 public:
  explicit CodeEditorDialog(const CodeEditorRequest& request, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxSize(400, 300),
                            long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSTAY_ON_TOP);
  ~CodeEditorDialog() override;

  void do_pre_commit(const Selection& selection, const std::string& property, const Json& value) override;

  CodeEditorCtrl* control() const { return control_; }
  const CodeEditorRequest& request() const { return request_; }
  // The control's text with CR LF and lone CR turned into LF.
  std::string Text() const;

 private:
  void OnOK();
  void OnApply();
  // Leaves the broadcast list, gives the row and the shortcuts back, closes.
  void Closing();

  CodeEditorRequest request_;
  CodeEditorCtrl* control_ = nullptr;
  bool closed_ = false;
  ViewRegistration registration_;
};

}  // namespace kestrel
