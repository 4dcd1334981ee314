/*
 * Builds and takes down the surroundings in which the project commands run: a controller, its
 * wxWidgets host and a documents folder below the work folder. SetUp ties the file chooser to a
 * queue, so a command's request is recorded and answered by the next choice. TearDown goes the
 * other way: the commands go before the controller they use, and the controller before the host it
 * was given.
 */
#include "CommandsFixture.h"

#include <cstdlib>

#include "WxTestSupport.h"
#include "core/controller/AppContext.h"
#include "model/translator/Translator.h"

namespace fs = std::filesystem;

namespace kestrel::test {

void CommandsTest::SetUp() {
  ControllerTest::SetUp();
  if (const char* h = std::getenv("HOME")) home_ = h;
  // Generation asks the tool-service client only for tools the page names.
  App().node_port = RefusedPort();
  Make();
  RegisterViews();
  wxhost = std::make_unique<WxHost>(frame);
  controller->SetHost(wxhost.get());
  documents = work.path() / "user" / "Documents";
  fs::create_directories(documents);
  App().DOCUMENTS_DIR = documents.string();
  commands = std::make_unique<ProjectCommands>(frame, *controller, settings);
  commands->chooseFile = [this](const FileRequest& r) -> std::optional<std::string> {
    requests.push_back(r);
    if (choices.empty()) return std::nullopt;
    std::string path = choices.front();
    choices.pop_front();
    // The entry was taken off the queue first, so a cancel uses up one choice.
    if (path.empty()) return std::nullopt;
    return path;
  };
}

void CommandsTest::TearDown() {
  commands.reset();
  ControllerTest::TearDown();
  controller.reset();
  wxhost.reset();
  App().DOCUMENTS_DIR.clear();
  if (home_) setenv("HOME", home_->c_str(), 1);
}

TarnObjectPtr CommandsTest::SavedProject(const std::string& folder, const std::string& fileName) {
  fs::create_directories(work.path() / folder);
  controller->NewProject(Class("Project"), (work.path() / folder / fileName).string());
  TarnObjectPtr project = controller->SaveCurrent();
  // Drops the boxes shown while saving, so a test counts its own.
  ModalAnswers::Get().Clear();
  return project;
}

std::vector<std::string> CommandsTest::Messages() const {
  std::vector<std::string> out;
  for (const auto& shown : ModalAnswers::Get().shown)
    if (shown.kind == "message") out.push_back(shown.text);
  return out;
}

}  // namespace kestrel::test
