// Cold start of Kestrel to its main window with a project of FORMS forms (20
// widgets each, 100 unless given) open, against a bare wx program showing a
// small page in a web view, alternated in the same run. Each Kestrel start
// gets a fresh home folder. Prints the median times, their ratio (goal: at
// most 2), when each start-up step's log line arrived, the opening of the
// project from its window's making on against node's first parse and
// stringify of the file in a fresh process (goal: at most 2), and the peak
// memory of each program with its children (goal: Kestrel at most 1.2 times
// the bare frame's plus four times the project file).
//
//   xvfb-run -a bench_startup [--kestrel PATH] [--runs N] [--forms N]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/ChildProcess.h"
#include "base/StrFormat.h"
#include "model/object/PaletteLoader.h"
#include "model/project/Persist.h"
#include "../BenchSupport.h"

namespace fs = std::filesystem;
using namespace kestrel;
using namespace kestrel::bench;
using Clock = std::chrono::steady_clock;

namespace {

std::string WriteProject(const std::string& install, const fs::path& folder, int forms) {
  QuietHost host;
  TarnLoader::ToolboxLocations where{install, "", install + "/no-documents"};
  auto loaded = TarnLoader::loadpalette("toolbox", where, &host);
  const fs::path file = folder / "Bench.kestrel" / "Bench.project";
  fs::create_directories(file.parent_path());
  auto project = Make(loaded.palette, "Project", {{"filename", file.string()}});
  auto page = Make(loaded.palette, "Page", {{"id", "Bench"}, {"title", "Bench"}, {"language", "JavaScript"}});
  project->append_child(page);
  const char* types[] = {"Button", "Label", "TextBox", "Button_jqm14"};
  for (int f = 1; f <= forms; ++f) {
    auto form = Make(loaded.palette, "Form", {{"id", "Form" + std::to_string(f)}, {"language", "JavaScript"}});
    for (int w = 1; w <= 20; ++w) {
      const std::string id = Fmt("W{}_{}", f, w);
      form->append_child(
          Make(loaded.palette, types[w % 4], {{"id", id}, {"left", 10}, {"top", 30 * w}, {"value", id}}));
    }
    page->append_child(form);
  }
  Save(*project, file.string());
  return file.string();
}

struct Run {
  double total = -1;
  std::vector<std::pair<std::string, double>> steps;  // log marker -> arrival
  double peakMiB = -1;                                // the program's and its children's peak resident sizes, added
  std::map<std::string, double> peakByName;
};

// The process and everything it started that still runs.
std::set<int> ProcessTree(int root) {
  std::map<int, std::vector<int>> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces and brackets.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid;
    if (rest >> state >> ppid) children[ppid].push_back(std::stoi(name));
  }
  std::set<int> tree{root};
  std::vector<int> todo{root};
  while (!todo.empty()) {
    const int p = todo.back();
    todo.pop_back();
    for (int c : children[p])
      if (tree.insert(c).second) todo.push_back(c);
  }
  return tree;
}

// VmHWM of each process of the tree, in MiB, added up by process name.
std::map<std::string, double> PeakMiBByName(int root) {
  std::map<std::string, double> out;
  for (int pid : ProcessTree(root)) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Name:", 0) == 0) name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.rfind("VmHWM:", 0) == 0) out[name] += std::atof(line.c_str() + 6) / 1024;
    }
  }
  return out;
}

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
      // The web views' processes may still be growing: memory is read a
      // little later (a benchmark's settling time, not a condition).
      const auto settled = Clock::now() + std::chrono::seconds(3);
      while (Clock::now() < settled && !child->StdoutEnded()) child->ReadLine(std::chrono::milliseconds(200));
      run.peakByName = PeakMiBByName(child->pid());
      run.peakMiB = 0;
      for (const auto& [name, mib] : run.peakByName) run.peakMiB += mib;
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

// Node's first JSON.parse and JSON.stringify of the file in a new process,
// in milliseconds (the reading of the file not counted).
const char* NODE_FIRST_ROUND_TRIP = R"JS(
const text = require("fs").readFileSync(process.argv[1], "utf8");
const t = process.hrtime.bigint();
const out = JSON.stringify(JSON.parse(text), null, 2);
console.log(Number(process.hrtime.bigint() - t) / 1e6, out.length > 0);
)JS";

double NodeFirstRoundTrip(const std::string& file) {
  ChildOptions o;
  o.argv = {"node", "-e", NODE_FIRST_ROUND_TRIP, file};
  auto node = ChildProcess::Spawn(o);
  const double ms = std::stod(node->RequireLine(std::chrono::seconds(120), "node"));
  node->Wait();
  return ms;
}

