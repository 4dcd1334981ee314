/*
 * Renders and compares selections, and gives views their fallback operations. The do_ operations
 * format their arguments and pass them to LogDefault, which puts the view's name in front.
 * display_object climbs from the selection through the parents, asking Displays at each step.
 * watch_setting and update_setting share one map, so a setting must be watched before its updates
 * reach a handler.
 */
#include "core/controller/ControllerProtocol.h"

#include "base/StrFormat.h"
#include "base/TarnLog.h"

namespace kestrel {

namespace {
const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("ControllerProtocol");
  return l;
}
}  // namespace

// A null entry prints as None, and an empty selection as [].
std::string SelectionText(const Selection& selection) {
  std::string out = "[";
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (i) out += ", ";
    out += selection[i] ? selection[i]->DebugText() : "None";
  }
  return out + "]";
}

// Keeps "no selection given" (None) apart from "nothing selected" ([]).
std::string SelectionText(const OptSelection& selection) { return selection ? SelectionText(*selection) : "None"; }

// Order counts: [a, b] and [b, a] differ. Two nulls in the same place are equal.
bool SameSelection(const Selection& a, const Selection& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].get() != b[i].get()) return false;
  return true;
}

bool InSelection(const Selection& selection, const TarnObject* object) {
  for (const auto& o : selection)
    if (o.get() == object) return true;
  return false;
}

ControllerProtocol::ControllerProtocol(IDEController* controller, Selection selection,
                                       std::vector<std::string> displayable, std::string name)
    : _controller(controller),
      _selection(std::move(selection)),
      _displayable_classes(std::move(displayable)),
      _name(std::move(name)) {}

// A derived class is enough for a match; an empty class list displays nothing.
bool ControllerProtocol::Displays(const TarnObject& object) const {
  for (const auto& cls : _displayable_classes)
    if (object.Class()->DerivesFrom(cls)) return true;
  return false;
}

// Selection order wins over nearness: the first entry is followed up to the root before the second
// is tried. A null entry is passed over.
TarnObjectPtr ControllerProtocol::display_object() const {
  for (const auto& selected : _selection) {
    for (TarnObjectPtr o = selected; o; o = o->Parent())
      if (Displays(*o)) return o;
  }
  return nullptr;
}

void ControllerProtocol::LogDefault(const std::string& op, const std::string& args) const {
  Log().Debug(Fmt("{}.{}({})", _name, op, args));
}

void ControllerProtocol::do_commit(const OptSelection& selection) { LogDefault("do_commit", SelectionText(selection)); }

void ControllerProtocol::do_pre_commit(const Selection& selection, const std::string& property, const Json& value) {
  LogDefault("do_pre_commit", Fmt("{}, {}, {}", SelectionText(selection), property, value.dump()));
}

void ControllerProtocol::do_append(const Selection& selection, bool batch) {
  LogDefault("do_append", Fmt("{}, batch={}", SelectionText(selection), batch ? "True" : "False"));
}

void ControllerProtocol::do_delete(const Selection& selection) { LogDefault("do_delete", SelectionText(selection)); }

void ControllerProtocol::do_refresh(const OptSelection& selection) {
  LogDefault("do_refresh", SelectionText(selection));
}

void ControllerProtocol::do_select(const Selection& selection, const std::string& view) {
  LogDefault("do_select", Fmt("{}, {}", SelectionText(selection), view));
}

void ControllerProtocol::do_save(const OptSelection& selection) {
  LogDefault("do_save", SelectionText(selection));
  // An override that does not call this version must clear the flag itself, or is_dirty keeps
  // answering true.
  _dirty = false;
}

void ControllerProtocol::update_property(const Selection&, const std::string&, const Json&, bool) {}

void ControllerProtocol::update_setting(const std::string& setting, const Json& value) {
  auto it = _watched_settings.find(setting);
  // Calling an empty std::function throws, so a setting stored with an empty handler is treated as
  // unwatched.
  if (it != _watched_settings.end() && it->second) it->second(value);
}

void ControllerProtocol::watch_setting(const std::string& setting, SettingHandler handler) {
  // One handler per setting: a second watch replaces the first.
  _watched_settings[setting] = std::move(handler);
}

Json ControllerProtocol::Message(const std::string& method, const MessageArgs&) {
  Log().Debug(Fmt("Received message: {}.  Doing nothing.", method));
  return nullptr;
}

}  // namespace kestrel
