// A controller on a small installation with the real explorer and work panel
// in a plain frame, and a fixture project:
//   page
//     Form1: Button1 (bs5), Grid1 (jqw, container): Label1, Label2
//     Form2 (no widgets)
//     util: linked to "includes/util.js";  lib: linked to the folder "lib";  Code1
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/treectrl.h>

#include "TestSupport.h"
#include "WxTestSupport.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "frame/ProjectManagerPanel.h"

namespace kestrel {
class WorkPanel;
}

namespace kestrel::test {

class ExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixture project, made current through the controller; `adjust` runs
  // on the objects before that.
  void OpenFixture(const std::function<void()>& adjust = {});
  TarnObjectPtr Make(const std::string& type, const std::string& id, const TarnObjectPtr& parent);
  TarnObjectPtr Find(const std::string& id) const;

  // label [bold] [#colour] {image} +/- (expanded or not, for nodes with children), indented by depth
  std::string Dump() const;
  std::string ImageName(int index) const;
  // The enabled node commands: "delete up down copy cut paste", each when enabled.
  std::string Enabled() const;
  wxTreeItemId Node(const std::string& id) const;
  wxTreeItemId NodeOf(const TarnObjectPtr& object) const { return panel->NodeOf(object.get()); }
  // A screen point on the node's label, or on its expand button.
  wxPoint LabelPoint(const wxTreeItemId& node) const;
  wxPoint ButtonPoint(const wxTreeItemId& node) const;
  void Click(const wxPoint& screen, int button = wxMOUSE_BTN_LEFT);
  std::vector<std::string> ChildIds(const TarnObjectPtr& parent) const;
  std::vector<std::string> NodeLabels(const wxTreeItemId& parent) const;

  BuildConstants saved_;
  std::string cwd_;
  TempDir install;
  TempDir work;
  FakeHost host;
  std::shared_ptr<Settings> settings;
  std::unique_ptr<IDEController> controller;
  wxFrame* frame = nullptr;
  ProjectManagerPanel* panel = nullptr;
  WorkPanel* workPanel = nullptr;
  std::vector<ViewRegistration> registrations;
  wxTreeCtrl* tree = nullptr;
  int designRuns = 0;
  std::string folder;  // the project folder
  TarnObjectPtr project, page, form1, form2, button1, grid1, label1, label2, util, lib, code1;
};

}  // namespace kestrel::test
