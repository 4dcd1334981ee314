// Pictures of the installation's images folder for the editor bar and the
// tab art. A missing or broken file is logged once and answered with the art
// provider's missing-image picture, so no toolkit log box appears.
#pragma once
#include <string>

#include <wx/bitmap.h>

namespace kestrel {

wxBitmap InstalledImage(const std::string& fileName);

}  // namespace kestrel
