/*
 * Exercises the Windows file system layer on real files: copying to a new name, cancelling,
 * verifying, stamping, listing, and examining sources and folders. The fixture gives a seven-byte
 * source, an out folder and a Win32FileSystem, and tests then judge results by return value, by
 * Windows error code or by the exact list of names left in out, which also shows up forgotten
 * temporary files. Some state lives in the Win32FileSystem between calls, such as a cancel that
 * holds until EndPlan and the stamp of a committed copy. Tests that set the read-only attribute on
 * files that stay take it off again, since Windows does not delete such files.
 */
#include "copying/file_system_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "copying/copy_stamp_win32.h"
#include "system/files.h"
#include "support/temp_folder.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;
using platform::Win32FileSystem;
using sorvel::testing::NamesIn;
using sorvel::testing::PatternBytes;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;
using Result = FileSystem::CopyResult;

std::u16string Text(const fs::path& path) { return path.u16string(); }

DWORD AttributesOf(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

// The file must exist: for a missing path AttributesOf returns INVALID_FILE_ATTRIBUTES, which has
// every bit set. A failed ASSERT leaves only this helper, and the calling test goes on.
void AddAttributes(const fs::path& path, DWORD attributes) {
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), AttributesOf(path) | attributes));
}

FILETIME LastWriteOf(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. After
  // a failure the caller gets a zero time.
  EXPECT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  return data.ftLastWriteTime;
}

// Removes a folder deeper than MAX_PATH, which std::filesystem does not reach here.
void RemoveTree(const std::wstring& folder) {
  // Works from the leaves up, since RemoveDirectoryW takes only empty folders. The search handle
  // is closed before the folder itself is removed. The caller passes a path already made fit for
  // its length.
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following "." would enter the same folder again without end, and ".." would climb out of
      // the tree.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(path);
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folder.c_str());
}

// The Windows error code a call failed with, or 0 when it did not throw.
template <class Call>
int Win32CodeOf(Call call) {
  // Only std::system_error is turned into a code; other exceptions pass through and fail the test.
  // As 0 is no error code, a call that should fail but does not shows up in the comparison.
  try {
    call();
  } catch (const std::system_error& error) {
    // Error categories are compared by address, so this proves the code is a Windows one and not
    // an equal number from another category.
    EXPECT_EQ(&error.code().category(), &platform::Win32Category()) << error.what();
    return error.code().value();
  }
  return 0;
}

// Google Test builds a new fixture for each test, so a cancel or an earlier copy does not carry
// over from one test to the next.
class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(out_);
    WriteFile(src_, "content");
  }

  // Must stay ahead of src_ and out_, whose initialisers use it, as members are built in the order
  // they are declared. Destruction runs backwards, so fs_ is gone before the folder object.
  TempFolder tmp_;
  fs::path src_ = tmp_ / "a.txt";
  fs::path out_ = tmp_ / "out";
  Win32FileSystem fs_;
};

// Eight threads, each with its own Win32FileSystem, copy to one name. Exactly one may get kCopied
// and seven must be told the name is taken; the losers may leave no temporary file beside the
// winner's copy.
TEST_F(Win32FileSystemTest, CopiesRacingForOneNameHaveOneWinnerAndLeaveNothingElse) {
  constexpr int kRacers = 8;
  std::atomic<int> ready{0};
  std::atomic<int> copied{0};
  std::atomic<int> taken{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i) {
    racers.emplace_back([&] {
      Win32FileSystem own;
      // The threads wait here for one another, so the copies start as close together as possible
      // instead of one after the other as the threads are created.
      ready.fetch_add(1);
      while (ready.load() < kRacers) std::this_thread::yield();
      const Result result = own.CopyNewFile(Text(src_), Text(out_ / "race.txt"), {});
      (result == Result::kCopied ? copied : taken).fetch_add(1);
      own.Flush();
    });
  }
  // The threads use locals of this test by reference, so they must be joined before the counters
  // are read or go out of scope.
  for (std::thread& racer : racers) racer.join();
  EXPECT_EQ(copied.load(), 1);
  EXPECT_EQ(taken.load(), kRacers - 1);
  EXPECT_EQ(NamesIn(out_), Names{"race.txt"});
  EXPECT_EQ(ReadFile(out_ / "race.txt"), "content");
}

