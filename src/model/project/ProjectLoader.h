// Opening a project file (".project", or the older ".tlx" of the same format)
// into an object tree, and importing an exported form (".frm").
#pragma once
#include <optional>
#include <string>

#include "model/exception/Errors.h"
#include "model/host/Host.h"
#include "model/object/TarnObject.h"

namespace kestrel {

// The project file cannot be read at all.
class ProjectReadError : public ProjectError {
 public:
  using ProjectError::ProjectError;
};

// "The project is not formatted correctly - {file}".
ProjectFormatError FormatError(const std::string& fileName);

namespace TarnLoader {

// Reads the project, resolves External children and external properties,
// and, unless importing, sets `filename`, upgrades an older version to
// PROJECT_VERSION and reads the linked code files. Throws ProjectReadError
// when the file cannot be read and ProjectFormatError when it is not a
// project (or a migration or linked file fails). Messages go to `host`.
TarnObjectPtr OpenProject(const std::string& fileName, const Palette& palette, IHost* host, bool file_import = false);

// Starts reading and parsing the project file on a worker thread, so that the
// OpenProject of the same file that follows (the start-up project, while the
// servers start and the window is made) finds it parsed. That OpenProject
// uses the result only when the file is unchanged since, and reads the file
// itself otherwise; any other OpenProject drops the result. Not for a file a
// save journal waits beside: the opening completes that save first. GUI
// thread only, as is OpenProject.
void PrefetchProject(const std::string& fileName);

// An exported form: OpenProject with file_import.
inline TarnObjectPtr ImportForm(const std::string& fileName, const Palette& palette, IHost* host) {
  return OpenProject(fileName, palette, host, true);
}

}  // namespace TarnLoader
}  // namespace kestrel
