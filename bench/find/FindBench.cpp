// The Find dialog's Find Next, clicked with the scope All Code while the
// first form shows its Design view (as a project opens), for a name that only
// the last form's code holds, in a project of FORMS forms of 20 widgets and
// code each: from the click until the last form's code tab shows the name
// selected. Against the reference of the same run: the explorer's selection
// of the last form in its Code view (what the search ends with). Each search
// opens its pages anew (the others are closed first), and the events the
// search left (the views it opened) count. The clock starts when the
// button's release reaches the program: the input simulator's own pause
// after it sends the release is no part of the program's wait.
//
//   scripts/run-gui-test.sh build/bench/find/bench_find [--runs N] [--forms N]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include "../BenchSupport.h"
#include "../ToolService.h"
#include "../design/DesignBenchSupport.h"
#include "core/config/Settings.h"
#include "core/controller/IDECMessages.h"
#include "core/controller/IDEController.h"
#include "dialogs/FindDialog.h"
#include "editors/WorkPanel.h"
#include "frame/MainFrame.h"
#include "model/project/Persist.h"

using namespace kestrel;
using kestrel::bench::Median;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    const int runs = bench::IntOption(*this, "--runs", 9);
    const int forms = std::max(2, bench::IntOption(*this, "--forms", 100));
    bench::UseBuildInstallation();
    delete wxLog::SetActiveTarget(new wxLogStderr);  // no log window left to answer at the end
    // The code views' declarations come from the tool service, as in the program.
    auto tools = bench::StartToolService(KESTREL_BENCH_INSTALL);

    auto settings = Settings::getInstance();
    bench::QuietHost host;
    IDEController controller(settings, &host);
    const fs::path folder = fs::temp_directory_path() / ("kestrel-bench-find-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    Save(*bench::MakeProject(controller.GetPalette(), folder.string(), forms, 20), (folder / "Bench.project").string());
    if (!controller.OpenProject((folder / "Bench.project").string())) {
      std::fprintf(stderr, "the project did not open\n");
      return false;
    }
    auto* frame = new MainFrame(nullptr, controller, settings);
    controller.SetFindDialogMaker([frame](IDEController& c) -> IFindDialog* { return new Find(frame, c); });
    frame->Show();
    // Looked up each time: the window's start may open the project again.
    auto form = [&](bool lastOne) {
      const auto& forms = controller.GetCurrent()->Children().front()->Children();
      return lastOne ? forms.back() : forms.front();
    };
    const std::string name = Fmt("W{}_3_onclick", forms);  // a button of the last form only
    auto settle = [] { bench::Until([] { return false; }, 0.3); };
    auto startAtFirst = [&](const std::string& view) {
      controller.select({form(false)}, "Code");
      frame->Work->OnCloseOther();
      controller.Message(&controller, IDECMessages::MSG_GOTO_POS, MessageArgs(Json::array({0})));
      controller.select({form(false)}, view);
      settle();
    };
    auto shownSelected = [&] {
      return controller.current_object() && controller.current_object()->Id() == form(true)->Id() &&
             controller.Message(&controller, IDECMessages::MSG_GET_SELECTED_TEXT) == Json(name);
    };
    std::vector<double> finds, selects;
    for (int r = 0; r < runs; ++r) {
      startAtFirst("Design");
      // Edit > Find/Replace; the user types the name and picks All Code.
      controller.Message(&controller, IDECMessages::MSG_FIND_REPLACE);
      auto* dialog = dynamic_cast<Find*>(controller.GetFindDialog());
      if (!dialog || !bench::Until([&] { return dialog->IsShownOnScreen(); })) return false;
      dialog->findCombo->SetValue(wxString::FromUTF8(name));
      dialog->scopeChoice->SetSelection(IDEController::SCOPE_PROJECT);
      // Each request differs from the one before, so that each is a new search.
      dialog->matchCase->SetValue(r % 2 == 0);
      wxUIActionSimulator input;
      input.MouseMove(dialog->findNextButton->GetScreenRect().GetPosition() + wxPoint(8, 8));
      settle();
      std::optional<Clock::time_point> released;
      auto onRelease = [&](wxMouseEvent& event) {
        released = Clock::now();
        event.Skip();
      };
      dialog->findNextButton->Bind(wxEVT_LEFT_UP, onRelease);
      input.MouseClick();
      // What the search left to the event loop (the views it opened) is part of the wait.
      if (!bench::Until(shownSelected)) {
        std::fprintf(stderr, "the name was not found in the last form (%s of %s, %s)\n",
                     controller.current_object() ? controller.current_object()->Id().c_str() : "-",
                     form(true)->Id().c_str(),
                     controller.Message(&controller, IDECMessages::MSG_GET_SELECTED_TEXT).dump().c_str());
        return false;
      }
      const auto shown = Clock::now();
      dialog->findNextButton->Unbind(wxEVT_LEFT_UP, onRelease);
      if (!released) {
        std::fprintf(stderr, "the button's release was not seen\n");
        return false;
      }
      finds.push_back(bench::Ms(shown - *released));

      dialog->Hide();
      startAtFirst("Code");
      auto start = Clock::now();
      controller.select({form(true)}, "Code");
      wxYield();
      if (!bench::Until(
              [&] { return controller.current_object() && controller.current_object()->Id() == form(true)->Id(); }))
        return false;
      selects.push_back(bench::Ms(Clock::now() - start));
    }
    const double ours = Median(finds), reference = Median(selects);
    std::printf("forms %d, runs %d\n", forms, runs);
    std::printf("Find Next to the last form:      %s\n", bench::Range(finds).c_str());
    std::printf("selecting the last form's code:  %s\n", bench::Range(selects).c_str());
    std::printf("ratio %.2f; Find Next %.0f ms (goal at most 100 ms at 1,000 forms)\n", ours / reference, ours);
    bench::PrintResult(Fmt("find {} forms", forms), "the last form's code tab opened by selection",
                       bench::Printf("%.0f ms against %.0f ms (%.2f×)", ours, reference, ours / reference),
                       ours / reference, "Find Next ≤ 100 ms at 1,000 forms", forms < 1000 || ours <= 100);
    std::fflush(stdout);
    frame->QuerySave = [] { return true; };
    frame->Destroy();
    tools->Terminate();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new BenchApp);  // the app class is local: no wxGetApp
  return wxEntry(argc, argv);
}
