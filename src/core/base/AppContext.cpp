/*
 * Hands out one shared AppContext, built on the first call.
 */
#include "core/base/AppContext.h"

namespace kestrel {

AppContext& App() {
  static AppContext context;
  return context;
}

}  // namespace kestrel
