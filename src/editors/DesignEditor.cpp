#include "editors/DesignEditor.h"

#include "core/controller/IDEController.h"

namespace kestrel {

DesignEditor::DesignEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* owner)
    : BaseEditor(parent, controller, std::move(selection), {"TarnForm"}, "DesignEditor", owner) {
  auto widgetSelected = [this](const MessageArgs&) -> Json { return !SelectedWidgets().empty(); };
  for (const char* name : {"CanCut", "CanCopy", "CanClear", "CanCenterInForm", "CanHorizCenter", "CanVertCenter",
                           "CanNudge"})
    handlers_.Add(name, widgetSelected);
  handlers_.Add("CanPaste", [this](const MessageArgs&) -> Json { return !_controller->clipboard.empty(); });
  handlers_.Add("CanSelectAll", [](const MessageArgs&) -> Json { return true; });
  handlers_.Add("CanFindReplace", [](const MessageArgs&) -> Json { return true; });
  handlers_.Add("CanRefresh", [](const MessageArgs&) -> Json { return false; });
  handlers_.Add("Zoom", [this](const MessageArgs& a) -> Json {
    Json pct = a.Arg(0);
    if (pct.is_number()) _zoom = pct.get<double>() / 100.0;
    return nullptr;
  });
  handlers_.Add("Clear", [this](const MessageArgs&) -> Json {
    Selection widgets = SelectedWidgets();
    if (!widgets.empty()) _controller->delete_(widgets);
    return nullptr;
  });
  handlers_.Add("SelectAll", [this](const MessageArgs&) -> Json {
    if (object_ && !object_->Children().empty())
      _controller->select(Selection(object_->Children().begin(), object_->Children().end()));
    return nullptr;
  });
  handlers_.Add("NudgeLeft", [this](const MessageArgs&) -> Json { return Nudge(-1, 0), Json(); });
  handlers_.Add("NudgeRight", [this](const MessageArgs&) -> Json { return Nudge(1, 0), Json(); });
  handlers_.Add("NudgeUp", [this](const MessageArgs&) -> Json { return Nudge(0, -1), Json(); });
  handlers_.Add("NudgeDown", [this](const MessageArgs&) -> Json { return Nudge(0, 1), Json(); });
  // Clipboard and centring commands need the design surface of the full
  // editor; this layer accepts them and does nothing.
  for (const char* name : {"Cut", "Copy", "Paste", "HorizCenter", "VertCenter", "CenterInForm"})
    handlers_.Add(name, [](const MessageArgs&) -> Json { return nullptr; });
}

Selection DesignEditor::SelectedWidgets() const {
  Selection out;
  for (const auto& o : _selection)
    if (o && o->Kind() == BuiltinKind::Widget && object_ && object_->is_child(*o)) out.push_back(o);
  return out;
}

void DesignEditor::Nudge(int dx, int dy) {
  Selection widgets = SelectedWidgets();
  for (const auto& w : widgets) {
    Json left = w->GetProperty("left"), top = w->GetProperty("top");
    if (dx && left.is_number()) _controller->set_property({w}, "left", left.get<long>() + dx);
    if (dy && top.is_number()) _controller->set_property({w}, "top", top.get<long>() + dy);
  }
}

void DesignEditor::do_select(const Selection& selection, const std::string&) { _selection = selection; }

void DesignEditor::do_append(const Selection& selection, bool) {
  for (const auto& o : selection)
    if (object_ && object_->is_child(*o)) _dirty = true;
}

}  // namespace kestrel
