/*
 * Fills a side panel with one of three lists, chosen in do_select from the selection and the view:
 * the widget palette as a searchable tree, the known libraries as a check list, or the functions
 * of a script. One tree control serves two of them, so _function_mode tells the shared handlers
 * which rows they are dealing with. Clicks leave through the controller as messages, widget
 * additions or library changes. Rebuilds run under the building_ guard, which keeps the selection
 * and expansion handlers from taking the tree's own events for the user's, and they reset the
 * remembered rows because the old ids die with them.
 */
#include "frame/ToolboxPanel.h"

#include <algorithm>
#include <cctype>

#include <wx/checklst.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/treectrl.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/IDECMessages.h"
#include "core/controller/IDEController.h"
#include "core/controller/ViewServices.h"
#include "model/code/CodeScan.h"
#include "model/code/Declaration.h"
#include "model/code/Unicode.h"
#include "model/project/ProjectPaths.h"
#include "model/template/ShortHelp.h"

namespace kestrel {

namespace {

const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("ToolboxPanel");
  return l;
}

// The tabbed editor's own name: its view of that name comes to the front.
constexpr IDECMessage MSG_SHOW_TAB{IDECMessages::DEST_WORKPANEL, "ShowTab"};

// wxTRANSLATE only marks the text for the catalogue and leaves it untranslated. JumpTo recognises
// these two rows by their label, so it and build_function_tree must both translate the same
// constants at run time.
constexpr const char* GO_TO_TOP = wxTRANSLATE("Go to Top");
constexpr const char* GO_TO_BOTTOM = wxTRANSLATE("Go to Bottom");
// A row's text as the tree shows it, in the interface language.
std::string Shown(const char* text) { return wxGetTranslation(text).utf8_string(); }

// The tree owns this data and deletes it with its row, so a pointer to it must not be kept across
// a rebuild. Rows appended without it read as NodeKind::None.
class NodeData : public wxTreeItemData {
 public:
  NodeData(ToolboxPanel::NodeKind kind, std::string text, PaletteClassPtr component = nullptr)
      : kind(kind), text(std::move(text)), component(std::move(component)) {}
  ToolboxPanel::NodeKind kind;
  std::string text;  // a category's tooltip or a function's signature
  PaletteClassPtr component;
};

// A character that can go on a name: the keyword before it would be part of a name.
bool NameChar(char c) {
  // isalnum is undefined for a negative char, hence the cast. A byte from 0x80 up belongs to a
  // multi-byte UTF-8 character: in "Subé()" byte 3 is 0xC3, so "Sub" stays as part of the name.
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool LessNoCase(const std::string& a, const std::string& b) { return unicode::ToLower(a) < unicode::ToLower(b); }

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

MessageArgs Args(Json args) { return MessageArgs(std::move(args)); }

}  // namespace

std::string FunctionLabel(const std::string& signature) {
  // Only a whole leading keyword goes: "Subtotal()" and "functionality = ..."
  // begin with names, not keywords.
  std::string label = signature;
  // The size tests come first so that index 3 or 8 exists, and substr may then start at the very
  // end without throwing. "Sub Load(a) : x" becomes "Load(a) : x" and, after the cut behind ")",
  // "Load(a)". "Sub" must match in case, while "function" may be in any case.
  if (signature.size() > 3 && signature.compare(0, 3, "Sub") == 0 && !NameChar(signature[3]))
    label = signature.substr(4);
  else if (signature.size() > 8 && unicode::ToLower(signature.substr(0, 8)) == "function" && !NameChar(signature[8]))
    label = signature.substr(9);
  // A signature runs to the end of its line: a one-line body or the opening
  // brace is no part of the name shown.
  if (const std::size_t close = label.find(')'); close != std::string::npos) label.resize(close + 1);
  return label;
}

std::optional<std::size_t> FunctionPosition(const std::string& script, const std::string& signature) {
  if (signature.empty()) return std::nullopt;
  const std::size_t paren = signature.find('(');
  // Only the part up to and including "(" is searched for, so the parameters need not match. "Sub
  // Load(a)" gives "Sub Load(", which does not match "Sub LoadAll("; in a script whose first line
  // is just "x" it is found at byte 2. A signature without a parenthesis is searched for whole.
  const std::string text = paren == std::string::npos ? signature : signature.substr(0, paren + 1);
  // std::string::find counts bytes of the UTF-8 text, which is what the code
  // control counts: no character index is formed on the way.
  const std::size_t at = script.find(text);
  if (at == std::string::npos) return std::nullopt;
  return at;
}

// A case-blind substring test on the display name and the short help, so a widget can be found by
// a word of its description. An empty term matches everything, which is how BuildTree shows the
// full palette.
bool ComponentMatches(const PaletteClass& component, const std::string& term) {
  if (term.empty()) return true;
  const std::string wanted = unicode::ToLower(term);
  return unicode::ToLower(component.GetText("_displayname")).find(wanted) != std::string::npos ||
         unicode::ToLower(component.GetText("_shorthelp")).find(wanted) != std::string::npos;
}

ToolboxPanel::ToolboxPanel(wxWindow* parent, IDEController* controller)
    : IDEPanel(parent, controller, {}, {"TarnForm", "TarnCode", "TarnPage"}, wxSize(400, 400), "ToolboxPanel") {
  SetBackgroundColour(*wxWHITE);
  checklist = new wxCheckListBox(this, wxID_ANY);
  tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_FULL_ROW_HIGHLIGHT | wxTR_NO_LINES | wxBORDER_NONE);
  // The controller owns the images; the tree only uses them.
  if (_controller && _controller->GetToolImages()) tree->SetImageList(_controller->GetToolImages());
  root = tree->AddRoot("root");
  search = new wxSearchCtrl(this, wxID_ANY);
  search->ShowCancelButton(TarnBuild::MAC);

