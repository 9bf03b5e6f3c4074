/*
 * Checks folder listing, file facts, existence tests and the drive table against a real temporary
 * folder and the C: drive. One table gives the files different attributes and compares size, marks
 * and plainness with what was set; the other tests cover the spelling of paths and the drives.
 * They rely on a fixed, writable C: drive with a windows folder and on nothing being found at
 * Q:\missing.
 */
#include "listing/file_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "listing/slow_mount.h"
#include "listing/volume_filter.h"
#include "support/temp_folder.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

using sorvel::testing::TempFolder;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::u16string>;

// ASSERT_TRUE leaves only this helper when it fails: the calling test is marked failed but runs
// on.
void SetAttributes(const std::filesystem::path& path, DWORD attributes) {
  ASSERT_TRUE(::SetFileAttributesW(path.wstring().c_str(), attributes)) << ::GetLastError();
}

Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileLookup, AttributesComeFromTheEntriesThemselves) {
  TempFolder folder;
  WriteFile(folder / "plain.txt", "12345");
  WriteFile(folder / "ro.txt", "x");
  WriteFile(folder / "hidden.txt", "x");
  WriteFile(folder / "system.txt", "x");
  WriteFile(folder / ".dot.txt", "x");
  std::filesystem::create_directory(folder / "sub");
  SetAttributes(folder / "plain.txt", FILE_ATTRIBUTE_ARCHIVE);
  SetAttributes(folder / "ro.txt", FILE_ATTRIBUTE_READONLY);
  SetAttributes(folder / "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(folder / "system.txt", FILE_ATTRIBUTE_SYSTEM);
  SetAttributes(folder / ".dot.txt", FILE_ATTRIBUTE_NORMAL);
  // A leading dot does not hide a file here, only the attribute does, and a system or read-only
  // file still counts as plain. So `plain` is false for hidden.txt and sub alone.
  const struct {
    const char* name;
    std::uint64_t size;
    bool read_only, hidden, system, directory, archive, plain;
  } cases[] = {
      {"plain.txt", 5, false, false, false, false, true, true},
      {"ro.txt", 1, true, false, false, false, false, true},
      {"hidden.txt", 1, false, true, false, false, false, false},
      {"system.txt", 1, false, false, true, false, false, true},
      {".dot.txt", 1, false, false, false, false, false, true},
      {"sub", 0, false, false, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileFacts facts = ReadFileFacts(U16(folder / c.name));
    EXPECT_EQ(facts.size, c.size);
    EXPECT_EQ(facts.attr.read_only, c.read_only);
    EXPECT_EQ(facts.attr.hidden, c.hidden);
    EXPECT_EQ(facts.attr.system, c.system);
    EXPECT_EQ(facts.attr.directory, c.directory);
    // Wine marks every file archive, so only a file that has the mark is checked.
    if (c.archive) {
      EXPECT_TRUE(facts.attr.archive);
    }
    EXPECT_EQ(IsPlainFile(U16(folder / c.name)), c.plain);
  }
  EXPECT_EQ(Sorted(ListFolder(U16(folder.path()), EntryKind::kFiles)),
            (Names{u".dot.txt", u"hidden.txt", u"plain.txt", u"ro.txt", u"system.txt"}));
  EXPECT_EQ(ListFolder(U16(folder.path()), EntryKind::kFolders), Names{u"sub"});
  EXPECT_TRUE(HoldsPlainFile(U16(folder.path())));
  EXPECT_FALSE(HoldsPlainFile(U16(folder / "sub")));
  // DeleteFileW refuses a file with the read-only mark, so the mark is taken off before the test
  // ends.
  SetAttributes(folder / "ro.txt", FILE_ATTRIBUTE_NORMAL);
}

TEST(FileLookup, PathsWithDriveLettersEitherSeparatorAndJapaneseNames) {
  TempFolder folder;
  WriteFile(folder / "写真.jpg", "x");
  const std::u16string base = U16(folder.path());
  std::u16string slashed = base + u"/写真.jpg";
  EXPECT_TRUE(PathExists(slashed));
  EXPECT_EQ(FoundFileName(slashed), u"写真.jpg");
  EXPECT_EQ(FoundFileName(base), u"") << "a folder is no file";
  EXPECT_FALSE(PathExists(base + u"\\missing"));
  // Windows has one error for a missing name and another for a missing parent folder; both must
  // come out as false.
  EXPECT_FALSE(PathExists(base + u"\\missing\\deeper"));
  // The length 3 is given because a string built from the bare literal would end at the U+0000 and
  // hold just "a".
  EXPECT_FALSE(PathExists(std::u16string(u"a\0b", 3)));
  EXPECT_TRUE(PathExists(u"C:\\"));
  EXPECT_NO_THROW(CheckIsFolder(u"C:\\"));
  EXPECT_NO_THROW(CheckIsFolder(u"c:/windows"));
  EXPECT_THROW(CheckIsFolder(slashed), std::system_error);
  EXPECT_THROW(ListFolder(base + u"\\missing", EntryKind::kFiles), std::system_error);
  const Names in_c = ListFolder(u"C:\\", EntryKind::kFolders);
  EXPECT_NE(std::find_if(in_c.begin(), in_c.end(), [](const std::u16string& n) {
              return n == u"windows" || n == u"Windows";
            }), in_c.end());
}

TEST(Drives, TheTableHoldsTheDrivesAndEachAnswers) {
  const std::vector<MountEntry> drives = ReadMountTable();
  const auto c = std::find_if(drives.begin(), drives.end(), [](const MountEntry& d) { return d.root == "C:\\"; });
  // Stops the test before `c` is used, since without a C: drive it would point past the last
  // entry.
  ASSERT_NE(c, drives.end());
  EXPECT_EQ(c->fs_type, "fixed");
  EXPECT_FALSE(c->read_only);
  EXPECT_TRUE(IsUserVolume(c->root, c->fs_type, c->read_only));
  EXPECT_FALSE(IsUserVolume("Q:\\", "none", false));
  for (const MountEntry& d : drives) EXPECT_EQ(d.root.size(), 3u) << d.root;
  EXPECT_EQ(AnswerWithin({"C:\\", "Q:\\missing\\"}, std::chrono::seconds(10)), (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace sorvel::platform
