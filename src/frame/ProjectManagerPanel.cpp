/*
 * Shows the objects of the open projects as a tree and turns clicks, menu commands, buttons and
 * searches on it into controller calls. Two links tie the sides together: items_ finds a node from
 * an object's address, and the NodeData on each node holds the object, so code that adds or
 * deletes nodes must keep items_ in step. Update_ creates the root and matches the whole tree to
 * the controller's index, while do_append, do_delete, update_property and Modify make single
 * changes to it. Parents need their nodes before their children, because _AddNode finds the place
 * for a node through the parent's entry in items_. The _blocking guard marks stretches in which
 * SelectionStep must not report a selection to the controller.
 */
#include "frame/ProjectManagerPanel.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>

#include <wx/wupdlock.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/treectrl.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/controller/IDEController.h"
#include "core/controller/MessageTable.h"
#include "core/dialogs/WxHost.h"
#include "model/code/Unicode.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

// The static reference is set on the first call, so the logger is looked up once.
const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("ProjectManagerPanel");
  return l;
}

const wxColour PANEL_COLOUR(247, 248, 249);
const wxColour LINE_COLOUR(169, 169, 169);

// The node's object travels with the node; the shared reference keeps an
// object alive as long as its node exists.
class NodeData : public wxTreeItemData {
 public:
  explicit NodeData(TarnObjectPtr object) : object(std::move(object)) {}
  TarnObjectPtr object;
  // The object's subtree revision when this node and the nodes below it last
  // showed it as it was (0: not known).
  std::uint64_t shown = 0;
};

// Gives an invalid image when the file is missing or cannot be loaded, so callers must test IsOk.
// Other sizes are scaled to 16 by 16 because the tree's image list holds pictures of that size.
wxImage Picture16(const std::string& file) {
  wxImage image;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return image;
  wxLogNull quiet;  // an unreadable picture shows the missing-image art instead
  if (!image.LoadFile(wxString::FromUTF8(file)) || !image.IsOk()) return wxImage();
  if (image.GetWidth() != 16 || image.GetHeight() != 16) image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
  return image;
}

// Falls back to a plain black square when the art provider has nothing, so the image list can be
// given a valid bitmap in either case.
wxBitmap MissingArt() {
  wxBitmap bitmap = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(16, 16));
  return bitmap.IsOk() ? bitmap : wxBitmap(wxImage(16, 16, true));
}

// Climbs the parents, starting with the object itself. The result is null when the chain ends
// without a project, and also for a null argument.
TarnObjectPtr ProjectOf(TarnObjectPtr object) {
  while (object && object->Kind() != BuiltinKind::Project) object = object->Parent();
  return object;
}

wxBitmap ButtonPicture(const std::string& name) {
  const fs::path file = fs::path(TarnBuild::INSTALL_DIR()) / "images" / "ui" / "explorer" / name;
  wxImage image;
  std::error_code ec;
  if (fs::is_regular_file(file, ec)) {
    wxLogNull quiet;
    image.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
  }
  if (!image.IsOk()) {
    Log().Warning("Missing explorer image: " + file.string());
    return wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_BUTTON, wxSize(20, 20));
  }
  return wxBitmap(image);
}

}  // namespace

// ---------------------------------------------------------------- rules

namespace explorer {

// The leading space belongs to each suffix. An id accepted by CheckNewId has no spaces, so
// StripSuffixes cannot cut into such an id. The order of the rows decides which suffix an object
// of several categories gets.
const std::vector<std::pair<std::string, std::string>>& CategorySuffixes() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"iWebKit", " (iwk)"},     {"jQuery Mobile 1.3", " (jqm13)"},    {"jQuery Mobile (obsolete)", " (jqm)"},
      {"jqWidgets", " (jqw)"},   {"Bootstrap 3 (obsolete)", " (bs3)"}, {"Bootstrap 4", " (bs4)"},
      {"Bootstrap 5", " (bs5)"},
  };
  return table;
}

// The category may be one string or an array, and a string is wrapped so that one loop serves
// both. The table's order wins over the object's: ["Bootstrap 5", "iWebKit"] gives " (iwk)", since
// that row comes first. Entries that are not strings are passed over.
std::string CategorySuffix(const TarnObject& object) {
  Json categories = object.GetProperty("_category");
  if (categories.is_string()) categories = Json::array({categories});
  if (!categories.is_array()) return {};
  for (const auto& [category, suffix] : CategorySuffixes())
    for (const auto& c : categories)
      if (c.is_string() && c.get_ref<const std::string&>() == category) return suffix;
  return {};
}