  // All three children share one vertical sizer and start hidden. A sizer gives hidden windows no
  // room, so do_select only has to show the ones it wants and call Layout.
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(checklist, 1, wxEXPAND);
  sizer->Add(tree, 1, wxEXPAND);
  sizer->Add(search, 0, wxEXPAND);
  SetSizer(sizer);
  checklist->Hide();
  tree->Hide();
  search->Hide();

  // The three hooks hold the steps that block on the user or leave the panel, and the handlers
  // test them before the call. DoDragDrop returns only when the drag is over, so the caller's data
  // object may live on its stack.
  start_drag = [this](wxDataObject& data, int flags) {
    wxDropSource source(data, tree);
    source.DoDragDrop(flags);
  };
  open_wiki = [this](const std::string& wikiTerm) {
    if (_controller) _controller->open_wiki_page(wikiTerm);
  };
  // PopupMenu returns once the menu is closed, so OnTreeItemMenu can pass a menu that is a local
  // variable.
  popup_menu = [this](wxMenu& menu) { tree->PopupMenu(&menu); };

  search->Bind(wxEVT_TEXT, &ToolboxPanel::OnDoSearch, this);
  search->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, &ToolboxPanel::OnCancelSearch, this);
  tree->Bind(wxEVT_LEFT_DOWN, &ToolboxPanel::OnTreeLeftDown, this);
  tree->Bind(wxEVT_TREE_SEL_CHANGED, &ToolboxPanel::OnTreeSelChanged, this);
  tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &ToolboxPanel::OnTreeItemActivated, this);
  tree->Bind(wxEVT_TREE_BEGIN_DRAG, &ToolboxPanel::OnTreeBeginDrag, this);
  tree->Bind(wxEVT_TREE_ITEM_MENU, &ToolboxPanel::OnTreeItemMenu, this);
  tree->Bind(wxEVT_TREE_ITEM_EXPANDED, &ToolboxPanel::StateChange, this);
  tree->Bind(wxEVT_TREE_ITEM_COLLAPSED, &ToolboxPanel::StateChange, this);
  tree->Bind(wxEVT_MOTION, &ToolboxPanel::OnMotion, this);
  tree->Bind(wxEVT_LEAVE_WINDOW, &ToolboxPanel::OnLeaveWindow, this);
  checklist->Bind(wxEVT_LISTBOX, &ToolboxPanel::OnCheckSelect, this);
  checklist->Bind(wxEVT_CHECKLISTBOX, &ToolboxPanel::OnCheckToggle, this);
}

