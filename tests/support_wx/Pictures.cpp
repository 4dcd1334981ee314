/*
 * Compares pictures pixel by pixel: one bitmap with another, or a part of a screenshot with a
 * picture as it would look drawn over a plain ground colour. Shows takes its expected colours from
 * Over, so transparency is blended first and compared after. Sizes are checked before pixels are
 * read, and a mismatch answers false.
 */
#include <algorithm>
#include <cstdlib>

#include "TestSupport.h"
#include "WxTestSupport.h"

namespace kestrel::test {

wxImage InstalledPicture(const std::string& relative) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage image;
  image.LoadFile(wxString::FromUTF8((InstallTree() / relative).string()), wxBITMAP_TYPE_PNG);
  return image;
}

bool SamePicture(const wxBitmap& a, const wxBitmap& b) {
  if (!a.IsOk() || !b.IsOk()) return false;
  const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
  if (x.GetSize() != y.GetSize() || x.HasAlpha() != y.HasAlpha()) return false;
  const size_t n = static_cast<size_t>(x.GetWidth()) * x.GetHeight();
  // Colour takes three bytes a pixel and alpha one; the equal sizes checked above keep both reads
  // within y's buffers.
  if (!std::equal(x.GetData(), x.GetData() + 3 * n, y.GetData())) return false;
  return !x.HasAlpha() || std::equal(x.GetAlpha(), x.GetAlpha() + n, y.GetAlpha());
}

wxColour Over(const wxImage& picture, int x, int y, const wxColour& ground) {
  const double a = picture.HasAlpha() ? picture.GetAlpha(x, y) / 255.0 : 1.0;
  // Adding 0.5 rounds to nearest: alpha 128 with 200 over 100 gives 150.2, stored as 150.
  auto mix = [a](int c, int g) { return static_cast<unsigned char>(a * c + (1 - a) * g + 0.5); };
  return wxColour(mix(picture.GetRed(x, y), ground.Red()), mix(picture.GetGreen(x, y), ground.Green()),
                  mix(picture.GetBlue(x, y), ground.Blue()));
}

bool Shows(const wxImage& shot, wxPoint at, const wxImage& picture, const wxColour& ground, int tolerance) {
  if (!wxRect(shot.GetSize()).Contains(wxRect(at, picture.GetSize()))) return false;
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const wxColour want = Over(picture, x, y, ground);
      if (std::abs(shot.GetRed(at.x + x, at.y + y) - want.Red()) > tolerance ||
          std::abs(shot.GetGreen(at.x + x, at.y + y) - want.Green()) > tolerance ||
          std::abs(shot.GetBlue(at.x + x, at.y + y) - want.Blue()) > tolerance)
        return false;
    }
  return true;
}

}  // namespace kestrel::test
