/*
 * Checks how AddHistoryList puts a text at the front of a fixed-size list of recent entries, and
 * what it reports. A text already in some slot leaves the list as it is and gives false; a new one
 * takes slot 1, moves the others down by one and pushes the last one out. The tests compare the
 * whole list as well as the result, for lists of 32 and 256 slots and for one with an extra slot
 * 0.
 */
#include "engine/history.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvel {
namespace {

using Texts = std::vector<std::u16string>;

// The first slots of a 32-slot list; the rest empty.
SlotList<1, 32> List(const Texts& first_slots) {
  SlotList<1, 32> list;
  // Slots count from 1 while the vector counts from 0, hence the + 1.
  for (std::size_t i = 0; i < first_slots.size(); ++i) list(static_cast<int>(i) + 1) = first_slots[i];
  return list;
}

SlotList<1, 32> Full32() {
  SlotList<1, 32> list;
  // The character after "e" runs from 'A' for slot 1 to '`' for slot 32, so no two slots are
  // equal.
  for (int i = 1; i <= 32; ++i) list(i) = u"e" + std::u16string(1, static_cast<char16_t>(u'@' + i));
  return list;
}

struct HistoryCase {
  const char* name;
  SlotList<1, 32> list;
  std::u16string text;
  bool accepted;
  bool changed;
  SlotList<1, 32> expected;
};

TEST(AddHistoryList, Cases) {
  SlotList<1, 32> full_then_empty = Full32();
  // Runs from the end so that each entry is read before it is overwritten; the old slot 32 is
  // lost, as in a real insertion.
  for (int i = 32; i > 1; --i) full_then_empty(i) = full_then_empty(i - 1);
  full_then_empty(1) = u"";
  SlotList<1, 32> full_then_new = full_then_empty;
  full_then_new(1) = u"new";

  // An empty text follows the same rule as others: it is found if a slot is empty, and is inserted
  // only when the list is full. Gaps and duplicates already present are moved along, not repaired.
  const HistoryCase cases[] = {
      {"first_entry", List({}), u"-", true, true, List({u"-"})},
      {"second_entry_goes_first", List({u"-"}), u"_", true, true, List({u"_", u"-"})},
      {"known_entry_keeps_its_slot", List({u"_", u"-"}), u"-", true, false, List({u"_", u"-"})},
      {"case_sensitive", List({u"ABC"}), u"abc", true, true, List({u"abc", u"ABC"})},
      {"blanks_not_trimmed", List({u"a"}), u" a", true, true, List({u" a", u"a"})},
      {"not_accepted", List({u"a"}), u"b", false, false, List({u"a"})},
      {"empty_text_found_in_an_empty_slot", List({u"a"}), u"", true, false, List({u"a"})},
      {"empty_text_in_a_full_list", Full32(), u"", true, true, full_then_empty},
      {"33rd_entry_drops_the_oldest", Full32(), u"new", true, true, full_then_new},
      {"found_in_the_last_slot", Full32(), Full32()(32), true, false, Full32()},
      {"gap_moves_down_with_the_rest", List({u"", u"b", u""}), u"x", true, true,
       List({u"x", u"", u"b"})},
      {"duplicate_slots_from_file_stay", List({u"a", u"a"}), u"b", true, true,
       List({u"b", u"a", u"a"})},
      {"japanese", List({u"写真"}), u"写真", true, false, List({u"写真"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlotList<1, 32> list = c.list;
    EXPECT_EQ(AddHistoryList(list, c.text, c.accepted), c.changed);
    EXPECT_EQ(list, c.expected);
  }
}

TEST(AddHistoryList, The257thDestinationDropsTheFirst) {
  SlotList<1, 256> list;
  for (int i = 1; i <= 257; ++i) {
    ASSERT_TRUE(AddHistoryList(list, u"/d/" + std::u16string(1, static_cast<char16_t>(0x4E00 + i)), true));
  }
  EXPECT_EQ(list(1), u"/d/" + std::u16string(1, static_cast<char16_t>(0x4E00 + 257)));
  // After 257 insertions slot k holds entry 258 - k, so slot 256 holds the second and the first is
  // gone.
  EXPECT_EQ(list(256), u"/d/" + std::u16string(1, static_cast<char16_t>(0x4E00 + 2)));
}

TEST(AddHistoryList, PatternSlot0IsComparedButNeverMoved) {
  SlotList<0, 32> list;
  list(0) = u"*.*";
  EXPECT_FALSE(AddHistoryList(list, u"*.*", true));
  EXPECT_TRUE(list(1).empty());
  // The characters run from 'B' to 'b', which are two different entries because the comparison
  // minds case. The 33rd insertion pushes out the first one and leaves slot 0 alone.
  for (int i = 1; i <= 33; ++i) {
    EXPECT_TRUE(AddHistoryList(list, u"*." + std::u16string(1, static_cast<char16_t>(u'A' + i)), true));
  }
  EXPECT_EQ(list(0), u"*.*");
  EXPECT_EQ(list(1), u"*." + std::u16string(1, static_cast<char16_t>(u'A' + 33)));
  EXPECT_EQ(list(32), u"*." + std::u16string(1, static_cast<char16_t>(u'A' + 2)));
}

}  // namespace
}  // namespace sorvel
