/*
 * MakeAddDirStr builds a piece of file name from the folders of a path, and these tests fix its
 * result for given inputs. Components are numbered from 0; the head count skips some at the front
 * and the foot count some at the end. Those left are joined with the separator up to a maximum
 * length, framed by the two added texts, and characters not allowed in a file name become "_".
 * Counts and limit arrive as text, so empty and non-numeric input is covered too.
 */
#include "engine/add_dir_str.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

struct Case {
  const char* name;
  std::u16string head, foot, max;
  std::u16string separator = u"-";
  std::u16string add_head = u"";
  std::u16string add_foot = u"";
  // Replacement rows, applied in order, each to the result of the one before: Photos becomes Pic,
  // then P.
  std::vector<FileChgPair> table = {};
  std::u16string expected;
};

// The worked examples hold for "\" paths on "\" and for the same paths written with "/".
class AddDirStrExamples : public testing::TestWithParam<std::pair<std::u16string, std::u16string>> {};

TEST_P(AddDirStrExamples, WorkedExamples) {
  const auto& [path, delimiter] = GetParam();
  // With a limit of 14, "Data-" and "Photos-" make 12 units and "Summer2003-" would make 23, so
  // joining stops. "X-" would fit exactly but is not tried, and the last separator is cut. With a
  // limit of 5, "Data-" just fits, so the separator counts towards the length.
  const Case cases[] = {
      {"head1", u"1", u"0", u"200", u"-", u"", u"", {}, u"Data-Photos-Summer2003-X"},
      {"head1_foot1", u"1", u"1", u"200", u"-", u"", u"", {}, u"Data-Photos-Summer2003"},
      {"head0", u"0", u"0", u"200", u"-", u"", u"", {}, delimiter == u"\\" ? u"C_-Data-Photos-Summer2003-X" : u"-Data-Photos-Summer2003-X"},
      {"max14_stop_mark_stays", u"1", u"0", u"14", u"-", u"", u"", {}, u"Data-Photos"},
      {"head_and_foot_text", u"1", u"0", u"200", u"-", u"from_", u"_", {}, u"from_Data-Photos-Summer2003-X_"},
      {"table_rows_chain", u"1", u"0", u"200", u"-", u"", u"", {{u"Photos", u"Pic"}, {u"Pic", u"P"}}, u"Data-P-Summer2003-X"},
      {"head_1_5_from_index_2", u"1.5", u"0", u"200", u"-", u"", u"", {}, u"Photos-Summer2003-X"},
      {"empty_separator_cuts_nothing", u"1", u"0", u"200", u"", u"", u"", {}, u"DataPhotosSummer2003X"},
      {"head_beyond_last", u"9", u"0", u"200", u"-", u"<", u">", {}, u"__"},
      {"foot_leaves_nothing", u"1", u"4", u"200", u"-", u"[", u"]", {}, u"[]"},
      {"not_a_number", u"1", u"x", u"200", u"-", u"h", u"f", {}, u"hf"},
      {"empty_box", u"", u"0", u"200", u"-", u"h", u"f", {}, u"hf"},
      {"max0", u"1", u"0", u"0", u"-", u"", u"", {}, u""},
      {"negative_foot", u"1", u"-2", u"200", u"-", u"", u"", {}, u"Data-Photos-Summer2003-X"},
      {"separator_ng_chars", u"1", u"0", u"200", u":", u"", u"", {}, u"Data_Photos_Summer2003_X"},
      {"exact_max_taken", u"1", u"0", u"5", u"-", u"", u"", {}, u"Data"},
      {"empty_after_deletes", u"1", u"0", u"200", u"-", u"", u"", {{u"a", u""}}, u"Dt-Photos-Summer2003-X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddDirInputs in;
    in.path = path;
    in.delimiter = delimiter;
    // The table counts its rows from 1.
    for (std::size_t i = 0; i < c.table.size(); ++i) in.table(static_cast<int>(i) + 1) = c.table[i];
    in.head_count = c.head;
    in.foot_count = c.foot;
    in.max_length = c.max;
    in.separator = c.separator;
    in.add_head = c.add_head;
    in.add_foot = c.add_foot;
    EXPECT_EQ(MakeAddDirStr(in), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, AddDirStrExamples,
                         testing::Values(std::pair{std::u16string(u"C:\\Data\\Photos\\Summer2003\\X"), std::u16string(u"\\")},
                                         std::pair{std::u16string(u"/Data/Photos/Summer2003/X"), std::u16string(u"/")}));

// The frame of "<" and ">" shows up as "_" at both ends of a result, which keeps an empty middle
// visible as "__".
AddDirInputs Inputs(std::u16string path, std::u16string delimiter, std::u16string head,
                    std::u16string foot) {
  AddDirInputs in;
  in.path = std::move(path);
  in.delimiter = std::move(delimiter);
  in.head_count = std::move(head);
  in.foot_count = std::move(foot);
  in.max_length = u"200";
  in.separator = u"-";
  in.add_head = u"<";
  in.add_foot = u">";
  return in;
}

TEST(MakeAddDirStr, EdgeCases) {
  // A drive root is one component; the frame's "<" and ">" come out as "_".
  EXPECT_EQ(MakeAddDirStr(Inputs(u"C:\\", u"\\", u"0", u"0")), u"_C__");
  EXPECT_EQ(MakeAddDirStr(Inputs(u"C:\\", u"\\", u"1", u"0")), u"__");
  // The empty component 0 of a UNC path, taken alone, leaves the separator standing.
  EXPECT_EQ(MakeAddDirStr(Inputs(u"\\\\server\\share", u"\\", u"0", u"3")), u"_-_");
  // The root of this platform is an empty component 0, left out by a head count of 1.
  EXPECT_EQ(MakeAddDirStr(Inputs(u"/home/u/Photos", u"/", u"1", u"0")), u"_home-u-Photos_");
  EXPECT_EQ(MakeAddDirStr(Inputs(u"/", u"/", u"0", u"0")), u"_-_");
  // A path without a delimiter takes no component.
  EXPECT_EQ(MakeAddDirStr(Inputs(u"", u"/", u"0", u"0")), u"__");
}

TEST(MakeAddDirStr, StopMarkIsNeverCleared) {
  AddDirInputs in = Inputs(u"/a/bbbbbbbbbb/c", u"/", u"1", u"0");
  in.add_head.clear();
  in.add_foot.clear();
  in.max_length = u"4";
  // "a-" takes 2 of 4 units and the long folder would take 11 more, which sets the mark.
  EXPECT_EQ(MakeAddDirStr(in), u"a");  // "c-" would fit after "a-" but the mark is set
}

TEST(MakeAddDirStr, JapaneseCountsUtf16Units) {
  AddDirInputs in = Inputs(u"/写真/夏", u"/", u"1", u"0");
  in.add_head.clear();
  in.add_foot.clear();
  in.max_length = u"3";
  // "写真-" is 3 units and just fits, though its UTF-8 form has 7 bytes; "夏-" would make 5.
  EXPECT_EQ(MakeAddDirStr(in), u"写真");
}

}  // namespace
}  // namespace sorvel
