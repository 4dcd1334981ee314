// Pictures of the installation's images folder for the editor bar and the
// tab art. A missing or broken file is logged once and answered with the art
// provider's missing-image picture, so no toolkit log box appears.
#pragma once
#include <string>

#include <wx/bitmap.h>

namespace kestrel {

wxBitmap InstalledImage(const std::string& fileName);
// A picture file at its own size; the null bitmap when it is missing or
// broken, without a toolkit log message.
wxBitmap ImageFile(const std::string& path);

}  // namespace kestrel
