// A toolbox panel on a controller whose installation holds a small toolbox of
// its own (five categories, six components, five libraries), in a frame that
// records the pane captions, beside a help panel that records its texts and a
// work panel: a fake that records the messages it gets, or the real one.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>

#include "TestSupport.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/IDEPanel.h"
#include "core/controller/ViewServices.h"
#include "frame/ToolboxPanel.h"

namespace kestrel::test {

class CaptionFrame : public wxFrame, public IFrameServices {
 public:
  CaptionFrame();
  void SetTitleBar(const TarnObjectPtr&) override {}
  Json Message(const std::string&, const MessageArgs&) override { return nullptr; }
  using wxFrame::SetStatusText;
  void SetStatusText(const std::string&, int) override {}
  void toolbox2functions() override { captions.push_back("Functions"); }
  void functions2toolbox() override { captions.push_back("Toolbox"); }
  void toolbox2libraries() override { captions.push_back("Libraries"); }
  std::vector<std::string> captions;
};

// Answers SetHelpText and keeps each (title, description).
class HelpRecorder : public IDEPanel {
 public:
  HelpRecorder(wxWindow* parent, IDEController* c);
  Json Message(const std::string& method, const MessageArgs& args = {}) override;
  std::vector<std::pair<std::string, std::string>> texts;
};

// A work panel that records "method" or "method:args" and answers view_of
// from `views`.
class WorkRecorder : public IDEPanel, public IWorkPanel {
 public:
  WorkRecorder(wxWindow* parent, IDEController* c);
  Json Message(const std::string& method, const MessageArgs& args = {}) override;
  std::vector<TarnObjectPtr> objects() const override { return {}; }
  std::optional<std::string> display_view() const override { return std::nullopt; }
  std::optional<std::string> view_of(const TarnObject& object) const override;
  std::optional<double> design_zoom(const TarnObject&) const override { return std::nullopt; }
  void Reset() override {}
  std::map<const TarnObject*, std::string> views;
  std::vector<std::string> log;
};

class ToolboxPanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes the controller, the frame and the views; `realWork` docks the
  // editors' work panel instead of the recorder.
  void Make(bool realWork = false);
  PaletteClassPtr Class(const std::string& name) const { return controller->GetPalette().Find(name); }
  // The top-level nodes' labels, and the labels below one of them.
  std::vector<std::string> TopLabels() const;
  std::vector<std::string> ChildLabels(const wxTreeItemId& parent) const;
  wxTreeItemId TopNode(const std::string& label) const;
  wxTreeItemId ChildNode(const wxTreeItemId& parent, const std::string& label) const;
  // A point of the node on screen: on its label, or on its expand button.
  wxPoint LabelPoint(const wxTreeItemId& item) const;
  wxPoint ButtonPoint(const wxTreeItemId& item) const;
  void Click(const wxPoint& screen, bool twice = false);
  // Saves the panel as build/screenshots/<name>.png and answers the picture.
  wxImage Screenshot(const std::string& name);
  // Where a rectangle of `w`'s client area lies in the panel's picture.
  wxRect InPicture(wxWindow* w, const wxRect& client) const;
  // The picture shows a tree row whole, its label drawn; a component's row
  // also shows its icon from the image list, at the list's size.
  void ExpectRowDrawn(const wxImage& shot, const wxTreeItemId& item) const;
  void ExpectIconDrawn(const wxImage& shot, const wxTreeItemId& item) const;

  BuildConstants saved_;
  TempDir install;
  TempDir work;
  FakeHost host;
  std::shared_ptr<Settings> settings;
  std::unique_ptr<IDEController> controller;
  CaptionFrame* frame = nullptr;
  HelpRecorder* help = nullptr;
  ToolboxPanel* panel = nullptr;
  WorkRecorder* recorder = nullptr;
  IDEPanel* workPanel = nullptr;
  std::vector<ViewRegistration> registrations;
  TarnObjectPtr project, page, form;
};

}  // namespace kestrel::test
