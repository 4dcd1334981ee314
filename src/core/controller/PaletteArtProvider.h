// Icons of the toolbox entries: the art id is a palette entry's name, the
// image its `_art` file, scaled to the size asked for. Anything else gives
// the null bitmap so that the toolkit asks the next provider.
#pragma once
#include <wx/artprov.h>

#include "model/object/PaletteClass.h"

namespace kestrel {

class PaletteArtProvider : public wxArtProvider {
 public:
  // Keeps its own copy of the palette (shared classes): the toolkit may
  // delete the provider after the controller is gone.
  explicit PaletteArtProvider(Palette palette) : palette_(std::move(palette)) {}

 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size) override;

 private:
  Palette palette_;
};

}  // namespace kestrel
