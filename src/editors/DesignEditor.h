// The design view of a form: the form's design page in a web view with the
// skin over it (DesignWebSkin), selection frames drawn by the page, moves
// and resizes with the mouse snapped to the grid, drops from the toolbox,
// the edit commands and the reload rules.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "editors/BaseEditor.h"
#include "editors/DesignCommands.h"
#include "editors/DesignGeometry.h"
#include "editors/DesignPage.h"

class wxMouseEvent;
class wxIdleEvent;
class wxWebViewEvent;

namespace kestrel {

class DesignWebSkin;

// The skin's drop target: a toolbox drag carries a component's type name.
class DesignEditorDropTarget : public wxDropTarget {
 public:
  explicit DesignEditorDropTarget(IDEController* controller);
  wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override { return def; }
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override { return def; }
  void OnLeave() override {}
  bool OnDrop(wxCoord x, wxCoord y) override { return true; }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;
  // The dropped text at a point of the skin: a widget of that type is added
  // there; any other text is ignored. Answers whether a widget was added.
  bool Drop(const std::string& text, long x, long y);

 private:
  IDEController* controller_;
};

class DesignEditor;

// The design view's context menu, built complete from its model for one
// pop-up; its item ids name the model's items.
class DesignEditorPopupMenu : public wxMenu {
 public:
  DesignEditorPopupMenu(DesignEditor& editor, const std::vector<design::MenuItem>& model);
  ~DesignEditorPopupMenu() override;
  std::map<int, design::MenuItem> ids;
};

class DesignEditor : public BaseEditor, private design::DesignPageLink {
 public:
  DesignEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* owner = nullptr);
  ~DesignEditor() override;

  std::string display_view() const override { return "Design"; }
  std::optional<double> DesignZoom() const override { return _zoom; }
  void do_select(const Selection& selection, const std::string& view) override;
  void do_append(const Selection& selection, bool batch = false) override;
  void do_delete(const Selection& selection) override;
  void do_refresh(const OptSelection& selection = std::nullopt) override;
  void update_property(const Selection& selection, const std::string& property, const Json& value,
                       bool batch = false) override;

  // ---- page
  void _refresh_webview();
  // One page read; none when the call failed.
  std::optional<Json> _run_script(const std::string& expression);
  // A page call whose answer is not needed.
  void RunCall(const std::string& expression);
  std::vector<std::string> _valid_ids() const;
  void on_webview_load(wxWebViewEvent& event);
  void on_webkit_load_idler(wxIdleEvent& event);
  // The element map is known (empty for a form without widgets).
  bool PageReady() const { return _loader.map.has_value() && !_loader.bound; }
  const std::optional<Json>& ElementMap() const { return _loader.map; }
  // The file the page was last written to.
  const std::string& PageFile() const { return _page_file; }

  // ---- selection and gestures
  void _display_selectors();
  TarnObjectPtr _hit_widget(const wxPoint& point);
  void _get_grab_handle(const wxPoint& point);
  static long _snap(long value, long step) { return design::Snap(value, step); }
  void on_left_down(wxMouseEvent& event);
  void on_left_up(wxMouseEvent& event);
  void on_motion(wxMouseEvent& event);
  void on_right_down(wxMouseEvent& event);
  void on_left_dclick(wxMouseEvent& event);
  void _drag(const wxPoint& point);
  void _resize(const wxPoint& point);
  void _end_drag(const wxPoint& point);
  void _end_resize(const wxPoint& point);
  // Moves `child` into `parent` with left and top "auto"; a move into
  // itself or one of its own descendants is refused.
  void on_add_child(const TarnObjectPtr& child, const TarnObjectPtr& parent);

  // ---- commands
  void Copy();
  void Paste();
  void Clear();
  void SelectAll();
  void Nudge(const std::string& property, int amount);
  void HorizCenter();
  void VertCenter();
  void Zoom(int percent);
  // The find commands are refused on forms.
  void RefuseFind();

  // ---- context menu
  struct ComponentEntry {
    std::string category;
    PaletteClassPtr cls;
    std::string label;
    int image = -1;
  };
  // The menu of a right press, as data; its entry lists stay until the next.
  std::vector<design::MenuItem> _context_menu_model(bool frameMode, const wxPoint& point);
  void _context_menu(bool frameMode, const wxPoint& point);
  // Runs the command of a chosen menu item.
  void RunMenuItem(const design::MenuItem& item);
  void _container_menu(const TarnObjectPtr& target);
  void on_container_menu(const TarnObjectPtr& container);
  void on_remove_child(const TarnObjectPtr& child);
  void toggle_lock();
  std::vector<ComponentEntry> _components;
  std::vector<design::EventEntry> _events;
  std::vector<std::pair<std::string, TarnObjectPtr>> _children_to_add, _children_to_remove, _children_to_select;
  TarnObjectPtr _event_subject;

  DesignWebSkin* web() const { return _web; }
  wxWindow* skin() const;
  DesignEditorDropTarget* drop_target() const { return _drop; }

  DesignWebSkin* _web = nullptr;
  design::DesignLoader _loader;
  std::vector<std::pair<TarnObjectPtr, design::Selector>> _selectors;
  wxPoint _pt;
  int _grab = 0;
  bool _dragging = false;
  bool _resizing = false;
  bool _block_resize = true;
  bool _left_down = false;
  std::optional<wxPoint> _context_pos;
  // 1 for 100 %.
  double _zoom = 1.0;
  // Page generations so far.
  int reloads = 0;
  // Grids whose frames are resizable or not by their `scrolling`.
  std::map<const TarnObject*, bool> _resizable;

 protected:
  // The surface stays where it is when the skin takes the focus.
  bool ShouldScrollToChildOnFocus(wxWindow*) override { return false; }

 private:
  // DesignPageLink
  std::optional<Json> Read(const std::string& expression) override { return _run_script(expression); }
  void Reload() override { _refresh_webview(); }
  std::set<std::string> ValidIds() const override;
  bool Dragging() const override { return _dragging; }
  void WaitCursor(bool on) override;

  Selection SelectedWidgets() const;
  void CommitAndReload();
  void BuildComponents();
  void Center(const std::string& property);
  bool Locked() const;
  bool HasFrames() const;
  bool Concerns(const OptSelection& selection) const;
  // The value to store for a pixel value of `property`: a percent text of
  // the form's dimension when the widget holds a percent, else the number.
  Json Stored(const TarnObject& widget, const std::string& property, long value) const;
  void SetCursorFor(int handle);

  DesignEditorDropTarget* _drop = nullptr;
  wxTimer _wake;
  std::string _page_file;
  std::string _page_url;
};

}  // namespace kestrel
