// The build's template holds every text of the shipped data that the program
// passes to Translate at run time: the real readers load the installation's
// data with a recording translator, and each text they asked for must be a
// message of the template, exactly as written; so must every property group
// of the toolbox, which the property grid translates.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Catalogues.h"
#include "TestSupport.h"
#include "base/SafeSave.h"
#include "net/SamplesCatalogue.h"
#include "model/code/Completion.h"
#include "model/code/LanguageTables.h"
#include "model/host/Host.h"
#include "model/object/PaletteLoader.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

std::vector<std::string>* g_asked = nullptr;
std::string Record(const std::string& text) {
  if (g_asked) g_asked->push_back(text);
  return text;
}

}  // namespace

TEST(DataTexts, EveryTextTheReadersTranslateIsInTheTemplate) {
  const fs::path pot = test::TemplateFile();
  ASSERT_TRUE(fs::exists(pot)) << pot << " is made by the catalogues target";
  std::set<std::string> ids;
  for (const auto& entry : test::ReadPo(ReadWholeFile(pot.string()))) ids.insert(entry.msgid);

  struct Source {
    const char* name;
    std::function<void()> read;
  };
  test::FakeHost host;
  TarnLoader::LoadedPalette loaded;
  const Source sources[] = {
      {"toolbox",
       [&] {
         loaded = TarnLoader::loadpalette("toolbox",
                                          {test::DataDir().string(), (test::DataDir() / "none").string(), ""}, &host);
       }},
      {"completion", [&] { CompletionModel().InitAutoComplete((test::DataDir() / "lang").string(), loaded.palette); }},
      {"call tips", [] { LoadCallTips((test::DataDir() / "lang" / "strTable_English.txt").string()); }},
      {"samples", [] { samples::load((test::DataDir() / "samples").string()); }},
  };
  for (const auto& source : sources) {
    SCOPED_TRACE(source.name);
    std::vector<std::string> asked;
    g_asked = &asked;
    SetTranslator(&Record);
    source.read();
    SetTranslator(nullptr);
    g_asked = nullptr;
    EXPECT_GT(asked.size(), 10u) << "the reader translated next to nothing";
    std::vector<std::string> missing;
    for (const auto& text : asked)
      if (!ids.count(text)) missing.push_back(text);
    EXPECT_TRUE(missing.empty()) << missing.size() << " texts are not in the template, the first: \"" << missing.front()
                                 << "\"";
  }
  EXPECT_TRUE(host.boxes.empty()) << "the shipped data loads without a message";

  // The property grid translates each property's group where it shows it.
  std::set<std::string> groups;
  for (const auto& cls : loaded.palette.Classes())
    for (const auto& name : cls->PropertyNames())
      if (const Json* shadow = cls->Shadow(name);
          shadow && shadow->is_object() && shadow->contains("group") && (*shadow)["group"].is_string())
        groups.insert((*shadow)["group"].get<std::string>());
  EXPECT_GT(groups.size(), 5u);
  for (const auto& group : groups)
    if (!group.empty()) {
      EXPECT_TRUE(ids.count(group)) << "the property group " << group << " is not in the template";
    }
}
