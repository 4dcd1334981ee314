// What the window manager tells of another program's windows, and what a
// user asks of it through the title bar and the border.
#pragma once
#include <string>
#include <vector>

#include <wx/gdicmn.h>

namespace kestrel::test {

struct ShownWindow {
  unsigned long id = 0;
  std::string title;
  wxRect rect;  // the client area on the screen
  bool maximized = false;
};

class ScreenWindows {
 public:
  ScreenWindows();
  ~ScreenWindows();
  ScreenWindows(const ScreenWindows&) = delete;
  ScreenWindows& operator=(const ScreenWindows&) = delete;
  bool ok() const { return display_ != nullptr; }

  // The viewable managed windows of process `pid`, bottom to top.
  std::vector<ShownWindow> WindowsOf(int pid);
  unsigned long Active();
  void Maximize(unsigned long window, bool on);
  // Client position and size, as read back.
  void MoveResize(unsigned long window, const wxRect& r);

 private:
  void* display_;
};

}  // namespace kestrel::test
