// The rules of the design view's commands, without windows: shifting a
// position by kind (nudge, paste), centring, the zoom scripts, the tree
// labels of the container menu and the context menu as data.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/object/TarnObject.h"

namespace kestrel::design {

using Json = nlohmann::ordered_json;

// A position moved by `amount`, keeping its kind: a percent text stays a
// percent text, a text of digits a text of digits, a number a number; any
// other text (such as "auto" or "-1") is left as it is.
Json Shifted(const Json& value, double amount);

// The left (or top) that centres a widget of that `width` (or height) value
// on a surface of `surface` pixels, as a decimal text.
std::string Centred(long surface, const Json& size);

// The three page scripts of a zoom to `percent`.
std::vector<std::string> ZoomScripts(int percent);

// The container tree below `target`: (label, object) pairs, the target
// first; containers only unless `all`.
using ContainerList = std::vector<std::pair<std::string, TarnObjectPtr>>;
ContainerList BuildContainerList(const TarnObjectPtr& target, bool all = false);

// Whether `child` may be moved into `parent`: not into itself nor into one of
// its own descendants.
bool CanMoveInto(const TarnObject& child, const TarnObject& parent);

// The context menu as data. Each item names its command (a message of the
// editor, or an entry of one of the entry lists by its index).
struct MenuItem {
  enum class Kind { Item, Check, Separator, Submenu };
  Kind kind = Kind::Item;
  std::string label;
  std::string command;  // "Cut", "on_view_code", "component", "event", ...
  int entry = -1;       // index into the list the command names
  bool enabled = true;
  bool checked = false;
  std::string icon_type;  // a component's type, for its icon
  std::vector<MenuItem> items;
};

struct MenuComponent {
  std::string type;
  std::string label;
};
struct MenuCategory {
  std::string name;
  std::vector<MenuComponent> components;
};
struct MenuInput {
  std::vector<MenuCategory> categories;
  std::vector<std::string> events;           // labels, in menu order
  std::vector<std::string> children_to_add;  // labels
  std::vector<std::string> children_to_remove;
  std::vector<std::string> children_to_select;
  // The capability answers ("CanCut" -> true) and the form's lock.
  std::function<bool(const std::string&)> can;
  bool locked = false;
};
std::vector<MenuItem> BuildContextMenu(const MenuInput& in);

// Event entries of an object: (label, handler name, property), sorted by
// label; the handler is id, separator and property.
struct EventEntry {
  std::string label, handler, property;
};
std::vector<EventEntry> EventEntries(const TarnObject& subject, const std::string& separator);

}  // namespace kestrel::design
