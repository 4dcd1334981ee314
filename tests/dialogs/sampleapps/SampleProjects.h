// The sample projects that ship in data/samples, built through the model so
// that each is saved in the project file's own layout at the current version.
// kestrel_make_samples writes them; the tests rebuild them and compare.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/object/PaletteClass.h"

namespace kestrel::test {

// What the user does in the running application (steps for run-samples.js)
// and what must show afterwards.
struct SampleCheck {
  nlohmann::ordered_json steps;   // [kind, selector, value] lists
  nlohmann::ordered_json expect;  // [selector or "js:expression", text it must contain] lists
  nlohmann::ordered_json dialogs = nlohmann::ordered_json::array();  // message boxes shown, in order
};

struct SampleCase {
  std::string category;  // folder below the samples folder
  std::string name;      // the project file's name
  SampleCheck check;
};

// Every shipped sample, in catalogue order.
const std::vector<SampleCase>& SampleCases();

// Category folders and the first line of their readme.txt.
const std::vector<std::pair<std::string, std::string>>& SampleCategories();

// Writes every category's readme.txt and every sample's folder below
// `samplesDir`, then the catalogue. The palette is the installation's.
void WriteSamples(const std::filesystem::path& samplesDir, const Palette& palette);

}  // namespace kestrel::test
