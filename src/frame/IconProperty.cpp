/*
 * Runs the icon chooser for a grid row, puts the chosen name into the row and then tells the
 * panel.
 */
#include "frame/IconProperty.h"

#include <wx/propgrid/propgrid.h>

#include "frame/IconDialog.h"
#include "frame/PropertiesPanel.h"

namespace kestrel {

IconProperty::IconProperty(std::vector<std::string> icons, PropertiesPanel* parent, const wxString& label,
                           const wxString& name, const wxString& value)
    : wxLongStringProperty(label, name, value), _icon_map(std::move(icons)), _parent(parent) {}

bool IconProperty::DisplayEditorDialog(wxPropertyGrid* /*pg*/, wxVariant& /*value*/) {
  IconDialog dialog(nullptr, _icon_map);
  const int answer = dialog.ShowModal();
  // A cancelled chooser leaves the row's value as it was.
  if (answer != wxID_OK || !dialog.selection) return false;
  SetValue(wxString::FromUTF8(*dialog.selection), nullptr, wxPG_SETVAL_REFRESH_EDITOR);
  if (_parent) _parent->RowChanged(this);
  // False even after a choice: true would make the grid apply `value`, which is not filled here.
  return false;
}

}  // namespace kestrel
