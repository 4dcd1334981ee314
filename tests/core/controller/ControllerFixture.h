// A controller on a small installation: a few toolbox entries of the
// repository plus fixture ones, twist images, a locale folder and the
// generator's placeholder files, with a fake main window and fake views that
// record what reaches them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "TestSupport.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/IDEPanel.h"

namespace kestrel {
class WorkPanel;
}
namespace kestrel::test {

// A view that records every protocol call as "tag:operation".
class FakeView : public IDEPanel {
 public:
  FakeView(wxWindow* parent, IDEController* c, std::string tag, std::vector<std::string>& log,
           std::vector<std::string> displayable = {});
  void do_commit(const OptSelection& = std::nullopt) override { Note("do_commit"); }
  void do_append(const Selection&, bool) override { Note("do_append"); }
  void do_delete(const Selection& s) override {
    Note("do_delete");
    deleted = s;
  }
  void do_refresh(const OptSelection&) override { Note("do_refresh"); }
  void do_select(const Selection& s, const std::string& view) override;
  void do_save(const OptSelection& s = std::nullopt) override {
    Note("do_save");
    IDEPanel::do_save(s);
  }
  bool is_dirty() const override { return _dirty; }
  void update_property(const Selection&, const std::string& p, const Json&, bool) override {
    Note("update_property:" + p);
  }
  Json Message(const std::string& method, const MessageArgs& args = {}) override;

  void SetDirty(bool d) { _dirty = d; }
  std::string tag;
  std::vector<std::string>& log;
  MessageTable table;  // answers of Message; others fall to the IDEPanel default
  std::function<void(FakeView&)> onSelect;
  Selection deleted;
  std::vector<Selection> selections;

 private:
  void Note(const std::string& op) { log.push_back(tag + ":" + op); }
};

// The main window: a frame with three status fields and a message table.
class FakeFrame : public wxFrame, public IFrameServices {
 public:
  explicit FakeFrame(std::vector<std::string>& log);
  void SetTitleBar(const TarnObjectPtr& project) override { titled = project; }
  Json Message(const std::string& method, const MessageArgs& args) override;
  using wxFrame::SetStatusText;
  void SetStatusText(const char* text, int field = 0) { SetStatusText(std::string(text), field); }
  void SetStatusText(const std::string& text, int field = 0) override {
    if (field >= 0 && field < GetStatusBar()->GetFieldsCount()) wxFrame::SetStatusText(wxString::FromUTF8(text), field);
  }
  std::string Status(int field) const;
  MessageTable table;
  TarnObjectPtr titled;
  std::vector<std::string>& log;
};

class ControllerTest : public ::testing::Test {
 protected:
  // The installed picture that is Button_bs4's icon (toolbox/button.png).
  static constexpr const char* BUTTON_ICON = "images/64.png";
  void SetUp() override;
  void TearDown() override;
  // Makes the controller (after the test adjusted the installation).
  IDEController& Make();
  // Registers the five docked views: proj, prop, help, tool as fakes and the
  // real work panel of the editors.
  void RegisterViews();
  // A new project in a folder of `work` through NewProject.
  TarnObjectPtr NewShop(const std::string& fileName = "Shop.project");
  PaletteClassPtr Class(const std::string& name) const { return controller->GetPalette().Find(name); }
  std::size_t Count(const std::string& entry) const;

  BuildConstants saved_;
  std::string cwd_;
  TempDir install;
  TempDir work;
  FakeHost host;
  std::vector<std::string> log;
  std::shared_ptr<Settings> settings;
  std::unique_ptr<IDEController> controller;
  FakeFrame* frame = nullptr;
  FakeView* proj = nullptr;
  FakeView* prop = nullptr;
  FakeView* help = nullptr;
  FakeView* tool = nullptr;
  WorkPanel* workPanel = nullptr;
  // The views' places on the broadcast list, by view.
  std::map<const ControllerProtocol*, ViewRegistration> registered;
  void Register(const std::string& role, IDEPanel* view) { registered[view] = controller->append_panel(role, view); }
  // Empties the recent files (the shared settings may bring some).
  void ForgetRecentFiles() {
    while (!controller->GetRecentFiles().empty())
      controller->RemoveRecentFile(controller->GetRecentFiles().front().first);
  }
  int designRuns = 0;
};

}  // namespace kestrel::test
