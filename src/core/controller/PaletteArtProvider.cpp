/*
 * Turns a palette name into a bitmap by lookup, file check and decoding; an unknown name fails
 * silently, the later failures log an error.
 */
#include "core/controller/PaletteArtProvider.h"

#include <filesystem>

#include <wx/image.h>

#include "base/TarnLog.h"

namespace kestrel {

wxBitmap PaletteArtProvider::CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize& size) {
  const std::string name = id.utf8_string();
  PaletteClassPtr cls = palette_.Find(name);
  if (!cls) return wxNullBitmap;
  const std::string art = cls->GetText("_art");
  std::error_code ec;
  // With the error_code overload, a path that can't be examined counts as no file instead of
  // throwing.
  if (art.empty() || art == ART_MISSING_IMAGE || !std::filesystem::is_regular_file(art, ec)) {
    log::GetLogger("PaletteArtProvider").Error("Missing _art: " + name);
    return wxNullBitmap;
  }
  wxLogNull quiet;  // a broken image file is reported below, not in a log box
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(art)) || !image.IsOk()) {
    log::GetLogger("PaletteArtProvider").Error("Missing _art: " + name);
    return wxNullBitmap;
  }
  // A 32x32 file asked for at 16x16 is rescaled; wxDefaultSize (-1, -1) keeps the file's own size.
  if (size.IsFullySpecified() && (image.GetWidth() != size.x || image.GetHeight() != size.y))
    image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
  return wxBitmap(image);
}

}  // namespace kestrel
