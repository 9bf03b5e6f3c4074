/*
 * Covers what differs for ListTree on Windows: a folder is hidden by its attribute and not by a
 * leading dot, and the relative paths are joined with backslashes. Links to folders, a missing
 * root and a pause that ends the walk are tried here as well, on real temporary folders.
 */
#include "listing/tree_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/utf.h"
#include "support/temp_folder.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

using sorvel::testing::TempFolder;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::u16string>;

TEST(TreeListing, HiddenByAttributeNotEnteredAndPathsJoinedWithBackslashes) {
  TempFolder folder;
  for (const char* file : {"b.jpg", "a.txt", "2003\\a.jpg", "2003\\夏\\a.jpg", ".git\\a.jpg", "secret\\a.jpg",
                           "10\\a.jpg", "9\\a.jpg", "hidden.jpg"}) {
    std::filesystem::create_directories((folder / file).parent_path());
    WriteFile(folder / file, "x");
  }
  // Both a folder and a file get the attribute, because they are treated differently: the folder
  // is not entered, the file is still listed.
  ASSERT_TRUE(::SetFileAttributesW((folder / "secret").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesW((folder / "hidden.jpg").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
  const TreeListing tree = ListTree(U16(folder.path()), Wildcard(u"*.jpg"));
  EXPECT_TRUE(tree.complete);
  // The root's own files come first, then the folders with digits compared by value, so 9 precedes
  // 10 and 10 precedes 2003. The folder .git is entered, as its dot means nothing here.
  EXPECT_EQ(tree.files, (Names{u"b.jpg", u"hidden.jpg", u".git\\a.jpg", u"9\\a.jpg", u"10\\a.jpg", u"2003\\a.jpg",
                               u"2003\\夏\\a.jpg"}));
  EXPECT_TRUE(tree.unread_folders.empty());
}

TEST(TreeListing, LinksToFoldersAreNeitherFollowedNorListed) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "real");
  WriteFile(folder / "real\\a.jpg", "x");
  std::error_code made;
  std::filesystem::create_directory_symlink(folder / "real", folder / "link", made);
  // Windows may refuse folder links to an ordinary user, which says nothing about the listing.
  if (made) GTEST_SKIP() << "no folder links here: " << made.message();
  const TreeListing tree = ListTree(U16(folder.path()), Wildcard(u"*.*"));
  EXPECT_EQ(tree.files, (Names{u"real\\a.jpg"}));
}

TEST(TreeListing, MissingRootThrowsAndPauseCanEndTheWalk) {
  TempFolder folder;
  EXPECT_THROW(ListTree(U16(folder / "missing"), Wildcard(u"*.*")), std::system_error);
  for (int i = 0; i < 5; ++i) WriteFile(folder / ("f" + std::to_string(i)), "x");
  int pauses = 0;
  // Answers true twice and false the third time. Exactly three calls show that the walk does not
  // ask again after a refusal.
  const TreeListing stopped = ListTree(U16(folder.path()), Wildcard(u"*.*"), [&] { return ++pauses < 3; }, 1);
  EXPECT_FALSE(stopped.complete);
  EXPECT_EQ(pauses, 3);
}

}  // namespace
}  // namespace sorvel::platform
