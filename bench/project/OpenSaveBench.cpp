// Time of opening and saving a project of FORMS forms with WIDGETS widgets
// each (100 and 20 unless given), beside node's JSON.parse and
// JSON.stringify of the same project file in the same run; prints the ratio.
//
//   bench_open_save [--runs N] [FORMS [WIDGETS]]
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "core/base/ChildProcess.h"
#include "core/base/StrFormat.h"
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
const [file, runs] = [process.argv[1], Number(process.argv[2])];
const text = fs.readFileSync(file, "utf8");
const times = [];
for (let i = 0; i < runs; i++) {
  const t = process.hrtime.bigint();
  const out = JSON.stringify(JSON.parse(text), null, 2);
  times.push(Number(process.hrtime.bigint() - t) / 1e6);
  if (out.length < text.length / 2) throw new Error("lost part of the file");
}
times.sort((a, b) => a - b);
console.log(times[times.length >> 1]);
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
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0]))) sizes.push_back(std::max(1, std::atoi(a.c_str())));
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

  std::vector<double> open, save;
  for (int i = 0; i < runs + 1; ++i) {
    auto t = Clock::now();
    auto project = TarnLoader::OpenProject(file, palette, &host);
    auto opened = Clock::now();
    Save(*project, file);
    if (i == 0) continue;  // the first run reads a file the page cache may not hold
    open.push_back(Ms(opened - t));
    save.push_back(Ms(Clock::now() - opened));
  }

  ChildOptions o;
  o.argv = {"node", "-e", NODE_ROUND_TRIP, file, std::to_string(runs)};
  auto node = ChildProcess::Spawn(o);
  const double nodeMs = std::stod(node->RequireLine(std::chrono::seconds(120), "node"));
  node->Wait();

  const double ours = Median(open) + Median(save);
  std::cout << Fmt("{} forms x {} widgets, project file {} KB, median of {} runs\n", forms, widgets,
                   fs::file_size(file) / 1024, runs);
  std::cout << Fmt("open {} ms + save {} ms = {} ms; node JSON.parse + JSON.stringify {} ms; ratio {}\n",
                   Median(open), Median(save), ours, nodeMs, ours / nodeMs);
  fs::remove_all(folder);
  return 0;
}
