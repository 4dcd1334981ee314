// Writes the shipped sample projects and their catalogue:
//   kestrel_make_samples DATA/samples
// The toolbox is the one of KESTREL_INSTALL_TREE.
#include <cstdlib>
#include <iostream>

#include "SampleProjects.h"
#include "TestSupport.h"
#include "model/object/PaletteLoader.h"

using namespace kestrel;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kestrel_make_samples SAMPLES_FOLDER\n";
    return 1;
  }
  test::FakeHost host;
  TarnLoader::ToolboxLocations where;
  where.installDir = test::InstallTree().string();
  where.userToolbox = (test::InstallTree() / "no-user-toolbox").string();
  auto loaded = TarnLoader::loadpalette("toolbox", where, &host);
  for (const auto& b : host.boxes) std::cerr << "toolbox: " << b.text << "\n";
  if (!host.boxes.empty()) return 2;
  test::WriteSamples(argv[1], loaded.palette);
  return 0;
}
