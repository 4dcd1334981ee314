// Helpers of the GUI tests. The wx test main creates the application (see
// CreateTestApp), sends toolkit log messages to stderr and answers every modal
// dialog from a queue, recording what was shown.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

class wxApp;
class wxDialog;
class wxWindow;

namespace kestrel::test {

// The application object of the test run; a test executable may define its
// own to replace the default plain wxApp.
wxApp* CreateTestApp();

struct ShownDialog {
  std::string kind;  // "message", "file", "dir" or "dialog"
  std::string caption;
  std::string text;       // the message (a ClipboardMessageDialog's text box)
  bool answered = false;  // false: the queue was empty and the default answer given
  long style = 0;         // a message box's style (its buttons, wxNO_DEFAULT)
  // A message box's drawn picture: "question", "error", "warning",
  // "information", or empty when it draws none.
  std::string icon;
};

struct ModalAnswer {
  int id;            // wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL ...
  std::string path;  // for file and folder dialogs: the chosen path
  // When set, the dialog is really shown and this runs inside its modal
  // run; it ends the run itself (EndModal).
  std::function<void(wxDialog*)> live;
};

// The queue of answers and the record of dialogs shown; reset by each test.
class ModalAnswers {
 public:
  static ModalAnswers& Get();
  void Push(int id, std::string path = {}) { answers_.push_back({id, std::move(path), {}}); }
  // The next modal dialog is shown on the screen and `live` runs in its run.
  void PushLive(std::function<void(wxDialog*)> live) { answers_.push_back({wxID_NONE, {}, std::move(live)}); }
  void Clear() {
    answers_.clear();
    shown.clear();
  }
  bool Pop(ModalAnswer& out);
  std::vector<ShownDialog> shown;

 private:
  std::deque<ModalAnswer> answers_;
};

// Lets the event loop handle what is pending (events, idle, paint).
void PumpEvents(int rounds = 3);
// Pumps until `done` answers true, at most `limitMs` milliseconds: a bound
// that only ends a hung run (focus and window-manager events arrive late on a
// loaded machine). Answers `done()`.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 60000);
// Waits until the window is mapped and the window manager has stopped moving
// it; answers where it stands on the screen.
wxRect SettledRect(wxWindow* w);
// A press at `from` (client coordinates of `w`), eight moves on to
// `from + by` and a release, each handled before the next; it waits out the
// double-click time of an earlier click first.
void DragBy(wxWindow* w, wxPoint from, wxPoint by);
// What the screen shows in a rectangle, read as it is (nothing repainted first).
wxBitmap ReadScreen(const wxRect& screen);
// Keeps a picture of the screen under `window` (its menu bar included) as
// build/screenshots/<name>.png, for review; repaints it first so that no
// window closed earlier shows through. Answers the picture.
wxImage SaveScreenShot(wxWindow* window, const std::string& name);
// The same for a rectangle of the screen (windows of another program), read as it is.
wxImage SaveScreenArea(const wxRect& screen, const std::string& name);

// A picture of the installation by its path below it ("toolbox/Form.png");
// not IsOk() when it is missing.
wxImage InstalledPicture(const std::string& relative);
// Same size, colours and transparency, as the two bitmaps hold them.
bool SamePicture(const wxBitmap& a, const wxBitmap& b);
// The colour pixel (x, y) of `picture` gives when drawn over `ground`.
wxColour Over(const wxImage& picture, int x, int y, const wxColour& ground);
// Whether the whole of `picture`, drawn over `ground`, shows at `at` of `shot`,
// each colour channel within `tolerance`.
bool Shows(const wxImage& shot, wxPoint at, const wxImage& picture, const wxColour& ground, int tolerance);

}  // namespace kestrel::test
