// The controller's deploy operations for a local folder, FTP and SFTP, and
// the effective deploy settings. They run on the GUI thread under the busy
// cursor; failures are DeployError unless a step says otherwise.
#pragma once
#include <optional>
#include <string>

#include "net/DeploySettings.h"

namespace kestrel {

class IDEController;

// The settings of the global location or of the open project's own.
DeploySettings deploy_settings(const IDEController& controller);
// The text of status field 1.
std::string deploy_location(const IDEController& controller);

// Generates, copies into the local path and deletes the generated folder;
// answers the path of the deployed index.html.
std::string LocalDeploy(IDEController& controller, std::optional<std::string> localPath = std::nullopt,
                        bool projName = true, bool translate = true, std::optional<int> hotreload_port = std::nullopt);
// Generate and upload; the generated folder stays for the next generation.
void FtpDeploy(IDEController& controller, bool refresh = false);
void SftpDeploy(IDEController& controller, bool refresh = false);

}  // namespace kestrel
