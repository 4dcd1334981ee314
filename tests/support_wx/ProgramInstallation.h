// An installation of its own for a test that starts the whole program: the
// real Node.js and static server, the named folders of the build's
// installation, and a tool service that only gives its port. The build
// constants point at it, the settings live in `home` and the passwords in
// memory, until it goes.
#pragma once
#include <initializer_list>

#include "TestSupport.h"
#include "base/TarnBuild.h"

namespace kestrel::test {

class ProgramInstallation {
 public:
  explicit ProgramInstallation(std::initializer_list<const char*> folders);
  ~ProgramInstallation();
  ProgramInstallation(const ProgramInstallation&) = delete;
  ProgramInstallation& operator=(const ProgramInstallation&) = delete;

  TempDir install, home;

 private:
  BuildConstants saved_;
};

}  // namespace kestrel::test
