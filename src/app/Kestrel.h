// The application object: brings the environment up in a fixed order, owns
// the settings, the controller and the child processes, and shuts them down
// after the event loop.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>

#include "net/UpdateCheck.h"

class wxLocale;
class wxSplashScreen;
class wxTimer;

namespace kestrel {

class ChildProcess;
class HotReloadServer;
class IDEController;
class InspectorHotKey;
class LocalServer;
class MainFrame;
class Settings;

class Kestrel : public wxApp {
 public:
  Kestrel();
  ~Kestrel() override;

  bool OnInit() override;
  // The start-up steps on the given command line (args[0] is the program).
  bool Start(const std::vector<std::string>& args);
  // After the event loop: static server, tool service, settings.
  void Shutdown();

  bool OnExceptionInMainLoop() override;
  void OnUnhandledException() override;
  // The two macOS application events (called there by the toolkit).
  void MacOpenFile(const wxString& fileName);
  void MacReopenApp();

  // What start-up asks the process to exit with when OnInit fails.
  int exitCode() const { return exitCode_; }

  std::shared_ptr<Settings> settings;
  std::unique_ptr<IDEController> controller;
  std::string DOCUMENTS_DIR;
  std::string APPDATA_DIR;
  std::unique_ptr<LocalServer> local_server;
  // After the local server: destroyed first, as its thread reads that server's port.
  std::unique_ptr<HotReloadServer> hotreload_server;
  std::unique_ptr<ChildProcess> node;
  int node_port = -1;
  std::string projectFile;  // from the command line, "" when none

  // Time limits of the children's first lines.
  std::chrono::milliseconds toolServiceLimit{30000};
  std::chrono::milliseconds staticServerLimit{10000};
  // Those of the update check.
  UpdateLimits updateLimits;

 private:
  void ShowSplash();
  void CloseSplash();
  // The data folder (logs) and the settings file's folder must take files;
  // when one does not, the user is told once, at start.
  void ReportUnwritableFolders();
  void SetLocale(int fromI18n);
  bool ParseCommandLine(const std::vector<std::string>& args);
  void StopChildren();
  void ReportUncaught(const std::string& details);

  std::unique_ptr<wxLocale> locale_;
  std::unique_ptr<InspectorHotKey> inspectorHotKey_;  // below the release level only
  std::unique_ptr<wxTimer> endSignalTimer_;           // turns SIGTERM, SIGINT, SIGHUP into the orderly shut-down
  std::jthread leftovers_;  // removes the temporary folders of runs that ended without their shut-down
  wxSplashScreen* splash_ = nullptr;
  MainFrame* frame_ = nullptr;
  int exitCode_ = 1;
  bool shutDown_ = false;
  int endSignalTicks_ = 0;  // timer ticks since an end signal was seen
};

// The running application object (nullptr before it exists).
Kestrel* GetKestrel();

}  // namespace kestrel
