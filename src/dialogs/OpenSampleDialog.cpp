/*
 * Shows the samples catalogue as a filterable tree and hands back the path of the sample the user
 * opens. The constructor takes the remembered state from the settings and fills the tree through
 * Rebuild, which each search runs again with its own term. Expansion is remembered in
 * open_categories_, apart from the tree, since a rebuild deletes the items; building_ keeps
 * expansions made by code out of that set. Open and the close box write the choice and the open
 * categories back to the settings, while Cancel writes nothing.
 */
#include "dialogs/OpenSampleDialog.h"

#include <algorithm>
#include <filesystem>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/imaglist.h>
#include <wx/srchctrl.h>
#include <wx/sizer.h>

#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "model/exception/Errors.h"

namespace fs = std::filesystem;

namespace kestrel {
namespace {

const log::Logger& Log() { return log::GetLogger("OpenSampleDialog"); }

const wxSize MIN_SIZE(550, 450);

// Goes byte by byte, so a letter of several UTF-8 bytes is not folded as one letter. The lambda
// takes unsigned char because std::tolower is undefined for negative values.
std::string LowerCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

wxString W(const std::string& s) { return wxString::FromUTF8(s); }

// The sample an item of the tree carries.
class SampleData : public wxClientData {
 public:
  explicit SampleData(samples::Sample s) : sample(std::move(s)) {}
  samples::Sample sample;
};

int ImageOf(const std::map<std::string, int>& names, const char* name) {
  auto it = names.find(name);
  return it == names.end() ? wxTreeListCtrl::NO_IMAGE : it->second;
}

}  // namespace

OpenSampleDialog::OpenSampleDialog(wxWindow* parent, IDEController& controller)
    : wxDialog(parent, wxID_ANY, _("Choose a Sample"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      settings_(*controller.GetSettings()) {
  catalogue_ = samples::load();
  for (const auto& name : settings_.ide_openSampleDialog_openCategories) open_categories_.insert(name);
  if (open_categories_.empty() && !catalogue_.subcategories.empty())
    open_categories_.insert(catalogue_.subcategories.front().name);
  // With the error code a failing file check does not throw. A stored sample whose file is gone is
  // dropped, and the first sample gets selected instead.
  std::error_code ec;
  const std::string& stored = settings_.ide_openSampleDialog_selection;
  if (!stored.empty() && fs::exists(stored, ec)) stored_selection_ = stored;

  auto [list, names] = controller.GetImages().images16;
  // The tree gets a raw pointer only, so this member keeps the list alive. Members go before the
  // child windows do, which is why the destructor detaches the list.
  images_ = list;
  img_folder_ = ImageOf(names, "folder");
  img_folder_open_ = ImageOf(names, "folder_open");
  img_sample_ = ImageOf(names, "kestrel");

  tree_ = new wxTreeListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTL_SINGLE);
  if (images_) tree_->SetImageList(images_.get());
  tree_->AppendColumn(_("Name"), 300);
  tree_->AppendColumn(_("Description"), 400);
  search_ = new wxSearchCtrl(this, wxID_ANY);
  search_->ShowCancelButton(false);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tree_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);
  sizer->AddSpacer(10);
  sizer->Add(search_, 0, wxEXPAND | wxLEFT | wxRIGHT, 20);
  wxStdDialogButtonSizer* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 15);
  SetSizer(sizer);
  open_ = wxDynamicCast(FindWindow(wxID_OK), wxButton);
  open_->SetLabel(_("Open"));
  open_->Disable();

  const auto& size = settings_.ide_openSampleDialog_windowSize;
  wxSize want = size.size() == 2 ? wxSize(size[0], size[1]) : MIN_SIZE;
  SetMinSize(MIN_SIZE);
  // Each side is raised to the minimum on its own: a stored 400 x 600 opens as 550 x 600.
  SetSize(wxSize(std::max(want.x, MIN_SIZE.x), std::max(want.y, MIN_SIZE.y)));
  CentreOnParent();

