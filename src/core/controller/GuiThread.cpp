/*
 * Runs work on a detached thread and queues what it returns for the GUI thread.
 */
#include "core/controller/GuiThread.h"

#include <wx/app.h>

#include <thread>

#include "base/TarnLog.h"

namespace kestrel {

void ContinueOnGuiThread(std::weak_ptr<const void> alive, std::function<void()> then) {
  if (!wxTheApp || !then) return;
  wxTheApp->CallAfter([alive = std::move(alive), then = std::move(then)] {
    // Checked when the queued call runs, since the window may go after it was queued.
    if (!alive.expired()) then();
  });
}

void RunOffGuiThread(std::string name, std::weak_ptr<const void> alive, std::function<std::function<void()>()> work) {
  std::thread([name = std::move(name), alive = std::move(alive), work = std::move(work)] {
    log::GuardThread(name, [&] { ContinueOnGuiThread(alive, work()); });
  }).detach();
}

}  // namespace kestrel
