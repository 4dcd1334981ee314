// Page calls of a web view: most run without anyone waiting for their
// answers, a read waits for its own. They run in order; when this goes, the
// calls still running are cancelled and their answers go to nobody, so a
// call that ends after its view was destroyed touches nothing. On GTK the
// calls go to WebKit itself: the toolkit's own asynchronous call answers
// through the view object, even a destroyed one.
#pragma once
#include <functional>
#include <memory>
#include <string>

class wxWebView;

namespace kestrel {

// Has the view draw without the GPU path. WebKitGTK's accelerated drawing
// leaves a band as high as the window's menu bar unpainted at the view's top,
// which hides the top of the form; a design page needs no acceleration.
void DrawWithoutAcceleration(wxWebView* web);

// Whether a new web view shares the web process of one alive (on unless
// turned off; GTK only): a new form's design view then has no process to
// wait for.
void ShareWebProcess(bool on);

class PageCalls {
 public:
  // `answered(ok, text)`: the script's value as text, or the failure.
  PageCalls(wxWebView* web, std::function<void(bool ok, const std::string& text)> answered);
  ~PageCalls();
  PageCalls(const PageCalls&) = delete;
  PageCalls& operator=(const PageCalls&) = delete;

  // `expression`: one expression, whose value is the answer.
  void Run(const std::string& expression);
  // Runs the toolkit's events until the answer comes, at most `seconds`
  // (the toolkit's own call elsewhere, unbounded); false with the reason in
  // `text` when the call failed.
  bool RunAndWait(const std::string& expression, std::string& text, double seconds = 30);

  struct State;

 private:
  wxWebView* web_;
  std::shared_ptr<State> state_;
};

}  // namespace kestrel
