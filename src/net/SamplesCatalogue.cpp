/*
 * Builds the tree of sample projects shown to the user, either from a saved catalogue or by
 * walking the samples folder. load prefers the catalogue file; when that is missing or unreadable
 * it calls scan, turns the result into text and tries to save it. Both ways end in ReadCatalogue,
 * which translates the texts and makes the paths absolute to the samples folder. The saved text
 * itself stays untranslated with relative paths, so it does not depend on the language or the
 * place of the folder.
 */
#include "net/SamplesCatalogue.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "model/exception/Errors.h"
#include "model/host/Host.h"
#include "model/project/ProjectJson.h"

namespace fs = std::filesystem;

namespace kestrel::samples {
namespace {

const log::Logger& Log() { return log::GetLogger("Samples"); }

std::string Strip(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string Lower(std::string s) {
  // The character is taken as unsigned because tolower must not be given a negative value other
  // than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string SamplesDir(const std::string& given) { return given.empty() ? TarnBuild::SAMPLES_DIR() : given; }

std::string ReadmeLine(const fs::path& folder) {
  try {
    std::string text = ReadWholeFile((folder / "readme.txt").string());
    // Without a line break `end` is npos and substr takes the whole text. A file with a blank
    // first line gives an empty description; the default is for a file that cannot be read.
    const auto end = text.find_first_of("\r\n");
    return Strip(text.substr(0, end));
  } catch (const SaveError&) {
    return NO_DESCRIPTION;
  }
}

// The folder's entries in the order of their lower-case names; the real
// names break ties so the order never depends on the file system.
std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
    const std::string la = Lower(a.filename().string()), lb = Lower(b.filename().string());
    // "b" and "A" sort as "A", "b". For "a" and "A" the lower-case names are equal, and the real
    // names put "A" first.
    return la != lb ? la < lb : a.filename().string() < b.filename().string();
  });
  return entries;
}

// The first project file of a folder in sorted order, or nothing.
std::optional<fs::path> FirstProjectFile(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : SortedEntries(folder))
    if (e.extension() == ".project" && fs::is_regular_file(e, ec)) return e;
  return std::nullopt;
}

void AppendPair(std::string& out, const char* key, const std::string& value) {
  AppendJsonString(out, key);
  out += ": ";
  AppendJsonString(out, value);
}

// Writes the category as JSON on one line and calls itself for the subcategories. The keys are the
// ones ReadCategory looks up, so the two must change together.
void AppendCategory(std::string& out, const SampleCategory& c, const fs::path& root) {
  out += "{";
  AppendPair(out, "name", c.name);
  out += ", ";
  AppendPair(out, "description", c.description);
  out += ", \"samples\": [";
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const Sample& s = c.samples[i];
    if (i) out += ", ";
    out += "{";
    AppendPair(out, "name", s.name);
    out += ", ";
    AppendPair(out, "description", s.description);
    out += ", ";
    // With the root "/s", "/s/Demo/Demo.project" is stored as "Demo/Demo.project". The comparison
    // works on the text of the paths alone, so `root` must be spelled as it was for the scan.
    AppendPair(out, "path", fs::path(s.path).lexically_relative(root).make_preferred().string());
    out += "}";
  }
  out += "], \"subcategories\": [";
  for (size_t i = 0; i < c.subcategories.size(); ++i) {
    if (i) out += ", ";
    AppendCategory(out, c.subcategories[i], root);
  }
  out += "]}";
}

// An empty text is returned as it is and never handed to the translation.
std::string TranslateText(const TextFn& translate, const std::string& s) { return s.empty() ? s : translate(s); }

const std::string& Text(const Json& object, const char* key) {
  // at throws when the key is missing, so an incomplete entry fails like one of the wrong type and
  // load falls back to scanning.
  const Json& v = object.at(key);
  if (!v.is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
  return v.get_ref<const std::string&>();
}

// Throws std::exception on a document that is not the catalogue's form.
SampleCategory ReadCategory(const Json& j, const fs::path& root, const TextFn& translate, int depth = 0) {
  // Limits the recursion, since the nesting comes from a file and could otherwise use up the
  // stack.
  if (depth > MAX_JSON_DEPTH) throw std::invalid_argument("too deep");
  SampleCategory c;
  c.name = TranslateText(translate, Text(j, "name"));
  c.description = TranslateText(translate, Text(j, "description"));
  for (const Json& s : j.at("samples")) {
    std::string stored = Text(s, "path");
    // Backslashes become slashes first, so a catalogue written on Windows can be read elsewhere;
    // make_preferred then restores the platform's own separator.
    std::replace(stored.begin(), stored.end(), '\\', '/');
    // The description is translated but a sample's name is not, unlike the name of a category.
    c.samples.push_back({Text(s, "name"), TranslateText(translate, Text(s, "description")),
                         (root / fs::path(stored).make_preferred()).string()});
  }
  for (const Json& sub : j.at("subcategories"))
    c.subcategories.push_back(ReadCategory(sub, root, translate, depth + 1));
  return c;
}

}  // namespace