// The tree is still alive here, because the window base class destroys the children after this
// body. Letting go of the image list now means the tree no longer refers to the controller's
// images while it is torn down.
ToolboxPanel::~ToolboxPanel() { tree->SetImageList(nullptr); }

// ---------------------------------------------------------------- nodes

ToolboxPanel::NodeKind ToolboxPanel::KindOf(const wxTreeItemId& item) const {
  // The IsOk test has to come before GetItemData, which needs a valid item. The "Go to" rows and
  // the "Not found" row carry no data and give None, which keeps them apart from real entries with
  // the same label.
  auto* data = item.IsOk() ? dynamic_cast<NodeData*>(tree->GetItemData(item)) : nullptr;
  return data ? data->kind : NodeKind::None;
}

PaletteClassPtr ToolboxPanel::ComponentOf(const wxTreeItemId& item) const {
  auto* data = item.IsOk() ? dynamic_cast<NodeData*>(tree->GetItemData(item)) : nullptr;
  return data ? data->component : nullptr;
}

std::string ToolboxPanel::DataText(const wxTreeItemId& item) const {
  auto* data = item.IsOk() ? dynamic_cast<NodeData*>(tree->GetItemData(item)) : nullptr;
  return data ? data->text : std::string();
}

// A component may name its own wiki page; without one, and for a category, the visible label of
// the row is the term.
std::string ToolboxPanel::WikiTerm(const wxTreeItemId& item) const {
  if (PaletteClassPtr component = ComponentOf(item)) {
    const std::string page = component->GetText("_wikipage");
    if (!page.empty()) return page;
  }
  return tree->GetItemText(item).utf8_string();
}

// ---------------------------------------------------------------- protocol

void ToolboxPanel::do_select(const Selection& selection, const std::string& requested) {
  _selection = selection;
  checklist->Hide();
  tree->Hide();
  search->Hide();
  _function_mode = false;

  std::string view = requested;
  auto* work = _controller ? dynamic_cast<IWorkPanel*>(_controller->PanelOf("work")) : nullptr;
  // Only "Default" is replaced by the view the work panel reports for the first selected object.
  // If it reports none, the view stays "Default" and counts as not being the code view below.
  if (view == "Default" && work && !selection.empty() && selection.front()) {
    if (auto shownView = work->view_of(*selection.front())) view = *shownView;
  }

  const TarnObjectPtr shown = display_object();
  const bool page = shown && shown->Kind() == BuiltinKind::Page;
  const bool code = shown && shown->Kind() == BuiltinKind::Code;
  auto* frame = _controller ? dynamic_cast<IFrameServices*>(_controller->GetFrame()) : nullptr;
  // A page gets the library list whatever the view is, even "Code". A code object gets the
  // function list in any view, and other objects get it only in the code view. With no object
  // shown and the view "Code", the function list still appears, holding just the two "Go to" rows.
  if (view != "Code" && !page && !code) {
    BuildTree(term);
    tree->Show();
    search->Show();
    if (frame) frame->functions2toolbox();
  } else if (page) {
    BuildList();
    checklist->Show();
    if (frame) frame->toolbox2libraries();
  } else {
    ShowFunctionList(shown);
    tree->Show();
    if (frame) frame->toolbox2functions();
  }
  Layout();
}

void ToolboxPanel::do_pre_commit(const Selection& selection, const std::string& property, const Json& value) {
  if (property != "script" || !_function_mode) return;
  const TarnObjectPtr shown = display_object();
  // The commit may name the selection as it was given or just the object on display, whose script
  // is the one listed; both count. Commits for other objects leave the list alone.
  const bool same = SameSelection(selection, _selection) || (selection.size() == 1 && selection.front() == shown);
  if (!same) return;
  _functions.clear();
  // The new text comes from the value, since at this point the commit is still to be made and the
  // model may hold the old script. A value that is not a string counts as an empty script and
  // empties the list.
  for (const auto& declaration : build_code_declarations(value.is_string() ? value.get<std::string>() : ""))
    if (declaration->AsFunction()) _functions.push_back(declaration);
  build_function_tree();
}

void ToolboxPanel::ShowFunctionList(const TarnObjectPtr& shown) {
  _function_mode = true;
  _functions.clear();
  // Pending edits reach the model first, so the list is of the text shown.
  _controller->Message(this, IDECMessages::MSG_COMMIT);
  if (shown) {
    for (const auto& declaration : build_code_declarations(shown->GetText("script")))
      if (declaration->AsFunction()) _functions.push_back(declaration);
  }
  build_function_tree();
}