// A code object with an src property is labelled by that path instead of its id. If the path and
// the suffix are both empty, the id is used, so that the node does not go without a text.
std::string NodeLabel(const TarnObject& object) {
  if (object.Kind() == BuiltinKind::Page) return Translate("Project Properties and Global Code");
  const std::string suffix = CategorySuffix(object);
  if (object.Kind() == BuiltinKind::Code) {
    std::string label = object.HasProperty("src") ? object.GetText("src") : object.Id();
    label += suffix;
    if (!label.empty()) return label;
  }
  return object.Id() + suffix;
}

// Undoes what NodeLabel appended, so a user who edits "Main (bs4)" to "Start (bs4)" renames the
// object to "Start". Occurrences are removed wherever they stand, and the search restarts from the
// beginning because an erase can join the text around it into a new match.
std::string StripSuffixes(std::string text) {
  for (const auto& row : CategorySuffixes()) {
    const std::string& suffix = row.second;
    for (auto p = text.find(suffix); p != std::string::npos; p = text.find(suffix)) text.erase(p, suffix.size());
  }
  return text;
}

}  // namespace explorer

// ---------------------------------------------------------------- panel

const wxColour ProjectManagerPanel::SEARCH_HIGHLIGHT_COLOUR(0, 120, 215);

ProjectManagerPanel::ProjectManagerPanel(wxWindow* parent, IDEController* controller)
    : IDEPanel(parent, controller, {}, {}, wxSize(400, 400), "ProjectManagerPanel") {
  // The button pictures below are PNG files, so the handler must be registered before makeButton
  // runs. wxImage takes ownership of it, and the test avoids adding a second one.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  SetBackgroundColour(PANEL_COLOUR);

  search_ = new wxSearchCtrl(this, wxID_ANY);
  search_->ShowCancelButton(TarnBuild::MAC);

  auto makeButton = [this](int id, const std::string& name, const char* tip) {
    auto* b = new wxBitmapButton(this, id, ButtonPicture(name + "-normal-20x20.png"), wxDefaultPosition, wxSize(24, 24),
                                 wxBORDER_NONE);
    b->SetBitmapDisabled(ButtonPicture(name + "-disabled-20x20.png"));
    b->SetBitmapCurrent(ButtonPicture(name + "-mouseover-20x20.png"));
    b->SetBitmapPressed(ButtonPicture(name + "-pressed-20x20.png"));
    b->SetToolTip(wxString::FromUTF8(Translate(tip)));
    b->SetBackgroundColour(PANEL_COLOUR);
    // Nothing is selected yet. _ToggleButtons enables the buttons once a node is.
    b->Disable();
    return b;
  };
  // wxTRANSLATE only marks the text for the message catalogue. The translation itself happens in
  // makeButton.
  btnDown_ = makeButton(ID_BTN_MOVE_DOWN, "movedown", wxTRANSLATE("Move down"));
  btnUp_ = makeButton(ID_BTN_MOVE_UP, "moveup", wxTRANSLATE("Move up"));
  btnDelete_ = makeButton(ID_BTN_DELETE, "delete", wxTRANSLATE("Delete"));

  // A plain window of the line's colour: a themed separator ignores colours.
  auto* line = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 1));
  line->SetMinSize(wxSize(-1, 1));
  line->SetBackgroundColour(LINE_COLOUR);

  // The hidden root serves as the common parent of the project pages. Single selection is
  // required, since SelectedObject and _ToggleButtons ask the tree for its one selected node.
  tree_ = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_EDIT_LABELS | wxTR_SINGLE | wxBORDER_NONE);
  // Must follow the creation of the tree, which receives the list.
  NewImageList();

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(search_, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
  row->Add(btnDown_, 0, wxRIGHT, 5);
  row->Add(btnUp_, 0, wxRIGHT, 5);
  row->Add(btnDelete_, 0, wxRIGHT, 5);
  row->AddSpacer(8);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(row, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
  sizer->Add(line, 0, wxEXPAND);
  sizer->Add(tree_, 1, wxEXPAND);
  SetSizer(sizer);

  // The menu is shown with PopupMenu and attached to no window, so the panel owns it and deletes
  // it in the destructor.
  contextMenu_ = new wxMenu;
  contextMenu_->Append(ID_VIEW_CODE, wxString::FromUTF8(Translate("View Code")));
  contextMenu_->Append(ID_VIEW_DESIGN, wxString::FromUTF8(Translate("View Design")));
  contextMenu_->AppendSeparator();
  contextMenu_->Append(ID_MOVE_UP, wxString::FromUTF8(Translate("Move Up")));
  contextMenu_->Append(ID_MOVE_DOWN, wxString::FromUTF8(Translate("Move Down")));
  contextMenu_->AppendSeparator();
  contextMenu_->Append(ID_CUT, wxString::FromUTF8(Translate("Cut")));
  contextMenu_->Append(ID_COPY, wxString::FromUTF8(Translate("Copy")));
  contextMenu_->Append(ID_PASTE, wxString::FromUTF8(Translate("Paste")));
  contextMenu_->Append(ID_DELETE, wxString::FromUTF8(Translate("Delete")));
  // The two view commands stay enabled. The other six are governed by _ToggleButtons.
  for (int id : {ID_MOVE_UP, ID_MOVE_DOWN, ID_CUT, ID_COPY, ID_PASTE, ID_DELETE}) contextMenu_->Enable(id, false);

  // Mouse events do not travel up to parent windows, so they are bound on the tree itself. Menu
  // and button events do travel up, so binding those on the panel is enough.
  tree_->Bind(wxEVT_LEFT_DOWN, &ProjectManagerPanel::OnLeftDown, this);
  tree_->Bind(wxEVT_RIGHT_DOWN, &ProjectManagerPanel::OnRightDown, this);
  tree_->Bind(wxEVT_TREE_SEL_CHANGED, &ProjectManagerPanel::OnSelChanged, this);
  tree_->Bind(wxEVT_TREE_ITEM_EXPANDED, [this](wxTreeEvent& e) { StateChange(e, true); });
  tree_->Bind(wxEVT_TREE_ITEM_COLLAPSED, [this](wxTreeEvent& e) { StateChange(e, false); });
  tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, &ProjectManagerPanel::OnActivate, this);
  tree_->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &ProjectManagerPanel::OnBeginEdit, this);
  tree_->Bind(wxEVT_TREE_END_LABEL_EDIT, &ProjectManagerPanel::OnEditEnd, this);
  search_->Bind(wxEVT_TEXT, &ProjectManagerPanel::OnDoSearch, this);
  search_->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, &ProjectManagerPanel::OnCancelSearch, this);
  Bind(wxEVT_MENU, &ProjectManagerPanel::OnMenu, this);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnMoveButton("movedn"); }, ID_BTN_MOVE_DOWN);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnMoveButton("moveup"); }, ID_BTN_MOVE_UP);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnDeleteButton(); }, ID_BTN_DELETE);

  InstallDropTarget();
  tree_->SetFocus();
}

