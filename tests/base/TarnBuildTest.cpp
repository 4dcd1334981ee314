/*
 * Derives the build constants from an environment, an executable folder and a working folder
 * handed in as arguments, so the results do not hang on the variables or folders of the machine.
 * The last test needs no such input and checks fixed values and the file types.
 */
#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "base/TarnBuild.h"

using namespace kestrel;

namespace {
// An unset variable gives nullopt and one set to "" an empty string; the map is copied into the
// lookup, which therefore outlives the argument.
EnvLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const std::string& k) -> std::optional<std::string> {
    auto it = vars.find(k);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}
}  // namespace

TEST(TarnBuild, LevelsAnnoyingAndHostingAddress) {
  // GALE_SERVER counts at level 0 and is ignored at 10. A level that is no number falls back to
  // 10, and KESTREL_ANNOYING is on even for "0", but not when empty.
  struct Case {
    std::map<std::string, std::string> env;
    int level;
    bool annoying;
    std::string gale;
  } cases[] = {
      {{}, 10, false, TarnBuild::GALE_PRODUCTION_SERVER},
      {{{"KESTREL_LEVEL", "7"}}, 7, false, TarnBuild::GALE_PRODUCTION_SERVER},
      {{{"KESTREL_LEVEL", "0"}}, 0, false, TarnBuild::GALE_DEVELOPMENT_SERVER},
      {{{"KESTREL_LEVEL", "0"}, {"GALE_SERVER", "http://127.0.0.1:9"}}, 0, false, "http://127.0.0.1:9"},
      {{{"KESTREL_LEVEL", "10"}, {"GALE_SERVER", "http://127.0.0.1:9"}}, 10, false, TarnBuild::GALE_PRODUCTION_SERVER},
      {{{"KESTREL_LEVEL", "high"}}, 10, false, TarnBuild::GALE_PRODUCTION_SERVER},
      {{{"KESTREL_ANNOYING", "0"}}, 10, true, TarnBuild::GALE_PRODUCTION_SERVER},
      {{{"KESTREL_ANNOYING", ""}}, 10, false, TarnBuild::GALE_PRODUCTION_SERVER},
  };
  for (const auto& c : cases) {
    auto b = MakeBuildConstants(Env(c.env), "", "/tmp");
    EXPECT_EQ(b.LEVEL, c.level);
    EXPECT_EQ(b.ANNOYING, c.annoying);
    EXPECT_EQ(b.GALE_SERVER, c.gale);
  }
}

TEST(TarnBuild, InstallDirFromMarkerOrWorkingFolder) {
  test::TempDir exe, cwd;
  // The slash added here must not reach INSTALL_DIR, or SAMPLES_DIR would contain two.
  auto dev = MakeBuildConstants(Env({}), exe.str(), cwd.str() + "/");
  EXPECT_FALSE(dev.FROZEN);
  EXPECT_EQ(dev.INSTALL_DIR, cwd.str());
  EXPECT_EQ(dev.SAMPLES_DIR, cwd.str() + "/samples");
  exe.Write(TarnBuild::INSTALL_MARKER, "x");
  auto packaged = MakeBuildConstants(Env({}), exe.str(), cwd.str());
  EXPECT_TRUE(packaged.FROZEN);
  EXPECT_EQ(packaged.INSTALL_DIR, exe.str());
}

TEST(TarnBuild, EditableFileTypes) {
  EXPECT_EQ(TarnBuild::BUILD(), "Tarn/Kestrel 9.5.3");
  EXPECT_EQ(TarnBuild::EDITABLE_FILE_TYPES().size(), 12u);
  for (const char* yes : {"page.xhtml", "a/b/code.bas", "x.min.js", "notes.txt"})
    EXPECT_TRUE(TarnBuild::IsEditableFile(yes)) << yes;
  // Case matters, a bare ".js" has no name before its dot, and a dot in a folder's name does not
  // count.
  for (const char* no : {"notes.TXT", "Makefile", ".js", "dir.js/file", "img.png"})
    EXPECT_FALSE(TarnBuild::IsEditableFile(no)) << no;
}
