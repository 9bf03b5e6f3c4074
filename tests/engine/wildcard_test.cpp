/*
 * Checks file name matching with '*' and '?'. Wildcard takes a list of patterns separated by
 * semicolons and matches when one of them fits the whole name, without regard to case;
 * WildcardMatch, called directly in the last test, takes a single pattern.
 */
#include "engine/wildcard.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

struct MatchCase {
  const char* name;
  std::u16string patterns;
  std::u16string file;
  bool matches;
};

TEST(Wildcard, Cases) {
  // Two rules go beyond plain globbing: a final ".*" also fits a name without an extension, so
  // "*.*" takes "Makefile" and "readme.*" takes "readme", and an empty pattern text accepts any
  // name. Empty parts between semicolons are skipped and do not count as such a text.
  const MatchCase cases[] = {
      {"all_files_with_extension", u"*.*", u"a.txt", true},
      {"all_files_without_extension", u"*.*", u"Makefile", true},
      {"all_files_hidden", u"*.*", u".bashrc", true},
      {"star_alone", u"*", u"x", true},
      {"extension", u"*.txt", u"notes.txt", true},
      {"extension_other_case", u"*.txt", u"NOTES.TXT", true},
      {"extension_no_match", u"*.txt", u"notes.txt.bak", false},
      {"question_one_char", u"file?.jpg", u"file1.jpg", true},
      {"question_not_zero_chars", u"file?.jpg", u"file.jpg", false},
      {"question_not_two_chars", u"file?.jpg", u"file12.jpg", false},
      {"list_second_matches", u"*.jpg;*.png", u"a.png", true},
      {"list_blanks_trimmed", u"*.jpg; *.png", u"a.png", true},
      {"list_none_matches", u"*.jpg;*.png", u"a.gif", false},
      {"list_empty_parts_ignored", u";;*.png;", u"a.png", true},
      {"empty_pattern_lists_all", u"", u"anything", true},
      {"name_dot_star_without_ext", u"readme.*", u"readme", true},
      {"name_dot_star_with_ext", u"readme.*", u"readme.md", true},
      {"name_dot_star_other_name", u"readme.*", u"readmes", false},
      {"exact_name", u"a.txt", u"a.txt", true},
      {"exact_name_is_whole", u"a.txt", u"ba.txt", false},
      {"star_in_middle", u"IMG_*_final.jpg", u"IMG_0001_final.jpg", true},
      {"japanese", u"写真*.jpg", u"写真01.jpg", true},
      {"japanese_no_match", u"写真*.jpg", u"画像01.jpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wildcard(c.patterns).Matches(c.file), c.matches);
  }
}

// Back-tracking over many stars must stay linear-ish; an exponential matcher would hang here.
TEST(Wildcard, ManyStarsOnLongNameFinish) {
  const std::u16string name(4000, u'a');
  // The name has no 'b', so the match can fail only after the stars have been tried; naive
  // recursion would try a vast number of splits.
  EXPECT_FALSE(WildcardMatch(u"*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(WildcardMatch(u"*a*a*a*a*a*a*a*a*a*a*a*a*", name));
}

}  // namespace
}  // namespace sorvel
