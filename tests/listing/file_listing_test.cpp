/*
 * Builds small real folders on disk and checks which file names a listing shows, and in what
 * order. The table rows run through one parameterised test that first reads the folder and then
 * applies the pattern, while the tree tests take both steps in one call. A reading that is stopped
 * must report itself incomplete with no names, and a missing folder must throw.
 */
#include "listing/file_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/utf.h"
#include "support/temp_folder.h"
#include "system/path.h"

namespace sorvel::platform {
namespace {

using sorvel::testing::TempFolder;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;

Names Utf8(const PackedNames& names) {
  Names out;
  for (std::size_t i = 0; i < names.size(); ++i) out.push_back(ToUtf8(std::u16string(names.Name(i))));
  return out;
}

// A folder of `existing` entries; a name ending in "/" is a folder.
void MakeEntries(const TempFolder& folder, const Names& existing) {
  for (const std::string& name : existing) {
    if (name.ends_with('/')) {
      std::filesystem::create_directories(folder / name);
    } else {
      std::filesystem::create_directories((folder / name).parent_path());
      WriteFile(folder / name, "x");
    }
  }
}

struct ShownCase {
  const char* name;
  Names existing;
  const char* pattern;
  Names shown;
};

const ShownCase kShownCases[] = {
    {"all_files_hidden_and_without_dot_too", {"b.txt", ".hidden", "README", "sub/"}, "*.*",
     {".hidden", "b.txt", "README"}},
    {"folders_are_never_shown", {"a.jpg/", "b.jpg"}, "*.jpg", {"b.jpg"}},
    {"several_patterns", {"a.jpg", "b.png", "c.gif"}, "*.png;*.jpg", {"a.jpg", "b.png"}},
    {"question_mark_is_one_character", {"a.txt", "ab.txt", ".txt"}, "?.txt", {"a.txt"}},
    {"letters_match_in_either_case", {"A.JPG", "b.jpg", "c.jpeg"}, "*.jpg", {"A.JPG", "b.jpg"}},
    {"digits_by_their_value", {"img10.jpg", "img2.jpg", "img1.jpg"}, "*.*",
     {"img1.jpg", "img2.jpg", "img10.jpg"}},
    {"nothing_matches", {"a.txt"}, "*.jpg", {}},
    {"empty_folder", {}, "*.*", {}},
};

class ShownFiles : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownFiles, OfARealFolder) {
  const ShownCase& c = GetParam();
  TempFolder folder;
  MakeEntries(folder, c.existing);
  int pauses = 0;
  const PackedNames listed = ReadFolderFiles(U16(folder.path()), [&] { ++pauses; }, 1);
  EXPECT_EQ(Utf8(ShownFileNames(FromUtf8(c.pattern), listed)), c.shown);
  // With 1 as the last argument above, at least one pause is expected for every entry made,
  // folders included, so four for the first row.
  EXPECT_GE(pauses, static_cast<int>(c.existing.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownFiles, ::testing::ValuesIn(kShownCases),
                         [](const ::testing::TestParamInfo<ShownCase>& row) { return std::string(row.param.name); });

TEST(ShownTree, FilesBelowByTheirPathsEachFolderFirst) {
  TempFolder folder;
  MakeEntries(folder, {"b.jpg", "a.txt", "2003/a.jpg", "2003/summer/a.jpg", "10/a.jpg", "9/a.jpg"});
  const ShownTree tree = ReadShownTree(U16(folder.path()), u"*.jpg");
  EXPECT_TRUE(tree.complete);
  // Folders are joined by the system's separator.
  Names expected{"b.jpg", "9/a.jpg", "10/a.jpg", "2003/a.jpg", "2003/summer/a.jpg"};
  const std::string separator = ToUtf8(PathSeparator());
  for (std::string& name : expected) {
    // The search goes on behind the separator just put in, so the loop ends even where that
    // separator is "/" itself. In "2003/summer/a.jpg" it then stops at 4, goes on from 5 and stops
    // at 11.
    for (std::size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + separator.size())) {
      name.replace(at, 1, separator);
    }
  }
  EXPECT_EQ(Utf8(tree.names), expected);
  EXPECT_TRUE(tree.unread_folders.empty());
}

TEST(ShownTree, AReadingStoppedEarlyShowsNothing) {
  TempFolder folder;
  MakeEntries(folder, {"a.jpg", "b.jpg", "sub/c.jpg"});
  // The pattern fits all three files, so an empty result can come only from the callback's false.
  const ShownTree tree = ReadShownTree(U16(folder.path()), u"*.*", [] { return false; }, 1);
  EXPECT_FALSE(tree.complete);
  EXPECT_EQ(tree.names.size(), 0u);
}

TEST(ShownFilesOfAFolder, AMissingFolderThrows) {
  TempFolder folder;
  EXPECT_THROW(ReadFolderFiles(U16(folder / "missing")), std::system_error);
  EXPECT_THROW(ReadShownTree(U16(folder / "missing"), u"*.*"), std::system_error);
}

}  // namespace
}  // namespace sorvel::platform