ProjectManagerPanel::~ProjectManagerPanel() { delete contextMenu_; }

// Null is a valid argument and gives an invalid node, since nothing is stored under it. do_delete
// relies on this for an object without a parent. The pointer is used only as a key and is not
// followed.
wxTreeItemId ProjectManagerPanel::NodeOf(const TarnObject* object) const {
  auto it = items_.find(object);
  return it == items_.end() ? wxTreeItemId() : it->second;
}

// The root carries no NodeData, so it yields null just as an invalid node does, and callers handle
// both with one test.
TarnObjectPtr ProjectManagerPanel::ObjectOf(const wxTreeItemId& node) const {
  if (!node.IsOk()) return nullptr;
  auto* data = dynamic_cast<NodeData*>(tree_->GetItemData(node));
  return data ? data->object : nullptr;
}

TarnObjectPtr ProjectManagerPanel::SelectedObject() const { return ObjectOf(tree_->GetSelection()); }

// ---------------------------------------------------------------- images

void ProjectManagerPanel::NewImageList() {
  // A new list on every rebuild, so that per-node pictures do not pile up.
  imglist_ = new wxImageList(16, 16, true);
  // The tree takes ownership and deletes the list it had before, so imglist_ is only a borrowed
  // pointer. The indexes in imgdict_ belong to one list and must be cleared along with it.
  tree_->AssignImageList(imglist_);
  imgdict_.clear();
  const int missing = imglist_->Add(MissingArt());
  // An object whose "_art" text is empty finds this entry and gets the missing-image picture.
  imgdict_[""] = missing;
  imgdict_[ART_MISSING_IMAGE] = missing;
}

