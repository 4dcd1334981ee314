/*
 * Checks on real files that a failed save leaves the old content in place, and that relative paths
 * leading out of a root folder are refused. Each test works in temporary folders of its own.
 * Counting the directory entries after a save shows whether a temporary file was left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "base/Paths.h"
#include "base/SafeSave.h"

using namespace kestrel;
namespace fs = std::filesystem;

TEST(SafeSave, WritesKeepsModeAndLeavesNoTemporary) {
  test::TempDir dir;
  auto path = dir.Write("a.txt", "old").string();
  ::chmod(path.c_str(), 0600);
  SafeSave(path, "new");
  EXPECT_EQ(test::ReadFile(path), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(SafeSaveIfChanged(path, "new"));
  EXPECT_TRUE(SafeSaveIfChanged(path, "newer"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SafeSave, FailureKeepsTheOldFile) {
  test::TempDir dir;
  auto path = dir.Write("a.txt", "old").string();
  // The failure comes before the rename, the step that puts the new content in the old file's
  // place, so a.txt must still read "old".
  FailNextSaveBeforeRenameForTest();
  EXPECT_THROW(SafeSave(path, "new"), SaveError);
  EXPECT_EQ(test::ReadFile(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  // A folder that does not exist, and reading a folder, fail with SaveError.
  EXPECT_THROW(SafeSave((dir.path() / "no/such/x").string(), "x"), SaveError);
  EXPECT_THROW(ReadWholeFile(dir.str()), SaveError);
  EXPECT_THROW(ReadWholeFile((dir.path() / "missing").string()), SaveError);
}

TEST(ConfinedPath, RefusesEscapes) {
  test::TempDir root, outside;
  root.Write("sub/file.txt", "x");
  fs::create_directory_symlink(outside.path(), root.path() / "out");
  fs::create_directory_symlink(root.path() / "sub", root.path() / "in");
  // Ending inside the root is not enough: "sub/../file" would, and is refused. "new/file.txt"
  // passes though nothing of it exists yet. "in" links to a folder inside the root, "out" to one
  // outside.
  struct Case {
    const char* relative;
    bool allowed;
  } cases[] = {
      {"sub/file.txt", true},   {"new/file.txt", true}, {"in/file.txt", true},  {"./sub", true},
      {"../x", false},          {"sub/../../x", false}, {"sub/../file", false}, {"/etc/passwd", false},
      {"\\etc\\passwd", false}, {"out/file", false},    {"out", false},         {"", false},
  };
  for (const auto& c : cases) {
    auto p = ConfinedPath(root.str(), c.relative);
    EXPECT_EQ(p.has_value(), c.allowed) << c.relative;
    if (p) {
      // Searching backwards from position 0 makes this a test for the prefix.
      EXPECT_EQ(p->rfind(root.str(), 0), 0u) << *p;
    }
  }
  EXPECT_THROW(RequireConfinedPath(root.str(), "../x"), PathEscapeError);
}
