/*
 * Fills the main window's table of deploy functions with closures over one controller.
 */
#include "deploy/RunTargets.h"

#include "core/controller/IDEController.h"
#include "deploy/DeployTargets.h"
#include "deploy/ElectronDeploy.h"
#include "frame/MainFrame.h"

namespace kestrel {

// The stored functions keep a reference to the controller, so it must outlive every call made
// through them.
void InstallDeployTargets(MainFrame& frame, IDEController& c) {
  DeployTargets& t = frame.targets;
  t.LocalDeploy = [&c](std::optional<std::string> localPath, bool projName, bool translate,
                       std::optional<int> port) { return LocalDeploy(c, std::move(localPath), projName, translate, port); };
  t.FtpDeploy = [&c](bool refresh) { FtpDeploy(c, refresh); };
  t.SftpDeploy = [&c](bool refresh) { SftpDeploy(c, refresh); };
  t.deploy_server = [&c] {
    // Asked at each call, not captured at installation.
    const DeploySettings s = deploy_settings(c);
    return std::make_pair(s.server, s.protocol);
  };
  // The window's commands own the app its Run started.
  auto electron = std::make_shared<Electron>();
  // Both functions share one Electron, so End acts on the object that Deploy used.
  t.ElectronDeploy = [&c, electron](const std::string& mode) { electron->Deploy(c, mode); };
  t.EndElectron = [electron] { electron->End(); };
}

}  // namespace kestrel
