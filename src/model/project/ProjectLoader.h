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
TarnObjectPtr OpenProject(const std::string& fileName, const Palette& palette, IHost* host,
                          bool file_import = false);

// An exported form: OpenProject with file_import.
inline TarnObjectPtr ImportForm(const std::string& fileName, const Palette& palette, IHost* host) {
  return OpenProject(fileName, palette, host, true);
}

}  // namespace TarnLoader
}  // namespace kestrel
