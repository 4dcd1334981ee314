// The design view's surface: the web view that shows the design page and,
// over it, the skin: a window that draws nothing, so the page shows
// through, and that takes every mouse event and drop, so the page never
// sees the user's clicks. Both lie in this panel at the same place and size.
//
// Page calls whose answer is not needed run asynchronously, in order; reads
// run synchronously and first wait for the queued calls, because a
// synchronous call runs a nested event loop in which mouse and idle events
// are handled. Calls still running when the view goes answer to nobody.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include <wx/panel.h>

#include <nlohmann/json.hpp>

class wxWebView;

namespace kestrel {

class PageCalls;

class DesignWebSkin : public wxPanel {
 public:
  using Json = nlohmann::ordered_json;

  DesignWebSkin(wxWindow* parent, const wxPoint& pos, const wxSize& size);
  // Cancels the queued calls; their answers, if any come, are dropped.
  ~DesignWebSkin() override;

  // False when no web view could be made.
  bool HasWebView() const { return web_ != nullptr; }
  wxWebView* web() const { return web_; }
  wxWindow* skin() const { return skin_; }

  void LoadURL(const std::string& url);
  std::string GetCurrentTitle() const;
  // One expression's value; none when the call failed.
  std::optional<Json> Run(const std::string& expression);
  void RunAsync(const std::string& expression);
  // Waits (at most `seconds`) until every queued call has answered.
  bool WaitQueued(double seconds = 2.0);
  int queued() const { return queued_; }
  // The surface's size: web view, skin and this panel.
  void SetSurfaceSize(const wxSize& size);
  wxSize SurfaceSize() const;
  // Has the page drawn again: a menu that closed over the surface leaves
  // its part unpainted otherwise.
  void Repaint();

 private:
  void OnScriptResult(bool ok, const std::string& text);
  void OnMenuClose(wxMenuEvent& event);

  wxWebView* web_ = nullptr;
  std::unique_ptr<PageCalls> calls_;
  wxWindow* skin_ = nullptr;
  wxWindow* top_ = nullptr;  // the window whose menus close over the surface
  int queued_ = 0;
};

}  // namespace kestrel
