/*
 * Fills the image list in the order that the name map relies on: the indices 0 to 2 follow the Add
 * calls, so both must change together.
 */
#include "core/dialogs/Images.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>

namespace kestrel {

Images::Images() {
  const wxSize size(16, 16);
  auto list = std::make_shared<wxImageList>(16, 16, true, 3);
  for (const auto& id : {wxART_FOLDER, wxART_FILE_OPEN, wxART_NORMAL_FILE})
    list->Add(wxArtProvider::GetBitmap(id, wxART_OTHER, size));
  images16 = {list, {{"folder", 0}, {"folder_open", 1}, {"file", 2}, {"kestrel", 2}}};
}

}  // namespace kestrel
