// The design view of a form: the layer the controller relies on (zoom,
// capability answers, delete, select all, nudge). The web view that shows the
// form's design page comes with the full editor.
#pragma once
#include "editors/BaseEditor.h"

namespace kestrel {

class DesignEditor : public BaseEditor {
 public:
  DesignEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* owner = nullptr);

  std::string display_view() const override { return "Design"; }
  std::optional<double> DesignZoom() const override { return _zoom; }
  void do_select(const Selection& selection, const std::string& view) override;
  void do_append(const Selection& selection, bool batch = false) override;
  // 1 for 100 %.
  double _zoom = 1.0;

 private:
  Selection SelectedWidgets() const;
  void Nudge(int dx, int dy);
};

}  // namespace kestrel
