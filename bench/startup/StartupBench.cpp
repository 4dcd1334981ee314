// Cold start of Kestrel to its main window with a project of 100 forms (20
// widgets each) open, against a bare wx program showing a small page in a
// web view, alternated in the same run. Each Kestrel start gets a fresh
// home folder. Prints the median times, their ratio (goal: at most 2) and,
// for Kestrel, when each start-up step's log line arrived.
//
//   xvfb-run -a bench_startup [--kestrel PATH] [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <vector>

#include "core/base/ChildProcess.h"
#include "core/base/StrFormat.h"
#include "model/object/PaletteLoader.h"
#include "model/project/Persist.h"

namespace fs = std::filesystem;
using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class QuietHost : public IHost {
 public:
  int MessageBox(const std::string& text, const std::string&, int) override {
    std::cerr << "message box: " << text << "\n";
    return ANSWER_OK;
  }
};

TarnObjectPtr Make(const Palette& palette, const std::string& type, Json values) {
  auto cls = palette.Find(type);
  if (!cls) throw std::runtime_error("the toolbox has no " + type);
  auto o = TarnObject::Create(cls);
  for (auto it = values.begin(); it != values.end(); ++it) o->StoreValue(it.key(), it.value());
  return o;
}

std::string WriteProject(const std::string& install, const fs::path& folder) {
  QuietHost host;
  TarnLoader::ToolboxLocations where{install, "", install + "/no-documents"};
  auto loaded = TarnLoader::loadpalette("toolbox", where, &host);
  const fs::path file = folder / "Bench.kestrel" / "Bench.project";
  fs::create_directories(file.parent_path());
  auto project = Make(loaded.palette, "Project", {{"filename", file.string()}});
  auto page = Make(loaded.palette, "Page", {{"id", "Bench"}, {"title", "Bench"}, {"language", "JavaScript"}});
  project->append_child(page);
  const char* types[] = {"Button", "Label", "TextBox", "Button_jqm14"};
  for (int f = 1; f <= 100; ++f) {
    auto form = Make(loaded.palette, "Form", {{"id", "Form" + std::to_string(f)}, {"language", "JavaScript"}});
    for (int w = 1; w <= 20; ++w) {
      const std::string id = Fmt("W{}_{}", f, w);
      form->append_child(Make(loaded.palette, types[w % 4], {{"id", id}, {"left", 10}, {"top", 30 * w}, {"value", id}}));
    }
    page->append_child(form);
  }
  Save(*project, file.string());
  return file.string();
}

struct Run {
  double total = -1;
  std::vector<std::pair<std::string, double>> steps;  // log marker -> arrival
};

// Starts the program with its output merged and waits for the line holding
// `done`; notes when lines holding any of `markers` arrive.
Run Time(const std::vector<std::string>& argv, const std::string& done, const std::vector<std::string>& markers,
         const std::vector<std::pair<std::string, std::string>>& env) {
  ChildOptions o;
  // The shell only merges standard error into standard output; the
  // arguments travel as positional parameters.
  o.argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
  o.argv.insert(o.argv.end(), argv.begin(), argv.end());
  o.env = env;
  Run run;
  const auto start = Clock::now();
  auto child = ChildProcess::Spawn(o);
  while (Clock::now() - start < std::chrono::seconds(120)) {
    auto line = child->ReadLine(std::chrono::seconds(5));
    if (!line) {
      if (child->StdoutEnded()) break;
      continue;
    }
    const double at = Ms(Clock::now() - start);
    for (const auto& m : markers)
      if (line->find(m) != std::string::npos) run.steps.emplace_back(m, at);
    if (line->find(done) != std::string::npos) {
      run.total = at;
      break;
    }
  }
  child->Terminate(std::chrono::milliseconds(3000));
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string kestrel = KESTREL_BENCH_KESTREL;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--kestrel" && i + 1 < argc) kestrel = argv[++i];
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  const std::string install = fs::path(kestrel).parent_path().string();
  const fs::path work = fs::temp_directory_path() / "kestrel-bench-startup";
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string project = WriteProject(install, work);

  const std::vector<std::string> markers = {"Start-up: loading the settings", "Start-up: making the controller",
                                            "Start-up: starting the local server", "Starting node",
                                            "Start-up: opening the main window", "Init Complete",
                                            "Start-up project open"};
  std::vector<double> bare, ours;
  std::map<std::string, std::vector<double>> steps;
  for (int r = 0; r < runs; ++r) {
    Run b = Time({KESTREL_BENCH_WEBVIEW}, "ready", {}, {});
    const fs::path home = work / ("home" + std::to_string(r));
    fs::create_directories(home);
    Run k = Time({kestrel, project}, "Start-up project open", markers,
                 {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / "config").string()},
                  {"XDG_DATA_HOME", (home / "data").string()}, {"KESTREL_LEVEL", "0"}});
    if (b.total < 0 || k.total < 0) {
      std::cerr << "run " << r << ": " << (b.total < 0 ? "the bare frame" : "Kestrel") << " did not get ready\n";
      return 1;
    }
    bare.push_back(b.total);
    ours.push_back(k.total);
    for (const auto& [m, at] : k.steps) steps[m].push_back(at);
  }
  const double b = Median(bare), k = Median(ours);
  std::cout << Fmt("{} runs; medians: bare web-view frame {} ms, Kestrel with 100 forms {} ms, ratio {}\n", runs, b, k,
                   k / b);
  std::cout << "Kestrel start-up, median arrival of each step's log line:\n";
  for (const auto& m : markers)
    if (steps.count(m)) std::cout << Fmt("  {} ms  {}\n", Median(steps[m]), m);
  fs::remove_all(work);
  return 0;
}
