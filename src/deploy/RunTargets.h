// Hands the controller's deploy operations to the main window's Run commands.
#pragma once

namespace kestrel {

class MainFrame;
class IDEController;

void InstallDeployTargets(MainFrame& frame, IDEController& controller);

}  // namespace kestrel
