/*
 * Lays a web view and a skin window over each other in one panel and sends scripts to the page.
 * RunAsync adds to queued_ and OnScriptResult takes away again, while Run first lets WaitQueued
 * drain that count and then makes a blocking call. Without a web view calls_ is empty as well, so
 * the page methods test web_ alone and do nothing or answer empty.
 */
#include "editors/DesignWebSkin.h"

#include <chrono>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/webview.h>

#ifdef __WXGTK__
#include <glib.h>
#endif

#include "base/TarnLog.h"
#include "core/dialogs/WxHost.h"
#include "editors/DesignPage.h"
#include "editors/PageCalls.h"
#include "model/host/Host.h"

namespace kestrel {

namespace {

const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("DesignEditor");
  return l;
}

// One round of the toolkit's events, also from inside a nested loop (the
// synchronous call's own, or a test's yield).
void DispatchOnce() {
#ifdef __WXGTK__
  // FALSE means no blocking when nothing is pending, so WaitQueued gets back to its deadline.
  g_main_context_iteration(nullptr, FALSE);
#else
  // The argument makes a nested yield return quietly instead of raising an assertion.
  if (wxTheApp) wxTheApp->Yield(true);
#endif
}

}  // namespace

DesignWebSkin::DesignWebSkin(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE) {
#ifdef __WXMSW__
  const bool edge = wxWebView::IsBackendAvailable(wxWebViewBackendEdge);
  Log().Info(edge ? "WebView2 is available" : "WebView2 is not available");
  if (!edge) {
    ShowMessageBox(wxString::FromUTF8(Translate(
                       "Your system does not have WebView2 installed. You can download this from Microsoft.")),
                   "Kestrel", wxOK);
  } else {
    web_ = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(0, 0), size, wxWebViewBackendEdge);
  }
#else
  web_ = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(0, 0), size);
#endif
  if (web_) {
    // Set once the view has shown a page: set before, the view never loads one.
    web_->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
      event.Skip();
      DrawWithoutAcceleration(web_);
    });
    web_->EnableContextMenu(false);
    calls_ = std::make_unique<PageCalls>(web_, [this](bool ok, const std::string& text) { OnScriptResult(ok, text); });
  }
  // Built in two steps so that the background style is in place before the native window exists.
  skin_ = new wxWindow();
  skin_->SetBackgroundStyle(wxBG_STYLE_PAINT);
  skin_->Create(this, wxID_ANY, wxPoint(0, 0), size, wxBORDER_NONE | wxWANTS_CHARS);
  // A paint handler has to create a paint DC even when it draws nothing; on Windows the area would
  // otherwise stay invalid and be painted again and again.
  skin_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { wxPaintDC dc(skin_); });
  skin_->Raise();
  skin_->SetFocus();
  SetMinSize(size);
  // The main window's menus open over the surface too.
  if (wxWindow* top = wxGetTopLevelParent(this)) {
    top_ = top;
    top->Bind(wxEVT_MENU_CLOSE, &DesignWebSkin::OnMenuClose, this);
  }
}

void DesignWebSkin::OnMenuClose(wxMenuEvent& event) {
  event.Skip();
  // Put off until the handling of the menu event is over.
  CallAfter([this] { Repaint(); });
}

void DesignWebSkin::Repaint() {
  if (web_) web_->Refresh(false);
  skin_->Refresh(false);
}

// Before the web view goes with the panel's children.
DesignWebSkin::~DesignWebSkin() {
  // The top window can outlive this panel and would then call a handler on a destroyed object.
  if (top_) top_->Unbind(wxEVT_MENU_CLOSE, &DesignWebSkin::OnMenuClose, this);
  calls_.reset();
}

void DesignWebSkin::LoadURL(const std::string& url) {
  if (web_) web_->LoadURL(wxString::FromUTF8(url));
}

std::string DesignWebSkin::GetCurrentTitle() const {
  return web_ ? web_->GetCurrentTitle().utf8_string() : std::string();
}

std::optional<DesignWebSkin::Json> DesignWebSkin::Run(const std::string& expression) {
  if (!web_) return std::nullopt;
  // A timeout does not stop the read: the count is then zero and the call goes ahead.
  WaitQueued(2.0);
  std::string out;
  const bool ok = calls_->RunAndWait(design::WrapExpression(expression), out);
  return design::DecodeResult(ok, out);
}

void DesignWebSkin::RunAsync(const std::string& expression) {
  if (!web_) return;
  ++queued_;
  calls_->Run(design::WrapExpression(expression));
}

void DesignWebSkin::OnScriptResult(bool ok, const std::string& text) {
  // After a timeout has set the count to zero, late answers can still arrive here and must not
  // take it below zero.
  if (queued_ > 0) --queued_;
  // The answer is not used; a failure is only logged.
  design::DecodeResult(ok, text);
}

bool DesignWebSkin::WaitQueued(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (queued_ > 0 && std::chrono::steady_clock::now() < until) DispatchOnce();
  if (queued_ > 0) {
    Log().Warning("Page calls did not answer in time");
    queued_ = 0;
    return false;
  }
  return true;
}

void DesignWebSkin::SetSurfaceSize(const wxSize& size) {
  SetMinSize(size);
  SetSize(size);
  if (web_) {
    web_->SetMinSize(size);
    web_->SetSize(0, 0, size.x, size.y);
  }
  skin_->SetSize(0, 0, size.x, size.y);
  // Keeps the skin above the web view, so it goes on taking the mouse.
  skin_->Raise();
}

wxSize DesignWebSkin::SurfaceSize() const { return web_ ? web_->GetSize() : skin_->GetSize(); }

}  // namespace kestrel
