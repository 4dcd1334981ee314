#include "editors/PageCalls.h"

#include <wx/webview.h>

#ifdef __WXGTK__
#include <webkit2/webkit2.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>
#else
#include <wx/log.h>
#endif

#ifdef __WXGTK__
namespace {

bool& SharingOn() {
  static bool on = true;
  return on;
}

// The views alive, in the order they were made.
std::vector<WebKitWebView*>& LiveViews() {
  static std::vector<WebKitWebView*> views;
  return views;
}

void Forget(gpointer, GObject* gone) {
  auto& views = LiveViews();
  views.erase(std::remove(views.begin(), views.end(), reinterpret_cast<WebKitWebView*>(gone)), views.end());
}

}  // namespace

// The toolkit makes each of its web views with this call; this program's
// definition stands in for the library's. Every view after the first shares
// the web process of one still alive: without it each form's design view
// started a web process of its own, which a new form waited for and every
// open form paid for in memory.
extern "C" GtkWidget* webkit_web_view_new() {
  auto& views = LiveViews();
  GtkWidget* made = views.empty() || !SharingOn() ? webkit_web_view_new_with_context(webkit_web_context_get_default())
                                                  : webkit_web_view_new_with_related_view(views.front());
  views.push_back(WEBKIT_WEB_VIEW(made));
  g_object_weak_ref(G_OBJECT(made), Forget, nullptr);
  return made;
}
#endif

namespace kestrel {

void ShareWebProcess(bool on) {
#ifdef __WXGTK__
  SharingOn() = on;
#else
  (void)on;
#endif
}

void DrawWithoutAcceleration(wxWebView* web) {
#ifdef __WXGTK__
  if (!web) return;
  auto* view = static_cast<WebKitWebView*>(web->GetNativeBackend());
  if (view && WEBKIT_IS_WEB_VIEW(view))
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#else
  (void)web;
#endif
}

struct PageCalls::State {
  // Empty once the owner has gone.
  std::function<void(bool, const std::string&)> answered;
#ifdef __WXGTK__
  GCancellable* cancellable = nullptr;
#endif
};

#ifdef __WXGTK__

namespace {

using Answer = std::function<void(bool, const std::string&)>;

struct Call {
  std::shared_ptr<PageCalls::State> state;
  Answer answered;  // empty: the state's
};

#if WEBKIT_CHECK_VERSION(2, 40, 0)
// The page throws each call's value, marked, instead of returning it: WebKit
// makes a returned value an engine value in this process, which starts a
// script engine here (6 to 7 MB) only to read a text back. A thrown value
// comes as the error's text.
constexpr char kMarker[] = "\x01kestrel-answer:";
std::string Throwing(const std::string& expression) { return "throw '\\u0001kestrel-answer:' + (" + expression + ")"; }
#else
std::string Throwing(const std::string& expression) { return expression; }
#endif

void Finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  // The task keeps its web view alive until here, destroyed or not.
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
#else
  WebKitJavascriptResult* js = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  JSCValue* value = js ? JSC_VALUE(g_object_ref(webkit_javascript_result_get_js_value(js))) : nullptr;
  if (js) webkit_javascript_result_unref(js);
#endif
  bool ok = value != nullptr;
  std::string text;
  if (value) {
    char* s = jsc_value_to_string(value);
    if (s) text = s;
    g_free(s);
    g_object_unref(value);
  } else if (error) {
    text = error->message ? error->message : "";
#if WEBKIT_CHECK_VERSION(2, 40, 0)
    // "source:line:column: " and the thrown text.
    const auto at = text.find(kMarker);
    if (error->domain == WEBKIT_JAVASCRIPT_ERROR && at != std::string::npos) {
      ok = true;
      text.erase(0, at + sizeof kMarker - 1);
    }
#endif
  }
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  // A waiting read hears of its cancelling too: its wait ends.
  if (call->answered)
    call->answered(ok && !cancelled, text);
  else if (!cancelled && call->state->answered)
    call->state->answered(ok, text);
}

void Start(wxWebView* web, const std::shared_ptr<PageCalls::State>& state, const std::string& expression,
           Answer answered) {
  auto* view = static_cast<WebKitWebView*>(web->GetNativeBackend());
  auto* call = new Call{state, std::move(answered)};
  const std::string script = Throwing(expression);
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      state->cancellable, Finished, call);
#else
  webkit_web_view_run_javascript(view, script.c_str(), state->cancellable, Finished, call);
#endif
}

}  // namespace

PageCalls::PageCalls(wxWebView* web, std::function<void(bool, const std::string&)> answered)
    : web_(web), state_(std::make_shared<State>()) {
  state_->answered = std::move(answered);
  state_->cancellable = g_cancellable_new();
}

PageCalls::~PageCalls() {
  state_->answered = nullptr;
  g_cancellable_cancel(state_->cancellable);
  g_object_unref(state_->cancellable);
  state_->cancellable = nullptr;
}

void PageCalls::Run(const std::string& expression) { Start(web_, state_, expression, nullptr); }

bool PageCalls::RunAndWait(const std::string& expression, std::string& text, double seconds) {
  // Shared with the call, which may answer after the wait gave up.
  auto answer = std::make_shared<std::optional<std::pair<bool, std::string>>>();
  Start(web_, state_, expression, [answer](bool ok, const std::string& t) { *answer = std::make_pair(ok, t); });
  bool late = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(seconds * 1000),
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &late);
  while (!*answer && !late) g_main_context_iteration(nullptr, TRUE);
  if (!late) g_source_remove(timer);
  if (!*answer) {
    text = "the page did not answer within " + std::to_string(static_cast<int>(seconds)) + " s";
    return false;
  }
  text = (*answer)->second;
  return (*answer)->first;
}

#else  // the toolkit's own calls elsewhere

PageCalls::PageCalls(wxWebView* web, std::function<void(bool, const std::string&)> answered)
    : web_(web), state_(std::make_shared<State>()) {
  state_->answered = std::move(answered);
  web_->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [state = state_](wxWebViewEvent& event) {
    if (state->answered) state->answered(!event.IsError(), event.GetString().utf8_string());
  });
}

PageCalls::~PageCalls() { state_->answered = nullptr; }

void PageCalls::Run(const std::string& expression) { web_->RunScriptAsync(wxString::FromUTF8(expression)); }

bool PageCalls::RunAndWait(const std::string& expression, std::string& text, double) {
  wxString out;
  // A failing script is a warning of the toolkit, which would otherwise
  // become a modal box.
  wxLogNull quiet;
  const bool ok = web_->RunScript(wxString::FromUTF8(expression), &out);
  text = out.utf8_string();
  return ok;
}

#endif

}  // namespace kestrel
