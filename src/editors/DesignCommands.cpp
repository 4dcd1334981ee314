/*
 * Works out what the design view's commands need as plain values: shifted and centred positions,
 * scripts for the page, tree labels, and a context menu described as a list of items. The menu
 * takes its labels and a capability callback from the caller and gives back items that carry a
 * command name and an index. The caller later uses that index on its own lists, so both sides must
 * count entries in the same order. The functions only read the objects they are given and keep
 * nothing between calls.
 */
#include "editors/DesignCommands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "base/StrFormat.h"
#include "base/WholeNumber.h"
#include "core/controller/MessageTable.h"
#include "model/host/Host.h"
#include "model/object/Events.h"
#include "model/project/ProjectJson.h"

namespace kestrel::design {

namespace {

// The whole text has to be one finite number: a tail as in "12px" fails the length test, and
// infinity and NaN are refused too. stod throws when it finds no number or one out of range, which
// ends as an empty result.
std::optional<double> ReadDouble(const std::string& s) {
  try {
    std::size_t used = 0;
    double d = std::stod(s, &used);
    if (used != s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
  } catch (...) {
    return std::nullopt;
  }
}

std::string StripPercent(std::string s) {
  while (!s.empty() && s.front() == '%') s.erase(s.begin());
  while (!s.empty() && s.back() == '%') s.pop_back();
  return s;
}

bool IsContainer(const TarnObject& o) { return Truthy(o.GetClassAttribute("_is_container")); }

}  // namespace

Json Shifted(const Json& value, double amount) {
  // An integer stays an integer, so a fraction in the amount is cut off here, while the float
  // branch keeps it.
  if (value.is_number_integer()) return value.get<long long>() + static_cast<long long>(amount);
  if (value.is_number_float()) return value.get<double>() + amount;
  if (!value.is_string()) return value;
  const std::string& s = value.get_ref<const std::string&>();
  // Percent texts are handled before whole numbers. "10%" moved by 10 is stripped to "10", read as
  // 10 and written as the text of 20 with "%" behind it; a percent text that cannot be read comes
  // back unchanged.
  if (s.find('%') != std::string::npos) {
    auto d = ReadDouble(StripPercent(s));
    return d ? Json(FloatText(*d + amount) + "%") : value;
  }
  if (auto n = ParseWholeNumber(s)) return std::to_string(*n + static_cast<long long>(amount));
  return value;
}

// On a surface of 320 a width of 100 gives (320 - 6 - 100) / 2 = 107, and "50%" counts as 160 and
// gives 77. A text such as "auto" counts as width 0 and gives 157. A widget wider than the surface
// gets a negative position.
std::string Centred(long surface, const Json& size) {
  double width = 0;
  if (size.is_string() && size.get_ref<const std::string&>().find('%') != std::string::npos) {
    std::string s = size.get<std::string>();
    s.erase(std::remove(s.begin(), s.end(), '%'), s.end());
    if (auto d = ReadDouble(s)) width = surface * (*d / 100);
  } else if (size.is_number()) {
    width = size.get<double>();
  } else if (size.is_string()) {
    width = ReadDouble(size.get<std::string>()).value_or(0);
  }
  return std::to_string(static_cast<long long>(std::trunc((surface - 6 - width) / 2)));
}

// Each zoom appends another style element to the page. The rules have equal weight, so the latest
// one wins, and that is how a return to 100 percent makes the frame base visible again after a
// "none".
std::vector<std::string> ZoomScripts(int percent) {
  const std::string p = std::to_string(percent) + "%";
  return {
      "(function() { var f = document.getElementsByClassName('tarn-form')[0]; if (f) f.style.zoom = '" + p +
          "'; })()",
      "(function() { var b = document.querySelectorAll('.ui-header .ui-btn'); for (var i = 0; i < b.length; i++) "
      "b[i].style.zoom = '" +
          p + "'; })()",
      std::string("(function() { var s = document.createElement('style'); s.textContent = '.-tarn-frame-base { "
                  "display: ") +
          (percent != 100 ? "none" : "block") + "; }'; document.head.appendChild(s); })()",
  };
}

// Each level puts one more sign in front of the rows its children return, so labels grow from the
// innermost level outwards. A target T with A (holding X) and B gives T, ├A, │└X, └B. The target
// must not be null.
ContainerList BuildContainerList(const TarnObjectPtr& target, bool all) {
  ContainerList list{{target->Id(), target}};
  // The rows of the last child taken are remembered here, because children may be skipped and
  // which one is last is known only after the loop.
  std::size_t lastStart = 0, lastSize = 0;
  for (const auto& child : target->Children()) {
    if (!all && !IsContainer(*child)) continue;
    ContainerList sub = BuildContainerList(child, all);
    lastStart = list.size();
    lastSize = sub.size();
    for (std::size_t i = 0; i < sub.size(); ++i)
      list.emplace_back((i == 0 ? "\u251C" : "\u2502") + sub[i].first, sub[i].second);
  }
  // Nothing follows the last child, so its branch turns into a corner and the rows below it lose
  // their vertical line. Without children the size is 0 and the list stays as it is.
  if (lastSize) {
    // The first character of each label is one UTF-8 sequence of 3 bytes.
    for (std::size_t i = lastStart; i < lastStart + lastSize; ++i)
      list[i].first = (i == lastStart ? "\u2514" : "   ") + list[i].first.substr(3);
  }
  return list;
}

bool CanMoveInto(const TarnObject& child, const TarnObject& parent) {
  return &child != &parent && !child.is_child(parent);
}

std::vector<MenuItem> BuildContextMenu(const MenuInput& in) {
  using K = MenuItem::Kind;
  // Without a capability callback the commands that ask for one are shown disabled.
  auto can = [&](const std::string& name) { return in.can ? in.can(name) : false; };
  auto item = [&](const std::string& label, const std::string& command, bool enabled = true) {
    MenuItem m;
    m.label = label;
    m.command = command;
    m.enabled = enabled;
    return m;
  };
  auto separator = [] {
    MenuItem m;
    m.kind = K::Separator;
    return m;
  };
  // The entries of one submenu share a command and differ only in `entry`, their index in the
  // labels.
  auto submenu = [&](const std::string& label, const std::vector<std::string>& labels, const std::string& command) {
    MenuItem m;
    m.kind = K::Submenu;
    m.label = label;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      MenuItem e = item(labels[i], command);
      e.entry = static_cast<int>(i);
      m.items.push_back(e);
    }
    return m;
  };

