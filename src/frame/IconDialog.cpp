/*
 * Lets the user pick one name out of a set by its picture. IconPanel makes a button for each name,
 * asking PicturePath for the image, and stores the icon name as the button's window name.
 * IconDialog binds the buttons to OnIcon, which reads that window name back into `selection` and
 * ends the modal loop. The window name thus carries the result and must stay equal to the icon
 * name.
 */
#include "frame/IconDialog.h"

#include <filesystem>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "base/Paths.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("IconDialog"); }
}  // namespace

// Checks the bare name before building a path from it: "save" leads to save-black.png, while
// "../save" gives nothing. A path refused by ConfinedPath or one that is no regular file gives
// nothing as well.
std::optional<std::string> IconDialog::PicturePath(const std::string& name) {
  // Names come from toolbox files: a name is one file name, nothing more.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
    return std::nullopt;
  const std::string images = (fs::path(TarnBuild::INSTALL_DIR()) / "images").string();
  auto path = ConfinedPath(images, name + "-black.png");
  std::error_code ec;
  if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}

IconPanel::IconPanel(wxWindow* parent, const std::vector<std::string>& icons)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL) {
  // Loading a PNG needs this handler, and it is added only when none is registered; wxImage then
  // owns it.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  // Only the columns are fixed and the rows follow from the count: 12 names make rows of 5, 5 and
  // 2.
  auto* grid = new wxGridSizer(COLUMNS, 0, 0);
  for (const std::string& name : icons) {
    wxButton* button = nullptr;
    wxImage picture;
    auto path = IconDialog::PicturePath(name);
    if (path && picture.LoadFile(wxString::FromUTF8(*path), wxBITMAP_TYPE_PNG)) {
      button = new wxBitmapButton(this, wxID_ANY, wxBitmap(picture), wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_NONE | wxBU_EXACTFIT);
      button->SetToolTip(wxString::FromUTF8(name));
    } else {
      // The name takes the picture's place, so the icon can still be chosen.
      Log().Warning("No picture for icon " + name);
      button = new wxButton(this, wxID_ANY, wxString::FromUTF8(name), wxDefaultPosition, wxDefaultSize,
                            wxBORDER_NONE | wxBU_EXACTFIT);
    }
    button->SetName(wxString::FromUTF8(name));
    grid->Add(button, 0, wxALL, 10);
    buttons_.push_back(button);
  }
  SetSizer(grid);
  // Takes the scrollable area from the sizer's minimum size, so the sizer must be set and filled
  // before.
  FitInside();
  SetScrollRate(10, 10);
}

IconDialog::IconDialog(wxWindow* parent, const std::vector<std::string>& icons)
    : wxDialog(parent, wxID_ANY, _("Icon Chooser"), wxDefaultPosition, wxSize(250, 500), wxDEFAULT_DIALOG_STYLE) {
  panel_ = new IconPanel(this, icons);
  for (wxButton* b : panel_->buttons()) b->Bind(wxEVT_BUTTON, &IconDialog::OnIcon, this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(panel_, 1, wxEXPAND);
  SetSizer(sizer);
  SetSize(wxSize(250, 500));
}

void IconDialog::OnIcon(wxCommandEvent& event) {
  auto* button = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (!button) return;
  // Stored before the dialog ends, because the caller reads it once ShowModal returns; closing the
  // dialog otherwise leaves it empty.
  selection = button->GetName().utf8_string();
  EndDialog(wxID_OK);
}

}  // namespace kestrel
