/*
 * Writes the main window's default docking layout in wxAUI's own text form, and checks such text
 * before it is loaded. Both halves share one grammar: entries end at '|', the fields of a pane
 * entry at ';', and a backslash protects either sign. The check is purely textual, so it needs no
 * window and changes nothing.
 */
#include "frame/Perspective.h"

#include <set>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/intl.h>
#include <wx/regex.h>

namespace kestrel {

namespace {

// Splits at `sep` not preceded by a backslash, as the loader does.
std::vector<std::string> SplitEscaped(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      // The backslash stays in the part, so a pane entry cut at '|' can be split again at ';' with
      // its escapes intact. For example, a\|b|c gives a\|b and c.
      cur += s[i];
      cur += s[++i];
    } else if (s[i] == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += s[i];
    }
  }
  parts.push_back(cur);
  return parts;
}

wxAuiPaneInfo SidePane(const char* name, const wxString& caption, int bestW, int bestH) {
  wxAuiPaneInfo p;
  p.Name(name).Caption(caption).BestSize(bestW, bestH).CloseButton(true).MinimizeButton(false);
  p.dock_proportion = 100000;
  return p;
}

}  // namespace

std::string DefaultPerspective() {
  std::vector<wxAuiPaneInfo> panes;
  panes.push_back(SidePane(PANE_EXPLORER, _("Project Explorer"), 192, 166).Right().Position(0));
  panes.push_back(SidePane(PANE_PROPERTIES, _("Properties"), 60, 150).Right().Position(1));
  panes.push_back(SidePane(PANE_HELP, _("Help"), 20, 20).Right().Position(2));
  panes.push_back(SidePane(PANE_TOOLBOX, _("Toolbox"), 200, 400).Left().Position(0));
  wxAuiPaneInfo work;
  work.Name(PANE_WORK).CenterPane().BestSize(200, 100);
  work.dock_proportion = 100000;
  panes.push_back(work);
  wxAuiPaneInfo status;
  status.Name(PANE_STATUSBAR)
      .Bottom()
      .Position(0)
      .BestSize(20, 25)
      .DockFixed()
      .CaptionVisible(false)
      .PaneBorder(false)
      .CloseButton(false);
  status.dock_proportion = 100000;
  panes.push_back(status);

  wxAuiManager writer;
  wxString text = "layout2|";
  // SavePaneInfo ends without a separator, so each entry gets its '|' here.
  for (const auto& p : panes) text += writer.SavePaneInfo(p) + "|";
  // The three numbers are direction, layer and row; the panes above all keep layer 0 and row 0.
  text += wxString::Format("dock_size(%d,0,0)=292|", wxAUI_DOCK_RIGHT);
  text += wxString::Format("dock_size(%d,0,0)=294|", wxAUI_DOCK_LEFT);
  text += wxString::Format("dock_size(%d,0,0)=202|", wxAUI_DOCK_CENTER);
  text += wxString::Format("dock_size(%d,0,0)=25|", wxAUI_DOCK_BOTTOM);
  return text.utf8_string();
}

bool IsReadablePerspective(const std::string& layout) {
  static const std::set<std::string> fields = {"name", "caption", "state",  "dir",    "layer",  "row",
                                               "pos",  "prop",    "bestw",  "besth",  "minw",   "minh",
                                               "maxw", "maxh",    "floatx", "floaty", "floatw", "floath"};
  static const wxRegEx dock("^dock_size\\([0-9]+,-?[0-9]+,-?[0-9]+\\)=-?[0-9]+$");
  const auto parts = SplitEscaped(layout, '|');
  if (parts.empty() || parts[0] != "layout2") return false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // The closing '|' of a saved layout leaves an empty last part.
    if (part.empty()) continue;
    if (part.rfind("dock_size", 0) == 0) {
      if (!dock.Matches(wxString::FromUTF8(part))) return false;
      continue;
    }
    bool named = false;
    for (const auto& field : SplitEscaped(part, ';')) {
      if (field.empty()) continue;
      const auto eq = field.find('=');
      if (eq == std::string::npos || !fields.count(field.substr(0, eq))) return false;
      // A bare "name=" does not count: eq is 4 and the size 5, so the pane is still unnamed and
      // the layout is refused.
      if (field.compare(0, eq, "name") == 0) named = eq + 1 < field.size();
    }
    if (!named) return false;
  }
  return true;
}

}  // namespace kestrel
