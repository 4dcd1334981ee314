// A debugging window for builds below the release level: the tree of the
// application's windows (class, name, label, rectangle) and the properties
// of the window under the mouse, read again by a timer.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/timer.h>

class wxTextCtrl;
class wxTreeCtrl;
class wxTreeItemId;

namespace kestrel {

class WidgetInspector : public wxFrame {
 public:
  // Opens the one inspector, or raises it and reads the tree again. It is a
  // child of the application's top window, so it closes with it.
  static WidgetInspector* Open();
  // The open inspector, nullptr when none.
  static WidgetInspector* Current();

  ~WidgetInspector() override;

  // Reads the window tree of every top-level window but the inspector.
  void RefreshTree();
  // One timer step: shows the window under the mouse pointer.
  void ShowPointer();
  // Shows the properties of this window (nullptr: none).
  void ShowWindow(wxWindow* window);

  // "Class [wxClass] name="..." label="..." (x, y, w, h)".
  static std::string Describe(wxWindow* window);
  static std::vector<std::pair<std::string, std::string>> Properties(wxWindow* window);

  wxTreeCtrl* tree = nullptr;
  wxTextCtrl* details = nullptr;
  static constexpr int TIMER_MS = 500;

 private:
  explicit WidgetInspector(wxWindow* parent);
  void AddChildren(const wxTreeItemId& item, wxWindow* window);
  bool IsOwn(wxWindow* window) const;

  wxTimer timer_;
  std::string shownText_;
};

// While it lives, Ctrl+Alt+I anywhere in the application opens the inspector.
class InspectorHotKey : public wxEventFilter {
 public:
  InspectorHotKey();
  ~InspectorHotKey() override;
  int FilterEvent(wxEvent& event) override;
  static bool IsHotKey(const wxKeyEvent& key);
};

}  // namespace kestrel
