// A form added to a project of FORMS forms in the main window: from the
// controller's AddForm (what Project > Add Form runs once the type is
// chosen) until the new form's design view has loaded its page and read its
// element map, against a new bare web view in a new window loading the same
// page file until the page's script reports it loaded, alternated in the
// same run. Both start a web process of their own. Each form is added while
// only the first form's editor is open (adding a form reloads every open
// design view).
//
//   xvfb-run -a bench_new_form [--runs N] [--forms N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "../BenchSupport.h"
#include "../ToolService.h"
#include "DesignBenchSupport.h"
#include "platform/ChildProcess.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "editors/DesignEditor.h"
#include "editors/DesignWebSkin.h"
#include "editors/PageCalls.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"
#include "frame/MainFrame.h"
#include "model/project/Persist.h"

using namespace kestrel;
using kestrel::bench::Median;
using kestrel::bench::Range;
using kestrel::bench::Until;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    const int runs = std::max(1, bench::IntOption(*this, "--runs", 7));
    const int forms = std::max(1, bench::IntOption(*this, "--forms", 1));
    wxImage::AddHandler(new wxPNGHandler);
    bench::UseBuildInstallation();
    // The forms' BASIC code is translated by the tool service, as in the program.
    tools_ = bench::StartToolService(KESTREL_BENCH_INSTALL);
    auto settings = Settings::getInstance();
    bench::QuietHost host;
    IDEController controller(settings, &host);
    const fs::path folder = fs::temp_directory_path() / ("kestrel-bench-new-form-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    Save(*bench::MakeProject(controller.GetPalette(), folder.string(), forms, 20), (folder / "Bench.project").string());
    // The project opens in the shown window, as a user's does.
    auto* frame = new MainFrame(nullptr, controller, settings);
    frame->Show();
    if (!controller.OpenProject((folder / "Bench.project").string())) {
      std::fprintf(stderr, "the project did not open\n");
      return false;
    }
    auto designOf = [&](const TarnObjectPtr& form) -> DesignEditor* {
      auto* tabs = dynamic_cast<TabbedEditor*>(frame->Work->PageOf(*form));
      return tabs ? dynamic_cast<DesignEditor*>(tabs->View("Design")) : nullptr;
    };
    auto ready = [&](const TarnObjectPtr& form) {
      DesignEditor* d = designOf(form);
      return d && d->PageReady() && d->web()->queued() == 0;
    };
    // The first form's editor is open before any timing: its web process is
    // the program's first, not a new form's.
    const TarnObjectPtr first = controller.GetCurrent()->Children().front()->Children().front();
    if (controller.GetSelection().empty() || controller.GetSelection().front() != first) controller.select({first});
    if (!Until([&] { return ready(first); })) {
      std::fprintf(stderr, "the first form's design page did not load\n");
      return false;
    }
    const PaletteClassPtr formClass = controller.GetPalette().Find("Form");
    std::vector<double> ours, made, loadEvent, bare, bareLoadEvent;
    for (int r = 0; r < runs; ++r) {
      // Each form is added beside the first form's open editor alone.
      if (r > 0) controller.select({first});
      frame->Work->OnCloseOther();
      if (!Until([&] { return ready(first); })) return false;
      auto start = Clock::now();
      TarnObjectPtr form = controller.AddForm(formClass);
      DesignEditor* design = nullptr;
      if (!form || !Until([&] { return (design = designOf(form)) != nullptr; })) {
        std::fprintf(stderr, "the new form has no design view\n");
        return false;
      }
      made.push_back(bench::Ms(Clock::now() - start));
      const std::string file = design->PageFile();
      wxWebView* web = design->web()->web();
      auto onLoad = [&](wxWebViewEvent& e) {
        if (e.GetURL() != "about:blank" && loadEvent.size() == ours.size())
          loadEvent.push_back(bench::Ms(Clock::now() - start));
        e.Skip();
      };
      web->Bind(wxEVT_WEBVIEW_LOADED, onLoad);
      const bool loaded = Until([&] { return ready(form); });
      web->Unbind(wxEVT_WEBVIEW_LOADED, onLoad);
      if (!loaded) {
        std::fprintf(stderr, "the new form's design page did not load\n");
        return false;
      }
      ours.push_back(bench::Ms(Clock::now() - start));

      const wxString url = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(file)));
      start = Clock::now();
      auto* window = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(400, 640));
      bool bareLoaded = false;
      ShareWebProcess(false);  // a bare view starts a web process of its own
      auto* view = wxWebView::New(window, wxID_ANY, url, wxDefaultPosition, wxSize(324, 572));
      ShareWebProcess(true);
      view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent& e) {
        if (!bareLoaded && e.GetURL() != "about:blank") {
          bareLoaded = true;
          bareLoadEvent.push_back(bench::Ms(Clock::now() - start));
        }
      });
      window->Show();
      wxString out;
      if (!Until([&] { return bareLoaded; }) ||
          !Until([&] { return view->RunScript("Tarn.designEditor.loaded", &out) && out == "true"; })) {
        std::fprintf(stderr, "the bare web view did not load the page\n");
        return false;
      }
      view->RunScript("JSON.stringify(Tarn.designEditor.map)", &out);
      bare.push_back(bench::Ms(Clock::now() - start));
      window->Destroy();
      wxYield();
    }
    std::printf("forms %d, runs %d\n", forms, runs);
    std::printf("new bare web view, first load + map: %s\n", Range(bare).c_str());
    std::printf("  until its load event:              %s\n", Range(bareLoadEvent).c_str());
    std::printf("new form to its design map:          %s\n", Range(ours).c_str());
    std::printf("  until the view exists:             %s\n", Range(made).c_str());
    if (!loadEvent.empty()) std::printf("  until its page's load event:       %s\n", Range(loadEvent).c_str());
    std::printf("ratio %.2f (goal at most 1)\n", Median(ours) / Median(bare));
    bench::PrintResult(
        bench::Printf("new form %d forms", forms), "a new bare web view's first load of the page",
        bench::Printf("%.0f ms against %.0f ms (%.2f×)", Median(ours), Median(bare), Median(ours) / Median(bare)),
        Median(ours) / Median(bare), "≤ 1×", Median(ours) <= Median(bare));
    std::fflush(stdout);
    tools_->Terminate();
    std::error_code ec;
    fs::remove_all(folder, ec);
    // The window holds the controller of this frame of the stack: the process
    // ends here rather than tear the toolkit down around it.
    std::_Exit(0);
  }

 private:
  std::unique_ptr<ChildProcess> tools_;
};

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new BenchApp);  // the app class is local: no wxGetApp
  return wxEntry(argc, argv);
}
