// The work panel: the notebook of editor pages in the centre of the main
// window. It opens the page of the displayed object on do_select, passes the
// other protocol operations to every open page, and answers routed messages
// itself or through the page of the displayed object.
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "core/controller/IDEPanel.h"
#include "core/controller/MessageTable.h"
#include "core/controller/ViewServices.h"

class wxNotebook;
class wxBookCtrlEvent;

namespace kestrel {

class BaseEditor;

class WorkPanel : public IDEPanel, public IWorkPanel {
 public:
  WorkPanel(wxWindow* parent, IDEController* controller);

  // Displayed object -> its editor page, in the order the pages were opened.
  std::vector<std::pair<TarnObjectPtr, BaseEditor*>> pages;
  BaseEditor* PageOf(const TarnObject& object) const;

  // IWorkPanel
  std::vector<TarnObjectPtr> objects() const override;
  std::optional<std::string> display_view() const override;
  std::optional<std::string> view_of(const TarnObject& object) const override;
  std::optional<double> design_zoom(const TarnObject& object) const override;
  void Reset() override;

  // Protocol
  void do_commit(const OptSelection& selection = std::nullopt) override;
  void do_pre_commit(const Selection& selection, const std::string& property, const Json& value) override;
  void do_append(const Selection& selection, bool batch = false) override;
  void do_delete(const Selection& selection) override;
  void do_refresh(const OptSelection& selection = std::nullopt) override;
  void do_select(const Selection& selection, const std::string& view) override;
  void do_save(const OptSelection& selection = std::nullopt) override;
  bool is_dirty() const override;
  void update_property(const Selection& selection, const std::string& property, const Json& value,
                       bool batch = false) override;

  Json Message(const std::string& method, const MessageArgs& args = {}) override;
  bool Answers(const std::string& method) const;
  void SetSavePoint();
  // View > Close Other Tabs: every page but the current one and "+".
  void OnCloseOther();
  wxNotebook* notebook() const { return notebook_; }

 private:
  BaseEditor* MakePage(const TarnObjectPtr& object);
  int NotebookIndex(const BaseEditor* page) const;
  void ClosePage(BaseEditor* page);
  void OnPageChanged(wxBookCtrlEvent& event);

  wxNotebook* notebook_;
  wxWindow* plus_ = nullptr;  // the last tab "+"
  MessageTable handlers_;
};

}  // namespace kestrel