// ---------------------------------------------------------------- building

void ToolboxPanel::BuildTree(const std::optional<std::string>& wanted) {
  // While the guard lives, the expands below are not written to the stored state and selection
  // events are ignored.
  auto scope = building_.Guard();
  tree->DeleteChildren(root);
  // Both ids name rows just deleted. Without the reset, the next SetHover would recolour a row
  // that is gone.
  hoveritem = wxTreeItemId();
  last_item = wxTreeItemId();
  const std::string filter = wanted.value_or("");
  const bool filtered = !filter.empty();

  const Json& meta = _controller->GetMetapalette();
  // Null when there are no settings; each category then falls back to its own "defaultopen".
  const Json* stored = _controller->GetSettings() ? &_controller->GetSettings()->ide_toolboxState : nullptr;
  wxTreeItemId top;
  auto categories = meta.find("categories");
  if (categories != meta.end() && categories->is_array()) {
    for (const auto& category : *categories) {
      if (!category.is_object() || !category.contains("name") || !category["name"].is_string()) continue;
      const std::string name = category["name"].get<std::string>();
      // The metapalette sets the order and the tooltips, while the controller's tools supply the
      // entries. The two are joined by name, and a category without a match in the tools is
      // skipped.
      auto tools = std::find_if(_controller->GetTools().begin(), _controller->GetTools().end(),
                                [&](const ToolCategory& t) { return t.name == name; });
      if (tools == _controller->GetTools().end()) continue;
      std::string tooltip;
      if (category.contains("tooltip") && category["tooltip"].is_string())
        tooltip = category["tooltip"].get<std::string>();

      wxTreeItemId node = tree->AppendItem(root, Wx(name), -1, -1, new NodeData(NodeKind::Category, tooltip));
      tree->SetItemBold(node);
#ifdef __WXMSW__
      tree->SetItemImage(node, _controller->ToolImageClosed(), wxTreeItemIcon_Normal);
      tree->SetItemImage(node, _controller->ToolImageOpen(), wxTreeItemIcon_Expanded);
#endif
      for (const auto& [type, image] : tools->entries) {
        PaletteClassPtr component = _controller->GetPalette().Find(type);
        if (!component || !ComponentMatches(*component, filter)) continue;
        tree->AppendItem(node, Wx(component->GetText("_displayname")), image, -1,
                         new NodeData(NodeKind::Component, {}, component));
      }

      // A search opens the categories that have hits and drops the empty ones, whatever state is
      // stored. Without a search, empty categories stay.
      if (filtered) {
        if (tree->GetChildrenCount(node, false) > 0) {
          tree->Expand(node);
        } else {
          tree->Delete(node);
          continue;
        }
      } else {
        bool open = Truthy(category.value("defaultopen", Json(false)));
        // The state kept by StateChange overrides the default: with "defaultopen" true and a
        // stored false for this name, the category stays closed.
        if (stored && stored->is_object() && stored->contains(name)) open = Truthy((*stored)[name]);
        if (open) tree->Expand(node);
      }
      // Reached only by categories that stay, since the deleted ones leave through the continue
      // above; top is therefore never a deleted row.
      if (!top.IsOk()) top = node;
    }
  }

  // Nothing was kept, so a grey row says so. It has no NodeData, so a double click, a drag or a
  // change of state finds nothing to act on.
  if (tree->GetChildrenCount(root, false) == 0) {
    // The term goes in as text: braces in it are the user's, not a format.
    const std::string text = Substitute(_("Not found: {term}").utf8_string(), "{term}", filter);
    top = tree->AppendItem(root, Wx(text));
    tree->SetItemTextColour(top, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  }
#ifdef wxHAS_GENERIC_TREECTRL
  // The first node is the top: scrolling "to" it while the tree is still
  // shorter than a row scrolled past it.
  if (top.IsOk()) tree->Scroll(0, 0);
#else
  if (top.IsOk()) tree->ScrollTo(top);
#endif
}

void ToolboxPanel::BuildList() {
  libraryRows_.clear();
  const Json& meta = _controller->GetMetapalette();
  auto libraries = meta.find("libraries");
  if (libraries != meta.end() && libraries->is_object())
    for (const auto& [name, record] : libraries->items()) libraryRows_.push_back(name);
  // Row numbers of the check list are indexes into libraryRows_, and both click handlers rely on
  // that. The sort must therefore be done before the rows are copied out, and the vector must not
  // change without a new Set.
  std::stable_sort(libraryRows_.begin(), libraryRows_.end(), LessNoCase);

  wxArrayString rows;
  for (const auto& name : libraryRows_) rows.Add(Wx(name));
  checklist->Set(rows);
  // Set leaves the rows unchecked, so the marks are put back from the controller's list. A library
  // in use that the metapalette does not know has no row and is passed over.
  for (const auto& used : _controller->GetLibraries()) {
    auto it = std::find(libraryRows_.begin(), libraryRows_.end(), used);
    if (it != libraryRows_.end()) checklist->Check(static_cast<unsigned>(it - libraryRows_.begin()));
  }
}

void ToolboxPanel::build_function_tree() {
  // The code views read them for their call tips.
  if (TarnObjectPtr shown = display_object()) shown->SetFunctions(_functions);
  // Deleting rows can raise selection events; under the guard they cause neither a jump nor a help
  // text.
  auto scope = building_.Guard();
  tree->DeleteChildren(root);
  hoveritem = wxTreeItemId();
  last_item = wxTreeItemId();
  tree->AppendItem(root, wxGetTranslation(GO_TO_TOP));
  tree->AppendItem(root, wxGetTranslation(GO_TO_BOTTOM));

  // A copy is sorted, so _functions keeps the order of the scan, in which the object received it
  // above. The sort is stable and ignores case: load, Add, Load is shown as Add, load, Load.
  std::vector<TarnObjectPtr> sorted = _functions;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TarnObjectPtr& a, const TarnObjectPtr& b) { return LessNoCase(a->Id(), b->Id()); });
  for (const auto& object : sorted) {
    const auto* declaration = dynamic_cast<const FunctionDeclaration*>(object.get());
    // A declaration without a signature still gets a row, with an empty label. FunctionPosition
    // finds nothing for an empty signature, so choosing that row sends no position.
    const std::string signature = declaration ? declaration->signature().value_or("") : std::string();
    tree->AppendItem(root, Wx(FunctionLabel(signature)), -1, -1, new NodeData(NodeKind::Function, signature));
  }
}

