// What the controller asks of particular views beyond the protocol. The
// views live in libraries above this one, so the controller reaches them
// through these interfaces (found on the registered view by dynamic_cast).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/controller/MessageTable.h"
#include "model/object/TarnObject.h"

namespace kestrel {

// The main window, beyond what a wxFrame offers (status fields, cursor,
// accelerator table, maximized state).
class IFrameServices {
 public:
  virtual ~IFrameServices() = default;
  // Shows the project's name in the title bar.
  virtual void SetTitleBar(const TarnObjectPtr& project) = 0;
  // Routed messages (DEST_MAINFRAME); nothing when it has no such method.
  virtual Json Message(const std::string& method, const MessageArgs& args) = 0;
  // The docking manager's saved layout.
  virtual std::string SavePerspective() { return {}; }
  // Status bar field 0-2 of the window's own status bar panel.
  virtual void SetStatusText(const std::string& text, int field = 0) = 0;
  // Re-caption the left pane to follow the toolbox panel's mode.
  virtual void toolbox2functions() {}
  virtual void functions2toolbox() {}
  virtual void toolbox2libraries() {}
};

// The work panel: its open pages and their views.
class IWorkPanel {
 public:
  virtual ~IWorkPanel() = default;
  // The objects that have a page, in the order the pages were opened.
  virtual std::vector<TarnObjectPtr> objects() const = 0;
  // The view name of the displayed object's page; nothing without one.
  virtual std::optional<std::string> display_view() const = 0;
  // The view name of the page of `object`; nothing when it has none.
  virtual std::optional<std::string> view_of(const TarnObject& object) const = 0;
  // The zoom factor of the page's current view when it is a design view.
  virtual std::optional<double> design_zoom(const TarnObject& object) const = 0;
  // Closes every page (with the blocker set) and forgets the selection.
  virtual void Reset() = 0;
};

// The project explorer's tree.
class IProjectTree {
 public:
  virtual ~IProjectTree() = default;
  // Rebuilds the tree from the index map (project -> its indexed objects).
  virtual void Update_(const std::map<TarnObjectPtr, std::vector<TarnObjectPtr>>& meta) = 0;
  // Moves the object's node ("moveup", "movedn").
  virtual void Modify(const std::string& action, const TarnObjectPtr& object) = 0;
};

}  // namespace kestrel

namespace kestrel {

// The one Find and Replace dialog, as the controller sees it.
class IFindDialog {
 public:
  virtual ~IFindDialog() = default;
  // The text of the Find What box.
  virtual std::string find_text() const = 0;
  // Puts a text into the Find What box; nothing leaves the box as it is.
  virtual void set_find_text(const std::optional<std::string>& text) = 0;
  // Centred on its parent and shown when hidden, else raised.
  virtual void Present() = 0;
};

}  // namespace kestrel