// A key is either the path of a picture file or an art provider id, and the test for a regular
// file tells them apart. A picture that fails to load is also stored, as missing art, so it is not
// tried again until NewImageList clears the table.
int ProjectManagerPanel::ImageForKey(const std::string& key) {
  auto it = imgdict_.find(key);
  if (it != imgdict_.end()) return it->second;
  wxBitmap bitmap;
  std::error_code ec;
  if (fs::is_regular_file(key, ec)) {
    wxImage image = Picture16(key);
    if (image.IsOk()) bitmap = wxBitmap(image);
  } else {
    bitmap = wxArtProvider::GetBitmap(wxString::FromUTF8(key), wxART_OTHER, wxSize(16, 16));
  }
  if (!bitmap.IsOk()) bitmap = MissingArt();
  const int index = imglist_->Add(bitmap);
  imgdict_[key] = index;
  return index;
}

// A linked module gets the folder picture if its link names a directory, otherwise the picture
// named after its extension. If neither is found, or for other objects, "_art" decides.
int ProjectManagerPanel::_GetImage(const TarnObject& object) {
  const std::string src = object.Kind() == BuiltinKind::Code ? object.GetText("src") : std::string();
  if (!src.empty()) {
    const fs::path pictures = fs::path(TarnBuild::INSTALL_DIR()) / "toolbox" / "images";
    std::string picture;
    std::error_code ec;
    std::string folder = ".";
    if (TarnObjectPtr project = ProjectOf(object.Parent())) folder = ProjectFolder(project->GetText("filename"));
    // An empty result means the link is not looked up on disk. The picture is then chosen from the
    // extension in the text alone.
    auto linked = ConfinedProjectPath(folder, src);
    if (linked && fs::is_directory(*linked, ec)) {
      picture = (pictures / "folder.png").string();
    } else {
      // The dot is dropped and the rest lowered to form the picture's name: "lib/App.JS" gives
      // ".JS", then "js", and so looks for js.png.
      std::string ext = fs::path(src).extension().string();
      if (!ext.empty()) ext.erase(0, 1);
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (!ext.empty() && fs::is_regular_file(pictures / (ext + ".png"), ec))
        picture = (pictures / (ext + ".png")).string();
    }
    if (!picture.empty()) return ImageForKey(picture);
  }
  return ImageForKey(object.GetText("_art"));
}

// ---------------------------------------------------------------- nodes

wxTreeItemId ProjectManagerPanel::_AddNode(const TarnObjectPtr& object) {
  // For a page the parent is the project, which Update_ maps to the root. Without an entry for the
  // parent there is no place to append to, so the object is logged and left out.
  TarnObjectPtr parent = object->Parent();
  wxTreeItemId parentNode = NodeOf(parent.get());
  if (!parentNode.IsOk()) {
    Log().Warning("No node for the parent of " + object->DebugText());
    return {};
  }
  const int image = _GetImage(*object);
  wxTreeItemId node =
      tree_->AppendItem(parentNode, wxString::FromUTF8(_GetNodeLabel(*object)), image, -1, new NodeData(object));
  // The entry has to be there before any child is added, because the child's own call looks it up.
  items_[object.get()] = node;
  // Done after the append, since a parent without children has nothing to expand.
  RestoreState(parent);
  return node;
}

// Adds the object before its children. If the object gets no node, its children are skipped, as
// they would find no parent node either.
void ProjectManagerPanel::AddSubtree(const TarnObjectPtr& object) {
  if (!_AddNode(object).IsOk()) return;
  for (const auto& child : object->Children()) AddSubtree(child);
}

// Cleans only items_ and leaves the nodes alone. The keys are plain addresses, so a leftover entry
// would point to a deleted node and could later match a new object created at the same address.
void ProjectManagerPanel::Forget(const TarnObjectPtr& object) {
  for (const auto& o : TarnLoader::walk_project(object)) items_.erase(o.get());
}

void ProjectManagerPanel::RestoreState(const TarnObjectPtr& parent) {
  if (!parent) return;
  wxTreeItemId node = NodeOf(parent.get());
  if (!node.IsOk() || node == root_) return;
  const Json stored = parent->GetProperty("expanded_pmp");
  // A missing value counts as expanded, so a new object opens by default. Expanding or collapsing
  // here raises the tree's event, but StateChange then finds the stored state equal and writes
  // nothing back.
  const bool expanded = stored.is_null() || Truthy(stored);
  if (expanded && !tree_->IsExpanded(node))
    tree_->Expand(node);
  else if (!expanded && tree_->IsExpanded(node))
    tree_->Collapse(node);
}

