#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>

#include "base/Digest.h"

using namespace kestrel;

// Uuids are drawn from a pool the generator refills: across refills and
// threads each one stays a well-formed version 4 uuid, and none repeats.
TEST(Digest, NewUuid4IsWellFormedAndUniqueAcrossRefillsAndThreads) {
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  std::vector<std::string> other;
  std::thread t([&] {
    for (int i = 0; i < 1000; ++i) other.push_back(NewUuid4());
  });
  for (int i = 0; i < 1000; ++i) seen.insert(NewUuid4());
  t.join();
  for (const auto& u : other) seen.insert(u);
  EXPECT_EQ(seen.size(), 2000u);
  for (const auto& u : seen) ASSERT_TRUE(std::regex_match(u, shape)) << u;
}
