/*
 * Proposes a free project path, lets the user change it and pick a language and a form size, and
 * hands the choices back as a string map. The constructor fills the controls from the controller
 * and the settings, and on_ok() reads them back, relying on the radio buttons and languages_
 * sharing their indexes. The selection in the size list decides whether Create is enabled.
 * RunNewProjectDialog() wraps the modal run and turns anything but wxID_OK into no result.
 */
#include "dialogs/NewProjectDialog.h"

#include <algorithm>
#include <filesystem>

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/gbsizer.h>
#include <wx/gdicmn.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/controller/AppContext.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "model/object/TarnObject.h"

namespace fs = std::filesystem;

namespace kestrel {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s); }

// Tells whether an entry directly in the folder has a name ending in ".project", with at least one
// character before it; the bare name ".project" does not count. A folder that is missing or can't
// be opened gives false, since the error code keeps the iterator from throwing.
bool HoldsProjectFile(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ".project") == 0) return true;
  }
  return false;
}

}  // namespace

// Picks the start folder, then counts up to the first free name. With /w/App/App.project open, the
// start is /w/App; that holds a project file, so it becomes /w and the first candidate is
// /w/Project1.project.
std::string NewProjectDialog::DefaultPath(const IDEController& controller, const std::string& projectsFolder) {
  fs::path start = projectsFolder;
  if (TarnObjectPtr project = controller.GetCurrent()) {
    const std::string file = project->GetText("filename");
    // A project made inside the installation's samples would go with it.
    const Json sample = project->GetProperty("_sample");
    const bool isSample = sample.is_boolean() && sample.get<bool>();
    if (!file.empty() && !isSample) start = fs::path(file).parent_path();
  }
  // Goes up one level only, so the new project lies beside the existing one and not inside its
  // folder.
  if (HoldsProjectFile(start)) start = start.parent_path();
  // NewProject puts the project into "<name>.kestrel": that folder must be free too.
  std::error_code ec;
  // A number is taken only if the controller answers with exactly this path and no matching folder
  // exists. If Project1.kestrel is there, 1 is passed over and 2 is tried. The loop has no upper
  // limit and ends only with a free name.
  for (int n = 1;; ++n) {
    const std::string name = "Project" + std::to_string(n);
    if (controller.GetNewProjectName(start.string(), "Project", n) == (start / (name + ".project")).string() &&
        !fs::exists(start / (name + ".kestrel"), ec))
      return (start / (name + ".project")).string();
  }
}

