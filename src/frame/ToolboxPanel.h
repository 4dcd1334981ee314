// The docked toolbox on the left of the main window. It follows the selection
// and shows one of three things: the component tree of the toolbox categories
// (search box below it; double click adds, drag carries the type name), the
// check list of the toolbox libraries while the project page is shown, or the
// function list of the code being edited, each row a jump into the code.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/treebase.h>

#include "core/controller/IDEPanel.h"
#include "model/object/PaletteClass.h"

class wxCheckListBox;
class wxCommandEvent;
class wxDataObject;
class wxMenu;
class wxMouseEvent;
class wxSearchCtrl;
class wxTreeCtrl;
class wxTreeEvent;

namespace kestrel {

// The text of a function row: the signature without its leading keyword
// ("Sub" written so, or "function" in any case, as a whole word) and the
// character after it.
std::string FunctionLabel(const std::string& signature);
// Where a jump to the function lands: the first occurrence in `script` of the
// signature up to and including its first "(" (the whole signature when it
// has none), as a byte offset into the UTF-8 text, the unit of MSG_GOTO_POS.
std::optional<std::size_t> FunctionPosition(const std::string& script, const std::string& signature);
// Whether a component is listed for a search term: the term, in lower case,
// occurs in its lower-cased display name or short help. An empty term lists all.
bool ComponentMatches(const PaletteClass& component, const std::string& term);

class ToolboxPanel : public IDEPanel {
 public:
  ToolboxPanel(wxWindow* parent, IDEController* controller);
  ~ToolboxPanel() override;

  // Protocol
  void do_select(const Selection& selection, const std::string& view) override;
  void do_pre_commit(const Selection& selection, const std::string& property, const Json& value) override;

  // The component tree, filtered by `term` when one is given.
  void BuildTree(const std::optional<std::string>& term = std::nullopt);
  // The library check list of the toolbox, ticked for the project's libraries.
  void BuildList();
  // "Go to Top", "Go to Bottom" and one row per function of `_functions`.
  void build_function_tree();

  // What a tree node stands for.
  enum class NodeKind { None, Category, Component, Function };
  NodeKind KindOf(const wxTreeItemId& item) const;
  // The palette entry of a component node; null for any other node.
  PaletteClassPtr ComponentOf(const wxTreeItemId& item) const;
  // The text a node carries: a category's tooltip, a function's signature.
  std::string DataText(const wxTreeItemId& item) const;

  // Starts the drag of a component: its data and the drag flags. Tests
  // replace it, since a drag's nested loop cannot run headless.
  std::function<void(wxDataObject& data, int flags)> start_drag;
  // Opens a wiki page in the browser (the controller's open_wiki_page).
  std::function<void(const std::string& term)> open_wiki;
  // Shows the node menu (PopupMenu); tests replace it to choose an item.
  std::function<void(wxMenu& menu)> popup_menu;

  wxCheckListBox* checklist = nullptr;
  wxTreeCtrl* tree = nullptr;
  wxSearchCtrl* search = nullptr;

  wxTreeItemId root;
  wxTreeItemId hoveritem;
  bool searching = false;
  std::optional<std::string> term;
  wxTreeItemId last_item;
  bool ignore_unselect = false;
  bool _function_click_select = false;
  bool _function_mode = false;
  std::vector<TarnObjectPtr> _functions;

  // Event handlers
  void OnDoSearch(wxCommandEvent& event);
  void OnCancelSearch(wxCommandEvent& event);
  void OnTreeLeftDown(wxMouseEvent& event);
  void OnTreeSelChanged(wxTreeEvent& event);
  void OnTreeItemActivated(wxTreeEvent& event);
  void OnTreeBeginDrag(wxTreeEvent& event);
  void OnTreeItemMenu(wxTreeEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);
  void StateChange(wxTreeEvent& event);
  void OnCheckSelect(wxCommandEvent& event);
  void OnCheckToggle(wxCommandEvent& event);

 private:
  void ShowFunctionList(const TarnObjectPtr& shown);
  void JumpTo(const wxTreeItemId& item);
  void SendHelp(const wxTreeItemId& item);
  void ClearSelection();
  void SetHover(const wxTreeItemId& item);
  std::string WikiTerm(const wxTreeItemId& item) const;
  // The library names of the check list's rows, in row order.
  std::vector<std::string> libraryRows_;
  Blocker building_;  // set while a list is rebuilt: its expands are not the user's
};

}  // namespace kestrel
