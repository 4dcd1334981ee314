/*
 * Keeps one process-wide translation function in an atomic; texts pass unchanged while none is
 * installed.
 */
#include "model/host/Host.h"

#include <atomic>

namespace kestrel {

namespace {
std::atomic<TranslateFn> g_translate{nullptr};
}

std::string Translate(const std::string& text) {
  auto fn = g_translate.load();
  return fn ? fn(text) : text;
}

void SetTranslator(TranslateFn fn) { g_translate = fn; }

}  // namespace kestrel
