/*
 * Runs ListTree over real folders and compares the relative paths it returns, order included.
 * Build turns short text entries into a tree, the table rows share one parameterized test, and
 * tests of their own cover depth, permissions, mounts, odd names, a missing root and the pause
 * callback. The mount test works in a forked child and reports through its exit code. Results pass
 * through Utf8 so that they compare with plain strings.
 */
#include "listing/tree_listing.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/utf.h"
#include "listing/file_lookup.h"
#include "support/temp_folder.h"
#include "support/temp_folder_posix.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::U16;
using testing::WriteFile;

// Entries of a tree: "name/" a folder, "name->target" a symbolic link, anything else a file.
void Build(const fs::path& root, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    // The arrow is looked for first, so an entry holding one becomes a link whatever its last
    // character is.
    const auto arrow = e.find("->");
    if (arrow != std::string::npos) {
      fs::create_directories((root / e.substr(0, arrow)).parent_path());
      // The target is stored as written and need not exist. It is read from the link's own folder,
      // so "up/loop->.." leads back to the root and would make an endless walk if followed.
      fs::create_symlink(e.substr(arrow + 2), root / e.substr(0, arrow));
    } else if (e.ends_with('/')) {
      fs::create_directories(root / e);
    } else {
      // A file entry brings its parent folders along, so "x/y/a.jpg" needs no "x/" or "x/y/" entry
      // before it.
      fs::create_directories((root / e).parent_path());
      WriteFile(root / e, e);
    }
  }
}

std::vector<std::string> Utf8(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(ToUtf8(t));
  return out;
}

struct TreeCase {
  const char* name;
  std::vector<std::string> entries;
  const char16_t* pattern;
  // Compared as a whole vector, so the row fixes the order as well: a folder's own files first,
  // then its subfolders, with 2 before 10.
  std::vector<std::string> files;
};

const TreeCase kTreeCases[] = {
    {"same_names_in_subfolders",
     {"a.jpg", "x/a.jpg", "x/y/a.jpg", "y/a.jpg"},
     u"*.*",
     {"a.jpg", "x/a.jpg", "x/y/a.jpg", "y/a.jpg"}},
    {"own_files_first_then_folders_in_name_order",
     {"10/a", "2/a", "b", "a/z", "Z"},
     u"*.*",
     {"b", "Z", "2/a", "10/a", "a/z"}},
    {"link_to_a_folder_is_neither_followed_nor_listed",
     {"real/f.txt", "in->real", "up/loop->..", "f.txt"},
     u"*.*",
     {"f.txt", "real/f.txt"}},
    {"link_to_a_file_and_a_dangling_link_are_files",
     {"t.txt", "sub/l.txt->../t.txt", "sub/gone.txt->../nothing"},
     u"*.*",
     {"t.txt", "sub/gone.txt", "sub/l.txt"}},
    {"hidden_folder_not_entered_hidden_file_listed",
     {".git/config", ".hidden.jpg", "s/.h/x.jpg", "s/.dot.jpg", "s/v.jpg"},
     u"*.*",
     {".hidden.jpg", "s/.dot.jpg", "s/v.jpg"}},
    {"pattern_picks_files_not_folders",
     {"a.jpg", "b.txt", "pics.txt/c.jpg", "pics.txt/d.txt", "e/f.JPG"},
     u"*.jpg",
     {"a.jpg", "e/f.JPG", "pics.txt/c.jpg"}},
    {"several_patterns",
     {"a.jpg", "b.png", "c.txt", "d/e.png"},
     u"*.jpg;*.png",
     {"a.jpg", "b.png", "d/e.png"}},
    {"empty_folders_give_nothing", {"e/", "e/f/", "g/"}, u"*.*", {}},
    {"japanese_names",
     {"写真/夏.jpg", "写真/2003/海.jpg"},
     u"*.*",
     {"写真/夏.jpg", "写真/2003/海.jpg"}},
};

class TreeListingTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TreeListingTest, ListsTheTree) {
  const TreeCase& c = GetParam();
  TempFolder root;
  Build(root.path(), c.entries);
  const TreeListing listing = ListTree(U16(root.path()), Wildcard(c.pattern));
  EXPECT_EQ(Utf8(listing.files), c.files);
  // An entry left out on purpose, such as a link to a folder or a hidden folder, must not be
  // reported as unread.
  EXPECT_TRUE(listing.unread_folders.empty());
  EXPECT_TRUE(listing.complete);
}

// The row's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must not occur twice.
INSTANTIATE_TEST_SUITE_P(Trees, TreeListingTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& row) { return std::string(row.param.name); });

TEST(TreeListing, DeepTreeNeedsNoStack) {
  TempFolder root;
  fs::path deep = root.path();
  std::string rel;
  // Each level adds "d/", so after 300 levels rel is 600 characters long and the one file expected
  // is rel followed by bottom.txt.
  for (int level = 0; level < 300; ++level) {
    deep /= "d";
    rel += "d/";
  }
  fs::create_directories(deep);
  WriteFile(deep / "bottom.txt", "x");
  const TreeListing listing = ListTree(U16(root.path()), Wildcard(u"*.*"));
  EXPECT_EQ(Utf8(listing.files), std::vector<std::string>{rel + "bottom.txt"});
}