// ---------------------------------------------------------------- search

void ToolboxPanel::OnDoSearch(wxCommandEvent&) {
  const std::string text = search->GetValue().utf8_string();
  // The term is kept in a member so that do_select can rebuild the same filtered tree after a
  // change of selection. The searching flag stops StateChange from storing expansions made while a
  // filter is on.
  term = text;
  searching = !text.empty();
  search->ShowCancelButton(searching || TarnBuild::MAC);
  BuildTree(term);
}

// SetValue raises a text event, so OnDoSearch runs and does the clearing: it resets the term and
// rebuilds the whole tree.
void ToolboxPanel::OnCancelSearch(wxCommandEvent&) { search->SetValue(wxEmptyString); }

// ---------------------------------------------------------------- tree events

void ToolboxPanel::OnTreeLeftDown(wxMouseEvent& event) {
  int flags = 0;
  const wxTreeItemId item = tree->HitTest(event.GetPosition(), flags);
  // This runs before the tree handles the press, as Skip passes it on only at the end. The
  // selection change that follows therefore finds the flag set and may jump.
  if (_function_mode) _function_click_select = item.IsOk();
  if (item.IsOk()) {
    // A press on the expand button only selects the row here, because the tree toggles it itself;
    // toggling here too would undo that. A press elsewhere on a row with children does the toggle
    // by hand.
    if (flags & wxTREE_HITTEST_ONITEMBUTTON) {
      tree->SelectItem(item);
    } else if (tree->ItemHasChildren(item)) {
      if (tree->IsExpanded(item))
        tree->Collapse(item);
      else
        tree->Expand(item);
    }
  }
  event.Skip();
}

