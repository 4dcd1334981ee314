// Menus opened by real input: Debian's openbox on the test program's own
// display (GTK menus open from synthetic input only under a window manager),
// and the few toolkit calls that tell where an open menu's popup and items are,
// and what GTK itself draws in a widget.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/gdicmn.h>

class wxMenu;
class wxMenuItem;
class wxWindow;

namespace kestrel {
class ChildProcess;
}

namespace kestrel::test {

// Register once per test program:
//   ::testing::AddGlobalTestEnvironment(new WindowManager)
// `up` tells whether openbox came up (a machine without it skips).
class WindowManager : public ::testing::Environment {
 public:
  WindowManager();
  ~WindowManager() override;
  void SetUp() override;
  void TearDown() override;
  static inline bool up = false;

 private:
  std::unique_ptr<ChildProcess> wm_;
};

class GtkMenus {
 public:
  GtkMenus();
  bool ok() const;
  bool IsOpen(wxMenu* menu) const;
  // The open popup on the screen.
  wxRect PopupRect(wxMenu* menu) const;
  // An item within its popup.
  wxRect ItemRect(wxMenu* menu, wxMenuItem* item) const;
  // A menu's title in the menu bar, on the screen.
  wxRect TitleRect(wxMenu* menu) const;

  // Real input: a click on the menu's title, or Alt and its letter.
  void OpenByClick(wxMenu* menu) const;
  static void OpenByAlt(char letter);
  // A click on an item of the open popup.
  void ClickItem(wxMenu* menu, wxMenuItem* item) const;
  // Escape, until the popup is gone.
  void Close(wxMenu* menu) const;
  // Opens `menu` with Alt and `letter` and clicks `item`; false when the
  // popup did not open, or did not close after the click.
  bool Choose(wxMenu* menu, char letter, wxMenuItem* item) const;

 private:
  using Widget = void*;
  Widget Popup(wxMenu* menu) const;
  Widget (*toplevel_)(Widget);
  int (*mapped_)(Widget);
  int (*height_)(Widget);
  int (*width_)(Widget);
  int (*translate_)(Widget, Widget, int, int, int*, int*);
  void* (*window_)(Widget);
  int (*origin_)(void*, int*, int*);
  void (*allocation_)(Widget, int*);  // GtkAllocation: x, y, width, height
};

// The texts of the visible GTK labels inside a window's own widget. A stock
// button's label is drawn by GTK from its own catalogue, not from the text the
// toolkit keeps for the button.
std::vector<std::string> DrawnLabels(wxWindow* window);

}  // namespace kestrel::test