void ProjectManagerPanel::Update_(const IndexMap& meta) {
  auto guard = _blocking.Guard();
  // Frozen, the tree lays itself out once at the end, not at each expanded node.
  wxWindowUpdateLocker frozen(tree_);
  // The second entry of a project's list becomes its top-level node. A shorter list, or one with
  // null in that place, adds no page.
  std::vector<TarnObjectPtr> pages;
  for (const auto& [project, objects] : meta)
    if (project && objects.size() >= 2 && objects[1]) pages.push_back(objects[1]);
  wxTreeItemIdValue cookie;
  const wxTreeItemId firstPage = root_.IsOk() ? tree_->GetFirstChild(root_, cookie) : wxTreeItemId();
  // A different first page means that another project is shown, and with no root yet the tree is
  // new: both start from nothing. The nodes go before the image list is replaced, so none is left
  // holding an index into the old list.
  if (pages.empty() || !firstPage.IsOk() || ObjectOf(firstPage) != pages.front()) {
    tree_->DeleteAllItems();
    NewImageList();
    items_.clear();
    root_ = tree_->AddRoot("Project");
  }
  // Projects have no nodes of their own. Mapping them to the root lets _AddNode find a parent for
  // each page, so this must come before SyncChildren.
  for (const auto& [project, objects] : meta)
    if (project) items_[project.get()] = root_;
  // The nodes that still show their objects stay, with the sizes the tree
  // has measured for them: a form added to a large project costs its own
  // nodes, not a new tree.
  SyncChildren(root_, pages);
  // A rebuild keeps showing the controller's selection: the controller
  // ignores a repeated select, so nothing else would bring it back.
  if (_controller && _controller->GetSelection().size() == 1 && _controller->GetSelection().front()) {
    wxTreeItemId node = NodeOf(_controller->GetSelection().front().get());
    // This raises OnSelChanged, which only updates the commands, so the controller is not asked to
    // select again.
    if (node.IsOk() && node != root_) tree_->SelectItem(node);
  }
  _ToggleButtons();
}

// Keeps the leading nodes that already match and remakes the rest. With nodes A, B, C and children
// A, X, B, C, only A is kept: B and C are deleted, then X, B and C are added.
void ProjectManagerPanel::SyncChildren(const wxTreeItemId& node, const std::vector<TarnObjectPtr>& children) {
  wxTreeItemIdValue cookie;
  wxTreeItemId n = tree_->GetFirstChild(node, cookie);
  std::size_t kept = 0;
  for (; kept < children.size() && n.IsOk(); ++kept) {
    auto* data = dynamic_cast<NodeData*>(tree_->GetItemData(n));
    if (!data || data->object != children[kept]) break;
    const TarnObject& object = *children[kept];
    // A linked module's picture also depends on what its link names on disk.
    const bool linked = object.Kind() == BuiltinKind::Code && !object.GetText("src").empty();
    // An unchanged revision lets the whole subtree be skipped. A node fresh from _AddNode has 0
    // here, so the next pass checks it once.
    if (linked || data->shown == 0 || data->shown != object.SubtreeRevision()) {
      const wxString label = wxString::FromUTF8(_GetNodeLabel(object));
      if (tree_->GetItemText(n) != label) tree_->SetItemText(n, label);
      const int image = _GetImage(object);
      if (tree_->GetItemImage(n) != image) tree_->SetItemImage(n, image);
      SyncChildren(n, object.Children());
      // Recorded only after the nodes below have been matched, because the number vouches for them
      // too.
      data->shown = object.SubtreeRevision();
    }
    n = tree_->GetNextSibling(n);
  }
  // From the first node that differs on, the nodes are made again.
  while (n.IsOk()) {
    // The next sibling is fetched first, since the tree cannot be asked about a node once it is
    // deleted. ForgetNodes also needs the nodes still in place, as it reads their data.
    const wxTreeItemId next = tree_->GetNextSibling(n);
    ForgetNodes(n);
    tree_->Delete(n);
    n = next;
  }
  for (std::size_t i = kept; i < children.size(); ++i) AddSubtree(children[i]);
  // _AddNode restores the parent's state for added nodes, but when all are kept nothing else would
  // apply a changed "expanded_pmp". A kept node also proves that the list is not empty.
  if (kept > 0) RestoreState(children.front()->Parent());
}

