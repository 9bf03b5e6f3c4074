/*
 * Checks folder listing, file facts and existence tests against a real folder under /tmp that each
 * test gets fresh and that is opened up and deleted afterwards. Hidden files, pipes, links, names
 * that are not UTF-8 and paths holding U+0000 are tried. Tests that need permission bits to count
 * start their own binary again as a child when run by root, and the parent passes or fails by the
 * child's exit status. Where the system cannot produce the condition, the test is skipped.
 */
#include "listing/file_lookup.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/utf.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sorvel_lookup_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    // The immutable flag goes first, because neither a mode change nor a delete works on a file
    // that has it.
    std::system(("chattr -R -i " + root_.string() + " 2>/dev/null").c_str());
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& e : fs::recursive_directory_iterator(root_, ec)) {
      // The iterator hands out a folder before going into it, so a folder closed by a test is
      // opened here in time for the walk to enter it and for remove_all to empty it.
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
  }
  std::u16string Make(const std::string& name, std::size_t bytes = 0) {
    std::ofstream(root_ / name) << std::string(bytes, 'x');
    return U(name);
  }
  std::u16string U(const std::string& name) const { return FromUtf8((root_ / name).string()); }

  fs::path root_;
};

enum class Rerun { kNotNeeded, kDone, kNoSetpriv };

// Root ignores permission bits; the case runs again in a child without the override capabilities.
Rerun RerunWithoutDacOverride(const char* test_name) {
  // The variable marks the child, so a child that still has user id 0 does not start another
  // child.
  if (geteuid() != 0 || std::getenv("SORVEL_NO_DAC") != nullptr) return Rerun::kNotNeeded;
  if (access("/usr/bin/setpriv", X_OK) != 0) return Rerun::kNoSetpriv;
  // getpid() is taken here in the parent, so the /proc path names this test binary and not the
  // shell or setpriv. The filter limits the child to one test, so the name passed in must match
  // the calling test exactly.
  const std::string cmd =
      "SORVEL_NO_DAC=1 /usr/bin/setpriv --bounding-set=-dac_override,-dac_read_search "
      "--inh-caps=-all /proc/" + std::to_string(getpid()) + "/exe --gtest_filter=" + test_name;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "failed without the override capabilities: " << cmd;
  return Rerun::kDone;
}

// Two branches leave the calling function, so this belongs straight in a test body. Code above it
// runs in the parent and again in the child; code below it runs in the parent only when no rerun
// was needed.
#define RUN_WITHOUT_DAC_OVERRIDE(name)                                                  \
  switch (RerunWithoutDacOverride(name)) {                                              \
    case Rerun::kDone: return;                                                          \
    case Rerun::kNoSetpriv: GTEST_SKIP() << "running as root and setpriv is missing: " \
                                            "permission bits cannot be made to count";  \
    case Rerun::kNotNeeded: break;                                                      \
  }

using Names = std::vector<std::u16string>;

TEST_F(TempFolder, ListFolderSplitsFilesAndFoldersHiddenAndSpecialIncluded) {
  Make("b.txt");
  Make(".hidden");
  fs::create_directory(root_ / "sub");
  fs::create_directory(root_ / ".git");
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink(root_ / "sub", root_ / "link_to_sub");
  fs::create_symlink(root_ / "b.txt", root_ / "link_to_b");
  auto files = ListFolder(FromUtf8(root_.string()), EntryKind::kFiles);
  auto folders = ListFolder(FromUtf8(root_.string()), EntryKind::kFolders);
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  // A link counts as what it points to, and what is not a folder, the pipe too, counts as a file.
  EXPECT_EQ(files, (Names{u".hidden", u"b.txt", u"link_to_b", u"pipe"}));
  EXPECT_EQ(folders, (Names{u".git", u"link_to_sub", u"sub"}));
}

TEST_F(TempFolder, ListFolderKeepsTheBytesOfNamesThatAreNotUtf8) {
  Make("ok.txt");
  Make("bad\xff.txt");
  auto files = ListFolder(FromUtf8(root_.string()), EntryKind::kFiles);
  std::sort(files.begin(), files.end());
  // Byte 0xFF cannot occur in UTF-8 and is carried as the lone surrogate U+DCFF, that is 0xDC00 +
  // 0xFF, from which SystemBytes has to get the byte back.
  EXPECT_EQ(files, (Names{u"bad\xDCFF.txt", u"ok.txt"}));
  EXPECT_EQ(SystemBytes(files[0]), "bad\xff.txt");
  EXPECT_TRUE(IsPlainFile(FromUtf8(root_.string()) + u"/" + files[0]));
}

TEST_F(TempFolder, ListFolderThrowsForMissingAndUnreadable) {
  EXPECT_THROW(ListFolder(U("missing"), EntryKind::kFiles), std::system_error);
  RUN_WITHOUT_DAC_OVERRIDE("TempFolder.ListFolderThrowsForMissingAndUnreadable");
  fs::create_directory(root_ / "closed");
  fs::permissions(root_ / "closed", fs::perms::none);
  if (access((root_ / "closed").c_str(), R_OK) == 0) GTEST_SKIP() << "permission bits do not stop this user";
  // The error value matters here, so the exception is caught by hand: EACCES tells a closed folder
  // from a missing one.
  try {
    ListFolder(U("closed"), EntryKind::kFiles);
    ADD_FAILURE() << "no failure";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EACCES);
  }
}

