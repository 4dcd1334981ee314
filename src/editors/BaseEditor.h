// Base of every editor page and editor view: a panel that speaks the
// controller protocol and answers routed messages from its own handler table.
// This is the small layer the controller needs; the full editors build on it.
#pragma once
#include <optional>
#include <string>

#include <wx/panel.h>

#include "core/controller/ControllerProtocol.h"
#include "core/controller/MessageTable.h"

namespace kestrel {

class BaseEditor : public wxPanel, public ControllerProtocol {
 public:
  BaseEditor(wxWindow* parent, IDEController* controller, Selection selection,
             std::vector<std::string> displayable, std::string name);

  // The view name this editor shows now ("Design", "Code" or "CSS").
  virtual std::string ViewName() const = 0;
  // The zoom factor when the current view is a design view.
  virtual std::optional<double> DesignZoom() const { return std::nullopt; }
  // Whether a routed message of that name is answered here.
  virtual bool Answers(const std::string& method) const { return handlers_.Has(method); }
  // Calls the handler of that name; nothing when there is none.
  Json Message(const std::string& method, const MessageArgs& args = {}) override;
  // The object the editor was opened for.
  const TarnObjectPtr& object() const { return object_; }
  void SetObject(TarnObjectPtr object) { object_ = std::move(object); }

 protected:
  MessageTable handlers_;
  TarnObjectPtr object_;
};

}  // namespace kestrel