double StepAt(const Run& run, const std::string& marker) {
  for (const auto& [m, at] : run.steps)
    if (m == marker) return at;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kestrel = KESTREL_BENCH_KESTREL;
  int runs = 5, forms = 100;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--kestrel" && i + 1 < argc)
      kestrel = argv[++i];
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--forms" && i + 1 < argc)
      forms = std::max(1, std::atoi(argv[++i]));
    else {
      std::cerr << "usage: bench_startup [--kestrel PATH] [--runs N] [--forms N]\n";
      return 2;
    }
  }
  const std::string install = fs::path(kestrel).parent_path().string();
  const fs::path work = fs::temp_directory_path() / "kestrel-bench-startup";
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string project = WriteProject(install, work, forms);
  const double projectMiB = static_cast<double>(fs::file_size(project)) / (1024 * 1024);

  const std::vector<std::string> markers = {"Start-up: loading the settings",
                                            "Start-up: making the controller",
                                            "Start-up: starting the local server",
                                            "Starting node",
                                            "Start-up: opening the main window",
                                            "Init Complete",
                                            "Start-up project open"};
  std::vector<double> bare, ours, opening, node, bareMiB, oursMiB;
  std::map<std::string, std::vector<double>> steps;
  std::map<std::string, double> lastPeaks, lastBarePeaks;
  for (int r = 0; r < runs; ++r) {
    Run b = Time({KESTREL_BENCH_WEBVIEW}, "ready", {}, {});
    const fs::path home = work / ("home" + std::to_string(r));
    fs::create_directories(home);
    Run k = Time({kestrel, project}, "Start-up project open", markers,
                 {{"HOME", home.string()},
                  {"XDG_CONFIG_HOME", (home / "config").string()},
                  {"XDG_DATA_HOME", (home / "data").string()},
                  {"KESTREL_LEVEL", "0"}});
    if (b.total < 0 || k.total < 0) {
      std::cerr << "run " << r << ": " << (b.total < 0 ? "the bare frame" : "Kestrel") << " did not get ready\n";
      return 1;
    }
    bare.push_back(b.total);
    ours.push_back(k.total);
    for (const auto& [m, at] : k.steps) steps[m].push_back(at);
    const double window = StepAt(k, "Init Complete");
    if (window >= 0) opening.push_back(k.total - window);
    node.push_back(NodeFirstRoundTrip(project));
    bareMiB.push_back(b.peakMiB);
    oursMiB.push_back(k.peakMiB);
    lastPeaks = k.peakByName;
    lastBarePeaks = b.peakByName;
  }
  const double b = Median(bare), k = Median(ours);
  std::cout << Fmt("{} runs; medians: bare web-view frame {} ms, Kestrel with {} forms {} ms, ratio {}\n", runs, b,
                   forms, k, k / b);
  std::cout << "Kestrel start-up, median arrival of each step's log line:\n";
  for (const auto& m : markers)
    if (steps.count(m)) std::cout << Fmt("  {} ms  {}\n", Median(steps[m]), m);
  const double open = Median(opening), first = Median(node);
  std::cout << Fmt(
      "opening the project after the window is made: {} ms; node's first parse + stringify {} ms; "
      "ratio {} (goal at most 2)\n",
      open, first, open / first);
  const double mb = Median(bareMiB), mk = Median(oursMiB), allowed = 1.2 * (mb + 4 * projectMiB);
  std::cout << Fmt(
      "peak memory with children: bare frame {} MiB, Kestrel {} MiB; project file {} MiB; "
      "goal at most {} MiB, ratio {}\n",
      mb, mk, projectMiB, allowed, mk / allowed);
  const double limit = 150 + 2 * (forms >= 1000 ? first : 0);
  bench::PrintResult(Fmt("startup {} forms", forms), "a bare frame with a web view; node's first parse + stringify",
                     bench::Printf("mapped %.2f× the bare frame (%.0f / %.0f ms); opening %.0f ms (node %.0f ms); "
                                   "memory %.3f× its goal",
                                   k / b, k, b, open, first, mk / allowed),
                     k / b, "mapped ≤ 1.5×; opening ≤ 150 ms (+ 2× node's at 1,000 forms); memory ≤ 1×",
                     k / b <= 1.5 && open <= limit && mk <= allowed);
  for (const auto& [who, peaks] : {std::pair{"the bare frame", &lastBarePeaks}, std::pair{"Kestrel", &lastPeaks}}) {
    std::cout << "  " << who << "'s last run by process name:";
    for (const auto& [name, mib] : *peaks) std::cout << Fmt(" {} {} MiB;", name, mib);
    std::cout << "\n";
  }
  fs::remove_all(work);
  return 0;
}