// Follows the nodes and not the objects' children, unlike Forget, because the objects may already
// be arranged differently. If an object moved to an earlier parent, its new node exists by the
// time the old one is dropped here.
void ProjectManagerPanel::ForgetNodes(const wxTreeItemId& node) {
  if (TarnObjectPtr object = ObjectOf(node)) {
    auto it = items_.find(object.get());
    // An object already shown again elsewhere keeps its new node.
    if (it != items_.end() && it->second == node) items_.erase(it);
  }
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree_->GetFirstChild(node, cookie); c.IsOk(); c = tree_->GetNextChild(node, cookie))
    ForgetNodes(c);
}

// An object that has a node is skipped, so none is shown twice. If a selection names a parent and
// then its child, AddSubtree adds both at the parent and the child's turn does nothing.
void ProjectManagerPanel::do_append(const Selection& selection, bool) {
  for (const auto& object : selection) {
    if (!object || NodeOf(object.get()).IsOk()) continue;
    AddSubtree(object);
  }
}

void ProjectManagerPanel::do_delete(const Selection& selection) {
  for (const auto& object : selection) {
    if (!object) continue;
    {
      auto guard = _blocking.Guard();
      // The node must be looked up before Forget removes the entry. Deleting it takes the nodes
      // below along, and Forget then clears the entries of those objects.
      wxTreeItemId node = NodeOf(object.get());
      if (node.IsOk() && node != root_) tree_->Delete(node);
      Forget(object);
    }
    TarnObjectPtr parent = object->Parent();
    wxTreeItemId parentNode = NodeOf(parent.get());
    // The selection goes to the parent, so the commands have a node to act on. After a page is
    // deleted the parent is the hidden root, and nothing is selected.
    if (parentNode.IsOk() && parentNode != root_) tree_->SelectItem(parentNode);
  }
}

void ProjectManagerPanel::update_property(const Selection& selection, const std::string& property, const Json&, bool) {
  if (property != "id") return;
  for (const auto& object : selection) {
    if (!object) continue;
    wxTreeItemId node = NodeOf(object.get());
    // The label is built again from the object and not from the passed value, so the category
    // suffix stays.
    if (node.IsOk() && node != root_) tree_->SetItemText(node, wxString::FromUTF8(_GetNodeLabel(*object)));
  }
}

// The tree can show one selected node, so a selection of several objects is shown as none. An
// empty selection leaves the tree's current node as it is.
void ProjectManagerPanel::do_select(const Selection& selection, const std::string&) {
  auto guard = _blocking.Guard();
  if (selection.size() > 1) {
    // The generic tree forgets its current node only through Unselect.
    tree_->Unselect();
    tree_->UnselectAll();
  } else if (selection.size() == 1 && selection.front()) {
    wxTreeItemId node = NodeOf(selection.front().get());
    if (node.IsOk() && node != root_) {
      tree_->SelectItem(node);
      tree_->EnsureVisible(node);
      if (tree_->ItemHasChildren(node) && !tree_->IsExpanded(node)) tree_->Expand(node);
    }
  }
  _ToggleButtons();
}

void ProjectManagerPanel::Modify(const std::string& action, const TarnObjectPtr& object) {
  if (action != "moveup" && action != "movedn") return;
  _MoveNode(action, object);
}

