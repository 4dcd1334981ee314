// Base of every editor: a scrollable panel that speaks the controller
// protocol and answers routed messages from its own handler table. A
// stand-alone editor (a work-panel page of its own) carries the editor bar
// across its top; a view embedded in a tabbed editor has none, the tabbed
// editor's bar serving all its views.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <wx/scrolwin.h>

#include "core/controller/ControllerProtocol.h"
#include "core/controller/MessageTable.h"
#include "editors/EditorBar.h"

class wxSizer;

namespace kestrel {

class BaseEditor : public wxScrolledWindow, public ControllerProtocol {
 public:
  // `owner` is the tabbed editor that embeds this view, null for a
  // stand-alone editor; `tabbed` and `tabs` make its bar.
  BaseEditor(wxWindow* parent, IDEController* controller, Selection selection, std::vector<std::string> displayable,
             std::string name, BaseEditor* owner = nullptr, bool tabbed = false, std::vector<std::string> tabs = {});

  // The object this editor was opened for; it stays the same.
  TarnObjectPtr display_object() const override;
  // The name of the view shown ("Design", "Code" or "CSS").
  virtual std::string display_view() const = 0;
  // The older name of display_view, kept for callers written against it.
  std::string ViewName() const { return display_view(); }
  // The zoom factor when the view shown is a design view.
  virtual std::optional<double> DesignZoom() const { return std::nullopt; }
  // The work panel leaves this page.
  virtual void Hide_() {}
  // The page's tab closes; views that hold text commit it.
  virtual void OnClose(wxEvent& event) { event.Skip(); }
  // Stand-alone only: the bar's state for that view (the bar then calls the hook).
  void on_design();
  void on_code();
  void on_css();
  // Called by the bar after one of its view buttons changed its state.
  virtual void on_design_tab() {}
  virtual void on_code_tab() {}
  virtual void on_css_tab() {}
  // The functions of a code view's text, kept by the bar.
  virtual void update_function_list(FunctionList list);

  // Whether a routed message of that name is answered here.
  virtual bool Answers(const std::string& method) const { return handlers_.Has(method); }
  // Calls the handler of that name; nothing when there is none.
  Json Message(const std::string& method, const MessageArgs& args = {}) override;

  const TarnObjectPtr& object() const { return object_; }
  EditorBar* _editor_bar = nullptr;

 protected:
  // The view's content below the bar (stand-alone) or filling the panel.
  void _SetSizer(wxSizer* content);

  MessageTable handlers_;
  TarnObjectPtr object_;
  BaseEditor* owner_;
};

}  // namespace kestrel
