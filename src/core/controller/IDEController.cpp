#include "core/controller/IDEController.h"

#include "core/base/TarnLog.h"

namespace kestrel {

IDEController::IDEController(std::shared_ptr<Settings> s) : settings(std::move(s)) {
  log::GetLogger("IDEController").Debug("Controller made");
}

}  // namespace kestrel