void ToolboxPanel::OnTreeSelChanged(wxTreeEvent& event) {
  event.Skip();
  if (building_) return;
  const wxTreeItemId item = event.GetItem();
  // A jump needs a press on a row first, so a selection made with the keyboard does not move the
  // cursor and falls through to the help text instead.
  if (item.IsOk() && item != last_item && _function_mode && !ignore_unselect && _function_click_select) {
    JumpTo(item);
  } else if (ignore_unselect) {
    // The flag drops before the selection is cleared, because clearing can raise another selection
    // event, which would otherwise come back into this branch.
    ignore_unselect = false;
    ClearSelection();
  } else if (item.IsOk() && item != root) {
    SendHelp(item);
  }
  // One press is good for one jump at most.
  if (_function_mode) _function_click_select = false;
}

void ToolboxPanel::JumpTo(const wxTreeItemId& item) {
  last_item = item;
  _controller->Message(this, IDECMessages::MSG_COMMIT);
  const std::string label = tree->GetItemText(item).utf8_string();
  const TarnObjectPtr shown = display_object();
  // The label alone is not enough: the kind test keeps a function row whose text happens to equal
  // a "Go to" label from being taken for it.
  if (label == Shown(GO_TO_TOP) && KindOf(item) == NodeKind::None) {
    _controller->Message(this, IDECMessages::MSG_GOTO_TOP);
  } else if (label == Shown(GO_TO_BOTTOM) && KindOf(item) == NodeKind::None) {
    _controller->Message(this, IDECMessages::MSG_GOTO_BOTTOM);
  } else if (KindOf(item) == NodeKind::Function && shown) {
    // DataText holds the full signature, keyword included, where the label has been shortened. If
    // the script no longer contains it, no position is sent, but the code tab is still brought
    // forward below.
    if (auto at = FunctionPosition(shown->GetText("script"), DataText(item)))
      _controller->Message(this, IDECMessages::MSG_GOTO_POS, Args(Json::array({*at})));
  }
  auto* work = dynamic_cast<IWorkPanel*>(_controller->PanelOf("work"));
  if (shown && work && work->view_of(*shown)) _controller->Message(this, MSG_SHOW_TAB, Args(Json::array({"Code"})));
#ifdef __WXMSW__
  // Marks the next selection change as one to be swallowed: OnTreeSelChanged then clears the
  // selection again instead of sending a help text.
  ignore_unselect = true;
#endif
  ClearSelection();
  _function_click_select = false;
}

void ToolboxPanel::ClearSelection() {
  // Unselect also forgets the current node, so the next press on the same
  // node is a selection change again.
  tree->Unselect();
  tree->UnselectAll();
}

void ToolboxPanel::SendHelp(const wxTreeItemId& item) {
  const std::string label = tree->GetItemText(item).utf8_string();
  // Starts with the row's own text, a category's tooltip or a function's signature. A component
  // has none, so its short help is filled in with the wiki page instead.
  std::string text = DataText(item);
  if (PaletteClassPtr component = ComponentOf(item))
    text = FillShortHelp(component->GetText("_shorthelp"), _controller->get_wiki_page(WikiTerm(item)));
  _controller->Message(this, IDECMessages::MSG_SET_HELP_TEXT, Args(Json::array({label, text})));
}

void ToolboxPanel::OnTreeItemActivated(wxTreeEvent& event) {
  // Handled here in every case: the tree's own toggle on a double click
  // would undo the one the press already made.
  if (_function_mode) return;
  const wxTreeItemId item = event.GetItem();
  int flags = 0;
  // The activation counts only while the pointer is over a row. Categories have no component, so
  // activating one adds nothing.
  const wxTreeItemId hit = tree->HitTest(tree->ScreenToClient(wxGetMousePosition()), flags);
  if (!item.IsOk() || !hit.IsOk()) return;
  if (PaletteClassPtr component = ComponentOf(item)) _controller->AddWidget(component);
}

void ToolboxPanel::OnTreeBeginDrag(wxTreeEvent& event) {
  if (_function_mode) return;
  PaletteClassPtr component = ComponentOf(event.GetItem());
  if (!component) return;
  // The dragged text is the type name, with the class's own name standing in when "_type" is
  // empty. The tree event is not allowed, so wx starts no drag of its own beside this one.
  std::string type = component->GetText("_type");
  if (type.empty()) type = component->Name();
  wxTextDataObject data(Wx(type));
  if (start_drag) start_drag(data, wxDrag_AllowMove);
}

