/*
 * Checks that NameOrder gives one order by two routes: sorting strings in place, and ordering
 * indices through a callback that hands out the names. The rows hold their names already sorted,
 * and both routes are fed the reverse. The last test goes through the user's own locale instead of
 * a named one.
 */
#include "listing/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sorvel::platform {
namespace {

using Names = std::vector<std::u16string>;

TEST(NameOrder, SortsAsExplorerShowsNames) {
  const struct {
    const char* name;
    const char* locale;
    Names sorted;
  } cases[] = {
      {"numbers_by_value", "ja-JP", {u"file2.txt", u"file10.txt", u"file100.txt"}},
      {"full_width_digits_by_value", "ja-JP", {u"写真２", u"写真10", u"写真１１"}},
      {"several_runs", "ja-JP", {u"v1.2.9", u"v1.2.10", u"v1.10.0"}},
      {"case_ignored", "ja-JP", {u"apple", u"Banana", u"cherry"}},
      {"posix_locale_name_taken", "ja_JP.UTF-8", {u"img1.jpg", u"IMG2.jpg", u"img10.jpg"}},
      {"invariant_for_c", "C", {u"a2", u"A10", u"b"}},
      {"equal_by_value_then_code_units", "ja-JP", {u"ABC", u"abc", u"img007", u"img7", u"img8"}},
      {"unknown_locale_in_code_units", "xx-NOWHERE", {u"B", u"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NameOrder order(c.locale);
    // Reversed input makes a sort that does nothing fail, as the names in a row differ from one
    // another.
    Names by_sort(c.sorted.rbegin(), c.sorted.rend());
    order.Sort(by_sort);
    EXPECT_EQ(by_sort, c.sorted);
    // Index i stands for the name at the reversed place: with three names, index 0 is sorted[2],
    // so the indices that come back should be 2, 1, 0.
    const std::vector<std::size_t> indices = order.Order(by_sort.size(), [&](std::size_t i) {
      return std::u16string_view(c.sorted[c.sorted.size() - 1 - i]);
    });
    Names by_order;
    for (const std::size_t i : indices) by_order.push_back(c.sorted[c.sorted.size() - 1 - i]);
    EXPECT_EQ(by_order, c.sorted);
  }
}

TEST(NameOrder, TheUsersOrderIsTheUsersLocale) {
  EXPECT_FALSE(UserCollationLocale().empty());
  Names names{u"b10", u"b9", u"A"};
  SortByName(names);
  EXPECT_EQ(names, (Names{u"A", u"b9", u"b10"}));
}

}  // namespace
}  // namespace sorvel::platform
