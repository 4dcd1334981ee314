/*
 * Checks the folder that AppContext derives from DOCUMENTS_DIR: the parent of Documents, but home
 * itself when the documents folder is home, with or without a trailing slash. HOME points at a
 * temporary folder meanwhile and is put back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "core/controller/AppContext.h"

namespace fs = std::filesystem;

namespace kestrel {

TEST(ProjectsFolder, IsAboveTheDocumentsFolderButNeverAboveHome) {
  test::TempDir home;
  fs::create_directories(home.path() / "Documents");
  const char* old = std::getenv("HOME");
  // Copied now, because setenv may invalidate the pointer from getenv.
  const std::string saved = old ? old : "";
  ::setenv("HOME", home.str().c_str(), 1);
  AppContext context;
  const struct {
    fs::path documents, expected;
  } cases[] = {
      {home.path() / "Documents", home.path()},
      {home.path() / "Documents" / "", home.path()},
      {home.path(), home.path()},  // no documents folder of its own
      {home.path() / "", home.path()},
  };
  for (const auto& c : cases) {
    context.DOCUMENTS_DIR = c.documents.string();
    EXPECT_EQ(fs::path(context.ProjectsFolder()), c.expected.lexically_normal()) << c.documents;
  }
  if (old)
    ::setenv("HOME", saved.c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace kestrel
