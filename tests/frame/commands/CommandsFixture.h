// The project commands over a controller on a small installation (the
// controller fixture), with every message box answered by the modal hook and
// the file choices answered from a queue.
#pragma once
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "core/dialogs/WxHost.h"
#include "frame/ProjectCommands.h"

namespace kestrel::test {

class CommandsTest : public ControllerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The next file or folder choice; an empty path cancels it.
  void Choose(const std::filesystem::path& path) { choices.push_back(path.string()); }
  // A project made by NewProject in `folder` below the work folder, and saved.
  TarnObjectPtr SavedProject(const std::string& folder = "Work", const std::string& fileName = "Shop.project");
  // The texts of the message boxes shown so far.
  std::vector<std::string> Messages() const;
  std::filesystem::path Root() const { return work.path(); }

  std::unique_ptr<WxHost> wxhost;
  std::unique_ptr<ProjectCommands> commands;
  std::deque<std::string> choices;
  std::vector<FileRequest> requests;
  std::filesystem::path documents;

 private:
  std::optional<std::string> home_;
};

}  // namespace kestrel::test
