/*
 * Builds a small installation in a temporary folder out of symlinks and stub files, then points
 * the process-wide build constants, settings file and credential store at it. The destructor
 * restores the saved constants and clears the other two, so these objects must not overlap.
 */
#include "ProgramInstallation.h"

#include <filesystem>
#include <memory>

#include "core/config/CredentialStore.h"
#include "core/config/TarnConfig.h"

namespace fs = std::filesystem;

namespace kestrel::test {

ProgramInstallation::ProgramInstallation(std::initializer_list<const char*> folders) : saved_(TarnBuild::Current()) {
  fs::create_directories(install.path() / "node" / "bin");
  fs::create_symlink(InstallTree() / "node" / "bin" / "node", install.path() / "node" / "bin" / "node");
  fs::create_symlink(DataDir() / "node" / "local-server.js", install.path() / "node" / "local-server.js");
  for (const char* folder : folders) fs::create_symlink(InstallTree() / folder, install.path() / folder);
  install.Write("kestrel.install", "x");
  install.Write("cacert.pem", "certificates");
  // Prints its port as one line; the idle interval then keeps the process running.
  install.Write("node/tarnserve.js", "process.stdout.write('54321\\n'); setInterval(() => {}, 1000);\n");
  BuildConstants c;
  c.LEVEL = TarnBuild::REL;
  c.FROZEN = true;
  c.INSTALL_DIR = install.str();
  c.SAMPLES_DIR = install.str() + "/samples";
  TarnBuild::OverrideForTest(c);
  TarnConfig::SetStoreFile((home.path() / "Kestrel.conf").string());
  TarnConfig::SetCredentialStore(std::make_shared<MemoryCredentialStore>());
}

// This body runs before the members are destroyed, so both folders still exist while the globals
// are reset.
ProgramInstallation::~ProgramInstallation() {
  TarnConfig::SetStoreFile("");
  TarnConfig::SetCredentialStore(nullptr);
  TarnBuild::OverrideForTest(saved_);
}

}  // namespace kestrel::test
