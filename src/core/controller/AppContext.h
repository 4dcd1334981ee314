// What the running application shares with every layer: the settings, the
// controller, the user's folders and the servers started at start-up. The
// application object fills it; layers below the application read it here
// because they cannot include the application's header.
#pragma once
#include <memory>
#include <string>

namespace kestrel {

class Settings;
class IDEController;
class LocalServer;
class HotReloadServer;

struct AppContext {
  std::shared_ptr<Settings> settings;
  IDEController* controller = nullptr;
  std::string DOCUMENTS_DIR;
  std::string APPDATA_DIR;  // holds "Logs"
  LocalServer* local_server = nullptr;
  HotReloadServer* hotreload_server = nullptr;
  int node_port = -1;  // the tool service's loopback port

  // Where new and unsaved projects are proposed: the folder that holds the
  // documents folder, or the home folder itself when the documents folder is
  // the home folder (no documents folder of its own): the folder above home
  // is not the user's.
  std::string ProjectsFolder() const;
};

// The process's one context (empty until start-up fills it).
AppContext& App();

}  // namespace kestrel
