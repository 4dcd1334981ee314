// The project explorer: the docked panel that shows the open project as a
// tree (page, forms and code modules, widgets below their form or container),
// with a search row and the Move down, Move up and Delete buttons. It changes
// the model only through the controller and follows every change through the
// controller's broadcasts. Its editing commands (rename, move, delete, cut,
// copy, paste, dropped files) live in ProjectManagerEditing.cpp.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/treebase.h>

#include "core/controller/IDEPanel.h"
#include "core/controller/ViewServices.h"

class wxBitmapButton;
class wxCommandEvent;
class wxImageList;
class wxMenu;
class wxMouseEvent;
class wxSearchCtrl;
class wxTreeCtrl;
class wxTreeEvent;

namespace kestrel {

// The rules behind the explorer's labels and edits, free of any window.
namespace explorer {

// Category name -> label suffix; the first row whose category an object has wins.
const std::vector<std::pair<std::string, std::string>>& CategorySuffixes();
// The suffix of the first matching row, or the empty text.
std::string CategorySuffix(const TarnObject& object);
// The node's text: the page's caption, a code module's source path (else its
// id), any other object's id; each but the page followed by its suffix.
std::string NodeLabel(const TarnObject& object);
// Every occurrence of every category suffix taken out.
std::string StripSuffixes(std::string text);

struct IdProblem {
  std::string message;
  std::string caption;
};
// The first failing check of a new id, or nothing when it may be used.
// `taken` are the ids of the project's objects other than code modules.
std::optional<IdProblem> CheckNewId(const std::string& text, const std::set<std::string>& taken);

// A pasted widget's left or top moved by 10: "15%" gives "25.0%", "40" gives
// 50, a number gets 10 added; any other value stays as it is.
Json ShiftedPosition(const Json& value);

// The record a pasted widget is built from: its properties with every event
// property emptied, its children (at every depth) as records that keep their
// code, each child renamed when the project already holds its id.
Json PasteRecord(const TarnObject& widget, const TarnObject& project, bool shift);

}  // namespace explorer

class ProjectManagerPanel : public IDEPanel, public IProjectTree {
 public:
  using IndexMap = std::map<TarnObjectPtr, std::vector<TarnObjectPtr>>;

  // Menu and button ids of the node commands.
  enum {
    ID_VIEW_CODE = wxID_HIGHEST + 4100,
    ID_VIEW_DESIGN,
    ID_MOVE_UP,
    ID_MOVE_DOWN,
    ID_CUT,
    ID_COPY,
    ID_PASTE,
    ID_DELETE,
    ID_BTN_MOVE_DOWN,
    ID_BTN_MOVE_UP,
    ID_BTN_DELETE,
  };

  ProjectManagerPanel(wxWindow* parent, IDEController* controller);
  ~ProjectManagerPanel() override;

  // ---- protocol
  void do_append(const Selection& selection, bool batch = false) override;
  void do_delete(const Selection& selection) override;
  void do_select(const Selection& selection, const std::string& view) override;
  void update_property(const Selection& selection, const std::string& property, const Json& value,
                       bool batch = false) override;

  // ---- called by the controller and the design editor
  void Update_(const IndexMap& meta) override;
  void Modify(const std::string& action, const TarnObjectPtr& object) override;

  // ---- editing commands (ProjectManagerEditing.cpp)
  void OnBtnMoveButton(const std::string& action);
  void OnBtnDeleteButton();
  void Copy();
  void Cut();
  void Paste();
  // Files and folders dropped on the panel become code modules; false when
  // the drop ended early.
  bool DropFiles(const std::vector<std::string>& paths);

  // ---- parts, for the main window and the tests
  wxTreeCtrl* tree() const { return tree_; }
  wxSearchCtrl* search() const { return search_; }
  wxMenu* contextMenu() const { return contextMenu_; }
  wxBitmapButton* moveDownButton() const { return btnDown_; }
  wxBitmapButton* moveUpButton() const { return btnUp_; }
  wxBitmapButton* deleteButton() const { return btnDelete_; }
  wxImageList* imageList() const { return imglist_; }
  // The node of an object; invalid when it has none.
  wxTreeItemId NodeOf(const TarnObject* object) const;
  TarnObjectPtr ObjectOf(const wxTreeItemId& node) const;
  // The object of the selected node, or null.
  TarnObjectPtr SelectedObject() const;

  static const wxColour SEARCH_HIGHLIGHT_COLOUR;

 private:
  // ---- tree (ProjectManagerPanel.cpp)
  std::string _GetNodeLabel(const TarnObject& object) const { return explorer::NodeLabel(object); }
  int _GetImage(const TarnObject& object);
  int ImageForKey(const std::string& key);
  wxTreeItemId _AddNode(const TarnObjectPtr& object);
  void AddSubtree(const TarnObjectPtr& object);
  void Forget(const TarnObjectPtr& object);
  // Makes the nodes below `node` show `children`, each with its subtree.
  void SyncChildren(const wxTreeItemId& node, const std::vector<TarnObjectPtr>& children);
  // Drops from `items_` the objects of `node` and its subtree that it still shows.
  void ForgetNodes(const wxTreeItemId& node);
  void RestoreState(const TarnObjectPtr& parent);
  void _MoveNode(const std::string& action, const TarnObjectPtr& object);
  void NewImageList();
  void _ToggleButtons();
  void EnableCommand(int menuId, wxBitmapButton* button, bool enable);
  void _HighlightMatches();
  void SelectionStep(const wxTreeItemId& node);

  // ---- events
  void OnLeftDown(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void StateChange(wxTreeEvent& event, bool expanded);
  void OnDoSearch(wxCommandEvent& event);
  void OnCancelSearch(wxCommandEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnActivate(wxTreeEvent& event);
  void OnBeginEdit(wxTreeEvent& event);
  void OnEditEnd(wxTreeEvent& event);

  // The drop target of dropped files (ProjectManagerEditing.cpp).
  void InstallDropTarget();
  // Shows an error box centred on the panel.
  void ShowError(const std::string& message, const std::string& caption);

  wxTreeCtrl* tree_ = nullptr;
  wxTreeItemId root_;
  std::map<const TarnObject*, wxTreeItemId> items_;
  wxImageList* imglist_ = nullptr;  // owned by the tree
  std::map<std::string, int> imgdict_;
  wxBitmapButton* btnDown_ = nullptr;
  wxBitmapButton* btnUp_ = nullptr;
  wxBitmapButton* btnDelete_ = nullptr;
  wxMenu* contextMenu_ = nullptr;
  wxSearchCtrl* search_ = nullptr;
};

}  // namespace kestrel
