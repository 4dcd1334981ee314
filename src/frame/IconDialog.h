// The "Icon Chooser": a modal dialog showing every icon of a set as a
// borderless button with its picture, five to a row; pressing one chooses it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/scrolwin.h>

class wxButton;

namespace kestrel {

class IconPanel : public wxScrolledWindow {
 public:
  static constexpr int COLUMNS = 5;
  IconPanel(wxWindow* parent, const std::vector<std::string>& icons);
  // The buttons in the order of the names; each carries its name as its
  // window name.
  const std::vector<wxButton*>& buttons() const { return buttons_; }

 private:
  std::vector<wxButton*> buttons_;
};

class IconDialog : public wxDialog {
 public:
  IconDialog(wxWindow* parent, const std::vector<std::string>& icons);

  // The chosen icon name; nothing until a button is pressed.
  std::optional<std::string> selection;
  IconPanel* panel() const { return panel_; }

  // The picture of an icon name: "<name>-black.png" in the installation's
  // "images" folder; nothing for a name that would leave that folder or
  // a missing file.
  static std::optional<std::string> PicturePath(const std::string& name);

 private:
  void OnIcon(wxCommandEvent& event);
  IconPanel* panel_;
};

}  // namespace kestrel
