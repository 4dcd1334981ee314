// kestrel_data_texts <data folder> <output.cpp>
// Writes the texts of the shipped data that the program shows translated (the
// toolbox and its property groups, the completion's descriptions, the call
// tips, the samples catalogue) as a C++ file of _("...") calls, which xgettext reads with the
// sources. Which texts those are is decided by the readers' own rules, so the
// template cannot drift from what Translate is called with at run time.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/LimitedJson.h"
#include "base/SafeSave.h"
#include "net/SamplesCatalogue.h"
#include "model/code/Completion.h"
#include "model/code/Csv.h"
#include "model/code/LanguageTables.h"
#include "model/object/PaletteLoader.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

// A C string literal of UTF-8 text.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// A note on one line, whatever the field names hold.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}

struct Texts {
  std::vector<std::string> order;                         // first seen first
  std::map<std::string, std::vector<std::string>> where;  // text -> places

  void Add(const std::string& text, const std::string& place) {
    auto [it, added] = where.try_emplace(text);
    if (added) order.push_back(text);
    if (std::find(it->second.begin(), it->second.end(), place) == it->second.end()) it->second.push_back(place);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <output.cpp>\n", argv[0]);
    return 2;
  }
  const fs::path data = argv[1];
  Texts texts;
  try {
    for (const auto& path : TarnLoader::ToolboxFiles("toolbox", {data.string(), "", ""})) {
      Json entry = ParseLimitedJson<Json>(ReadWholeFile(path));
      if (!entry.is_object()) continue;  // the loader shows nothing of it
      const std::string file = fs::relative(path, data).generic_string();
      TarnLoader::TextFn collect = [&](const std::string& text, const std::string& field) {
        texts.Add(text, file + " " + field);
        return text;
      };
      if (fs::path(path).filename() == "Toolbox.json") {
        TarnLoader::TranslateMeta(entry, collect);
        continue;
      }
      TarnLoader::TranslateMap(entry, collect);
      // The property grid shows a shadow's "group" translated (it keeps the
      // English name as the group's key).
      for (const auto& [name, shadow] : entry.items())
        if (!name.empty() && name[0] == '_' && shadow.is_object() && shadow.contains("group") &&
            shadow["group"].is_string() && !shadow["group"].get_ref<const std::string&>().empty())
          texts.Add(shadow["group"].get<std::string>(), file + " " + name + ".group");
    }
    const fs::path csv = data / "lang" / "autocomplete.csv";
    for (const auto& row : ParseCsv(ReadWholeFile(csv.string())))
      if (auto desc = CompletionRowDesc(row)) texts.Add(*desc, "completion " + row[0] + "." + row[1]);
    const fs::path tips = data / "lang" / "strTable_English.txt";
    if (!fs::is_regular_file(tips)) throw std::runtime_error("missing " + tips.string());
    LoadCallTips(tips.string(), [&](const std::string& text) {
      texts.Add(text, "call tip");
      return text;
    });
    const fs::path samplesDir = data / "samples";
    samples::ReadCatalogue(ReadWholeFile((samplesDir / samples::CATALOGUE_FILE).string()), samplesDir.string(),
                           [&](const std::string& text) {
                             texts.Add(text, "samples catalogue");
                             return text;
                           });

    std::string out =
        "// Written by kestrel_data_texts for xgettext: the translatable texts of the\n"
        "// installation's data. Not compiled.\n";
    for (const auto& text : texts.order) {
      const auto& places = texts.where.at(text);
      std::string note = OneLine(places[0]);
      for (std::size_t i = 1; i < places.size() && i < 3; ++i) note += "; " + OneLine(places[i]);
      if (places.size() > 3) note += "; and " + std::to_string(places.size() - 3) + " more";
      out += "// TRANSLATORS: " + note + "\n";
      // These are plain texts: a "%" in them is no format directive.
      if (text.find('%') != std::string::npos) out += "// xgettext:no-c-format\n";
      out += "_(" + Literal(text) + ");\n";
    }
    SafeSaveIfChanged(argv[2], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrel_data_texts: %s\n", e.what());
    return 1;
  }
  return 0;
}
