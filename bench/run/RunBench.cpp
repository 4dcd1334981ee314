// Edit to browser: a label's text changed through the controller, then the
// desktop run (F5's command) until headless Chromium's load event shows the
// new text, against the reference development server reloading the same
// folder after index.html is rewritten, one edit of each in turn. Prints
// medians and the ratio (goal: at most 1), and how much of our time the
// F5 command itself took (the rest is the page's reload). With --forms N the project has N forms of 20 widgets and
// BASIC code each (the label is on the first); --shipped-defaults leaves saving on run as shipped (the project is saved
// at each F5).
//
//   scripts/run-gui-test.sh build/bench/run/bench_run [--runs N] [--forms N] [--shipped-defaults]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/image.h>

#include "../BenchSupport.h"
#include "../ToolService.h"
#include "core/controller/AppContext.h"
#include "platform/ChildProcess.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "net/HotReloadServer.h"
#include "net/LocalServer.h"
#include "deploy/DeployTargets.h"
#include "deploy/RunTargets.h"
#include "frame/MainFrame.h"
#include "model/project/Persist.h"

namespace fs = std::filesystem;
using namespace kestrel;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {
fs::path TempFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  return pattern;
}

std::string Node() { return std::string(KESTREL_INSTALL) + "/node/bin/node"; }

std::unique_ptr<ChildProcess> Browser(const std::string& address) {
  ChildOptions o;
  o.argv = {Node(), std::string(KESTREL_SOURCE) + "/tests/frame/run/run-page.js", address};
  o.pipeStdin = true;
  return ChildProcess::Spawn(o);
}

