/*
 * Operates real GTK menus with simulated mouse and keyboard input and reads what is on the screen.
 * The GTK functions are looked up by name at run time, so ok() has to be true before any other
 * GtkMenus method that calls them is used. Geometry methods say where to click, input methods send
 * the events, and PumpEvents or PumpUntil lets the program handle them. WindowManager runs openbox
 * around the tests.
 */
#include "MenuInput.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "WxTestSupport.h"
#include "platform/ChildProcess.h"

namespace fs = std::filesystem;

namespace kestrel::test {

WindowManager::WindowManager() = default;
WindowManager::~WindowManager() = default;

void WindowManager::SetUp() {
  bool found = false;
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) found |= fs::exists(fs::path(dir) / "openbox");
  // Without openbox no process is started and the tests go on with no window manager; TearDown
  // allows for that.
  if (!found) return;
  const fs::path ready = fs::temp_directory_path() / ("openbox-ready-" + std::to_string(getpid()));
  // A file left by an earlier process with the same id would end the wait below before openbox is
  // up.
  fs::remove(ready);
  ChildOptions o;
  // openbox runs the startup command once it is running, so the touched file is the sign that it
  // is ready.
  o.argv = {"openbox", "--sm-disable", "--startup", "touch " + ready.string()};
  o.pipeStdout = false;
  wm_ = ChildProcess::Spawn(o);
  // Steps of 20 ms up to 60000 give about a minute at most; after that the file's absence leaves
  // up false.
  for (int waited = 0; !fs::exists(ready) && waited < 60000; waited += 20) wxMilliSleep(20);
  up = fs::exists(ready);
  fs::remove(ready);
}

void WindowManager::TearDown() {
  if (wm_) wm_->Terminate();
}

template <class F>
static F Lookup(const char* name) {
  // Searches the libraries already loaded and gives null for an unknown name, which ok() checks
  // for.
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

GtkMenus::GtkMenus()
    : toplevel_(Lookup<Widget (*)(Widget)>("gtk_widget_get_toplevel")),
      mapped_(Lookup<int (*)(Widget)>("gtk_widget_get_mapped")),
      height_(Lookup<int (*)(Widget)>("gtk_widget_get_allocated_height")),
      width_(Lookup<int (*)(Widget)>("gtk_widget_get_allocated_width")),
      translate_(Lookup<int (*)(Widget, Widget, int, int, int*, int*)>("gtk_widget_translate_coordinates")),
      window_(Lookup<void* (*)(Widget)>("gtk_widget_get_window")),
      origin_(Lookup<int (*)(void*, int*, int*)>("gdk_window_get_origin")),
      allocation_(Lookup<void (*)(Widget, int*)>("gtk_widget_get_allocation")) {}

bool GtkMenus::ok() const {
  return toplevel_ && mapped_ && height_ && width_ && translate_ && window_ && origin_ && allocation_;
}

GtkMenus::Widget GtkMenus::Popup(wxMenu* menu) const { return toplevel_(menu->m_menu); }

bool GtkMenus::IsOpen(wxMenu* menu) const { return mapped_(Popup(menu)) != 0; }

wxRect GtkMenus::PopupRect(wxMenu* menu) const {
  Widget popup = Popup(menu);
  int x = 0, y = 0;
  origin_(window_(popup), &x, &y);
  return {x, y, width_(popup), height_(popup)};
}

wxRect GtkMenus::ItemRect(wxMenu* menu, wxMenuItem* item) const {
  int x = 0, y = 0;
  // Relative to the popup's corner, unlike PopupRect and TitleRect, which answer in screen
  // coordinates.
  translate_(item->GetMenuItem(), Popup(menu), 0, 0, &x, &y);
  return {x, y, width_(item->GetMenuItem()), height_(item->GetMenuItem())};
}

wxRect GtkMenus::TitleRect(wxMenu* menu) const {
  // The title item draws in its parent's window; its allocation is relative to that.
  int x = 0, y = 0, box[4] = {0, 0, 0, 0};
  origin_(window_(menu->m_owner), &x, &y);
  // An allocation is four ints: x, y, width and height, in that order.
  allocation_(menu->m_owner, box);
  return {x + box[0], y + box[1], box[2], box[3]};
}

void GtkMenus::OpenByClick(wxMenu* menu) const {
  const wxRect title = TitleRect(menu);
  wxUIActionSimulator sim;
  sim.MouseMove(title.GetPosition() + wxPoint(title.width / 2, title.height / 2));
  // Lets the program handle the move first, so the title is under the pointer when the click
  // arrives.
  PumpEvents();
  sim.MouseClick();
}

void GtkMenus::OpenByAlt(char letter) { wxUIActionSimulator().Char(letter, wxMOD_ALT); }

void GtkMenus::ClickItem(wxMenu* menu, wxMenuItem* item) const {
  const wxRect popup = PopupRect(menu);
  const wxRect r = ItemRect(menu, item);
  wxUIActionSimulator sim;
  // Adds the popup's screen position to the item's middle: a popup at (100, 200) and an item at
  // (0, 30) sized 120 by 20 give (160, 240).
  sim.MouseMove(popup.GetPosition() + wxPoint(r.x + r.width / 2, r.y + r.height / 2));
  PumpEvents(3);
  sim.MouseClick();
}

void GtkMenus::Close(wxMenu* menu) const {
  wxUIActionSimulator().Char(WXK_ESCAPE);
  PumpUntil([&] { return !IsOpen(menu); });
}

// False means the menu did not open or did not close again. True shows only that it closed, so the
// caller still has to check the command's effect.
bool GtkMenus::Choose(wxMenu* menu, char letter, wxMenuItem* item) const {
  OpenByAlt(letter);
  if (!PumpUntil([&] { return IsOpen(menu); })) return false;
  PumpEvents(3);
  ClickItem(menu, item);
  return PumpUntil([&] { return !IsOpen(menu); });
}

std::vector<std::string> DrawnLabels(wxWindow* window) {
  using Widget = void*;
  using Each = void (*)(Widget, void*);
  static const auto isA = Lookup<int (*)(Widget, unsigned long)>("g_type_check_instance_is_a");
  static const auto labelType = Lookup<unsigned long (*)()>("gtk_label_get_type");
  static const auto containerType = Lookup<unsigned long (*)()>("gtk_container_get_type");
  static const auto text = Lookup<const char* (*)(Widget)>("gtk_label_get_text");
  static const auto visible = Lookup<int (*)(Widget)>("gtk_widget_get_visible");
  static const auto forall = Lookup<void (*)(Widget, Each, void*)>("gtk_container_forall");
  std::vector<std::string> out;
  // An empty list can therefore also mean that a function is missing or the window has no widget
  // yet.
  if (!isA || !labelType || !containerType || !text || !visible || !forall || !window->GetHandle()) return out;
  struct Walk {
    std::vector<std::string>* out;
    static void Visit(Widget w, void* data) {
      auto* walk = static_cast<Walk*>(data);
      // A hidden widget ends the walk here, so labels inside it are left out even if they are
      // themselves marked visible.
      if (!visible(w)) return;
      if (isA(w, labelType()) && text(w) && *text(w)) walk->out->push_back(text(w));
      // forall also reaches a container's internal children, which gtk_container_foreach would
      // pass over.
      if (isA(w, containerType())) forall(w, &Walk::Visit, walk);
    }
  } walk{&out};
  Walk::Visit(window->GetHandle(), &walk);
  return out;
}

}  // namespace kestrel::test