TEST_F(TempFolder, ReadFileFactsSizeAndAttributes) {
  const auto plain = Make("a.bin", 2048);
  const auto hidden = Make(".h");
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);
  fs::create_directory(root_ / "d");

  const auto a = ReadFileFacts(plain);
  EXPECT_EQ(a.size, 2048u);
  EXPECT_EQ(AttributeWords(a.attr), u" Normal ");
  EXPECT_EQ(AttributeWords(ReadFileFacts(hidden).attr), u" Hidden ");
  EXPECT_EQ(AttributeWords(ReadFileFacts(U("pipe")).attr), u" System ");
  EXPECT_EQ(AttributeWords(ReadFileFacts(U("d")).attr), u" Directory ");
  EXPECT_THROW(ReadFileFacts(U("missing")), std::system_error);
}

TEST_F(TempFolder, ReadOnlyMeansTheUserMayNotWrite) {
  const auto ro = Make("ro.txt", 10);
  fs::permissions(root_ / "ro.txt", fs::perms::owner_read | fs::perms::group_read);
  if (access((root_ / "ro.txt").c_str(), W_OK) == 0) {
    // Root writes through mode bits; an immutable file is read-only for root too.
    std::system(("chattr +i " + (root_ / "ro.txt").string() + " 2>/dev/null").c_str());
  }
  if (access((root_ / "ro.txt").c_str(), W_OK) == 0) GTEST_SKIP() << "cannot make a file read-only here";
  EXPECT_TRUE(ReadFileFacts(ro).attr.read_only);
  EXPECT_FALSE(ReadFileFacts(Make("rw.txt")).attr.read_only);
}

TEST_F(TempFolder, LookupsOfDoubleClickDropAndExistence) {
  const auto plain = Make("a.txt");
  const auto hidden = Make(".h");
  fs::create_directory(root_ / "d");
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink(root_ / "gone", root_ / "dangling");

  EXPECT_TRUE(IsPlainFile(plain));
  EXPECT_FALSE(IsPlainFile(hidden));
  EXPECT_FALSE(IsPlainFile(U("d")));
  EXPECT_FALSE(IsPlainFile(U("pipe")));
  EXPECT_FALSE(IsPlainFile(U("missing")));

  // Unlike IsPlainFile, this finds hidden files, pipes and links whose target is gone; a folder or
  // a missing path gives an empty name.
  EXPECT_EQ(FoundFileName(plain), u"a.txt");
  EXPECT_EQ(FoundFileName(hidden), u".h");
  EXPECT_EQ(FoundFileName(U("pipe")), u"pipe");
  EXPECT_EQ(FoundFileName(U("dangling")), u"dangling");
  EXPECT_EQ(FoundFileName(U("d")), u"");
  EXPECT_EQ(FoundFileName(U("missing")), u"");

  EXPECT_TRUE(PathExists(plain));
  EXPECT_TRUE(PathExists(U("d")));
  EXPECT_FALSE(PathExists(U("missing")));
  // a.txt is a file, so the system reports "not a directory" rather than "not found"; both must
  // mean false and not an exception.
  EXPECT_FALSE(PathExists(U("a.txt/under_a_file")));
  EXPECT_FALSE(PathExists(u""));

  EXPECT_TRUE(HoldsPlainFile(FromUtf8(root_.string())));
  fs::create_directory(root_ / "only_hidden");
  std::ofstream(root_ / "only_hidden" / ".x");
  EXPECT_FALSE(HoldsPlainFile(U("only_hidden")));
  EXPECT_FALSE(HoldsPlainFile(U("missing")));
}

// A system call stops at U+0000; a path holding one must not stand for the shorter path before it.
TEST_F(TempFolder, PathHoldingNulNamesNothing) {
  const auto plain = Make("a.txt");
  const std::u16string after_nul = plain + std::u16string(1, u'\0') + u"x";
  const std::u16string folder_nul = FromUtf8(root_.string()) + std::u16string(1, u'\0');
  EXPECT_FALSE(PathExists(after_nul));
  EXPECT_FALSE(IsPlainFile(after_nul));
  EXPECT_EQ(FoundFileName(after_nul), u"");
  EXPECT_FALSE(HoldsPlainFile(folder_nul));
  EXPECT_THROW(ReadFileFacts(after_nul), std::system_error);
  EXPECT_THROW(CheckIsFolder(folder_nul), std::system_error);
  EXPECT_THROW(ListFolder(folder_nul, EntryKind::kFiles), std::system_error);
}

TEST_F(TempFolder, ExistenceTestThatCannotExamineThrows) {
  RUN_WITHOUT_DAC_OVERRIDE("TempFolder.ExistenceTestThatCannotExamineThrows");
  fs::create_directory(root_ / "closed");
  // The file must be made before the folder is closed. Without search permission on the folder the
  // user cannot learn whether the file is there, so an exception is expected and not false.
  Make("closed/inside");
  fs::permissions(root_ / "closed", fs::perms::none);
  if (access((root_ / "closed").c_str(), X_OK) == 0) GTEST_SKIP() << "permission bits do not stop this user";
  EXPECT_THROW(PathExists(U("closed/inside")), std::system_error);
}

}  // namespace
}  // namespace sorvel::platform