TEST(TreeListing, UnreadableSubfolderIsNamedAndTheRestListed) {
  // Mode 0 does not stop a process that may override file permissions, as root normally may;
  // locked would then be read like any other folder and the test would prove nothing.
  SORVEL_WITHOUT_DAC_OVERRIDE();
  TempFolder root;
  Build(root.path(), {"a.txt", "locked/b.txt", "open/c.txt"});
  ::chmod((root / "locked").c_str(), 0);
  const TreeListing listing = ListTree(U16(root.path()), Wildcard(u"*.*"));
  EXPECT_EQ(Utf8(listing.files), (std::vector<std::string>{"a.txt", "open/c.txt"}));
  // The folder is named relative to the root, in the same form as the files.
  EXPECT_EQ(Utf8(listing.unread_folders), std::vector<std::string>{"locked"});
}

// A card (a tmpfs) and the process table mounted inside the tree, in a mount namespace of a
// child of its own: the card is entered only when asked, the process table never.
TEST(TreeListing, OtherMountsAreEnteredOnlyWhenAsked) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  TempFolder root;
  Build(root.path(), {"a.txt", "card/", "proc/", "sub/b.txt"});
  // The mounts are made in a child because a mount namespace ends with its last process: nothing
  // has to be unmounted, and the test process keeps its own view.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Mounts are made private before anything is mounted. In a new namespace they can still be
    // shared with the old one, and proc and the tmpfs would then show up outside the child as
    // well.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", (root / "proc").c_str(), "proc", 0, nullptr) != 0 ||
        ::mount("tmpfs", (root / "card").c_str(), "tmpfs", 0, "size=64k") != 0) {
      // 77 lies outside the values 0 to 7 that the checks can give, so the parent can tell "could
      // not mount" from a failed check. _Exit runs no destructors, which leaves the temporary
      // folder to the parent.
      std::_Exit(77);
    }
    WriteFile(root / "card" / "c.txt", "c");
    const bool own = Utf8(ListTree(U16(root.path()), Wildcard(u"*.*")).files) ==
                     std::vector<std::string>{"a.txt", "sub/b.txt"};
    // The expected list has nothing from proc although Mounts::kAll is asked for: the process
    // table stays out even then.
    const bool all = Utf8(ListTree(U16(root.path()), Wildcard(u"*.*"), {}, 0, Mounts::kAll).files) ==
                     std::vector<std::string>{"a.txt", "card/c.txt", "sub/b.txt"};
    // The card as the root: its own files are listed, whatever lies above it.
    const bool card = Utf8(ListTree(U16(root / "card"), Wildcard(u"*.*")).files) == std::vector<std::string>{"c.txt"};
    // Each failed check sets a bit of its own: if only the first one holds, the code is 2 | 4 = 6.
    // The parent takes the bits apart again below.
    std::_Exit((own ? 0 : 1) | (all ? 0 : 2) | (card ? 0 : 4));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An exit code exists only if the child ended by itself; a child killed by a signal must fail
  // here before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the listing entered another mount unasked";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "asked to, the listing did not enter the card, or entered the process table";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "the card's own listing is wrong";
}

// A name from an old archive in Latin-1 is listed with its bytes kept, in a folder of such a name.
TEST(TreeListing, NamesThatAreNotUtf8KeepTheirBytes) {
  TempFolder root;
  // The byte E9 at the end of a name is no complete UTF-8 sequence, so a plain conversion to
  // UTF-16 could not bring it back.
  const std::string folder = "caf\xE9";
  const std::string file = "na\xEFve.txt";
  fs::create_directory(root / folder);
  WriteFile(root / folder / file, "x");
  const TreeListing listing = ListTree(U16(root.path()), Wildcard(u"*.txt"));
  ASSERT_EQ(listing.files.size(), 1u);
  // The way back from the engine's text must give the very bytes the file was made with, for the
  // folder and for the file.
  EXPECT_EQ(SystemBytes(listing.files[0]), folder + "/" + file);
  // The listed text must also serve to find the file again, not only to show its name.
  EXPECT_TRUE(IsPlainFile(U16(root.path()) + u"/" + listing.files[0]));
}

TEST(TreeListing, MissingRootThrows) {
  TempFolder root;
  EXPECT_THROW(ListTree(U16(root / "gone"), Wildcard(u"*.*")), std::system_error);
}

TEST(TreeListing, PauseRunsAndCanEndTheWalk) {
  TempFolder root;
  std::vector<std::string> entries;
  // Spreads fifty files over five folders, ten in each: 17 becomes "f2/17". The walk thus has to
  // pause across folder borders too.
  for (int i = 0; i < 50; ++i) entries.push_back("f" + std::to_string(i % 5) + "/" + std::to_string(i));
  Build(root.path(), entries);
  int pauses = 0;
  // The callback counts and answers true, which lets the walk go on; the last argument sets how
  // often it is called.
  const TreeListing whole = ListTree(U16(root.path()), Wildcard(u"*.*"), [&] { return ++pauses > 0; }, 4);
  EXPECT_EQ(whole.files.size(), 50u);
  // A lower bound: 50 / 4 is 12 in whole numbers, and further pauses are allowed.
  EXPECT_GE(pauses, 50 / 4);
  // A callback that answers false at once ends the walk early. The listing is still returned
  // rather than thrown away, but it is marked as not complete.
  const TreeListing cut = ListTree(U16(root.path()), Wildcard(u"*.*"), [] { return false; }, 4);
  EXPECT_FALSE(cut.complete);
  EXPECT_LT(cut.files.size(), 50u);
}

}  // namespace
}  // namespace sorvel::platform
