// A work-panel page that shows several views of one object, one at a time,
// on a book without visible tabs; the view buttons of its editor bar switch
// between them. Broadcasts go to every view; any other name is answered by
// the view shown.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "editors/BaseEditor.h"

class wxSimplebook;

namespace kestrel {

class TabbedEditor : public BaseEditor {
 public:
  // One view per name of `tabs` ("Design", "Code", "CSS"), the first shown.
  TabbedEditor(wxWindow* parent, IDEController* controller, Selection selection, std::vector<std::string> tabs,
               std::vector<std::string> displayable, std::string name = "TabbedEditor");

  // The view shown's object (the form or the page) and its name.
  TarnObjectPtr display_object() const override;
  std::string display_view() const override;
  std::optional<double> DesignZoom() const override;
  // Shows the view of that name and brings the bar into its state; "Default"
  // and names that are not views change nothing. Answers the view shown.
  BaseEditor* ShowTab(const std::string& name);

  void on_design_tab() override;
  void on_code_tab() override;
  void on_css_tab() override;
  void OnClose(wxEvent& event) override;

  // Its own names, then those of the view shown.
  bool Answers(const std::string& method) const override;
  Json Message(const std::string& method, const MessageArgs& args = {}) override;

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

  wxSimplebook* nb = nullptr;
  // View name -> view, in the order of the tab list.
  std::vector<std::pair<std::string, BaseEditor*>> _tabs;
  BaseEditor* _editor = nullptr;  // the view shown
  std::vector<BaseEditor*> views() const;
  BaseEditor* View(const std::string& name) const;

 private:
  // The book's page shown becomes current; the controller hears of it
  // unless this editor is changing views itself.
  void _tab_changed();
  void TabChosen(const std::string& name);
};

// A form's editor: "Design" and "Code".
class FormEditor : public TabbedEditor {
 public:
  FormEditor(wxWindow* parent, IDEController* controller, Selection selection);
};

// The project page's editor: "Code" and "CSS".
class PageEditor : public TabbedEditor {
 public:
  PageEditor(wxWindow* parent, IDEController* controller, Selection selection);
};

}  // namespace kestrel
