#include "editors/EditorImages.h"

#include <filesystem>
#include <set>

#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/log.h>

#include "core/base/TarnBuild.h"
#include "core/base/TarnLog.h"

namespace kestrel {

wxBitmap InstalledImage(const std::string& fileName) {
  const std::filesystem::path path = std::filesystem::path(TarnBuild::INSTALL_DIR()) / "images" / fileName;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet;
    wxImage image;
    if (image.LoadFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG) && image.IsOk()) return wxBitmap(image);
  }
  static std::set<std::string> reported;
  if (reported.insert(fileName).second) log::GetLogger("EditorImages").Warning("Missing image: " + path.string());
  return wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(16, 16));
}

}  // namespace kestrel
