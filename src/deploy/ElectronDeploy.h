// The Electron wrapper of a project: a folder "electron" beside the project
// file holding an npm package made from the page's templates, the generated
// application copied in, and npm run by the installation's Node.js to start
// the app ("Run") or build its installers ("Make"). Runs on the GUI thread
// under the busy cursor; npm blocks while it runs.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/ChildProcess.h"

namespace kestrel {

class IDEController;

struct ElectronTools {
  std::string node;    // the Node.js program
  std::string npm;     // npm's entry script
  std::string binDir;  // appended to every child's PATH
  // An npm command that prints nothing for this long is ended; one that
  // keeps printing may take as long as it needs.
  std::chrono::milliseconds stall = std::chrono::minutes(5);
  // How long a started app is watched for an early failure.
  std::chrono::milliseconds startCheck = std::chrono::seconds(3);
};

// The installation's tools.
ElectronTools InstalledElectronTools();

// The Electron commands of one main window, with the app its last "Run"
// started.
class Electron {
 public:
  ElectronTools tools = InstalledElectronTools();

  // `mode` is "Run" or "Make".
  void Deploy(IDEController& controller, const std::string& mode);
  // The app of the last "Run" while it runs, else null.
  ChildProcess* Active();
  // Ends that app and its children (File > Exit, the next Run).
  void End();

 private:
  void Run(IDEController& controller, const std::string& mode);
  std::unique_ptr<ChildProcess> active_;
};

}  // namespace kestrel
