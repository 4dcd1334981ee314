// The docking layout string: the default layout made from pane infos, and a
// check that a stored string is one this toolkit's loader reads without
// complaint (it asserts on every field it does not know).
#pragma once
#include <string>

namespace kestrel {

// Pane names of the main window.
inline constexpr const char* PANE_EXPLORER = "projectManager";
inline constexpr const char* PANE_PROPERTIES = "properties";
inline constexpr const char* PANE_HELP = "helppanel";
inline constexpr const char* PANE_TOOLBOX = "treebox";
inline constexpr const char* PANE_WORK = "work";
inline constexpr const char* PANE_TOOLBAR = "tarnToolBar";
inline constexpr const char* PANE_STATUSBAR = "statusbar";

// The default layout, captions translated (built at each call).
std::string DefaultPerspective();
// True for a "layout2|" string whose pane entries hold only known fields and
// whose dock entries are well formed.
bool IsReadablePerspective(const std::string& layout);

}  // namespace kestrel
