// The property grid: the properties of the one selected object, grouped and
// typed by their shadows. It checks new ids, converts edited values into the
// form the model stores and writes them through the controller; it lists the
// object's events in one row and sends help texts to the help panel.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/controller/IDEPanel.h"
#include "editors/CodeEditorDialog.h"
#include "model/code/Declaration.h"

class wxPropertyGridManager;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxPGProperty;
class wxChildFocusEvent;
class wxFocusEvent;
class wxString;

namespace kestrel {

class PropertiesPanel : public IDEPanel {
 public:
  PropertiesPanel(wxWindow* parent, IDEController* controller);

  // ---- protocol
  void do_select(const Selection& selection, const std::string& view) override;
  // Commits the text typed in the open row editor, as a Return would.
  void do_commit(const OptSelection& selection = std::nullopt) override;
  void update_property(const Selection& selection, const std::string& property, const Json& value,
                       bool batch = false) override;
  Json Message(const std::string& method, const MessageArgs& args = {}) override;

  // Adds one row under `label` for property `name`; no row for types
  // without one.
  void AddProperty(const std::string& label, const Json& value, const Json& shadow, const std::string& name);
  void delay_set_property(const Selection& selection, const std::string& property, const Json& value);
  // Writes one row's value back to the model (the grid's changed event and
  // the icon chooser come here).
  void RowChanged(wxPGProperty* row);

  // What the pop-up code editor of a "css" row is given.
  using CodeEditorRequest = kestrel::CodeEditorRequest;
  // Opens the pop-up code editor (tests put a recorder in its place).
  std::function<void(const CodeEditorRequest&)> openCodeEditor;

  wxPropertyGridManager* pg = nullptr;
  wxPropertyGrid* grid() const;
  // The row of a property, or null.
  wxPGProperty* Row(const std::string& property) const;
  const std::vector<std::string>& events() const { return _events; }
  // The button of a "css" row was pressed.
  void OnCssButton(wxPGProperty* row);

 private:
  void OnPropGridChanging(wxPropertyGridEvent& event);
  void OnPropGridChange(wxPropertyGridEvent& event);
  void OnPropGridSelected(wxPropertyGridEvent& event);
  void OnPropGridChildFocus(wxChildFocusEvent& event);
  void OnPropGridTextCtrlKillFocus(wxFocusEvent& event);
  void ChooseEvent(const std::string& entry);
  // Says in the status bar that a whole-number row refused a key or a text.
  void RefuseNumber(const std::string& property, const wxString& refused, bool key);
  void SendObjectHelp(const TarnObject& object);
  // Shows `value` in `row`; false when a choice row does not hold it (with
  // `fallback` the first entry is shown instead, with a warning).
  bool ShowValue(wxPGProperty* row, const Json& shadow, const std::string& name, const Json& value, bool fallback);
  const Json* ShadowOf(const std::string& name) const;
  std::string ProjectDir() const;
  bool OneObject() const { return _selection.size() == 1 && display_object(); }

  std::map<std::string, wxPGProperty*> _categories;
  std::map<std::string, Json> _attrs_by_prop_name;
  std::map<std::string, wxPGProperty*> _props_by_name;
  std::map<std::string, Json> attrs;
  std::vector<std::string> _events;
  std::vector<DeclarationPtr> _functions;
  bool _accelerators_suspended = false;
  std::string _refused_keys;  // the keys a number row refused since its row was selected
  unsigned _rebuilds = 0;     // grid rebuilds, so a pop-up editor knows its row is gone
  MessageTable handlers_;
};

}  // namespace kestrel