NewProjectDialog::NewProjectDialog(wxWindow* parent, IDEController& controller)
    : wxDialog(parent, wxID_ANY, _("Create a Project"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      controller_(controller),
      languages_(controller.GetLanguages()) {
  auto* grid = new wxGridBagSizer(20, 20);

  grid->Add(new wxStaticText(this, wxID_ANY, _("Project File")), {0, 0}, {1, 1}, wxALIGN_CENTER_VERTICAL);
  const std::string proposed = DefaultPath(controller, App().ProjectsFolder());
  // Kept for on_ok(), which puts a bare file name into this folder.
  proposedFolder_ = fs::path(proposed).parent_path().string();
  file_ = new wxTextCtrl(this, wxID_ANY, W(proposed));
  // Wide enough for the proposed path whatever the width of the button beside
  // it in the language shown, up to most of the screen.
  const int pathWidth = file_->GetTextExtent(file_->GetValue()).x + 4 * file_->GetCharWidth();
  // The four extra character widths leave room for the box's borders and some typing. A path of
  // 500 pixels with 8-pixel characters asks for 532; on a display 1920 wide the limit is 1280.
  file_->SetMinSize(wxSize(std::min(pathWidth, wxGetDisplaySize().x * 2 / 3), -1));
  auto* browse = new wxButton(this, wxID_ANY, _("Browse..."));
  auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
  fileRow->Add(file_, 1, wxALIGN_CENTER_VERTICAL);
  fileRow->Add(browse, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
  grid->Add(fileRow, {0, 1}, {1, 1}, wxEXPAND);

  grid->Add(new wxStaticLine(this), {1, 0}, {1, 2}, wxEXPAND);

  grid->Add(new wxStaticText(this, wxID_ANY, _("Language")), {2, 0}, {1, 1});
  auto* radioColumn = new wxBoxSizer(wxVERTICAL);
  const Settings* settings = controller.GetSettings();
  // Without settings nothing is remembered, and the dialog still works.
  const std::string remembered = settings ? settings->ide_newProjectDialog_language : "";
  for (size_t i = 0; i < languages_.size(); ++i) {
    // Only the first button carries wxRB_GROUP; the later ones join its group, so one language at
    // most is chosen.
    auto* radio = new wxRadioButton(this, wxID_ANY, W(languages_[i].first), wxDefaultPosition, wxDefaultSize,
                                    i == 0 ? wxRB_GROUP : 0);
    if (i > 0) radioColumn->AddSpacer(2);
    radioColumn->Add(radio);
    radios_.push_back(radio);
  }
  // The stored value is what Create stores, so it is compared with the values.
  for (size_t i = 0; i < languages_.size(); ++i)
    if (languages_[i].second == remembered) radios_[i]->SetValue(true);
  grid->Add(radioColumn, {2, 1}, {1, 1});

  grid->Add(new wxStaticLine(this), {3, 0}, {1, 2}, wxEXPAND);

  grid->Add(new wxStaticText(this, wxID_ANY, _("Form Size\n(W x H)")), {4, 0}, {1, 1});
  sizes_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_THEME);
  sizes_->AppendColumn(_("Size"));
  sizes_->AppendColumn(_("Device(s)"));
  // The pairs come as device and size, but the size goes into column 0, where on_ok() reads it.
  for (const auto& [device, size] : controller.GetFormSizes()) {
    const long row = sizes_->InsertItem(sizes_->GetItemCount(), W(size));
    sizes_->SetItem(row, 1, W(device));
  }
  // Done after the rows are in, because wxLIST_AUTOSIZE fits a column to the items it holds.
  sizes_->SetColumnWidth(0, wxLIST_AUTOSIZE);
  sizes_->SetColumnWidth(1, wxLIST_AUTOSIZE);
  // Selecting the first row lets Create be used at once. An empty list has no row to select, and
  // Create stays disabled.
  if (sizes_->GetItemCount() > 0)
    sizes_->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  grid->Add(sizes_, {4, 1}, {1, 1}, wxEXPAND);
  grid->AddGrowableCol(1);
  grid->AddGrowableRow(4);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 1, wxEXPAND | wxLEFT | wxTOP | wxRIGHT, 20);
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 15);
  SetSizerAndFit(sizer);
  // The button exists only once the standard button sizer has been made, and RefreshCreate() needs
  // this pointer. The label is changed before the best size is taken below.
  create_ = wxDynamicCast(FindWindow(wxID_OK), wxButton);
  create_->SetLabel(_("Create"));
  SetMinSize(wxSize(550, 400));
  wxSize size = GetBestSize();
  // Raises each dimension on its own: a best size of 480 by 620 becomes 550 by 620.
  size.IncTo(wxSize(550, 400));
  SetSize(size);
  CentreOnParent();

  // A replaceable member, so _on_browse() can run without a real chooser. Cancel gives an empty
  // optional, which is distinct from any path.
  chooseFolder = [this](const std::string& message, const std::string& folder) -> std::optional<std::string> {
    wxDirDialog chooser(this, W(message), W(folder));
    if (chooser.ShowModal() != wxID_OK) return std::nullopt;
    return chooser.GetPath().utf8_string();
  };
  browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { _on_browse(); });
  // The event is not skipped, so on_ok() takes the place of wxDialog's own OK handling and has to
  // end the dialog itself.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { on_ok(); }, wxID_OK);
  // Without a selected row there is no size to hand back.
  sizes_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    RefreshCreate();
    e.Skip();
  });
  sizes_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) {
    RefreshCreate();
    e.Skip();
  });
  // Sets the button's first state, since the row above was selected before the handlers were
  // bound.
  RefreshCreate();
}

// GetNextItem searches from the top when given -1 and answers -1 if no row is selected.
void NewProjectDialog::RefreshCreate() {
  create_->Enable(sizes_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) >= 0);
}

// Changes the folder and keeps the typed file name: /a/Demo.project with /b chosen becomes
// /b/Demo.project. Cancel leaves the box as it was.
void NewProjectDialog::_on_browse() {
  const fs::path typed(file_->GetValue().utf8_string());
  const auto folder = chooseFolder(_("Choose a directory for the project").utf8_string(), typed.parent_path().string());
  if (folder) file_->SetValue(W((fs::path(*folder) / typed.filename()).string()));
}

void NewProjectDialog::on_ok() {
  const long row = sizes_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  // on_ok() is public and can be called while the button is disabled, so the selection is checked
  // again. Without one the dialog stays open and results is untouched.
  if (row < 0) return;
  std::string language;
  // The language stays empty if no radio button is set.
  for (size_t i = 0; i < radios_.size(); ++i)
    if (radios_[i]->GetValue()) language = languages_[i].second;
  // A bare name goes where the proposed file would have gone, not into
  // whatever folder the program was started from.
  std::string file = file_->GetValue().utf8_string();
  // With /w proposed, "Demo.project" becomes /w/Demo.project, while "sub/Demo.project" has a
  // parent and is left alone. An empty box stays empty and is passed on like that.
  if (!file.empty() && !fs::path(file).has_parent_path()) file = (fs::path(proposedFolder_) / file).string();
  results = {{"project_file", file}, {"language", language}, {"form_size", sizes_->GetItemText(row, 0).utf8_string()}};
  if (controller_.GetSettings()) controller_.GetSettings()->ide_newProjectDialog_language = language;
  // EndModal may be called only in a modal run; otherwise the return code is set and the dialog
  // hidden, with results still readable.
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
}

std::optional<std::map<std::string, std::string>> RunNewProjectDialog(wxWindow* parent, IDEController& controller) {
  NewProjectDialog dialog(parent, controller);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  // Copied out before the dialog, a local object, is destroyed along with its map.
  return dialog.results;
}

}  // namespace kestrel
