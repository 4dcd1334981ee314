// A property change in the design view: the controller's set_property, the
// page written again, loaded and its element map read, against a bare web
// view that loads the same page file and reads the map once it has loaded,
// alternated in the same run.
//
//   xvfb-run -a bench_design [--runs N] [--widgets N]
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
#include <wx/utils.h>
#include <wx/webview.h>

#include "../BenchSupport.h"
#include "core/base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "editors/DesignEditor.h"
#include "editors/DesignWebSkin.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class Done>
bool Until(Done done, double seconds = 30) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    wxYield();
    wxMilliSleep(1);
  }
  return true;
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    int runs = 15, widgets = 20;
    for (int i = 1; i + 1 < argc; ++i) {
      if (argv[i] == "--runs") runs = std::atoi(argv[i + 1].utf8_str());
      if (argv[i] == "--widgets") widgets = std::atoi(argv[i + 1].utf8_str());
    }
    BuildConstants constants = TarnBuild::Current();
    constants.INSTALL_DIR = KESTREL_BENCH_INSTALL;
    TarnBuild::OverrideForTest(constants);
    auto settings = Settings::getInstance();
    bench::QuietHost host;
    IDEController controller(settings, &host);
    const fs::path folder = fs::temp_directory_path() / ("kestrel-bench-design-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    controller.NewProject(controller.palette.Find("Project"), (folder / "Bench.project").string());
    TarnObjectPtr form = controller.GetCurrent()->Children().front()->Children().front();
    for (int w = 0; w < widgets; ++w)
      form->append_child(bench::Make(controller.palette, "Button_jqm14",
                                     {{"id", "B" + std::to_string(w)}, {"left", 10 + (w % 2) * 150}, {"top", 30 * w}}));
    controller.RegenerateDesign();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 900));
    auto* design = new DesignEditor(frame, &controller, {form});
    controller.AddBroadcastView(design);
    auto* bare = wxWebView::New(frame, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(400, 0), wxSize(324, 572));
    frame->Show();
    bool bareLoaded = false;
    bare->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent& e) {
      if (e.GetURL() != "about:blank") bareLoaded = true;
    });
    if (!Until([&] { return design->PageReady(); })) {
      std::fprintf(stderr, "the design page did not load\n");
      return false;
    }
    TarnObjectPtr widget = form->Children().front();
    std::vector<double> ours, plain;
    for (int r = 0; r < runs; ++r) {
      auto start = Clock::now();
      controller.set_property({widget}, "value", "Run " + std::to_string(r));
      if (!Until([&] { return design->PageReady(); })) return false;
      ours.push_back(bench::Ms(Clock::now() - start));

      const wxString url = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(design->PageFile())));
      start = Clock::now();
      bareLoaded = false;
      bare->LoadURL(url);
      wxString out;
      if (!Until([&] { return bareLoaded; })) return false;
      if (!Until([&] { return bare->RunScript("Tarn.designEditor.loaded", &out) && out == "true"; })) return false;
      bare->RunScript("JSON.stringify(Tarn.designEditor.map)", &out);
      plain.push_back(bench::Ms(Clock::now() - start));
    }
    const double o = Median(ours), b = Median(plain);
    std::printf("widgets %d, runs %d\n", widgets, runs);
    std::printf("bare web view load + map: %.1f ms\n", b);
    std::printf("property change to map:  %.1f ms\n", o);
    std::printf("ratio: %.2f (goal at most 1.5)\n", o / b);
    std::fflush(stdout);
    controller.RemoveBroadcastView(design);
    frame->Destroy();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return false;
  }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);
int main(int argc, char** argv) { return wxEntry(argc, argv); }
