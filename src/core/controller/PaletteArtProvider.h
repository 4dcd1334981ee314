// Icons of the toolbox entries: the art id is a palette entry's name, the
// image its `_art` file, scaled to the size asked for. Anything else gives
// the null bitmap so that the toolkit asks the next provider.
#pragma once
#include <wx/artprov.h>

#include "model/object/PaletteClass.h"

namespace kestrel {

class PaletteArtProvider : public wxArtProvider {
 public:
  // The palette must outlive the provider (the controller removes it first).
  explicit PaletteArtProvider(const Palette& palette) : palette_(palette) {}

 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size) override;

 private:
  const Palette& palette_;
};

}  // namespace kestrel