  tree_->Bind(wxEVT_TREELIST_SELECTION_CHANGED, [this](wxTreeListEvent&) { RefreshOpen(); });
  tree_->Bind(wxEVT_TREELIST_ITEM_EXPANDED, [this](wxTreeListEvent& e) { OnExpandedChanged(e.GetItem(), true); });
  // The tree list reports no collapse of its own; its view does.
  tree_->GetView()->Bind(wxEVT_DATAVIEW_ITEM_COLLAPSED, [this](wxDataViewEvent& e) {
    OnExpandedChanged(wxTreeListItem(static_cast<wxTreeListModelNode*>(e.GetItem().GetID())), false);
    e.Skip();
  });
  tree_->Bind(wxEVT_TREELIST_ITEM_ACTIVATED, [this](wxTreeListEvent& e) {
    if (SampleOf(e.GetItem()))
      Open();
    else
      e.Skip();  // a category opens or closes as the tree does it
  });
  search_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Search(search_->GetValue().utf8_string()); });
  // SetValue raises the text event, so clearing the field also runs Search with an empty term.
  search_->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, [this](wxCommandEvent&) { search_->SetValue(wxString()); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Open(); }, wxID_OK);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseBox(); });
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    if (e.IsShown()) tree_->SetFocus();
    e.Skip();
  });

  // Needs the open categories, the stored selection and the image indexes, all of which are read
  // while items are added.
  Rebuild({});
  if (!stored_selection_) {
    wxTreeListItem item = tree_->GetFirstChild(tree_->GetRootItem());
    if (!item.IsOk()) throw OpenSampleDialogError(_("No sample categories found!").utf8_string());
    // Follows first children down to a leaf. Subcategories are added ahead of samples, so the
    // innermost first category supplies the sample.
    for (wxTreeListItem child = tree_->GetFirstChild(item); child.IsOk(); child = tree_->GetFirstChild(item))
      item = child;
    if (!SampleOf(item)) throw OpenSampleDialogError(_("No samples found!").utf8_string());
    // Showing the selection opens its categories on screen, not in the
    // remembered state.
    building_ = true;
    ShowSelected(item);
    building_ = false;
    RefreshOpen();
  }
}

OpenSampleDialog::~OpenSampleDialog() {
  // The tree is destroyed with the dialog, after this; it must not keep the list.
  if (tree_) tree_->SetImageList(nullptr);
}

const samples::Sample* OpenSampleDialog::SampleOf(wxTreeListItem item) const {
  if (!item.IsOk()) return nullptr;
  auto* data = dynamic_cast<SampleData*>(tree_->GetItemData(item));
  return data ? &data->sample : nullptr;
}

// Both callers set building_ around this, or the categories opened here would count as opened by
// the user.
void OpenSampleDialog::ShowSelected(wxTreeListItem item) {
  // The tree's own EnsureVisible acts at the next idle time, on an item that
  // a rebuild may have deleted by then; its categories are opened here.
  const wxTreeListItem root = tree_->GetRootItem();
  for (wxTreeListItem p = tree_->GetItemParent(item); p.IsOk() && p != root; p = tree_->GetItemParent(p))
    tree_->Expand(p);
  tree_->Select(item);
}

bool OpenSampleDialog::Matches(const samples::Sample& sample) const {
  return term_.empty() || LowerCase(sample.name).find(term_) != std::string::npos ||
         LowerCase(sample.description).find(term_) != std::string::npos;
}

// A category's own name and description do not count, only the samples at any depth below it. One
// without samples is left out even when no term is set.
bool OpenSampleDialog::HasMatch(const samples::SampleCategory& category) const {
  for (const auto& s : category.samples)
    if (Matches(s)) return true;
  for (const auto& c : category.subcategories)
    if (HasMatch(c)) return true;
  return false;
}

void OpenSampleDialog::Rebuild(const std::string& term) {
  term_ = LowerCase(term);
  building_ = true;
  // DeleteAllItems invalidates this handle, so it is cleared first; AddSample sets it again if the
  // stored sample passes the filter.
  stored_item_ = wxTreeListItem();
  tree_->DeleteAllItems();
  const wxTreeListItem root = tree_->GetRootItem();
  for (const auto& c : catalogue_.subcategories) AddCategory(root, c);
  for (const auto& s : catalogue_.samples) AddSample(root, s);
  if (stored_item_.IsOk()) ShowSelected(stored_item_);
  building_ = false;
  RefreshOpen();
}

