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

// A host that can also show a save-file dialog (the backup offer before an
// old project's controls are converted). The loader asks the IHost it is
// given whether it is one of these.
class IFileDialogHost {
 public:
  virtual ~IFileDialogHost() = default;
  struct SaveRequest {
    std::string message;      // dialog title
    std::string folder;       // where it opens
    std::string defaultName;  // proposed file name
    std::string wildcard;     // "Label (*.ext)|*.ext"
    bool confirmOverwrite = true;
  };
  // The chosen path, or nothing on Cancel.
  virtual std::optional<std::string> SaveFileDialog(const SaveRequest& request) = 0;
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
