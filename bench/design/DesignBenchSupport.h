// What the design benchmarks share: medians and a wait that keeps the
// toolkit's events flowing.
#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

#include <wx/app.h>
#include <wx/utils.h>

namespace kestrel::bench {

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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