void ToolboxPanel::OnTreeItemMenu(wxTreeEvent& event) {
  if (_function_mode) return;
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk() || item == root) return;
  // Taken before the menu opens and captured by value, so the handler does not depend on the row
  // still being there.
  const std::string wikiTerm = WikiTerm(item);
  wxMenu menu;
  wxMenuItem* open = menu.Append(wxID_ANY, _("Open Wiki Page"));
  menu.Bind(
      wxEVT_MENU,
      [this, wikiTerm](wxCommandEvent&) {
        if (open_wiki) open_wiki(wikiTerm);
      },
      open->GetId());
  if (popup_menu) popup_menu(menu);
}

void ToolboxPanel::SetHover(const wxTreeItemId& item) {
  // The old row gets its normal colours back before the new one is painted, so at most one row is
  // highlighted. An invalid item just clears the highlight.
  if (hoveritem.IsOk()) {
    tree->SetItemTextColour(hoveritem, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    tree->SetItemBackgroundColour(hoveritem, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  }
  hoveritem = item;
  if (hoveritem.IsOk()) {
    tree->SetItemTextColour(hoveritem, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    tree->SetItemBackgroundColour(hoveritem, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  }
}

void ToolboxPanel::OnMotion(wxMouseEvent& event) {
  event.Skip();
  if (_function_mode) return;
  int flags = 0;
  wxTreeItemId item = tree->HitTest(event.GetPosition(), flags);
  // HitTest can return a row for its button, its indent or the blank space beside it. Only the
  // icon and the label count as hovering, and any other spot clears the highlight.
  if (!(flags & wxTREE_HITTEST_ONITEM)) item = wxTreeItemId();
  if (item != hoveritem) SetHover(item);
}

void ToolboxPanel::OnLeaveWindow(wxMouseEvent& event) {
  event.Skip();
  if (_function_mode) return;
  SetHover(wxTreeItemId());
}

void ToolboxPanel::StateChange(wxTreeEvent& event) {
  event.Skip();
  // Expands made by a rebuild follow the stored state; only the user's are kept.
  if (building_ || searching || !_controller || !_controller->GetSettings()) return;
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk() || item == root || KindOf(item) != NodeKind::Category) return;
  Json& state = _controller->GetSettings()->ide_toolboxState;
  if (!state.is_object()) state = Json::object();
  // The key is the label, which BuildTree made from the category name and looks up again on the
  // next build. The event type tells the two cases apart: true for expanded, false for collapsed.
  state[tree->GetItemText(item).utf8_string()] = event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED;
  Log().Debug("Toolbox state: " + state.dump());
}

// ---------------------------------------------------------------- libraries

void ToolboxPanel::OnCheckSelect(wxCommandEvent& event) {
  const int row = event.GetSelection();
  // The row is -1 when nothing is selected; the test also covers a row beyond the names, so the
  // index below is always valid.
  if (row < 0 || static_cast<std::size_t>(row) >= libraryRows_.size()) return;
  const std::string& name = libraryRows_[row];
  std::string tooltip;
  const Json& meta = _controller->GetMetapalette();
  auto libraries = meta.find("libraries");
  if (libraries != meta.end() && libraries->is_object() && libraries->contains(name)) {
    const Json& record = (*libraries)[name];
    if (record.is_object() && record.contains("tooltip") && record["tooltip"].is_string())
      tooltip = record["tooltip"].get<std::string>();
  }
  _controller->Message(this, IDECMessages::MSG_SET_HELP_TEXT, Args(Json::array({name, tooltip})));
}

void ToolboxPanel::OnCheckToggle(wxCommandEvent& event) {
  const int row = event.GetInt();
  if (row < 0 || static_cast<std::size_t>(row) >= libraryRows_.size()) return;
  // The event arrives after the box has changed, so IsChecked gives the new state. The Check calls
  // in BuildList raise no such event, so filling the list does not add libraries again.
  if (checklist->IsChecked(row))
    _controller->AddLibrary(libraryRows_[row]);
  else
    _controller->RemoveLibrary(libraryRows_[row]);
}

}  // namespace kestrel
