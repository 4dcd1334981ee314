#include "editors/EditorImages.h"

#include <filesystem>
#include <set>

#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/log.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"

namespace kestrel {

wxBitmap ImageFile(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return wxNullBitmap;
  // LoadFile can decode only formats with a registered handler; the lookup keeps the PNG one from
  // being added twice.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(path)) || !image.IsOk()) return wxNullBitmap;
  return wxBitmap(image);
}

wxBitmap InstalledImage(const std::string& fileName) {
  const std::filesystem::path path = std::filesystem::path(TarnBuild::INSTALL_DIR()) / "images" / fileName;
  if (wxBitmap bitmap = ImageFile(path.string()); bitmap.IsOk()) return bitmap;
  static std::set<std::string> reported;
  // insert().second is true only for a name not yet in the set.
  if (reported.insert(fileName).second) log::GetLogger("EditorImages").Warning("Missing image: " + path.string());
  return wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(16, 16));
}

}  // namespace kestrel
