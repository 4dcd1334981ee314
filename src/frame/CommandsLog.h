// The logger of the project commands.
#pragma once
#include "base/TarnLog.h"

namespace kestrel {

inline const log::Logger& CommandsLog() {
  static const log::Logger& l = log::GetLogger("ProjectCommands");
  return l;
}

}  // namespace kestrel
