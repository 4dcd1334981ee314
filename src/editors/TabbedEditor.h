// The form editor (views "Design" and "Code") and the page editor (views
// "Code" and "CSS"): passes every protocol operation to each of its views and
// looks up a message it lacks on the view it shows.
#pragma once
#include <vector>

#include "editors/BaseEditor.h"

class wxSimplebook;

namespace kestrel {

class TabbedEditor : public BaseEditor {
 public:
  // A form editor for a form, a page editor for the page.
  TabbedEditor(wxWindow* parent, IDEController* controller, TarnObjectPtr object);

  std::string ViewName() const override;
  std::optional<double> DesignZoom() const override;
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

  // Shows the view of that name; "Default" and unknown names change nothing.
  // Answers the view now shown.
  std::string ShowTab(const std::string& view);
  BaseEditor* _editor = nullptr;  // the view shown
  const std::vector<BaseEditor*>& views() const { return views_; }

 private:
  std::string Show(const std::string& view);

  wxSimplebook* book_;
  std::vector<BaseEditor*> views_;
};

}  // namespace kestrel