TEST_F(Win32FileSystemTest, SourceOpenForWritingElsewhereIsInUseAndNothingIsLeft) {
  // The writer shares both reading and writing, so it does not keep readers out. The sharing
  // violation therefore comes from how the copy opens its source: it refuses a file that may
  // change under it.
  const platform::Handle writer(::CreateFileW(src_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer.Valid());
  EXPECT_EQ(Win32CodeOf([&] { fs_.CopyNewFile(Text(src_), Text(out_ / "a.txt"), {}); }), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(NamesIn(out_).empty());
}

TEST_F(Win32FileSystemTest, CopyKeepsTheReadOnlyAttributeAndTheTimesAndIsNewForBackup) {
  FILETIME written{};
  // Lies years in the past, so a copy stamped with the present time would be noticed.
  written.dwHighDateTime = 0x01C00000;  // 1998
  {
    const platform::Handle file(::CreateFileW(src_.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The null arguments leave the creation and access times alone; only the last write time is
    // set.
    ASSERT_TRUE(::SetFileTime(file.Get(), nullptr, nullptr, &written));
  }
  // This replaces the whole attribute set, so the source has no archive bit. The one expected on
  // the copy must come from the copying itself.
  ASSERT_TRUE(::SetFileAttributesW(src_.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(fs_.CopyNewFile(Text(src_), Text(out_ / "a.txt"), {}), Result::kCopied);
  fs_.Flush();
  const DWORD attributes = AttributesOf(out_ / "a.txt");
  // The hidden bit is in the mask but not in the expected value, so a copy left hidden fails here.
  // Other bits are ignored.
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  const FILETIME copied = LastWriteOf(out_ / "a.txt");
  EXPECT_EQ(::CompareFileTime(&written, &copied), 0);
  EXPECT_EQ(ReadFile(out_ / "a.txt"), "content");
  ::SetFileAttributesW(src_.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesW((out_ / "a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The refusal must come as kNameTaken, not as an access error from the read-only target, and must
// leave no trace: no stamp for the name, no extra file, and the content and attribute as before.
TEST_F(Win32FileSystemTest, ReadOnlyFileUnderTheNameIsNeitherReplacedNorJoinedByATemporaryFile) {
  WriteFile(out_ / "a.txt", "existing");
  AddAttributes(out_ / "a.txt", FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(::SetFileAttributesW(src_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(fs_.CopyNewFile(Text(src_), Text(out_ / "a.txt"), {}), Result::kNameTaken);
  EXPECT_EQ(fs_.CommittedStamp(Text(out_ / "a.txt")), std::nullopt);
  EXPECT_EQ(NamesIn(out_), Names{"a.txt"});
  EXPECT_EQ(ReadFile(out_ / "a.txt"), "existing");
  EXPECT_NE(AttributesOf(out_ / "a.txt") & FILE_ATTRIBUTE_READONLY, 0u);
  ::SetFileAttributesW(src_.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesW((out_ / "a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32FileSystemTest, TemporaryFilesOfEndedProcessesAreSweptBeforeTheFirstCopy) {
  // ".sorvel-MACHINE-PID-START-RANDOM.tmp": this process's, one whose process is gone, and one of
  // an earlier process given this process's number.
  const std::string running = platform::TempFileName("sorvel");
  // The prefix ".sorvel" has seven characters and its hyphen is at index 7, so searching from 8
  // finds the hyphen after MACHINE, and the PID begins one further.
  const std::size_t pid_at = running.find('-', 8) + 1;
  const std::size_t start_at = running.find('-', pid_at) + 1;
  // The number fits in the 32 bits of a process id but belongs to no running process. The tail
  // starts at start_at - 1 to bring its hyphen along.
  const std::string ended = running.substr(0, pid_at) + "4000000000" + running.substr(start_at - 1);
  // Keeps this process's PID and changes only START, so the number alone would make the file look
  // as if its owner were still running.
  const std::string reused = running.substr(0, start_at) + "1" + running.substr(running.find('-', start_at));
  for (const std::string& name : {running, ended, reused, std::string("notes.tmp")}) WriteFile(out_ / name, "left");
  // Being hidden and read-only must not save a left file from the sweep.
  AddAttributes(out_ / ended, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(platform::IsLeftTempFile(ended, "sorvel")) << "this machine's own names can be judged";
  ASSERT_EQ(fs_.CopyNewFile(Text(src_), Text(out_ / "a.txt"), {}), Result::kCopied);
  fs_.Flush();
  // Only the two files without a living owner go. This process's own file stays, and so does
  // notes.tmp, whose name does not follow the pattern.
  Names expected{"a.txt", "notes.tmp", running};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(out_), expected);
}

// The bytes done come every 4 MiB of a file, as the POSIX copy gives them; a smaller file gives
// none, so that a run of small files does not turn the window's event loop for each one.
TEST_F(Win32FileSystemTest, CopyReportsItsBytesEveryFourMiB) {
  constexpr std::uint64_t kMiB = 1 << 20;
  const struct {
    const char* name;
    std::uint64_t size;
    std::vector<std::uint64_t> reports;
  } cases[] = {
      {"small", 10, {}},
      {"under_one_step", 3 * kMiB, {}},
      {"whole_steps", 12 * kMiB, {4 * kMiB, 8 * kMiB, 12 * kMiB}},
      {"between_steps", 9 * kMiB + 5, {4 * kMiB, 8 * kMiB}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = tmp_ / c.name;
    WriteFile(source, PatternBytes(static_cast<std::size_t>(c.size)));
    std::vector<std::uint64_t> reports;
    const CopyProgressFn note = [&](std::uint64_t done, std::uint64_t total) {
      EXPECT_EQ(total, c.size);
      reports.push_back(done);
    };
    ASSERT_EQ(fs_.CopyNewFile(Text(source), Text(out_ / c.name), note), Result::kCopied);
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(fs::file_size(out_ / c.name), c.size);
  }
}

// The cancel is given from inside the progress call, in the middle of the file. The copy then
// fails with ERROR_OPERATION_ABORTED and leaves nothing, and the next copy is refused the same
// way. Only EndPlan makes the same object copy again.
TEST_F(Win32FileSystemTest, CancelDropsTheFileInHandAndRefusesCopiesUntilThePlanEnds) {
  WriteFile(src_, PatternBytes(9 << 20));
  bool cancelled = false;
  const CopyProgressFn cancel_midway = [&](std::uint64_t done, std::uint64_t) {
    // With reports every 4 MiB the first one already passes this limit, so 5 of the 9 MiB are
    // still to come when the cancel arrives.
    if (done >= (1u << 20) && !cancelled) {
      fs_.Cancel();
      cancelled = true;
    }
  };
  EXPECT_EQ(Win32CodeOf([&] { fs_.CopyNewFile(Text(src_), Text(out_ / "a.txt"), cancel_midway); }),
            ERROR_OPERATION_ABORTED);
  EXPECT_EQ(Win32CodeOf([&] { fs_.CopyNewFile(Text(src_), Text(out_ / "b.txt"), {}); }), ERROR_OPERATION_ABORTED);
  EXPECT_TRUE(NamesIn(out_).empty());
  fs_.EndPlan();
  EXPECT_EQ(fs_.CopyNewFile(Text(src_), Text(out_ / "a.txt"), {}), Result::kCopied);
  // EXPECT_TRUE keeps 9 MiB of content out of the message when the comparison fails.
  EXPECT_TRUE(ReadFile(out_ / "a.txt") == ReadFile(src_));
}

TEST_F(Win32FileSystemTest, CheckReadsTheCommittedCopyAndRemovesOneThatDiffers) {
  WriteFile(src_, PatternBytes((1 << 20) + 4097));
  ASSERT_EQ(fs_.CopyNewFile(Text(src_), Text(out_ / "a.txt"), {}), Result::kCopied);
  std::uint64_t last_done = 0;
  std::uint64_t last_total = 0;
  EXPECT_TRUE(fs_.VerifyCopy(Text(src_), Text(out_ / "a.txt"), [&](std::uint64_t done, std::uint64_t total) {
    last_done = done;
    last_total = total;
  }));
  // Both the source and the copy are read, so the total is twice the size: 2 * 1052673 = 2105346
  // bytes.
  EXPECT_EQ(last_total, 2 * fs::file_size(src_));
  EXPECT_EQ(last_done, last_total);

  // The length equals the source's, so only reading the bytes can tell the two apart. This file
  // was not made by CopyNewFile and is still deleted, read-only or not: VerifyCopy may only be
  // given a path whose file can be lost.
  WriteFile(out_ / "other.txt", PatternBytes((1 << 20) + 4097, 2));
  AddAttributes(out_ / "other.txt", FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(fs_.VerifyCopy(Text(src_), Text(out_ / "other.txt"), {}));
  EXPECT_EQ(NamesIn(out_), Names{"a.txt"});
}

TEST_F(Win32FileSystemTest, StampIsOfTheCommittedFileWhateverStandsUnderItsNameLater) {
  ASSERT_EQ(fs_.CopyNewFile(Text(src_), Text(out_ / "a.txt"), {}), Result::kCopied);
  const std::optional<CopyStamp> stamp = fs_.CommittedStamp(Text(out_ / "a.txt"));
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->size, 7u);
  EXPECT_EQ(fs_.CommittedStamp(Text(out_ / "b.txt")), std::nullopt);
  const std::optional<platform::StampAt> now = platform::StampOfPath(Text(out_ / "a.txt"));
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(now->regular);
  EXPECT_EQ(now->stamp, *stamp);

  fs_.Flush();
  // Renaming keeps the first file in existence, so its file number stays in use and the new a.txt
  // must get another. Size and content are the same again, which leaves the number to tell them
  // apart.
  fs::rename(out_ / "a.txt", out_ / "kept.txt");
  WriteFile(out_ / "a.txt", "content");
  const std::optional<platform::StampAt> replaced = platform::StampOfPath(Text(out_ / "a.txt"));
  ASSERT_TRUE(replaced.has_value());
  EXPECT_NE(replaced->stamp.inode, stamp->inode);
  EXPECT_EQ(replaced->stamp.device, stamp->device);
  EXPECT_FALSE(platform::StampOfPath(Text(out_ / "b.txt")).has_value());
  // A folder does give a stamp, but not as a regular file; only a missing path gives none.
  EXPECT_FALSE(platform::StampOfPath(Text(out_))->regular);
}

// A leading dot means nothing here and read-only does not matter, while the hidden and the system
// attribute both give kHidden. A missing file and a missing parent folder are different errors in
// Windows, but both must come out as kMissing.
TEST_F(Win32FileSystemTest, SourcesAreToldByTheirAttributesNotByTheirNames) {
  WriteFile(tmp_ / ".dotted", "x");
  WriteFile(tmp_ / "hidden.txt", "x");
  WriteFile(tmp_ / "system.txt", "x");
  WriteFile(tmp_ / "readonly.txt", "x");
  AddAttributes(tmp_ / "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  AddAttributes(tmp_ / "system.txt", FILE_ATTRIBUTE_SYSTEM);
  AddAttributes(tmp_ / "readonly.txt", FILE_ATTRIBUTE_READONLY);
  const struct {
    const char* name;
    SourceKind kind;
  } cases[] = {
      {"a.txt", SourceKind::kNormal},         {".dotted", SourceKind::kNormal},
      {"readonly.txt", SourceKind::kNormal},  {"hidden.txt", SourceKind::kHidden},
      {"system.txt", SourceKind::kHidden},    {"out", SourceKind::kNotRegular},
      {"gone.txt", SourceKind::kMissing},     {"gone\\a.txt", SourceKind::kMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs_.ExamineSource(Text(tmp_ / c.name)), c.kind);
  }
  ::SetFileAttributesW((tmp_ / "readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32FileSystemTest, NamesAndLongPathsInUtf16) {
  EXPECT_EQ(fs_.NameLimit(Text(out_)), 255u);
  // Counted in UTF-16 units: two for the first two characters, two for the surrogate pair of
  // U+2000B and four for ".jpg", 8 in all.
  EXPECT_EQ(fs_.NameLength(Text(out_), u"写真\U0002000B.jpg"), 8u);
  // Deeper than MAX_PATH, with names in Japanese, and a folder written with "/" and "..".
  fs::path deep = out_;
  while (deep.native().size() < 300) deep /= u"フォルダ名の長い写真集";
  fs::create_directories(deep);
  // Goes up from the deepest folder and down into it again, so it names the same folder as deep.
  // The checks below look for the file under the plain path.
  const std::u16string target = Text(deep) + u"/../" + deep.filename().u16string() + u"/夏の写真.txt";
  ASSERT_EQ(fs_.CopyNewFile(Text(src_), target, {}), Result::kCopied);
  EXPECT_TRUE(fs_.NameTaken(Text(deep / u"夏の写真.txt")));
  EXPECT_FALSE(fs_.NameTaken(Text(deep / u"冬の写真.txt")));
  std::vector<std::u16string> listed;
  EXPECT_TRUE(fs_.ListNames(Text(deep), [&](std::u16string_view name) { listed.emplace_back(name); }));
  // The exact list also shows that "." and "..", which Windows returns in a search, are not passed
  // on.
  EXPECT_EQ(listed, std::vector<std::u16string>{u"夏の写真.txt"});
  EXPECT_FALSE(fs_.ListNames(Text(tmp_ / "gone"), [](std::u16string_view) {}));
  fs_.Flush();
  // Starts at the topmost long-named folder below out_, so the whole chain goes before the fixture
  // clears up.
  RemoveTree(platform::LongPath(Text(out_ / u"フォルダ名の長い写真集")));
}

TEST_F(Win32FileSystemTest, ContentProbeTellsRegularFilesAndTheirBytes) {
  WriteFile(tmp_ / "same.txt", "content");
  // The same seven bytes in length as the source, so a hash is needed to tell it apart.
  WriteFile(tmp_ / "other.txt", "CONTENT");
  ContentProbe& probe = fs_.Contents();
  EXPECT_EQ(probe.RegularFileSize(Text(src_), Links::kRefuse), 7u);
  EXPECT_EQ(probe.RegularFileSize(Text(src_), Links::kFollow), 7u);
  EXPECT_EQ(probe.RegularFileSize(Text(out_), Links::kFollow), std::nullopt);
  EXPECT_EQ(probe.RegularFileSize(Text(tmp_ / "gone.txt"), Links::kFollow), std::nullopt);
  const std::optional<ContentHash> hash = probe.HashOf(Text(src_), Links::kFollow, {});
  // Two empty optionals compare equal, so without this check the comparison with same.txt could
  // pass with no hash at all.
  ASSERT_TRUE(hash.has_value());
  EXPECT_EQ(probe.HashOf(Text(tmp_ / "same.txt"), Links::kRefuse, {}), hash);
  EXPECT_NE(probe.HashOf(Text(tmp_ / "other.txt"), Links::kRefuse, {}), hash);
  EXPECT_EQ(probe.HashOf(Text(tmp_ / "gone.txt"), Links::kFollow, {}), std::nullopt);
}

// With kFollow a link answers as its target does, in size and in hash; with kRefuse it counts as
// no regular file and gives nothing. ExamineSource follows the link too.
TEST_F(Win32FileSystemTest, ContentProbeFollowsLinksOnlyForSources) {
  const fs::path link = tmp_ / "link.txt";
  // Wine answers that it made the link and makes none.
  if (!::CreateSymbolicLinkW(link.c_str(), src_.c_str(), 0) || AttributesOf(link) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "this system makes no file links";
  }
  ContentProbe& probe = fs_.Contents();
  EXPECT_EQ(probe.RegularFileSize(Text(link), Links::kFollow), 7u);
  EXPECT_EQ(probe.RegularFileSize(Text(link), Links::kRefuse), std::nullopt);
  EXPECT_EQ(probe.HashOf(Text(link), Links::kFollow, {}), probe.HashOf(Text(src_), Links::kFollow, {}));
  EXPECT_EQ(probe.HashOf(Text(link), Links::kRefuse, {}), std::nullopt);
  EXPECT_EQ(fs_.ExamineSource(Text(link)), SourceKind::kNormal);
}

// An existing folder counts as success, but a file under that name is an error. Only the last part
// of a path is created: with the parent "no" missing, the call fails with ERROR_PATH_NOT_FOUND and
// does not make both.
TEST_F(Win32FileSystemTest, FolderCreationTakesAnExistingFolderButNoFile) {
  EXPECT_NO_THROW(fs_.CreateFolder(Text(out_)));
  EXPECT_NO_THROW(fs_.CreateFolder(Text(tmp_ / "new")));
  EXPECT_TRUE(fs_.FolderExists(Text(tmp_ / "new")));
  EXPECT_TRUE(fs_.FolderExists(Text(tmp_ / "new") + u"\\"));
  EXPECT_EQ(Win32CodeOf([&] { fs_.CreateFolder(Text(src_)); }), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Win32CodeOf([&] { fs_.CreateFolder(Text(tmp_ / "no" / "new")); }), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(fs_.FolderExists(Text(src_)));
}

}  // namespace
}  // namespace sorvel
