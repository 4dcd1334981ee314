// A main window with an open saved project, the local static server and the
// hot-reload server running, and the deploy targets either recorded or real.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "net/HotReloadServer.h"
#include "net/LocalServer.h"

namespace kestrel::test {

class RunTest : public FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The window on a saved project; the targets record into `ran`.
  MainFrame& MakeRecorded();
  // The window on a saved project with the controller's real targets.
  MainFrame& MakeReal();
  void Choose(int position);
  std::string Mode() const;

  std::unique_ptr<LocalServer> statics;
  std::unique_ptr<HotReloadServer> hot;
  std::vector<std::string> ran;  // "desktop", "local", "ftp", "ftp+refresh", "sftp", "gale", "native"
  std::string server = "deploy.example.test";
  std::string protocol = "ftp";
};

}  // namespace kestrel::test
