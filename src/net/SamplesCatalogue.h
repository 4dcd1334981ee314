// The catalogue of the sample projects of the installation: category folders
// holding sample folders, described by samples.json in the samples folder.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kestrel::samples {

struct Sample {
  std::string name;          // the project file's name without ".project"
  std::string description;   // the page's description
  std::string path;          // full path of the project file
  std::string Text() const;  // for logs
};

struct SampleCategory {
  std::string name;  // the folder's name
  std::string description;
  std::vector<Sample> samples;
  std::vector<SampleCategory> subcategories;
  std::string Text() const;  // for logs
};

inline constexpr const char* CATALOGUE_FILE = "samples.json";
inline constexpr const char* NO_DESCRIPTION = "No description is available.";

// The trimmed description of a project file's page, or NO_DESCRIPTION when it
// is empty. Throws ProjectFormatError with the file name.
std::string get_description(const std::string& projectFile);

// The category of `folder` (the samples folder when empty).
SampleCategory scan(const std::string& folder = {});

// samples.json's text for the root category: one line, 7-bit characters,
// paths relative to `samplesDir`.
std::string CatalogueText(const SampleCategory& root, const std::string& samplesDir);

// Writes samples.json into `samplesDir` (the samples folder when empty).
// Throws SaveError when it cannot.
void save(const SampleCategory& root, const std::string& samplesDir = {});

using TextFn = std::function<std::string(const std::string&)>;

// The catalogue of a samples.json text, paths against `samplesDir`; category
// names and every non-empty description go through `translate` (load passes
// Translate; the build's text extraction a collector), sample names do not.
// Throws std::exception on a text that is not a catalogue.
SampleCategory ReadCatalogue(const std::string& text, const std::string& samplesDir, const TextFn& translate);

// The catalogue, read from samples.json, which is made by a scan first when it
// is missing or cannot be read. Texts other than sample names are translated.
SampleCategory load(const std::string& samplesDir = {});

}  // namespace kestrel::samples
