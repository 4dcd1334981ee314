/*
 * Provides the process's single AppContext, built on first use, and derives the projects folder
 * from DOCUMENTS_DIR.
 */
#include "core/controller/AppContext.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kestrel {

AppContext& App() {
  static AppContext context;
  return context;
}

std::string AppContext::ProjectsFolder() const {
  fs::path documents = fs::path(DOCUMENTS_DIR).lexically_normal();
  // After a trailing slash there is no filename, and the parent_path below would strip only the
  // slash.
  if (!documents.has_filename()) documents = documents.parent_path();
  const char* home = std::getenv("HOME");
  std::error_code ec;
  if (home && *home && fs::equivalent(documents, home, ec)) return documents.string();
  return documents.parent_path().string();
}

}  // namespace kestrel
