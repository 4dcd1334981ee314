// The tool bar of the main window: a plain panel with one row of controls,
// docked as a fixed pane at the top.
#pragma once
#include <wx/panel.h>

class wxBoxSizer;

namespace kestrel {

class TarnToolBar : public wxPanel {
 public:
  static constexpr int HEIGHT = 35;

  explicit TarnToolBar(wxWindow* parent);
  // Appends the control with a 5-pixel border, stretched to the row's height.
  void AddControl(wxWindow* control, int flags = 0);
  // A stretch spacer: what follows sits at the right end.
  void AddSeparator();
  // Every control of the row; the panel itself stays enabled.
  bool Enable(bool enable = true) override;
  void Realize();

 private:
  wxBoxSizer* row_;
};

}  // namespace kestrel