// The node is deleted and inserted again at its new place, and the nodes below it are rebuilt.
// Only the tree changes here, not the order of the objects. A node already at the end it should
// move towards is left alone.
void ProjectManagerPanel::_MoveNode(const std::string& action, const TarnObjectPtr& object) {
  if (!object) return;
  wxTreeItemId node = NodeOf(object.get());
  if (!node.IsOk() || node == root_) return;
  wxTreeItemId parentNode = tree_->GetItemParent(node);
  wxTreeItemId after;  // invalid: the first place
  if (action == "moveup") {
    wxTreeItemId previous = tree_->GetPrevSibling(node);
    if (!previous.IsOk()) return;
    // Moving up means landing behind the node two places before. In A, B, C, moving C gives A, so
    // the order becomes A, C, B. Moving B finds nothing before A, and the invalid node stands for
    // the first place.
    after = tree_->GetPrevSibling(previous);
  } else {
    after = tree_->GetNextSibling(node);
    if (!after.IsOk()) return;
  }
  {
    auto guard = _blocking.Guard();
    // Label and picture are read now because the node is gone when they are used.
    const wxString label = tree_->GetItemText(node);
    const int image = tree_->GetItemImage(node);
    // The objects below the node, in tree order, to be added back afterwards.
    std::vector<TarnObjectPtr> below;
    // Each object is listed before those below it, so that _AddNode later finds every parent in
    // place. A std::function is used so that the lambda can call itself.
    std::function<void(const wxTreeItemId&)> collect = [&](const wxTreeItemId& n) {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = tree_->GetFirstChild(n, cookie); c.IsOk(); c = tree_->GetNextChild(n, cookie)) {
        if (TarnObjectPtr o = ObjectOf(c)) below.push_back(o);
        collect(c);
      }
    };
    collect(node);
    tree_->Delete(node);
    Forget(object);
    wxTreeItemId moved =
        after.IsOk() ? tree_->InsertItem(parentNode, after, label, image, -1, new NodeData(object))
                     : tree_->InsertItem(parentNode, static_cast<size_t>(0), label, image, -1, new NodeData(object));
    items_[object.get()] = moved;
    RestoreState(object->Parent());
    // New nodes start collapsed, but each _AddNode call also restores its parent's stored state,
    // so the subtree opens again as it was.
    for (const auto& o : below) _AddNode(o);
    tree_->SelectItem(moved);
  }
  _ToggleButtons();
}

// ---------------------------------------------------------------- enabling

void ProjectManagerPanel::EnableCommand(int menuId, wxBitmapButton* button, bool enable) {
  // A menu id of 0 or a null button means that the command has no such control.
  if (menuId) contextMenu_->Enable(menuId, enable);
  if (button) button->Enable(enable);
}

void ProjectManagerPanel::_ToggleButtons() {
  // Everything is switched off first, so each early return below leaves the remaining commands
  // disabled.
  EnableCommand(ID_MOVE_DOWN, btnDown_, false);
  EnableCommand(ID_MOVE_UP, btnUp_, false);
  EnableCommand(ID_DELETE, btnDelete_, false);
  for (int id : {ID_PASTE, ID_COPY, ID_CUT}) EnableCommand(id, nullptr, false);

  wxTreeItemId node = tree_->GetSelection();
  TarnObjectPtr object = ObjectOf(node);
  if (!object) return;
  // Pasting needs a target that can hold children, a container or a form, and something in the
  // clipboard.
  if (Truthy(object->GetClassAttribute("_is_container")) || object->Kind() == BuiltinKind::Form)
    EnableCommand(ID_PASTE, nullptr, _controller && !_controller->GetClipboard().empty());
  if (object->Kind() == BuiltinKind::Widget) {
    EnableCommand(ID_COPY, nullptr, true);
    EnableCommand(ID_CUT, nullptr, true);
  }
  if (object->Kind() == BuiltinKind::Page) return;
  EnableCommand(ID_DELETE, btnDelete_, true);
  wxTreeItemId parentNode = tree_->GetItemParent(node);
  // Only direct children are counted, and an only child cannot move. Of three siblings the first
  // can only go down, the last only up, and the middle one both ways.
  if (!parentNode.IsOk() || tree_->GetChildrenCount(parentNode, false) == 1) return;
  EnableCommand(ID_MOVE_DOWN, btnDown_, tree_->GetNextSibling(node).IsOk());
  EnableCommand(ID_MOVE_UP, btnUp_, tree_->GetPrevSibling(node).IsOk());
}

// ---------------------------------------------------------------- search

void ProjectManagerPanel::OnDoSearch(wxCommandEvent&) {
  search_->ShowCancelButton(TarnBuild::MAC || !search_->GetValue().empty());
  _HighlightMatches();
}

// SetValue sends a text event, so OnDoSearch runs and clears the highlighting.
void ProjectManagerPanel::OnCancelSearch(wxCommandEvent&) { search_->SetValue(wxString()); }

