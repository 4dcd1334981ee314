// The work panel: the notebook of editor pages in the centre of the main
// window, one per open form, code module and the project page, followed by
// the "+" tab that adds a form. It opens or raises the page of the displayed
// object on do_select, passes the other protocol operations to every page,
// and answers routed messages itself or through the displayed object's page.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/bitmap.h>

#include "core/controller/IDEPanel.h"
#include "core/controller/MessageTable.h"
#include "core/controller/ViewServices.h"

class wxAuiNotebook;
class wxAuiNotebookEvent;

namespace kestrel {

class BaseEditor;

class WorkPanel : public IDEPanel, public IWorkPanel {
 public:
  WorkPanel(wxWindow* parent, IDEController* controller);

  wxAuiNotebook* nb;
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

  // Its own names, then the displayed object's page; false when nobody answers.
  Json Message(const std::string& method, const MessageArgs& args = {}) override;
  bool Answers(const std::string& method) const;
  void SetSavePoint();
  // View > Close Other Tabs: every editor but the current one.
  void OnCloseOther();
  // The watch of the design grid setting: every page refreshes.
  void display_design_grid(const Json& display);

  // The tab image of the object's class, loaded once.
  wxBitmap _GetImage(const TarnObject& object, bool selected);
  wxAuiNotebook* notebook() const { return nb; }
  wxWindow* plus_tab() const { return plus_; }
  bool tab_closing() const { return _tab_closing; }

 private:
  BaseEditor* MakePage(const TarnObjectPtr& key, const Selection& selection, const std::string& view);
  BaseEditor* EditorAt(int index) const;
  int IndexOf(const wxWindow* page) const;
  void SetTabImage(int index, bool selected);
  // Removes the page's tab and destroys it, without page-change effects.
  void DeletePage(BaseEditor* page);
  void KeepPlusLast();
  void OnCloseEditor(wxAuiNotebookEvent& event);
  void OnPageChanging(wxAuiNotebookEvent& event);
  void OnPageChange(wxAuiNotebookEvent& event);
  void OnEndDrag(wxAuiNotebookEvent& event);

  wxWindow* plus_ = nullptr;  // the last tab "+"
  std::map<std::string, wxBitmap> images_;
  bool _tab_closing = false;
  MessageTable handlers_;
};

}  // namespace kestrel
