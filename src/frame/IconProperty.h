// A property-grid row holding an icon name: a text box with a button that
// opens the icon chooser over the row's set of names.
#pragma once
#include <string>
#include <vector>

#include <wx/propgrid/props.h>

namespace kestrel {

class PropertiesPanel;

class IconProperty : public wxLongStringProperty {
 public:
  IconProperty(std::vector<std::string> icons, PropertiesPanel* parent, const wxString& label,
               const wxString& name = wxPG_LABEL, const wxString& value = wxEmptyString);

  const std::vector<std::string>& icons() const { return _icon_map; }

 protected:
  // Runs the chooser; a chosen name goes to the panel's write-back at once,
  // so the grid's own change path is not taken a second time.
  bool DisplayEditorDialog(wxPropertyGrid* pg, wxVariant& value) override;

 private:
  std::vector<std::string> _icon_map;
  PropertiesPanel* _parent;
};

}  // namespace kestrel
