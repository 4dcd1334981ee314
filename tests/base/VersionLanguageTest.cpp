/*
 * Checks how version texts are parsed, ordered and normalised, and how a list of languages is
 * drawn from environment variables. One helper turns a map into the lookup that the language
 * functions take, so they read the map and not the environment of the process. The other parses a
 * text that must be valid. The cases are mostly tables, with the failing text printed for the
 * version ones.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/Language.h"
#include "base/TarnBuild.h"
#include "base/Version.h"

using namespace kestrel;

namespace {
// The lambda holds its own copy of the map, so the lookup may outlive the argument. An absent name
// answers nullopt and a name set to "" answers an empty string, which keeps unset and empty apart.
EnvLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const std::string& k) -> std::optional<std::string> {
    auto it = vars.find(k);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}
// The result is taken unchecked, so only texts that Parse accepts belong here; refused ones go
// through Parse itself.
NormalizedVersion V(const char* text) { return NormalizedVersion::Parse(text).value(); }
}  // namespace

TEST(Version, OrderOfReleases) {
  // A ".dev" release without a pre-release tag sorts after the candidates.
  const char* ascending[] = {
      "0.9",         "1.0a1",         "1.0a2.dev456", "1.0a2", "1.0a2.1.dev456", "1.0a2.1", "1.0b1.dev456",
      "1.0b2",       "1.0b2.post345", "1.0c1.dev456", "1.0c1", "1.0.dev456",     "1.0",     "1.0.post456.dev34",
      "1.0.post456", "1.0.1",         "1.2",          "1.10"};
  // Only neighbours are compared, so a new entry must go in at its sorted place. "1.2" before
  // "1.10" shows that segments compare as numbers, 2 < 10, and not as text.
  for (size_t i = 0; i + 1 < std::size(ascending); ++i)
    EXPECT_LT(V(ascending[i]), V(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
  EXPECT_EQ(V("1.0rc1"), V("1.0c1"));
  EXPECT_EQ(V("1.0.0"), V("1.0"));
  // Together these two lines place NORMAL_VERSION at 9.5.3 or later, but before 9.5.4.
  EXPECT_GT(V("9.5.4"), TarnBuild::NORMAL_VERSION());
  EXPECT_FALSE(V("9.5.3") > TarnBuild::NORMAL_VERSION());
}

TEST(Version, RefusesOtherTexts) {
  for (const char* bad : {"", "1", "1.", "1.01", "v1.0", "1.0-beta", "1.0 ", "1.0.post", "1.0d1", "abc"})
    EXPECT_FALSE(NormalizedVersion::Parse(bad).has_value()) << bad;
}

TEST(Version, NormalisedTextAndHugeFirstSegment) {
  struct Case {
    const char* text;
    const char* normal;
  } cases[] = {{"1.0.0", "1.0"},
               {"2.1.0.0", "2.1"},
               {"1.0a1.0", "1.0a1"},
               {"1.0rc2.0.0", "1.0rc2"},
               {"1.0.0.post3.dev1", "1.0.post3.dev1"},
               {"1980.1", "1980.1"}};
  for (const auto& c : cases) EXPECT_EQ(V(c.text).text(), c.normal) << c.text;
  EXPECT_EQ(V("1.0a1.0"), V("1.0a1"));
  EXPECT_LT(V("1.0a1"), V("1.0a1.1"));
  // The limit lies between 1980, accepted above, and 1981, so a year-like 2024.12 is no version.
  EXPECT_FALSE(NormalizedVersion::Parse("1981.0").has_value());
  EXPECT_FALSE(NormalizedVersion::Parse("2024.12").has_value());
}

TEST(Language, GettextListFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> languages;
  } cases[] = {
      {{}, {}},
      {{{"LANGUAGE", "fr_CA"}, {"LANG", "de_DE.UTF-8"}}, {"fr_CA", "fr"}},
      {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8", "de_DE", "de"}},  // empty = unset
      {{{"LC_MESSAGES", "sr_RS.UTF-8@latin"}}, {"sr_RS.UTF-8@latin", "sr_RS@latin", "sr_RS", "sr"}},
      {{{"LANGUAGE", "ast_ES:pt_BR::en"}}, {"ast_ES", "ast", "pt_BR", "pt", "en"}},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR"}}, {"C"}},
  };
  // Each value widens step by step: the codeset goes first, then the modifier, then the territory.
  // The empty part between two colons adds nothing, and LC_ALL hides LANG.
  for (const auto& c : cases) EXPECT_EQ(GettextLanguages(Env(c.env)), c.languages);
  auto has = [](const std::string& l) { return l == "fr" || l == "pt_BR"; };
  EXPECT_EQ(ChooseCatalogLanguage(Env({{"LANGUAGE", "fr_CA"}}), has), "fr");
  // The order of the list decides: es has no catalog, so pt_BR wins before fr is looked at.
  EXPECT_EQ(ChooseCatalogLanguage(Env({{"LANGUAGE", "es:pt_BR:fr"}}), has), "pt_BR");
  EXPECT_EQ(ChooseCatalogLanguage(Env({{"LANG", "es_ES"}}), has), std::nullopt);
  EXPECT_EQ(LanguagePart("ast_ES"), "ast");
  EXPECT_EQ(LanguagePart("de.UTF-8"), "de");
  EXPECT_EQ(LanguagePart("ca@valencia"), "ca");
}
