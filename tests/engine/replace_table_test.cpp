/*
 * Checks the commands that edit a table of 32 numbered before/after pairs. RunEdit turns the text
 * of the number box into a pair number with ChosenPair and passes it, with the table, to the
 * command under test. A command gives either nothing, when it does not apply, or a new table and
 * the pair to choose next. Resulting tables are packed, so pairs in use stand at the front without
 * gaps; PackFileChg and FileChgRows are also checked on their own.
 */
#include "engine/replace_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace sorvel {
namespace {

using Pairs = std::map<int, FileChgPair>;

FileChgTable Table(const Pairs& pairs) {
  FileChgTable t;
  // Slots not named in the map keep their default, so an expected table also demands that those
  // slots are empty.
  for (const auto& [n, p] : pairs) t(n) = p;
  return t;
}

// Pairs 1..k named "b<n>" / "a<n>", so that a moved pair shows where it came from.
Pairs Numbered(int k) {
  Pairs p;
  for (int n = 1; n <= k; ++n) {
    const std::string d = std::to_string(n);
    // Decimal digits are plain ASCII, so widening them one by one gives valid UTF-16.
    const std::u16string number(d.begin(), d.end());
    p[n] = {u"b" + number, u"a" + number};
  }
  return p;
}

enum class Op { kChange, kAdd, kDelete, kUp, kDown };

struct EditCase {
  const char* name;
  Pairs table;
  Op op;
  std::u16string number_text;  // the hidden number box
  std::u16string before, after;
  std::optional<Pairs> expected;  // nothing: the command ends without any change
  // Pair to choose after the command; 0 means none.
  int choose = 0;
};

// The number is read for each command, but kAdd ignores it, since a new pair goes to the first
// free slot.
std::optional<FileChgEdit> RunEdit(const EditCase& c) {
  const FileChgTable t = Table(c.table);
  const std::optional<int> n = ChosenPair(c.number_text);
  switch (c.op) {
    case Op::kChange: return ChangeFileChg(t, n, c.before, c.after);
    case Op::kAdd: return AddFileChg(t, c.before, c.after);
    case Op::kDelete: return DeleteFileChg(t, n);
    case Op::kUp: return UpFileChg(t, n);
    case Op::kDown: return DownFileChg(t, n);
  }
  // Reached only if op holds a value outside the enumerators; the switch returns for each named
  // one.
  return std::nullopt;
}

TEST(FileChgEdit, Cases) {
  const Pairs five = Numbered(5);
  const Pairs full = Numbered(32);
  // Slots 1, 3 and 4 are empty, as a table read from a file may be; commands must cope with it
  // before any packing.
  const Pairs two_and_five = {{2, {u"x", u"y"}}, {5, {u"p", u"q"}}};
  // The chosen number follows the pair or the slot, but falls to 0 when that slot is empty after
  // packing. Changing pair 5 of the table with gaps moves it to slot 2, so slot 5 is empty and the
  // result is 0. Deleting 3 of 5 keeps 3, which now holds the former pair 4. Moving down the last
  // pair in use swaps it with an empty slot, and packing brings it straight back. A pair with one
  // empty side still counts as in use.
  const EditCase cases[] = {
      {"delete_3_of_5", five, Op::kDelete, u"3", u"", u"",
       Pairs{{1, five.at(1)}, {2, five.at(2)}, {3, five.at(4)}, {4, five.at(5)}}, 3},
      {"delete_last_in_use", Numbered(3), Op::kDelete, u"3", u"", u"", Numbered(2), 0},
      {"delete_only_pair", Numbered(1), Op::kDelete, u"1", u"", u"", Pairs{}, 0},
      {"up_on_4", five, Op::kUp, u"4", u"", u"",
       Pairs{{1, five.at(1)}, {2, five.at(2)}, {3, five.at(4)}, {4, five.at(3)}, {5, five.at(5)}}, 3},
      {"up_on_1", five, Op::kUp, u"1", u"", u"", std::nullopt},
      {"down_on_2", five, Op::kDown, u"2", u"", u"",
       Pairs{{1, five.at(1)}, {2, five.at(3)}, {3, five.at(2)}, {4, five.at(4)}, {5, five.at(5)}}, 3},
      {"down_on_last_in_use", five, Op::kDown, u"5", u"", u"", five, 0},
      {"down_on_32", full, Op::kDown, u"32", u"", u"", std::nullopt},
      {"add_to_full", full, Op::kAdd, u"", u"new", u"pair", full, 0},
      {"add_both_empty", Numbered(2), Op::kAdd, u"1", u"", u"", Numbered(2), 0},
      {"add_before_only", Numbered(2), Op::kAdd, u"", u"del", u"",
       Pairs{{1, Numbered(2).at(1)}, {2, Numbered(2).at(2)}, {3, {u"del", u""}}}, 3},
      {"add_fills_first_gap", two_and_five, Op::kAdd, u"", u"n", u"m",
       Pairs{{1, {u"n", u"m"}}, {2, {u"x", u"y"}}, {3, {u"p", u"q"}}}, 1},
      {"change_to_empty_acts_as_delete", five, Op::kChange, u"2", u"", u"",
       Pairs{{1, five.at(1)}, {2, five.at(3)}, {3, five.at(4)}, {4, five.at(5)}}, 2},
      {"change_keeps_after_only_pair", five, Op::kChange, u"2", u"", u"z",
       Pairs{{1, five.at(1)}, {2, {u"", u"z"}}, {3, five.at(3)}, {4, five.at(4)}, {5, five.at(5)}}, 2},
      {"change_pair_5_of_file_with_gaps", two_and_five, Op::kChange, u"5", u"n", u"m",
       Pairs{{1, {u"x", u"y"}}, {2, {u"n", u"m"}}}, 0},
      {"change_without_chosen_pair", five, Op::kChange, u"", u"n", u"m", std::nullopt},
      {"delete_without_chosen_pair", five, Op::kDelete, u"", u"", u"", std::nullopt},
      {"up_without_chosen_pair", five, Op::kUp, u"", u"", u"", std::nullopt},
      {"down_without_chosen_pair", five, Op::kDown, u"", u"", u"", std::nullopt},
      {"chosen_text_not_a_number", five, Op::kDelete, u"3a", u"", u"", std::nullopt},
      {"chosen_text_with_blanks", five, Op::kDelete, u" 5 ", u"", u"", Numbered(4), 0},
      // Numbers outside 1..32 never reach the table.
      {"change_pair_0", five, Op::kChange, u"0", u"n", u"m", std::nullopt},
      {"delete_pair_33", five, Op::kDelete, u"33", u"", u"", std::nullopt},
      {"up_on_33", full, Op::kUp, u"33", u"", u"", std::nullopt},
      {"down_on_0", five, Op::kDown, u"0", u"", u"", std::nullopt},
      {"down_on_negative", five, Op::kDown, u"-7", u"", u"", std::nullopt},
      {"up_on_huge", full, Op::kUp, u"1e300", u"", u"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<FileChgEdit> edit = RunEdit(c);
    // Must stop here on a mismatch, as the lines below dereference both optionals.
    ASSERT_EQ(edit.has_value(), c.expected.has_value());
    if (!edit) continue;
    EXPECT_EQ(edit->table, Table(*c.expected));
    EXPECT_EQ(edit->choose, c.choose);
  }
}

TEST(ChosenPair, ReadsAWholeNumber) {
  EXPECT_EQ(ChosenPair(u"7"), 7);
  EXPECT_EQ(ChosenPair(u"\t12 "), 12);
  // Fractions are rounded to the nearest whole number. A negative one is still returned, so the
  // range check is left to the commands.
  EXPECT_EQ(ChosenPair(u"2.6"), 3);
  EXPECT_EQ(ChosenPair(u"-3"), -3);
  EXPECT_EQ(ChosenPair(u""), std::nullopt);
  EXPECT_EQ(ChosenPair(u"seven"), std::nullopt);
}

TEST(PackFileChg, KeepsOrderAndEmptiesTheRest) {
  // A pair with text on one side only is kept; slots 3, 9 and 32 become 1, 2 and 3.
  const FileChgTable t = Table({{3, {u"a", u""}}, {9, {u"", u"b"}}, {32, {u"c", u"d"}}});
  EXPECT_EQ(PackFileChg(t), Table({{1, {u"a", u""}}, {2, {u"", u"b"}}, {3, {u"c", u"d"}}}));
  EXPECT_EQ(PackFileChg(FileChgTable{}), FileChgTable{});
}

TEST(FileChgRows, ListsPairsInUseWithTheirNumbers) {
  EXPECT_TRUE(FileChgRows(FileChgTable{}).empty());
  const FileChgTable t = Table({{2, {u"x", u"y"}}, {5, {u"", u"q"}}});
  // Rows keep the slot numbers 2 and 5 rather than being counted anew, so a row leads back to its
  // pair.
  EXPECT_EQ(FileChgRows(t),
            (std::vector<FileChgRow>{{2, u"x", u"y"}, {5, u"", u"q"}}));
}

}  // namespace
}  // namespace sorvel
