/*
 * Sorts 5000 generated names per locale in three ways, by pairwise comparison, by an order of
 * indices and in place, and requires the same result from each. It then walks the neighbours to
 * show that two different names next to each other never tie.
 */
#include "listing/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel::platform {
namespace {

using Names = std::vector<std::u16string>;

// The sort (keyed on POSIX, in parts side by side on Windows) must give exactly the order of the
// comparison, and the order must be total.
TEST(NameOrder, KeyedSortIsTheComparisonsTotalOrder) {
  // Parts of equal value, such as "7" and "007", make ties that the order has to break. The last
  // part is a single U+0000, built by count because a bare literal would end before it.
  const std::u16string parts[] = {u"a", u"A", u"0", u"00", u"7", u"007", u"10", u"-", u" ", u"写",
                                  u"２", u"ｱ", u"ア", u"あ", u"Ä", u".", u"z", u"Z9",
                                  u"99999999999999999999", std::u16string(1, char16_t{0})};
  for (const char* locale : {"ja_JP.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    const NameOrder order(locale);
    Names names;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
      std::u16string name;
      const int n = 1 + static_cast<int>(seed % 5);
      for (int k = 0; k < n; ++k) {
        seed = seed * 1664525u + 1013904223u;
        // The upper bits pick the part, because the low bits of such a generator repeat after a
        // short cycle.
        name += parts[(seed >> 16) % std::size(parts)];
      }
      names.push_back(name);
    }
    Names by_compare = names;
    std::stable_sort(by_compare.begin(), by_compare.end(),
                     [&](const auto& a, const auto& b) { return order.Less(a, b); });
    Names by_order;
    for (const std::size_t i : order.Order(names.size(), [&](std::size_t i) { return std::u16string_view(names[i]); })) {
      by_order.push_back(names[i]);
    }
    EXPECT_EQ(by_order, by_compare);
    order.Sort(names);
    EXPECT_EQ(names, by_compare);
    for (std::size_t i = 1; i < names.size(); ++i) {
      // The same name can be drawn twice, and then neither is less than the other.
      if (names[i - 1] != names[i]) {
        EXPECT_TRUE(order.Less(names[i - 1], names[i])) << i;
      }
      EXPECT_FALSE(order.Less(names[i], names[i - 1])) << i;
    }
  }
}

}  // namespace
}  // namespace sorvel::platform
