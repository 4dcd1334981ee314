// A property change and a widget added in the design view of one form of a
// project of FORMS forms: the controller's set_property (AddWidget), the page
// written again, loaded and its element map read, against a bare web view
// that loads the same page file and reads the map once it has loaded,
// alternated in the same run. The other forms have 20 widgets and code each.
//
//   xvfb-run -a bench_design [--runs N] [--widgets N] [--forms N]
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
#include "DesignBenchSupport.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "editors/DesignEditor.h"
#include "editors/DesignWebSkin.h"
#include "model/project/Persist.h"

using namespace kestrel;
using kestrel::bench::Median;
using kestrel::bench::Until;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// The whole bench runs inside OnInit, which returns false so that the toolkit never enters its
// main loop. Until pumps the events that the web views need in the meantime.
class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    const int runs = bench::IntOption(*this, "--runs", 15), widgets = bench::IntOption(*this, "--widgets", 20);
    const int forms = std::max(1, bench::IntOption(*this, "--forms", 1));
    bench::UseBuildInstallation();
    auto settings = Settings::getInstance();
    bench::QuietHost host;
    IDEController controller(settings, &host);
    // The process id keeps benches running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("kestrel-bench-design-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
      // The project is opened from its file, as a user's is.
      auto made = bench::MakeProject(controller.GetPalette(), folder.string(), forms, 20);
      // Project, then page, then form: the first form is the one measured. Its mixed widgets are
      // replaced by buttons of a single type.
      TarnObjectPtr first = made->Children().front()->Children().front();
      while (!first->Children().empty()) first->delete_child(*first->Children().front());
      // The handlers in the script belonged to the buttons just removed.
      first->StoreValue("script", "");
      // Two columns, each widget 30 lower than the last: the first at (10, 0), the second at (160,
      // 30), the third at (10, 60).
      for (int w = 0; w < widgets; ++w)
        first->append_child(
            bench::Make(controller.GetPalette(), "Button_jqm14",
                        {{"id", "B" + std::to_string(w)}, {"left", 10 + (w % 2) * 150}, {"top", 30 * w}}));
      Save(*made, (folder / "Bench.project").string());
    }
    const auto openStart = Clock::now();
    if (!controller.OpenProject((folder / "Bench.project").string())) {
      std::fprintf(stderr, "the project did not open\n");
      return false;
    }
    const double openMs = bench::Ms(Clock::now() - openStart);
    // Taken from the opened project: the form built above belongs to the copy that was only
    // written to the file.
    TarnObjectPtr form = controller.GetCurrent()->Children().front()->Children().front();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 900));
    auto* design = new DesignEditor(frame, &controller, {form});
    // Registers the design view for the controller's broadcasts; the registration is given up at
    // the end, before the frame and its views are destroyed.
    ViewRegistration registration = controller.AddBroadcastView(design);
    auto* bare = wxWebView::New(frame, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(400, 0), wxSize(324, 572));
    frame->Show();
    bool bareLoaded = false;
    // The view starts on about:blank, whose load event must not pass for that of the page.
    bare->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent& e) {
      if (e.GetURL() != "about:blank") bareLoaded = true;
    });
    // The design view's first load is waited for here, so it is in none of the figures.
    if (!Until([&] { return design->PageReady(); })) {
      std::fprintf(stderr, "the design page did not load\n");
      return false;
    }
    TarnObjectPtr widget = form->Children().front();
    const PaletteClassPtr added = controller.GetPalette().Find("Button_jqm14");
    std::vector<double> ours, plain, adds, plainAfterAdd;
    // Times one load of the design view's current page file in the bare view and adds it to the
    // given list. It returns false on a timeout, which ends the bench without a result.
    auto bareLoad = [&](std::vector<double>& into) {
      const wxString url = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(design->PageFile())));
      const auto start = Clock::now();
      // Cleared before the load starts; otherwise the flag left by the previous load would end the
      // wait at once.
      bareLoaded = false;
      bare->LoadURL(url);
      wxString out;
      if (!Until([&] { return bareLoaded; })) return false;
      // The load event alone is not enough: the page's own script must also report that it has
      // finished, so it is asked until it answers true.
      if (!Until([&] { return bare->RunScript("Tarn.designEditor.loaded", &out) && out == "true"; })) return false;
      bare->RunScript("JSON.stringify(Tarn.designEditor.map)", &out);
      into.push_back(bench::Ms(Clock::now() - start));
      return true;
    };
    for (int r = 0; r < runs; ++r) {
      auto start = Clock::now();
      // The number makes the value differ in each run, so every call is a real change.
      controller.set_property({widget}, "value", "Run " + std::to_string(r));
      if (!Until([&] { return design->PageReady(); })) return false;
      ours.push_back(bench::Ms(Clock::now() - start));
      // The bare load follows the change at once, so both sides work on the same version of the
      // page.
      if (!bareLoad(plain)) return false;

      start = Clock::now();
      // With 20 widgets the first one added goes to top 600, the next to 630, below those already
      // there. The form keeps them, so the page grows by one widget a run; adds therefore have
      // their own bare loads to compare with.
      controller.AddWidget(added, 10, 30 * (widgets + r), false, form);
      if (!Until([&] { return design->PageReady(); })) return false;
      adds.push_back(bench::Ms(Clock::now() - start));
      if (!bareLoad(plainAfterAdd)) return false;
    }
    std::printf("forms %d, widgets %d, runs %d; project opened in %.0f ms\n", forms, widgets, runs, openMs);
    std::printf("bare web view load + map:     %s\n", bench::Range(plain).c_str());
    std::printf("property change to map:       %s\n", bench::Range(ours).c_str());
    std::printf("bare load after an add:       %s\n", bench::Range(plainAfterAdd).c_str());
    std::printf("widget added to map:          %s\n", bench::Range(adds).c_str());
    std::printf("ratio: property %.2f, add %.2f (goal at most 1.5)\n", Median(ours) / Median(plain),
                Median(adds) / Median(plainAfterAdd));
    const double property = Median(ours) / Median(plain), add = Median(adds) / Median(plainAfterAdd);
    // The worse of the two ratios is reported and both must meet the goal: 1.20 and 1.60 give
    // 1.60, not met.
    bench::PrintResult(bench::Printf("design %d forms", forms), "a bare web view loading the same page",
                       bench::Printf("property change %.2f×, add a widget %.2f×", property, add),
                       std::max(property, add), "≤ 1.5×", property <= 1.5 && add <= 1.5);
    std::fflush(stdout);
    registration.Reset();
    frame->Destroy();
    std::error_code ec;
    // With an error code passed in, a folder that cannot be removed does not throw after the
    // result is printed.
    fs::remove_all(folder, ec);
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new BenchApp);  // the app class is local: no wxGetApp
  return wxEntry(argc, argv);
}
