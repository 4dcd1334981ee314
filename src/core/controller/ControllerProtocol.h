// The operations by which the controller drives a view. Every panel, editor
// and editor dialog derives from ControllerProtocol; the defaults log and
// otherwise do nothing, except do_save (clears _dirty), is_dirty (answers it)
// and the setting watch.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/controller/Blocker.h"
#include "core/controller/MessageTable.h"
#include "model/object/TarnObject.h"

namespace kestrel {

class IDEController;

// Views hold shared references: an object that leaves the project lives on
// while a selection still names it.
using Selection = std::vector<TarnObjectPtr>;
using OptSelection = std::optional<Selection>;

// "[<Type id uuid at 0x..>, ...]", for log lines.
std::string SelectionText(const Selection& selection);
std::string SelectionText(const OptSelection& selection);
// Identity comparison, element by element.
bool SameSelection(const Selection& a, const Selection& b);
bool InSelection(const Selection& selection, const TarnObject* object);

class ControllerProtocol {
 public:
  using SettingHandler = std::function<void(const Json&)>;

  // `displayable` names built-in or palette classes ("TarnForm", ...).
  ControllerProtocol(IDEController* controller, Selection selection, std::vector<std::string> displayable,
                     std::string name);
  virtual ~ControllerProtocol() = default;

  // The nearest displayable object at or above the first selected object
  // that has one; null when none does.
  virtual TarnObjectPtr display_object() const;
  virtual void do_commit(const OptSelection& selection = std::nullopt);
  virtual void do_pre_commit(const Selection& selection, const std::string& property, const Json& value);
  virtual void do_append(const Selection& selection, bool batch = false);
  virtual void do_delete(const Selection& selection);
  virtual void do_refresh(const OptSelection& selection = std::nullopt);
  virtual void do_select(const Selection& selection, const std::string& view);
  virtual void do_save(const OptSelection& selection = std::nullopt);
  virtual bool is_dirty() const { return _dirty; }
  virtual void update_property(const Selection& selection, const std::string& property, const Json& value,
                               bool batch = false);
  virtual void update_setting(const std::string& setting, const Json& value);
  virtual void watch_setting(const std::string& setting, SettingHandler handler);

  // A routed message (method name, arguments); nothing by default.
  virtual Json Message(const std::string& method, const MessageArgs& args = {});

  IDEController* controller() const { return _controller; }
  const Selection& selection() const { return _selection; }
  const std::string& name() const { return _name; }
  Blocker& blocking() { return _blocking; }
  bool Displays(const TarnObject& object) const;

 protected:
  void LogDefault(const std::string& op, const std::string& args) const;

  IDEController* _controller;
  Selection _selection;
  std::vector<std::string> _displayable_classes;
  Blocker _blocking;
  bool _dirty = false;
  std::map<std::string, SettingHandler> _watched_settings;
  std::string _name;
};

// A view's place on the controller's broadcast list: the view leaves the
// list (and its role) when this goes or is reset. Move-only.
class ViewRegistration {
 public:
  ViewRegistration() = default;
  ViewRegistration(ViewRegistration&& other) noexcept;
  ViewRegistration& operator=(ViewRegistration&& other) noexcept;
  ViewRegistration(const ViewRegistration&) = delete;
  ViewRegistration& operator=(const ViewRegistration&) = delete;
  ~ViewRegistration() { Reset(); }
  // Leaves now.
  void Reset();
  explicit operator bool() const { return view_ != nullptr; }

 private:
  friend class IDEController;
  ViewRegistration(std::weak_ptr<IDEController*> controller, ControllerProtocol* view)
      : controller_(std::move(controller)), view_(view) {}
  std::weak_ptr<IDEController*> controller_;
  ControllerProtocol* view_ = nullptr;
};

}  // namespace kestrel