  std::vector<MenuItem> menu;
  menu.push_back(item(Translate("View Code"), "on_view_code"));
  menu.push_back(separator());
  MenuItem add;
  add.kind = K::Submenu;
  add.label = Translate("Add Control");
  // The index runs on across all categories. "Settings" is not shown but still moves it forward,
  // because DesignEditor::RunMenuItem counts those components too: two of them in front make the
  // next category start at 2.
  int index = 0;
  for (const auto& category : in.categories) {
    if (category.name == "Settings") {
      index += static_cast<int>(category.components.size());
      continue;
    }
    MenuItem sub;
    sub.kind = K::Submenu;
    sub.label = category.name;
    for (const auto& c : category.components) {
      MenuItem e = item(c.label, "on_add_component");
      e.icon_type = c.type;
      e.entry = index++;
      sub.items.push_back(e);
    }
    add.items.push_back(sub);
  }
  menu.push_back(add);
  if (!in.children_to_add.empty()) menu.push_back(submenu(Translate("Add Child"), in.children_to_add, "on_add_child"));
  if (!in.children_to_remove.empty())
    menu.push_back(submenu(Translate("Remove Child"), in.children_to_remove, "on_remove_child"));
  MenuItem events = submenu(Translate("Go to Event"), in.events, "on_goto_event");
  // An empty event list stays in the menu as a disabled entry, whereas the child submenus above
  // are left out when empty.
  events.enabled = !in.events.empty();
  menu.push_back(events);
  menu.push_back(separator());
  menu.push_back(item(Translate("Cu&t\tCtrl+X"), "Cut", can("CanCut")));
  menu.push_back(item(Translate("&Copy\tCtrl+C"), "Copy", can("CanCopy")));
  menu.push_back(item(Translate("&Paste\tCtrl+V"), "Paste", can("CanPaste")));
  menu.push_back(item(Translate("&Delete"), "Clear", can("CanClear")));
  menu.push_back(item(Translate("Select &All\tCtrl+A"), "SelectAll"));
  menu.push_back(separator());
  menu.push_back(item(Translate("Nudge &Left"), "NudgeLeft", can("CanNudge")));
  menu.push_back(item(Translate("Nudge &Right"), "NudgeRight", can("CanNudge")));
  menu.push_back(item(Translate("Nudge &Up"), "NudgeUp", can("CanNudge")));
  menu.push_back(item(Translate("Nudge &Down"), "NudgeDown", can("CanNudge")));
  menu.push_back(separator());
  menu.push_back(item(Translate("Center In Form"), "CenterInForm", can("CanCenterInForm")));
  menu.push_back(item(Translate("    &Horizontally"), "HorizCenter", can("CanHorizCenter")));
  menu.push_back(item(Translate("    &Vertically"), "VertCenter", can("CanVertCenter")));
  menu.push_back(separator());
  MenuItem lock = item(Translate("&Locked\tCtrl+L"), "toggle_lock");
  lock.kind = K::Check;
  lock.checked = in.locked;
  menu.push_back(lock);
  if (!in.children_to_select.empty()) {
    menu.push_back(separator());
    for (std::size_t i = 0; i < in.children_to_select.size(); ++i) {
      MenuItem e = item(in.children_to_select[i], "on_select_child");
      e.entry = static_cast<int>(i);
      menu.push_back(e);
    }
  }
  return menu;
}

std::vector<EventEntry> EventEntries(const TarnObject& subject, const std::string& separator) {
  // Names come from the class and from the values stored on the object; the set keeps a name found
  // in both from being listed twice.
  std::set<std::string> names;
  for (const auto& name : subject.Class()->PropertyNames()) names.insert(name);
  for (const auto& item : subject.Values().items())
    if (!item.key().empty() && item.key()[0] != '_') names.insert(item.key());
  std::vector<EventEntry> out;
  for (const auto& name : names) {
    if (!IsEvent(subject, name)) continue;
    const std::string value = subject.GetText(name);
    // An event without a value shows its bare name, one with a value both, as in "onclick:
    // Btn1_onclick()".
    out.push_back({value.empty() ? name : name + ": " + value, subject.Id() + separator + name, name});
  }
  std::sort(out.begin(), out.end(), [](const EventEntry& a, const EventEntry& b) { return a.label < b.label; });
  return out;
}

}  // namespace kestrel::design