// Visits every node, since those that matched an earlier text must be set back. With an empty text
// nothing matches, so all become plain and the tree does not scroll.
void ProjectManagerPanel::_HighlightMatches() {
  if (!root_.IsOk()) return;
  const std::string text = unicode::ToLower(search_->GetValue().utf8_string());
  const wxColour plain = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  wxTreeItemId first;
  std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& parent) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId n = tree_->GetFirstChild(parent, cookie); n.IsOk(); n = tree_->GetNextChild(parent, cookie)) {
      // The visible label is searched, suffix included, and case is ignored: "BS4" finds a node
      // shown as "Main (bs4)".
      const bool match =
          !text.empty() && unicode::ToLower(tree_->GetItemText(n).utf8_string()).find(text) != std::string::npos;
      tree_->SetItemBold(n, match);
      tree_->SetItemTextColour(n, match ? SEARCH_HIGHLIGHT_COLOUR : plain);
      if (match && !first.IsOk()) first = n;
      walk(n);
    }
  };
  walk(root_);
  // This also opens collapsed parents of the first match.
  if (first.IsOk()) tree_->EnsureVisible(first);
}

// ---------------------------------------------------------------- selection

void ProjectManagerPanel::SelectionStep(const wxTreeItemId& node) {
  if (_blocking) return;
  _ToggleButtons();
  if (tree_->ItemHasChildren(node) && !tree_->IsExpanded(node)) tree_->Expand(node);
  TarnObjectPtr object = ObjectOf(node);
  if (!object || !_controller) return;
  // Held while the controller reacts, so that a SelectionStep reached from within this call
  // returns at once.
  auto guard = _blocking.Guard();
  _controller->select({object}, object->Kind() == BuiltinKind::Widget ? "Design" : "Default");
}

void ProjectManagerPanel::OnLeftDown(wxMouseEvent& event) {
  int flags = 0;
  wxTreeItemId node = tree_->HitTest(event.GetPosition(), flags);
  // Only presses on the icon or the label select. A press on the expand button or beside the text
  // is passed on, so the tree handles it itself.
  if (node.IsOk() && (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL))) {
    // The press is not passed on, so focus and selection, which the tree would otherwise set, are
    // set here.
    tree_->SetFocus();
    tree_->SelectItem(node);
    SelectionStep(node);
    return;  // the tree itself never sees this press
  }
  event.Skip();
}

void ProjectManagerPanel::OnRightDown(wxMouseEvent& event) {
  int flags = 0;
  wxTreeItemId node = tree_->HitTest(event.GetPosition(), flags);
  if (!node.IsOk()) {
    event.Skip();
    return;
  }
  // The node is selected before the menu opens, so the enabled entries and the command chosen both
  // apply to the node under the pointer.
  tree_->SelectItem(node);
  SelectionStep(node);
  tree_->PopupMenu(contextMenu_, event.GetPosition());
}

void ProjectManagerPanel::OnSelChanged(wxTreeEvent&) {
  // The controller hears only mouse selections, but the commands act on the
  // selected node, so their enabling follows every selection.
  _ToggleButtons();
}

void ProjectManagerPanel::StateChange(wxTreeEvent& event, bool expanded) {
  event.Skip();
  TarnObjectPtr object = ObjectOf(event.GetItem());
  if (!object || !_controller) return;
  const Json stored = object->GetProperty("expanded_pmp");
  const bool current = stored.is_null() || Truthy(stored);
  // Only a real change is stored. With no value stored, expanding writes nothing, while collapsing
  // writes false.
  if (current != expanded) _controller->set_property({object}, "expanded_pmp", expanded);
}

void ProjectManagerPanel::OnMenu(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_VIEW_CODE:
    case ID_VIEW_DESIGN:
      // Unlike a click, which picks the view by the object's kind, these two commands name the
      // view directly.
      if (TarnObjectPtr object = SelectedObject(); object && _controller)
        _controller->select({object}, event.GetId() == ID_VIEW_CODE ? "Code" : "Design");
      break;
    case ID_MOVE_UP:
      OnBtnMoveButton("moveup");
      break;
    case ID_MOVE_DOWN:
      OnBtnMoveButton("movedn");
      break;
    case ID_CUT:
      Cut();
      break;
    case ID_COPY:
      Copy();
      break;
    case ID_PASTE:
      Paste();
      break;
    case ID_DELETE:
      OnBtnDeleteButton();
      break;
    default:
      // Ids not handled here are passed on to other handlers.
      event.Skip();
  }
}

void ProjectManagerPanel::ShowError(const std::string& message, const std::string& caption) {
  RunMessageBox(this, wxString::FromUTF8(message), wxString::FromUTF8(caption), wxOK | wxICON_ERROR | wxCENTRE);
}

}  // namespace kestrel