bool OpenSampleDialog::AddCategory(wxTreeListItem parent, const samples::SampleCategory& category) {
  if (!HasMatch(category)) return false;
  wxTreeListItem item = tree_->AppendItem(parent, W(category.name), img_folder_, img_folder_open_);
  tree_->SetItemText(item, 1, W(category.description));
  for (const auto& c : category.subcategories) AddCategory(item, c);
  for (const auto& s : category.samples) AddSample(item, s);
  // Comes after the children are added, as an item without children has nothing to expand. During
  // a search each category left in the tree is opened, whatever is remembered.
  if (!term_.empty() || open_categories_.count(category.name)) tree_->Expand(item);
  return true;
}

void OpenSampleDialog::AddSample(wxTreeListItem parent, const samples::Sample& sample) {
  if (!Matches(sample)) return;
  // The tree owns the SampleData and deletes it with the item, so a pointer from SampleOf is good
  // only until the next Rebuild.
  wxTreeListItem item = tree_->AppendItem(parent, W(sample.name), img_sample_, img_sample_, new SampleData(sample));
  tree_->SetItemText(item, 1, W(sample.description));
  if (stored_selection_ && sample.path == *stored_selection_) stored_item_ = item;
}

void OpenSampleDialog::Search(const std::string& term) {
  Rebuild(term);
  // On macOS the cancel button stays shown; elsewhere it appears only while there is a term.
  search_->ShowCancelButton(wxPlatformInfo::Get().GetOperatingSystemId() & wxOS_MAC ? true : !term.empty());
}

void OpenSampleDialog::OnExpandedChanged(wxTreeListItem item, bool expanded) {
  // A search opens categories by itself, so changes made while a term is in force are not
  // remembered.
  if (building_ || !term_.empty() || !item.IsOk() || SampleOf(item)) return;
  const std::string name = tree_->GetItemText(item, 0).utf8_string();
  if (expanded) {
    open_categories_.insert(name);
  } else if (!open_categories_.erase(name)) {
    // Reached, for one, when the user closes a category that ShowSelected opened, as that never
    // entered the set.
    Log().Warning("Ignoring KeyError while remove an open category!");
  }
}

void OpenSampleDialog::RefreshOpen() {
  wxTreeListItem item = tree_->GetSelection();
  open_->Enable(item.IsOk() && !tree_->GetFirstChild(item).IsOk() && SampleOf(item));
}

// Without a selected sample the earlier stored selection stays, but the open categories are
// written all the same.
void OpenSampleDialog::StoreChoice() {
  if (const samples::Sample* s = SampleOf(tree_->GetSelection())) {
    results = s->path;
    settings_.ide_openSampleDialog_selection = s->path;
  }
  settings_.ide_openSampleDialog_openCategories.assign(open_categories_.begin(), open_categories_.end());
}

void OpenSampleDialog::Finish(int code) {
  // EndModal is valid only during a modal run; shown otherwise, the dialog just records the code
  // and hides.
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void OpenSampleDialog::Open() {
  if (!SampleOf(tree_->GetSelection())) return;
  StoreChoice();
  Finish(wxID_OK);
}

void OpenSampleDialog::CloseBox() {
  StoreChoice();
  Finish(wxID_CANCEL);
}

void OpenSampleDialog::Cancel() { Finish(wxID_CANCEL); }

OpenSampleOutcome RunOpenSampleDialog(wxWindow* parent, IDEController& controller) {
  OpenSampleDialog dialog(parent, controller);
  const int answer = dialog.ShowModal();
  const wxSize size = dialog.GetSize();
  // The close box fills results too, so the answer decides whether the path is passed on.
  return {answer == wxID_OK ? dialog.results : std::nullopt, {size.x, size.y}};
}

}  // namespace kestrel
