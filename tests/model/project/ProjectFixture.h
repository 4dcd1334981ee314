// A small hand-made palette and project for the project file tests.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "model/object/TarnObject.h"
#include "model/project/ProjectLoader.h"

namespace kestrel::test {

// Project, Page, Form, Code (stored as an External child "{id}.code" with its
// `notes` in "notes/{id}.txt"), Label, and the old and new controls the
// migrations convert.
Palette MakeTestPalette();

// An object of `type` made from the record's values (children included).
TarnObjectPtr Make(const Palette& palette, const std::string& type, Json values = Json::object());

// Project > Page "Shop" > Form1 (Label1 "caf\u00e9") and Code1 (BASIC).
TarnObjectPtr MakeSmallProject(const Palette& palette);

// The child of `parent` (or of its subtree) whose id is `id`.
TarnObjectPtr FindById(const TarnObjectPtr& root, const std::string& id);

std::filesystem::file_time_type MTime(const std::filesystem::path& p);

// A FakeHost that also answers the save-file dialog.
class DialogHost : public FakeHost, public IFileDialogHost {
 public:
  std::optional<std::string> SaveFileDialog(const SaveRequest& request) override {
    requests.push_back(request);
    return choice;
  }
  std::vector<SaveRequest> requests;
  std::optional<std::string> choice;
};

}  // namespace kestrel::test
