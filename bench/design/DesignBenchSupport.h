// What the design benchmarks share: their options, the installation they
// run from, medians and their ranges, and a wait that keeps the toolkit's
// events flowing.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/utils.h>

#include "base/TarnBuild.h"

namespace kestrel::bench {

// The number after `name` among the program's arguments, else `fallback`.
inline int IntOption(const wxApp& app, const char* name, int fallback) {
  for (int i = 1; i + 1 < app.argc; ++i)
    if (app.argv[i] == name) return std::atoi(app.argv[i + 1].utf8_str());
  return fallback;
}

// The program reads its data from the build's installation tree.
inline void UseBuildInstallation() {
  BuildConstants constants = TarnBuild::Current();
  constants.INSTALL_DIR = KESTREL_BENCH_INSTALL;
  TarnBuild::OverrideForTest(constants);
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// "median M ms (min A, max B)".
inline std::string Range(const std::vector<double>& v) {
  char text[96];
  std::snprintf(text, sizeof text, "median %.1f ms (min %.1f, max %.1f)", Median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  return text;
}

// Pumps events until `done` holds; false after `seconds`.
template <class Done>
bool Until(Done done, double seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxYield();
    wxMilliSleep(1);
  }
  return true;
}

}  // namespace kestrel::bench
