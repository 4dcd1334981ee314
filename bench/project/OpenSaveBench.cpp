// Time of opening and saving a project of FORMS forms with WIDGETS widgets
// each (100 and 20 unless given), beside node's JSON.parse and
// JSON.stringify of the same project file, one of ours then one of node's
// each round, so that both see the same load of the machine. The first round
// (the open a user gets, and node's first parse) is given apart; the ratios
// are of the medians and of the first rounds.
//
//   bench_open_save [--runs N] [FORMS [WIDGETS]]
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/ChildProcess.h"
#include "base/StrFormat.h"
#include "model/object/PaletteLoader.h"
#include "model/project/Persist.h"
#include "model/project/ProjectLoader.h"
#include "../BenchSupport.h"

namespace fs = std::filesystem;
using namespace kestrel;
using namespace kestrel::bench;
using Clock = std::chrono::steady_clock;

namespace {

// Node's round trip of the file: read once, then parse and write the text
// back (two-space indentation, as the project file has) `runs` times; the
// median in milliseconds.
const char* NODE_ROUND_TRIP = R"JS(
const fs = require("fs");
const readline = require("readline");
const file = process.argv[1];
readline.createInterface({ input: process.stdin }).on("line", () => {
  const text = fs.readFileSync(file, "utf8");
  const t = process.hrtime.bigint();
  const out = JSON.stringify(JSON.parse(text), null, 2);
  const ms = Number(process.hrtime.bigint() - t) / 1e6;
  if (out.length < text.length / 2) throw new Error("lost part of the file");
  console.log(ms);
});
console.log("ready");
)JS";

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0])))
      sizes.push_back(std::max(1, std::atoi(a.c_str())));
    else {
      std::cerr << "usage: bench_open_save [--runs N] [FORMS [WIDGETS]]\n";
      return 2;
    }
  }
  const int forms = sizes.size() > 0 ? sizes[0] : 100, widgets = sizes.size() > 1 ? sizes[1] : 20;

  QuietHost host;
  TarnLoader::ToolboxLocations where{KESTREL_DATA_DIR, "", std::string(KESTREL_DATA_DIR) + "/no-documents"};
  auto palette = TarnLoader::loadpalette("toolbox", where, &host).palette;
  fs::path folder = fs::temp_directory_path() / Fmt("kestrel-bench-open-save-{}", forms);
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string file = (folder / "Bench.project").string();
  Save(*MakeProject(palette, folder.string(), forms, widgets), file);

  ChildOptions o;
  o.argv = {"node", "-e", NODE_ROUND_TRIP, file};
  o.pipeStdin = true;
  auto node = ChildProcess::Spawn(o);
  node->RequireLine(std::chrono::seconds(60), "node");

  std::vector<double> open, save, theirs;
  double firstOpen = 0, firstSave = 0, firstNode = 0;
  for (int i = 0; i < runs; ++i) {
    auto t = Clock::now();
    auto project = TarnLoader::OpenProject(file, palette, &host);
    auto opened = Clock::now();
    Save(*project, file);
    const auto saved = Clock::now();
    project.reset();
    node->WriteStdin("go\n");
    const double nodeMs = std::stod(node->RequireLine(std::chrono::seconds(120), "node"));
    open.push_back(Ms(opened - t));
    save.push_back(Ms(saved - opened));
    theirs.push_back(nodeMs);
    if (i == 0) firstOpen = open.back(), firstSave = save.back(), firstNode = nodeMs;
  }
  node->CloseStdin();
  node->Wait();

  const double ours = Median(open) + Median(save), nodeMs = Median(theirs);
  std::cout << Fmt("{} forms x {} widgets, project file {} KB, {} rounds (ours, then node's)\n", forms, widgets,
                   fs::file_size(file) / 1024, runs);
  std::cout << Fmt("first round: open {} ms + save {} ms; node {} ms; open/node {}, (open+save)/node {}\n", firstOpen,
                   firstSave, firstNode, firstOpen / firstNode, (firstOpen + firstSave) / firstNode);
  std::cout << Fmt(
      "median: open {} ms + save {} ms = {} ms; node JSON.parse + JSON.stringify {} ms; "
      "ratio {} (min {} max {} ms ours)\n",
      Median(open), Median(save), ours, nodeMs, ours / nodeMs,
      *std::min_element(open.begin(), open.end()) + *std::min_element(save.begin(), save.end()),
      *std::max_element(open.begin(), open.end()) + *std::max_element(save.begin(), save.end()));
  std::cout << Fmt("save/open {}\n", Median(save) / Median(open));
  bench::PrintResult(
      Fmt("open+save {} forms", forms), "node's JSON.parse + JSON.stringify of the file",
      bench::Printf("first open %.0f ms, %.2f× node's first %.0f ms; median open %.2f×; save/open %.2f", firstOpen,
                    firstOpen / firstNode, firstNode, Median(open) / nodeMs, Median(save) / Median(open)),
      firstOpen / firstNode, "open ≤ 2×; save ≤ 1.2× open",
      firstOpen / firstNode <= 2 && Median(save) <= 1.2 * Median(open));
  fs::remove_all(folder);
  return 0;
}
