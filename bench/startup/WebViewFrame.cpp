// The yardstick of the start-up benchmark: the least a web-view program does
// before it shows a page. Prints "ready" once the page has loaded.
#include <cstdio>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

class BareApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(1080, 756));
    wxWebView* view = wxWebView::New(frame, wxID_ANY);
    view->Bind(wxEVT_WEBVIEW_LOADED, [](wxWebViewEvent&) {
      std::printf("ready\n");
      std::fflush(stdout);
    });
    view->SetPage("<html><body><h1>Hello</h1><p>A small page.</p></body></html>", "about:blank");
    frame->Show();
    return true;
  }
};

wxIMPLEMENT_APP(BareApp);
