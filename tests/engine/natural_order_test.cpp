/*
 * Checks the order for file names in which digit runs compare by value and letters without regard
 * to case, with a tie-break that keeps different names apart. NaturalLess is tested directly
 * through std::sort and pair by pair; SortNatural is then held to the same result on generated
 * names. A change to the comparison therefore has to be made in both.
 */
#include "engine/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace sorvel {
namespace {

using Names = std::vector<std::u16string>;

struct OrderCase {
  const char* name;
  Names sorted;  // the order users expect
};

TEST(NaturalLess, SortsAsUsersExpect) {
  const OrderCase cases[] = {
      {"numbers_by_value", {u"file2.txt", u"file10.txt", u"file100.txt"}},
      {"case_folded", {u"apple", u"Banana", u"cherry"}},
      {"same_but_case_then_exact", {u"ABC", u"abc"}},
      {"leading_zeros_fewer_first", {u"img7", u"img007", u"img8"}},
      {"prefix_first", {u"a", u"a1", u"ab"}},
      {"numbers_before_letters", {u"1st", u"2nd", u"a"}},
      {"number_longer_than_64_bits", {u"x99999999999999999999", u"x100000000000000000000"}},
      {"several_runs", {u"v1.2.9", u"v1.2.10", u"v1.10.0"}},
      {"japanese_by_code_unit", {u"あ1", u"あ2", u"い1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from the reverse order makes the sort do the work; an input already in order could
    // pass with a comparison that does nothing.
    Names shuffled(c.sorted.rbegin(), c.sorted.rend());
    std::sort(shuffled.begin(), shuffled.end(), [](const auto& a, const auto& b) { return NaturalLess(a, b); });
    EXPECT_EQ(shuffled, c.sorted);
  }
}

TEST(NaturalLess, IsAStrictOrder) {
  const Names names = {u"a", u"A", u"a01", u"a1", u"a001", u"b", u"", u"10", u"010"};
  for (const auto& a : names) {
    EXPECT_FALSE(NaturalLess(a, a));
    for (const auto& b : names) {
      if (a != b) {
        // Exactly one direction must hold for two different names, so even "a1", "a01" and "a001"
        // may not tie. A tie would leave their order to the sort algorithm.
        EXPECT_NE(NaturalLess(a, b), NaturalLess(b, a));
      }
    }
  }
}

// The keyed sort must give exactly the order of the comparison, tie-breaks included.
TEST(SortNatural, SameOrderAsNaturalLess) {
  // Parts join into new digit runs, such as "7" and "10" into 710. The part holding a zero
  // character shows up a sort key that treats zero as an end mark.
  const std::u16string parts[] = {u"a", u"A", u"0", u"00", u"7", u"007", u"10", u"-", u" ", u"写",
                                  u".", u"z", u"Z9", u"99999999999999999999", std::u16string(1, char16_t{0})};
  Names names;
  // A fixed seed gives the same names on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition, and the first name gets 1 + 12345 % 5 = 1 part.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    std::u16string name;
    const int n = 1 + static_cast<int>(seed % 5);
    for (int k = 0; k < n; ++k) {
      seed = seed * 1664525u + 1013904223u;
      name += parts[(seed >> 16) % std::size(parts)];
    }
    names.push_back(name);
  }
  Names by_compare = names;
  std::stable_sort(by_compare.begin(), by_compare.end(),
                   [](const auto& a, const auto& b) { return NaturalLess(a, b); });
  SortNatural(names);
  EXPECT_EQ(names, by_compare);
}

}  // namespace
}  // namespace sorvel
