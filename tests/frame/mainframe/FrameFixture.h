// A main window on the assembled installation, with a controller, recorded
// browser addresses and the open-sample command replaced by a recorder.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/IDEPanel.h"
#include "frame/MainFrame.h"

class wxMenuItem;

namespace kestrel::test {

// Stands in for the work panel when a test needs its answers.
class AnsweringView : public IDEPanel {
 public:
  AnsweringView(wxWindow* parent, IDEController* c, std::vector<std::string>& log);
  Json Message(const std::string& method, const MessageArgs& args = {}) override;
  MessageTable table;
  std::vector<std::string>& log;
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the window (the controller first when there is none), shows it
  // and lets the first idle event run.
  MainFrame& Make(const std::string& projectFile = {});
  // Closes and destroys the window; answers whether it went.
  bool CloseFrame();
  // A saved project in its own folder below `work`; the controller keeps it open.
  std::string SavedProject(const std::string& name = "Shop");
  wxMenuItem* Item(const std::string& menu, const std::string& label) const;
  bool Enabled(const std::string& menu, const std::string& label) const;
  int PaneDockSize(const std::string& pane);
  void SetDockSize(const std::string& pane, int size);
  void Screenshot(wxWindow* window, const std::string& name);

  BuildConstants saved_;
  std::string cwd_;
  TempDir work;
  FakeHost host;
  std::shared_ptr<Settings> settings;
  std::unique_ptr<IDEController> controller;
  MainFrame* frame = nullptr;
  std::vector<std::string> opened;    // addresses handed to the browser
  std::vector<std::string> commands;  // seam commands that ran
};

}  // namespace kestrel::test
