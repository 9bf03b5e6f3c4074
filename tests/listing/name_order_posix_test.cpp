/*
 * Checks that file names sort as a reader of a given locale expects, and that the locale comes
 * from the environment when none is named. The first test gives the locale to the order directly
 * and tries both the whole sort and the pairwise comparison; the second sets LC_ALL, LC_COLLATE
 * and LANG around each case and calls the free function.
 */
#include "listing/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace sorvel::platform {
namespace {

using Names = std::vector<std::u16string>;

struct OrderCase {
  const char* name;
  const char* locale;
  Names sorted;  // the order the list shows
};

TEST(NameOrder, SortsAsTheLocaleReads) {
  // "写真２" comes before "写真10" because the full-width digit counts as 2, and "img007" comes before
  // "img7" because both are worth 7 and the code unit of "0" is below that of "7".
  const OrderCase cases[] = {
      {"full_width_digits_by_value", "ja_JP.UTF-8", {u"写真２", u"写真10", u"写真１１"}},
      {"katakana_before_later_hiragana", "ja_JP.UTF-8", {u"アイウ", u"かきく"}},
      {"kana_kinds_interleave", "ja_JP.UTF-8", {u"あいう", u"アイウ", u"ｱｲｳ", u"かきく", u"カキク", u"ｶｷｸ"}},
      {"kanji_by_reading_in_japanese", "ja_JP.UTF-8", {u"漢字", u"写真", u"日本"}},
      {"umlaut_beside_its_letter", "ja_JP.UTF-8", {u"a", u"Ä", u"b", u"z"}},
      {"umlaut_in_german", "de_DE.UTF-8", {u"Ärger", u"Zebra"}},
      {"c_locale_folds_case", "C", {u"apple", u"Banana", u"cherry"}},
      {"numbers_by_value", "C.UTF-8", {u"file2.txt", u"file10.txt", u"file100.txt"}},
      {"several_runs", "", {u"v1.2.9", u"v1.2.10", u"v1.10.0"}},
      {"number_longer_than_64_bits", "", {u"x99999999999999999999", u"x100000000000000000000"}},
      {"numbers_before_letters", "", {u"1st", u"2nd", u"a", u"a1", u"ab"}},
      {"hidden_files_first", "ja_JP.UTF-8", {u".hidden", u"f1.txt", u"f12.txt"}},
      {"latin_then_kana_then_kanji", "ja_JP.UTF-8", {u"zz", u"あ", u"亜"}},
      {"equal_by_value_then_code_units", "", {u"img007", u"img7", u"img8"}},
      {"case_alone_differs", "", {u"abc", u"ABC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NameOrder order(c.locale);
    // Starting from the reverse of the expected order means that a sort that does nothing fails
    // each case.
    Names by_sort(c.sorted.rbegin(), c.sorted.rend());
    order.Sort(by_sort);
    EXPECT_EQ(by_sort, c.sorted);
    Names by_less(c.sorted.rbegin(), c.sorted.rend());
    std::sort(by_less.begin(), by_less.end(),
              [&](const auto& a, const auto& b) { return order.Less(a, b); });
    EXPECT_EQ(by_less, c.sorted);
  }
}

// Sets the locale variables for one case and puts the old values back.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* lc_all, const char* lc_collate, const char* lang) {
    Set("LC_ALL", lc_all);
    Set("LC_COLLATE", lc_collate);
    Set("LANG", lang);
  }
  ~LocaleEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  void Set(const char* name, const char* value) {
    // The old value is copied before setenv, which may make getenv's pointer invalid. An absent
    // value is kept apart from an empty one, so the destructor unsets the one and restores the
    // other.
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(SortByName, TakesTheUsersLocaleAsTheCLibraryDoes) {
  struct Case {
    const char* name;
    const char* lc_all;
    const char* lc_collate;
    const char* lang;
    bool japanese;  // kanji in the order of their readings ("漢字" before "日本")
  };
  const Case cases[] = {
      {"lang", nullptr, nullptr, "ja_JP.UTF-8", true},
      {"c_lang", nullptr, nullptr, "C", false},
      {"nothing_set", nullptr, nullptr, nullptr, false},
      {"lc_collate_over_lang", nullptr, "ja_JP.UTF-8", "C", true},
      {"lc_all_over_everything", "C", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
      {"empty_lc_all_is_unset", "", nullptr, "ja_JP.UTF-8", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must stand before SortByName and live until the end of the pass. The expected answers change
    // from case to case, so a locale remembered from the first call would fail.
    const LocaleEnvironment env(c.lc_all, c.lc_collate, c.lang);
    Names names = {u"日本", u"漢字"};
    SortByName(names);
    // By reading, かんじ comes before にほん; by code unit, 日 (U+65E5) comes before 漢 (U+6F22).
    EXPECT_EQ(names, c.japanese ? Names({u"漢字", u"日本"}) : Names({u"日本", u"漢字"}));
  }
}

}  // namespace
}  // namespace sorvel::platform