// Reads the page's report lines until one shows `text`.
void WaitText(ChildProcess& page, const std::string& text, const char* which) {
  for (;;) {
    const std::string line = page.RequireLine(60s, std::string(which) + " (waiting for " + text + ")");
    if (line.rfind("error", 0) == 0) throw std::runtime_error(line);
    if (line.find(text) != std::string::npos) return;
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Replace(std::string& s, const std::string& from, const std::string& to) {
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}
}  // namespace

int main(int argc, char** argv) {
  int runs = 15, forms = 1;
  bool shipped = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--forms" && i + 1 < argc)
      forms = std::max(1, std::atoi(argv[++i]));
    else if (a == "--shipped-defaults")
      shipped = true;
  }
  wxApp::SetInstance(new wxApp);
  wxInitializer init(argc, argv);
  if (!init.IsOk()) {
    std::cerr << "no display: run it through scripts/run-gui-test.sh\n";
    return 1;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxImage::AddHandler(new wxPNGHandler);
  wxImage::AddHandler(new wxICOHandler);
  BuildConstants c = TarnBuild::Current();
  c.INSTALL_DIR = KESTREL_INSTALL;
  c.SAMPLES_DIR = std::string(KESTREL_INSTALL) + "/samples";
  TarnBuild::OverrideForTest(c);
  const fs::path work = TempFolder("kestrel-bench-run");
  // The forms' BASIC code is translated by the tool service, as in the program.
  auto tools = bench::StartToolService(KESTREL_INSTALL);

  auto settings = Settings::getInstance();
  bench::QuietHost host;
  IDEController controller(settings, &host);
  controller.SetDeployLocation([&] { return deploy_location(controller); });
  LocalServer statics;
  HotReloadServer hot;
  hot.SetOriginPort([&] { return statics.port(); });
  hot.start(2.0);
  statics.start(0);
  App().local_server = &statics;
  App().hotreload_server = &hot;

  fs::create_directories(work / "project");
  const std::string projectFile = (work / "project" / "Bench.project").string();
  if (forms == 1) {
    controller.NewProject(controller.GetPalette().Find("Project"), projectFile);
  } else {
    Save(*bench::MakeProject(controller.GetPalette(), (work / "project").string(), forms, 20), projectFile);
    if (!controller.OpenProject(projectFile)) return 1;
  }
  auto* frame = new MainFrame(nullptr, controller, settings);
  InstallDeployTargets(*frame, controller);
  std::string address;
  frame->openBrowser = [&](const std::string& a) { address = a; };
  frame->Show();
  if (!shipped) settings->saveOnDeploy = false;  // the same work on both sides: no project save
  const TarnObjectPtr page = controller.GetCurrent()->Children().front();
  TarnObjectPtr form;
  for (const auto& child : page->Children())
    if (!form && child->Kind() == BuiltinKind::Form) form = child;
  const TarnObjectPtr label = controller.AddWidget(controller.GetPalette().Find("Label"), 0, 0, false, form);
  controller.set_property({label}, "value", "Edit0");

  // Ours: the first F5 opens the page, every later one reloads it.
  frame->RunCommand("OnMenuRunStartInDesktopBrowserMenu");
  auto ours = Browser(address);
  WaitText(*ours, "Edit0", "our page");
  // A busy machine may take long to connect the page: the later F5s reload it only then.
  for (int i = 0; i < 3000 && hot.clients() == 0; ++i) std::this_thread::sleep_for(20ms);

  // The reference: the same generated folder served by it; a save of the
  // changed index.html is the edit. One edit of each side per round.
  const fs::path folder = work / "reference";
  fs::copy(fs::path(statics.folder()) / page->Id(), folder, fs::copy_options::recursive);
  std::string html;
  {
    std::ifstream in(folder / "index.html");
    std::stringstream s;
    s << in.rdbuf();
    html = s.str();
  }
  ChildOptions o;
  o.argv = {Node(), std::string(KESTREL_SOURCE) + "/bench/run/live-server-run.js", folder.string()};
  o.cwd = std::string(KESTREL_SOURCE) + "/bench/run";
  auto reference = ChildProcess::Spawn(o);
  const std::string port = reference->RequireLine(20s, "the reference server");
  reference->DrainInBackground();
  auto theirs = Browser("http://127.0.0.1:" + port + "/");
  WaitText(*theirs, "Edit0", "the reference page");
  std::vector<double> mine, ref, command;
  for (int r = 1; r <= runs; ++r) {
    const std::string text = "Edit" + std::to_string(r);
    // The reloaded page connects again on its own time: an F5 before that would open a new page.
    for (int i = 0; i < 3000 && hot.clients() == 0; ++i) std::this_thread::sleep_for(20ms);
    auto t0 = Clock::now();
    controller.set_property({label}, "value", text);
    frame->RunCommand("OnMenuRunStartInDesktopBrowserMenu");
    command.push_back(bench::Ms(Clock::now() - t0));
    WaitText(*ours, text, "our page");
    mine.push_back(bench::Ms(Clock::now() - t0));

    const std::string theirText = "Ref" + std::to_string(r);
    std::string changed = html;
    Replace(changed, "Edit0", theirText);
    t0 = Clock::now();
    std::ofstream(folder / "index.html", std::ios::trunc) << changed;
    WaitText(*theirs, theirText, "the reference page");
    ref.push_back(bench::Ms(Clock::now() - t0));
  }

  const double a = Median(mine), b = Median(ref);
  std::cout << "edit to browser, " << forms << " forms" << (shipped ? ", shipped defaults" : "") << ", median of "
            << runs << " runs\n"
            << "  Kestrel (property, F5, hot reload): " << a << " ms (min "
            << *std::min_element(mine.begin(), mine.end()) << ", max " << *std::max_element(mine.begin(), mine.end())
            << "), of which the command " << Median(command) << " ms\n"
            << "  reference server (file save, reload): " << b << " ms (min "
            << *std::min_element(ref.begin(), ref.end()) << ", max " << *std::max_element(ref.begin(), ref.end())
            << ")\n"
            << "  ratio: " << (b > 0 ? a / b : 0) << " (goal: at most 1; the command at most 150 ms at 1,000 forms)\n";
  const double cmd = Median(command);
  bench::PrintResult(
      Fmt("run {} forms{}", forms, shipped ? ", shipped defaults" : ""), "live-server reloading the same folder",
      bench::Printf("%.0f ms against %.0f ms (%.2f×); the F5 command %.0f ms", a, b, b > 0 ? a / b : 0, cmd),
      b > 0 ? a / b : 0, "≤ 1×; the F5 command ≤ 150 ms at 1,000 forms", a <= b && (forms < 1000 || cmd <= 150));
  for (auto* p : {ours.get(), theirs.get()}) {
    p->WriteStdin("exit\n");
    p->CloseStdin();
    p->WaitFor(20s);
  }
  reference->Terminate();
  tools->Terminate();
  frame->QuerySave = [] { return true; };
  frame->Destroy();
  App().local_server = nullptr;
  App().hotreload_server = nullptr;
  statics.stop();
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
