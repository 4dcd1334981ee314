// Work done off the GUI thread and continued on a window unless the window
// has gone by then.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kestrel {

// A window's life as other threads may see it: a member of the window, whose
// tokens expire when the window (and with it this member) goes.
class WindowLife {
 public:
  std::weak_ptr<const void> Token() const { return alive_; }
  // The window is going: its tokens expire now.
  void End() { alive_.reset(); }

 private:
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// From any thread: `then` runs on the GUI thread, unless the window whose
// token `alive` is has gone first, or the application is ending.
void ContinueOnGuiThread(std::weak_ptr<const void> alive, std::function<void()> then);

// Runs `work` on a thread of its own (`name` in the log when it fails), then
// what it answers through ContinueOnGuiThread.
void RunOffGuiThread(std::string name, std::weak_ptr<const void> alive, std::function<std::function<void()>()> work);

}  // namespace kestrel