SampleCategory ReadCatalogue(const std::string& text, const std::string& samplesDir, const TextFn& translate) {
  const fs::path root(samplesDir);
  const Json j = ParseJson(text);
  if (!j.is_object() || !j.at("samples").is_array() || !j.at("subcategories").is_array())
    throw std::invalid_argument("not a catalogue");
  return ReadCategory(j, root, translate);
}

std::string Sample::Text() const { return Fmt("Sample: {} - {} ({})", name, description, path); }
std::string SampleCategory::Text() const { return Fmt("Category: {} - {}", name, description); }

std::string get_description(const std::string& projectFile) {
  Json project;
  try {
    // Read and parse errors both become ProjectFormatError, the one type scan catches to skip a
    // bad sample.
    project = ParseJson(ReadWholeFile(projectFile));
  } catch (const std::exception&) {
    Log().Warning(Fmt("Could not parse json in project: {}", projectFile));
    throw ProjectFormatError::ForFile(projectFile);
  }
  // Points into `project`, which has to live until the text has been copied below. It stays null
  // unless the first child is an object whose description is a text.
  const Json* description = nullptr;
  if (project.is_object()) {
    auto children = project.find("children");
    if (children != project.end() && children->is_array() && !children->empty() && children->front().is_object()) {
      auto d = children->front().find("description");
      if (d != children->front().end() && d->is_string()) description = &*d;
    }
  }
  if (!description) {
    Log().Warning(Fmt("Required fields are missing in project: {}", projectFile));
    throw ProjectFormatError::ForFile(projectFile);
  }
  std::string text = Strip(description->get_ref<const std::string&>());
  // A description of nothing but blanks is treated like none given, though the field itself must
  // exist.
  return text.empty() ? NO_DESCRIPTION : text;
}

// A sub-folder with a project file becomes one sample and is not searched further; one without
// becomes a subcategory by recursion. Files lying directly in `folder` are ignored, apart from its
// readme.
SampleCategory scan(const std::string& folder) {
  const fs::path dir = SamplesDir(folder);
  SampleCategory category;
  category.name = dir.filename().string();
  category.description = ReadmeLine(dir);
  std::error_code ec;
  for (const fs::path& entry : SortedEntries(dir)) {
    if (!fs::is_directory(entry, ec)) continue;
    if (auto project = FirstProjectFile(entry)) {
      try {
        Sample s{project->stem().string(), get_description(project->string()), project->string()};
        // Put in front whatever its place in the sorted order; the other samples follow in that
        // order.
        if (s.name == "HelloWorld")
          category.samples.insert(category.samples.begin(), std::move(s));
        else
          category.samples.push_back(std::move(s));
      } catch (const ProjectFormatError& e) {
        // The folder is left out altogether and does not turn into a subcategory. The rest of the
        // scan goes on.
        Log().Log(log::Level::Warning, "Bad file in samples folder.", e.Text());
      }
    } else {
      category.subcategories.push_back(scan(entry.string()));
    }
  }
  return category;
}

std::string CatalogueText(const SampleCategory& root, const std::string& samplesDir) {
  std::string out;
  AppendCategory(out, root, fs::path(samplesDir));
  return out;
}

void save(const SampleCategory& root, const std::string& samplesDir) {
  // The resolved folder is used both for the file's place and as the root of the relative paths. A
  // SaveError goes to the caller here, while load just logs it.
  const std::string dir = SamplesDir(samplesDir);
  SafeSave((fs::path(dir) / CATALOGUE_FILE).string(), CatalogueText(root, dir));
}

SampleCategory load(const std::string& samplesDir) {
  const fs::path dir = SamplesDir(samplesDir);
  const fs::path file = dir / CATALOGUE_FILE;
  std::error_code ec;
  // A readable catalogue is used without looking at the folders, so samples added later appear
  // only once the file is written anew or removed.
  if (fs::exists(file, ec)) {
    try {
      return ReadCatalogue(ReadWholeFile(file.string()), dir.string(), Translate);
    } catch (const std::exception& e) {
      Log().Warning(
          Fmt("The samples catalogue {} cannot be read ({}); scanning the samples folder.", file.string(), e.what()));
    }
  }
  const SampleCategory scanned = scan(dir.string());
  // The scan goes through the catalogue text even when nothing can be saved, so the result is
  // translated just as one read from the file.
  const std::string text = CatalogueText(scanned, dir.string());
  // A missing folder is not written to; the result is then a category without samples.
  if (!fs::is_directory(dir, ec)) {
    Log().Warning(Fmt("The samples folder {} is missing.", dir.string()));
    return ReadCatalogue(text, dir.string(), Translate);
  }
  try {
    SafeSave(file.string(), text);
  } catch (const SaveError& e) {
    // Failing to write, for example in a read-only installation, costs no more than another scan
    // at the next load.
    Log().Warning(Fmt("The samples catalogue cannot be written ({}); using the scan.", e.what()));
  }
  return ReadCatalogue(text, dir.string(), Translate);
}

}  // namespace kestrel::samples
