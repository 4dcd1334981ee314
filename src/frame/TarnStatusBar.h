// The status bar of the main window: a plain panel with three text fields
// (progress, deploy location, the selected widget's position), docked as a
// fixed pane at the bottom.
#pragma once
#include <array>
#include <string>

#include <wx/panel.h>

class wxStaticText;

namespace kestrel {

class TarnStatusBar : public wxPanel {
 public:
  static constexpr int FIELDS = 3;
  static constexpr int HEIGHT = 25;
  static constexpr int POSITION_WIDTH = 100;  // field 2

  explicit TarnStatusBar(wxWindow* parent);
  // The text as it is, an "&" included.
  void SetField(int field, const std::string& text);
  std::string Field(int field) const;

  std::array<wxStaticText*, FIELDS> texts{};
};

}  // namespace kestrel
