// The shared 16-pixel images of the tree views: stock folder, open-file and
// file art, with names for their positions.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

class wxImageList;

namespace kestrel {

class Images {
 public:
  Images();
  // The image list and the name map (folder 0, folder_open 1, file 2, kestrel 2).
  std::pair<std::shared_ptr<wxImageList>, std::map<std::string, int>> images16;
};

}  // namespace kestrel
