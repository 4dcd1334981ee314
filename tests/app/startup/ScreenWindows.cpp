/*
 * Reads another program's windows through the X server and asks the window manager to change them.
 * Reading goes through window properties: WindowsOf takes the managed windows listed on the root
 * window, picks those of one process and fills a ShownWindow for each. Changing goes through
 * client messages to the root window, which the window manager carries out in its own time, so a
 * caller has to poll for the result. The calls share the one display connection opened in the
 * constructor.
 */
#include "ScreenWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kestrel::test {

namespace {

Display* D(void* d) { return static_cast<Display*>(d); }

Atom AtomOf(Display* d, const char* name) { return XInternAtom(d, name, False); }

// Empty when the property is missing or has another type or format. Xlib hands out format 32 items
// as C longs, even where a long has 64 bits, hence the cast below.
std::vector<unsigned long> Longs(Display* d, Window w, const char* name, Atom type) {
  std::vector<unsigned long> out;
  Atom actual;
  int format;
  unsigned long count, rest;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, AtomOf(d, name), 0, 4096, False, type, &actual, &format, &count, &rest, &data) ==
          Success &&
      data && format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

std::string Title(Display* d, Window w) {
  Atom actual;
  int format;
  unsigned long count, rest;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, AtomOf(d, "_NET_WM_NAME"), 0, 1024, False, AtomOf(d, "UTF8_STRING"), &actual, &format,
                         &count, &rest, &data) == Success &&
      data)
    out.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return out;
}

// Sent to the root window with the substructure masks, since that is where a window manager
// listens; the window meant travels inside the event. Longs not given stay zero.
void Send(Display* d, Window w, const char* message, const std::vector<long>& values) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = AtomOf(d, message);
  e.xclient.format = 32;
  for (size_t i = 0; i < values.size() && i < 5; ++i) e.xclient.data.l[i] = values[i];
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

// Errors of a window that went meanwhile are no failure of the reader.
int Quiet(Display*, XErrorEvent*) { return 0; }

}  // namespace

ScreenWindows::ScreenWindows() : display_(XOpenDisplay(nullptr)) {}

ScreenWindows::~ScreenWindows() {
  if (display_) XCloseDisplay(D(display_));
}

std::vector<ShownWindow> ScreenWindows::WindowsOf(int pid) {
  Display* d = D(display_);
  auto* before = XSetErrorHandler(Quiet);
  std::vector<ShownWindow> out;
  for (unsigned long w : Longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
    const auto owner = Longs(d, w, "_NET_WM_PID", XA_CARDINAL);
    if (owner.empty() || static_cast<int>(owner[0]) != pid) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) continue;
    ShownWindow s;
    s.id = w;
    s.title = Title(d, w);
    int x = 0, y = 0;
    Window child;
    // The x and y in the attributes count from the parent, which may be the window manager's
    // frame, so the client's corner is translated to the root.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    s.rect = wxRect(x, y, a.width, a.height);
    for (unsigned long state : Longs(d, w, "_NET_WM_STATE", XA_ATOM))
      s.maximized |= state == AtomOf(d, "_NET_WM_STATE_MAXIMIZED_VERT");
    out.push_back(s);
  }
  // Collects late errors while Quiet is still installed.
  XSync(d, False);
  XSetErrorHandler(before);
  return out;
}

unsigned long ScreenWindows::Active() {
  Display* d = D(display_);
  const auto a = Longs(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return a.empty() ? 0 : a[0];
}

void ScreenWindows::Maximize(unsigned long window, bool on) {
  Display* d = D(display_);
  Send(d, window, "_NET_WM_STATE",
       {on ? 1L : 0L, static_cast<long>(AtomOf(d, "_NET_WM_STATE_MAXIMIZED_VERT")),
        static_cast<long>(AtomOf(d, "_NET_WM_STATE_MAXIMIZED_HORZ")), 1, 0});
}

void ScreenWindows::MoveResize(unsigned long window, const wxRect& r) {
  // Static gravity: the position is the client's; x, y, width and height given; from a user's tool.
  Send(D(display_), window, "_NET_MOVERESIZE_WINDOW",
       {StaticGravity | (0xf << 8) | (2 << 12), r.x, r.y, r.width, r.height});
}

}  // namespace kestrel::test
