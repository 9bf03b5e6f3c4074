/*
 * Adds 50,005 names to one filter and checks that every one of them is reported as possibly
 * present. Names that were not added may also get a yes by chance, so these are counted against a
 * limit and not forbidden.
 */
#include "copying/name_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvel::platform {
namespace {

std::vector<std::string> Names(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(i) + ".dat");
  return names;
}

TEST(NameFilter, HoldsEveryNameAddedAcrossItsGrowth) {
  NameFilter filter;
  EXPECT_FALSE(filter.MayHold("a"));
  const std::vector<std::string> odd = {"", "bad\xff[001].jpg", "写真[001].jpg", std::string(255, 'x'), "."};
  std::vector<std::string> added = Names("f ", 50'000);
  added.insert(added.end(), odd.begin(), odd.end());
  for (const std::string& name : added) filter.Add(name);
  // Adding the same names again must not raise the size, which stays at 50,000 + 5.
  for (const std::string& name : added) filter.Add(name);
  EXPECT_EQ(filter.size(), added.size());
  for (const std::string& name : added) EXPECT_TRUE(filter.MayHold(name)) << name;

  int by_chance = 0;
  // At one chance hit in 10^5, these 50,000 look-ups give about 0.5 on average, so a limit of 5
  // leaves room for chance.
  for (const std::string& name : Names("f [501] ", 50'000)) by_chance += filter.MayHold(name) ? 1 : 0;
  // A name not added shares a fingerprint and its probe with one added about once in 10^5 looks.
  EXPECT_LE(by_chance, 5);
}

}  // namespace
}  // namespace sorvel::platform
