// The one way to write a file the user cares about: a temporary file in the
// same folder, flushed to disk, then renamed over the target. A failure
// leaves the old file as it was.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel {

class SaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SaveError with the path and the system's reason.
void SafeSave(const std::string& path, std::string_view content);
// Writes only when the content differs, so unchanged files keep their time.
// Answers whether it wrote.
bool SafeSaveIfChanged(const std::string& path, std::string_view content);

// Tests: make the next SafeSave fail after writing the temporary file.
void FailNextSaveBeforeRenameForTest();

// Reads a whole file; throws SaveError (named for the operation) when it cannot.
std::string ReadWholeFile(const std::string& path);

}  // namespace kestrel
