// Time from selecting an object of a 100-form project to the property grid
// rebuilt, against a bare toolkit grid filled with the same rows in the same
// run. The ratio is what to watch: the bare grid is the floor.
//
//   cd build/kestrel && xvfb-run -a ../bench/props/bench_props [--runs N]
#include <chrono>
#include <cstdlib>
#include <iostream>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "base/StrFormat.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "frame/PropertiesPanel.h"
#include "../BenchSupport.h"

using namespace kestrel;
using namespace kestrel::bench;
using Clock = std::chrono::steady_clock;

namespace {

// The rows of the panel's grid as a bare grid gets them: same groups, same
// labels and names, choices where the panel has choices, text elsewhere.
void FillBare(wxPropertyGrid& bare, wxPropertyGrid& shown) {
  bare.Freeze();
  bare.Clear();
  wxPGProperty* root = shown.GetRoot();
  for (unsigned c = 0; c < root->GetChildCount(); ++c) {
    wxPGProperty* cat = root->Item(c);
    wxPGProperty* copy = bare.Append(new wxPropertyCategory(cat->GetLabel(), cat->GetName()));
    for (unsigned r = 0; r < cat->GetChildCount(); ++r) {
      wxPGProperty* row = cat->Item(r);
      if (row->GetChoices().IsOk() && row->GetChoices().GetCount())
        bare.AppendIn(copy, new wxEnumProperty(row->GetLabel(), row->GetName(), row->GetChoices().GetLabels()));
      else
        bare.AppendIn(copy, new wxStringProperty(row->GetLabel(), row->GetName(), row->GetValueAsString()));
    }
  }
  bare.Thaw();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 50;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::cerr << "no display\n";
    return 1;
  }
  wxInitAllImageHandlers();
  {
    QuietHost host;
    IDEController controller(Settings::getInstance(), &host);
    controller.SetDesignGenerator([](IDEController&) -> std::optional<std::string> { return std::nullopt; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(400, 800));
    auto* panel = new PropertiesPanel(frame, &controller);
    auto* bare = new wxPropertyGrid(frame, wxID_ANY, wxPoint(0, 400), wxSize(400, 400),
                                    wxPG_SPLITTER_AUTO_CENTER | wxPG_AUTO_SORT);
    controller.SetFrame(frame);
    ViewRegistration registration = controller.append_panel("prop", panel);
    frame->Show();
    TarnObjectPtr project = MakeProject(controller.GetPalette(), "/tmp/Bench.kestrel");
    controller.AddProject(project);
    TarnObjectPtr page = project->Children().front();
    // Two buttons on far-apart forms, so that every select is a change.
    TarnObjectPtr a = page->Children()[10]->Children()[0];
    TarnObjectPtr b = page->Children()[90]->Children()[3];

    Clock::duration grid{}, plain{};
    for (int i = 0; i < runs; ++i) {
      const TarnObjectPtr& o = i % 2 ? b : a;
      auto t = Clock::now();
      controller.select({o});
      grid += Clock::now() - t;
      t = Clock::now();
      FillBare(*bare, *panel->grid());
      plain += Clock::now() - t;
      wxTheApp->ProcessPendingEvents();
    }
    std::cout << Fmt("{} groups, {} events entries\n", panel->grid()->GetRoot()->GetChildCount(),
                     panel->events().size());
    const double g = Ms(grid) / runs, p = Ms(plain) / runs;
    std::cout << Fmt("select to grid rebuilt: {} ms; bare grid, same rows: {} ms; ratio {}\n", g, p, p > 0 ? g / p : 0);
    bench::PrintResult("property grid", "a bare grid with the same rows",
                       bench::Printf("%.1f ms against %.1f ms (%.2f×)", g, p, p > 0 ? g / p : 0), p > 0 ? g / p : 0,
                       "none set", true);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  wxEntryCleanup();
  return 0;
}
