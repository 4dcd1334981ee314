/*
 * Remembers the position given to a top-level window before it is realized and applies it again
 * when the window is shown. An application-wide event filter does this: move events record, the
 * show event applies and forgets, destroy events clean up. Outside wxGTK the function does
 * nothing.
 */
#include "core/dialogs/FirstShowPlace.h"

#include <map>

#include <wx/event.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace kestrel {

namespace {

#ifdef __WXGTK__
bool Realized(wxWindow* w) {
  GtkWidget* widget = static_cast<GtkWidget*>(w->GetHandle());
  return widget && gtk_widget_get_realized(widget);
}

class FirstShowPlaces : public wxEventFilter {
 public:
  // Returns Event_Skip on every path, so the events still reach their normal handlers.
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_MOVE && type != wxEVT_SHOW && type != wxEVT_DESTROY) return Event_Skip;
    auto* window = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow);
    if (!window) return Event_Skip;
    if (type == wxEVT_DESTROY) {
      // Without this, a later window allocated at the same address could inherit the old position.
      asked_.erase(window);
    } else if (type == wxEVT_MOVE) {
      // Only the program moves a window that was never realized.
      if (!Realized(window)) asked_[window] = static_cast<wxMoveEvent&>(event).GetPosition();
    } else if (static_cast<wxShowEvent&>(event).IsShown()) {
      const auto it = asked_.find(window);
      if (it == asked_.end()) return Event_Skip;
      const wxPoint place = it->second;
      // Erased before use, so a second show does not undo a move by the user.
      asked_.erase(it);
      if (!window->IsMaximized() && !window->IsFullScreen() && window->GetPosition() != place)
        gtk_window_move(GTK_WINDOW(window->GetHandle()), place.x, place.y);
    }
    return Event_Skip;
  }

 private:
  std::map<wxWindow*, wxPoint> asked_;
};
#endif

}  // namespace

void KeepFirstShowPlaces() {
#ifdef __WXGTK__
  static FirstShowPlaces* const filter = [] {
    auto* f = new FirstShowPlaces;
    wxEvtHandler::AddFilter(f);
    return f;
  }();
  (void)filter;
#endif
}

}  // namespace kestrel
