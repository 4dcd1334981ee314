// The code and CSS views: a text of one property of the displayed object
// ("script", or the page's "styleheaders" for the CSS view). What the
// controller relies on: is_dirty compares the text with the model, do_commit
// writes it through set_property, do_refresh reloads it. The styled code
// control with completion and call tips comes with the full editor.
#pragma once
#include <set>

#include "editors/BaseEditor.h"

class wxTextCtrl;

namespace kestrel {

class CodeEditor : public BaseEditor {
 public:
  // `property` is "script" for a code view, "styleheaders" for the CSS view;
  // `owner` the tabbed editor it is a view of, null for a code module's page.
  CodeEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* owner = nullptr,
             std::string property = "script", std::string viewName = "Code");

  std::string display_view() const override { return viewName_; }
  // The tab closes: the text goes to the model.
  void OnClose(wxEvent& event) override;
  bool is_dirty() const override;
  void do_commit(const OptSelection& selection = std::nullopt) override;
  void do_refresh(const OptSelection& selection = std::nullopt) override;
  void do_select(const Selection& selection, const std::string& view) override;
  void do_save(const OptSelection& selection = std::nullopt) override;
  // Another view set this view's property: show it, so that the next commit
  // does not write the old text back.
  void update_property(const Selection& selection, const std::string& property, const Json& value,
                       bool batch = false) override;

  std::string Text() const;
  void SetText(const std::string& text);
  // The ids and event names of the project, gathered at selection.
  const std::set<std::string>& Keywords() const { return keywords_; }

 private:
  void Load();

  wxTextCtrl* text_;
  std::string property_;
  std::string viewName_;
  std::set<std::string> keywords_;
};

}  // namespace kestrel
