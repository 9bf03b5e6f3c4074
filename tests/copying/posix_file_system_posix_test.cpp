/*
 * Runs the file system class on real temporary folders and checks its answers with std::filesystem
 * and plain system calls. One fixture looks at a folder with an entry of each kind; the other
 * copies from "src" to "out", so that leftovers show up in "out". A plain no comes back as false
 * or kNameTaken, while errors arrive as std::system_error with the errno value in its code.
 * PlanCopies opens a plan that is in force until EndPlan, and EndPlan also lifts a cancellation.
 */
#include "copying/posix_file_system.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <system_error>

#include "support/temp_folder.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

namespace fs = std::filesystem;
using sorvel::testing::NamesIn;
using sorvel::testing::PatternBytes;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;

// A folder holding one thing of every kind the tests look at.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(tmp_ / "file.txt", "text");
    WriteFile(tmp_ / ".hidden", "text");
    fs::create_directory(tmp_ / "dir");
    ASSERT_EQ(::mkfifo((tmp_ / "fifo").c_str(), 0600), 0);
    fs::create_symlink(tmp_ / "file.txt", tmp_ / "link_to_file");
    fs::create_symlink(tmp_ / "dir", tmp_ / "link_to_dir");
    // The target is never created, so following this link fails although the name itself is in
    // use.
    fs::create_symlink(tmp_ / "nowhere", tmp_ / "dangling");
    MakeSocket(tmp_ / "socket");
  }

  // Binding is what puts the socket's name into the folder. The descriptor stays in socket_ for
  // TearDown to close.
  void MakeSocket(const fs::path& path) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr starts zeroed and its last byte is left out of the copy, so the path ends in a NUL
    // whatever its length.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }

  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
  }

  // Gives the UTF-16 path that the class takes. A trailing separator in the name is kept, which
  // some cases depend on.
  std::u16string At(const std::string& name) { return U16(tmp_ / name); }

  TempFolder tmp_;
  PosixFileSystem fs_;
  // -1 means no socket was opened, so TearDown has nothing to close.
  int socket_ = -1;
};

struct TestCase {
  const char* name;
  std::string path;  ///< relative to the folder unless it begins with "/"
  bool expected;
};

TEST_F(FileSystemTest, FolderExists) {
  const TestCase cases[] = {
      {"root", "/", true},
      {"folder", "dir", true},
      {"trailing_separator", "dir/", true},
      {"link_to_folder", "link_to_dir", true},
      {"file", "file.txt", false},
      {"missing", "missing", false},
      {"dangling_link", "dangling", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Paths that begin with "/" are passed as they stand; the others are placed in the temporary
    // folder.
    EXPECT_EQ(fs_.FolderExists(c.path.starts_with('/') ? FromUtf8(c.path) : At(c.path)), c.expected);
  }
  // An empty path must not be taken for the current folder.
  EXPECT_FALSE(fs_.FolderExists(u""));
}

// Normal means a regular file, reached directly or through a link, whose name does not begin with
// a dot. Missing names and dangling links give false here, not an exception.
TEST_F(FileSystemTest, IsNormalFile) {
  const TestCase cases[] = {
      {"regular", "file.txt", true},
      {"link_to_file", "link_to_file", true},
      {"hidden", ".hidden", false},
      {"folder", "dir", false},
      {"fifo", "fifo", false},
      {"socket", "socket", false},
      {"device", "/dev/null", false},
      {"dangling_link", "dangling", false},
      {"missing", "missing", false},
      {"file_with_trailing_separator", "file.txt/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs_.IsNormalFile(c.path.starts_with('/') ? FromUtf8(c.path) : At(c.path)), c.expected);
  }
}

// The question is about the name itself, not about what a link leads to: "dangling" is taken
// although its target is missing, because no new file could be created under that name.
TEST_F(FileSystemTest, NameTakenByAnythingAtAll) {
  const TestCase cases[] = {
      {"file", "file.txt", true},   {"hidden", ".hidden", true}, {"folder", "dir", true},
      {"fifo", "fifo", true},       {"socket", "socket", true},  {"dangling_link", "dangling", true},
      {"missing", "missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs_.NameTaken(At(c.path)), c.expected);
  }
}

TEST_F(FileSystemTest, NameTakenFailsWhenItCannotTell) {
  try {
    // "file.txt" is a regular file, so nothing can be looked up beneath it. The system's ENOTDIR
    // is neither a yes nor a no for the name, and answering false would call it free.
    fs_.NameTaken(At("file.txt/child"));
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOTDIR);
  }
}

// A path holding U+0000 must never stand for the shorter path before that character.
TEST_F(FileSystemTest, PathHoldingNulNamesNothing) {
  // Cut at the NUL this would be the existing folder "dir", for which FolderExists would say true
  // and CreateFolder would succeed.
  const std::u16string dir = At("dir") + std::u16string(1, u'\0') + u"x";
  // Cut at the NUL this would be "file.txt", which is a normal file and a taken name.
  const std::u16string file = At("file.txt") + std::u16string(1, u'\0');
  EXPECT_FALSE(fs_.FolderExists(dir));
  EXPECT_FALSE(fs_.IsNormalFile(file));
  EXPECT_THROW(fs_.NameTaken(file), std::system_error);
  EXPECT_THROW(fs_.CreateFolder(dir), std::system_error);
  // Cut short, this destination would be "dir" and the result kNameTaken. The next call has the
  // NUL in the source instead; cut short, it would really make "copy", which the checks below rule
  // out.
  EXPECT_THROW(fs_.CopyNewFile(At("file.txt"), dir + u"/copy", {}), std::system_error);
  EXPECT_THROW(fs_.CopyNewFile(file, At("copy"), {}), std::system_error);
  EXPECT_FALSE(fs::exists(tmp_ / "copy"));
  EXPECT_TRUE(fs::is_empty(tmp_ / "dir"));
}

TEST_F(FileSystemTest, ListNamesGivesEveryNameOnce) {
  WriteFile(tmp_ / "写真[001].jpg", "text");
  // The byte 0xff never occurs in UTF-8. The name comes through the listing unchanged only if its
  // UTF-16 form keeps that byte and SystemBytes gives it back.
  WriteFile(tmp_ / "bad\xff[001].jpg", "a name that is not UTF-8");
  Names listed;
  EXPECT_TRUE(fs_.ListNames(U16(tmp_.path()), [&](std::u16string_view name) {
    listed.push_back(SystemBytes(name));
  }));
  // A folder is listed in no fixed order, so the names are sorted before they are compared.
  // Comparing whole lists also catches duplicates and the entries "." and "..".
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (Names{".hidden", "bad\xff[001].jpg", "dangling", "dir", "fifo", "file.txt", "link_to_dir",
                           "link_to_file", "socket", "写真[001].jpg"}));

  for (const char* path : {"missing", "file.txt"}) {
    SCOPED_TRACE(path);
    // A folder that cannot be listed must give false without a single call, so that a caller is
    // not left with part of a list.
    bool called = false;
    EXPECT_FALSE(fs_.ListNames(At(path), [&](std::u16string_view) { called = true; }));
    EXPECT_FALSE(called);
  }
}

// During a plan the folder's listing and the look-ups of single names share one reading of it,
// whichever comes first; a new plan reads it anew.
TEST_F(FileSystemTest, ListNamesDuringAPlanGivesWhatTheFolderHolds) {
  WriteFile(tmp_ / "bad\xff[001].jpg", "a name that is not UTF-8");
  const auto list = [&] {
    Names listed;
    EXPECT_TRUE(fs_.ListNames(U16(tmp_.path()), [&](std::u16string_view name) {
      listed.push_back(SystemBytes(name));
    }));
    std::sort(listed.begin(), listed.end());
    return listed;
  };
  const Names before = list();
  for (const bool looked_up_first : {false, true}) {
    SCOPED_TRACE(looked_up_first ? "looked up first" : "listed first");
    // The list of files to copy is empty: naming the folder is enough to start a plan for it.
    fs_.PlanCopies({}, U16(tmp_.path()));
    const auto look_up = [&] {
      // Asks for 300 free names and then for one that exists, so both answers are checked against
      // the plan's reading of the folder.
      for (int i = 0; i < 300; ++i) EXPECT_FALSE(fs_.NameTaken(At("free" + std::to_string(i))));
      EXPECT_TRUE(fs_.NameTaken(At("file.txt")));
    };
    // One round runs list, look up, list; the other runs look up, list, look up, list. Every
    // listing must equal the one taken before any plan, so look-ups may neither add names to the
    // shared reading nor remove any.
    if (looked_up_first) look_up();
    EXPECT_EQ(list(), before);
    look_up();
    EXPECT_EQ(list(), before);
    fs_.EndPlan();
  }
  // Created between two plans. A reading kept beyond EndPlan would miss this name in the listing
  // below.
  WriteFile(tmp_ / "added", "after the plans");
  fs_.PlanCopies({}, U16(tmp_.path()));
  EXPECT_TRUE(std::ranges::count(list(), "added"));
  fs_.EndPlan();
}

TEST_F(FileSystemTest, CreateFolderMakesOneLevel) {
  // The first call makes the folder. The later ones find one already there, also when it is named
  // with a trailing separator or through a link, and must return without an exception.
  fs_.CreateFolder(At("new"));
  EXPECT_TRUE(fs::is_directory(tmp_ / "new"));
  fs_.CreateFolder(At("new"));  // already there: success
  fs_.CreateFolder(At("dir/"));
  fs_.CreateFolder(At("link_to_dir"));

  struct Failing {
    const char* name;
    std::string path;
    int err;
  };
  // EEXIST is forgiven only where the name leads to a folder. A file does not, and neither does a
  // link whose target is missing.
  const Failing cases[] = {
      {"missing_parent", "missing/child", ENOENT},
      {"file_in_the_way", "file.txt", EEXIST},
      {"dangling_link_in_the_way", "dangling", EEXIST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      fs_.CreateFolder(At(c.path));
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), c.err);
      // The message must hold the path, so that whoever reads it can tell which folder could not
      // be made.
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
  // The failed call for "missing/child" must not have made the parent on the way.
  EXPECT_FALSE(fs::exists(tmp_ / "missing"));
}

class CopyNewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(tmp_ / "src");
    fs::create_directory(tmp_ / "out");
  }
  // An absolute source such as "/proc/version" is used as it stands, while a relative one is taken
  // from "src". The destination is always placed under "out".
  FileSystem::CopyResult Copy(const std::string& from, const std::string& to,
                              const CopyProgressFn& progress = {}) {
    return fs_.CopyNewFile(U16(from.starts_with('/') ? fs::path(from) : tmp_ / "src" / from),
                           U16(tmp_ / "out" / to), progress);
  }
  Names OutNames() { return NamesIn(tmp_ / "out"); }

  TempFolder tmp_;
  PosixFileSystem fs_;
};

TEST_F(CopyNewFileTest, CopiesContentModeAndTime) {
  // The size is 2,097,275 bytes, not a round number of blocks, so a copy that loses or pads its
  // last piece differs from the source.
  const std::string content = PatternBytes(2 * 1024 * 1024 + 123);
  const fs::path src = tmp_ / "src" / "a.bin";
  WriteFile(src, content);
  ASSERT_EQ(::chmod(src.c_str(), 04751), 0);
  // The first entry is the access time, the second the modification time. The nanoseconds show
  // whether the copy's time was cut to whole seconds.
  const timespec times[2] = {{1000000000, 0}, {1000000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);

  EXPECT_EQ(Copy("a.bin", "copy.bin"), FileSystem::CopyResult::kCopied);

  EXPECT_EQ(OutNames(), Names{"copy.bin"});  // no temporary file left beside it
  const fs::path copy = tmp_ / "out" / "copy.bin";
  EXPECT_EQ(ReadFile(copy), content);
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u) << "permission bits kept, set-user-id dropped";
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);

  // Bits that the process's file mode mask would take away are kept as well.
  const mode_t old_mask = ::umask(022);
  // Under the mask 022 a file created with mode 0666 gets 0644, so the copy reaches 0666 only if
  // its mode is set after it is created.
  ASSERT_EQ(::chmod(src.c_str(), 0666), 0);
  PosixFileSystem masked;
  EXPECT_EQ(masked.CopyNewFile(U16(src), U16(tmp_ / "out" / "open.bin"), {}), FileSystem::CopyResult::kCopied);
  ::umask(old_mask);
  ASSERT_EQ(::stat((tmp_ / "out" / "open.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
}

TEST_F(CopyNewFileTest, CopiesAcrossFileSystems) {
  // Between file systems the kernel declines in-kernel copies and the read/write loop takes over.
  struct stat shm {}, here {};
  // Equal st_dev values mean that both folders are on one file system, where this test would not
  // exercise what it is for.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(tmp_.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev) {
    GTEST_SKIP() << "no /dev/shm on another file system than the temporary folder";
  }
  std::string pattern = "/dev/shm/sorvel-test-XXXXXX";
  // mkstemp creates the file and writes its real name over the X's, so pattern is the path of the
  // source from here on.
  const int fd = ::mkstemp(pattern.data());
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string content = PatternBytes(3 * 1024 * 1024 + 5);
  WriteFile(pattern, content);
  // The result is kept and checked later, so that the source, which lies outside the temporary
  // folder, is removed first.
  const auto result = Copy(pattern, "across.bin");
  fs::remove(pattern);
  EXPECT_EQ(result, FileSystem::CopyResult::kCopied);
  EXPECT_EQ(ReadFile(tmp_ / "out" / "across.bin"), content);
}

TEST_F(CopyNewFileTest, EmptyFileAndLinkedSource) {
  WriteFile(tmp_ / "src" / "empty", "");
  WriteFile(tmp_ / "src" / "real", "through the link");
  fs::create_symlink(tmp_ / "src" / "real", tmp_ / "src" / "link");
  EXPECT_EQ(Copy("empty", "empty"), FileSystem::CopyResult::kCopied);
  EXPECT_EQ(Copy("link", "linked"), FileSystem::CopyResult::kCopied);
  EXPECT_EQ(ReadFile(tmp_ / "out" / "empty"), "");
  // The copy is a regular file with the target's content, not a second link to it.
  EXPECT_FALSE(fs::is_symlink(tmp_ / "out" / "linked"));
  EXPECT_EQ(ReadFile(tmp_ / "out" / "linked"), "through the link");
}

// Files that say they are empty but hold data, as /proc files do, are read to their end, also when
// they were planned to be copied ahead.
TEST_F(CopyNewFileTest, FilesReportedEmptyAreReadToTheirEnd) {
  for (const bool planned : {false, true}) {
    for (const char* source : {"/proc/version", "/proc/sys/kernel/ostype"}) {
      SCOPED_TRACE(std::string(source) + (planned ? ", planned" : ""));
      struct stat st {};
      ASSERT_EQ(::stat(source, &st), 0);
      // The test is of use only while the reported size is 0 and reading still gives data. A copy
      // that trusted the size would be empty.
      ASSERT_EQ(st.st_size, 0) << "the kernel no longer reports this file as empty";
      // Each round uses its own destination names, since a second copy to the same name would give
      // kNameTaken.
      const std::string copy = std::string(planned ? "planned-" : "") + fs::path(source).filename().string();
      if (planned) fs_.PlanCopies({U16(source)}, U16(tmp_ / "out"));
      EXPECT_EQ(Copy(source, copy), FileSystem::CopyResult::kCopied);
      // Also called in the rounds without a plan, where it has to be harmless.
      fs_.EndPlan();
      EXPECT_EQ(ReadFile(tmp_ / "out" / copy), ReadFile(source));
      EXPECT_FALSE(ReadFile(tmp_ / "out" / copy).empty());
    }
  }
}

TEST_F(CopyNewFileTest, NeverReplacesWhatStandsUnderTheName) {
  WriteFile(tmp_ / "src" / "a.txt", "new");
  WriteFile(tmp_ / "out" / "file", "old");
  fs::create_directory(tmp_ / "out" / "folder");
  // Creating a file through this link would make "would_be_created" and leave the link in place.
  // The last check of the test looks for that.
  fs::create_symlink(tmp_ / "out" / "would_be_created", tmp_ / "out" / "dangling");
  for (const char* name : {"file", "folder", "dangling"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Copy("a.txt", name), FileSystem::CopyResult::kNameTaken);
  }
  // Exactly the three names from before: a refused copy leaves no temporary file either.
  EXPECT_EQ(OutNames(), (Names{"dangling", "file", "folder"}));
  EXPECT_EQ(ReadFile(tmp_ / "out" / "file"), "old");
  EXPECT_TRUE(fs::is_empty(tmp_ / "out" / "folder"));
  EXPECT_FALSE(fs::exists(tmp_ / "out" / "would_be_created"));
}

TEST_F(CopyNewFileTest, KeepsHoles) {
  constexpr off_t kSize = off_t{16} << 20;
  const fs::path src = tmp_ / "src" / "sparse";
  const std::string block = PatternBytes(4096, 7);
  {
    const int fd = ::open(src.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Only 8 KiB of the 16 MiB are written, 4096 bytes at 1 MiB and 4096 at the very end (offset
    // 16,773,120). The file therefore has a hole at its start and another between the blocks.
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), 1 << 20), 4096);
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), kSize - 4096), 4096);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    ::close(fd);
  }
  struct stat src_st {};
  ASSERT_EQ(::stat(src.c_str(), &src_st), 0);
  // st_blocks counts units of 512 bytes, so a full 16 MiB takes 32,768 of them. A source that uses
  // that many has no holes to keep.
  if (src_st.st_blocks * 512 >= kSize) GTEST_SKIP() << "this file system does not keep holes";

  EXPECT_EQ(Copy("sparse", "sparse"), FileSystem::CopyResult::kCopied);

  const fs::path copy = tmp_ / "out" / "sparse";
  EXPECT_EQ(ReadFile(copy), ReadFile(src));
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
  // The allowance of 16 blocks is 8 KiB, for small differences in how space is given out. Filling
  // the holes would take thousands more.
  EXPECT_LE(st.st_blocks, src_st.st_blocks + 16) << "holes filled with zeros";
}

TEST_F(CopyNewFileTest, ReportsProgressInsideALargeFile) {
  const std::string content = PatternBytes(9 * 1024 * 1024);
  WriteFile(tmp_ / "src" / "big", content);
  std::vector<std::uint64_t> done;
  Copy("big", "big", [&](std::uint64_t d, std::uint64_t total) {
    EXPECT_EQ(total, content.size());
    done.push_back(d);
  });
  ASSERT_GE(done.size(), 2u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_LE(done.back(), content.size());
  // The first report must come within 4 MiB of the 9 MiB, and a second one must follow. The last
  // may fall short of the total, so nothing here waits for a report of the full size.
  EXPECT_LE(done.front(), std::uint64_t{4} << 20);
}

// Files with much data are copied on a helper thread in whole calls; the caller still reports.
TEST_F(CopyNewFileTest, ReportsProgressWhileAHelperCopiesAVeryLargeFile) {
  const std::string content = PatternBytes(64 * 1024 * 1024, 3);
  WriteFile(tmp_ / "src" / "huge", content);
  std::vector<std::uint64_t> done;
  Copy("huge", "huge", [&](std::uint64_t d, std::uint64_t total) {
    EXPECT_EQ(total, content.size());
    done.push_back(d);
  });
  EXPECT_EQ(ReadFile(tmp_ / "out" / "huge"), content);
  // The number of reports depends on how fast the helper is, so one is enough. They must still
  // never go backwards or pass the total.
  ASSERT_GE(done.size(), 1u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_LE(done.back(), content.size());
}

// A close of the window in mid-file cancels: the file in progress is dropped at once, whichever
// thread copies it, and nothing of it is left; the next run copies again.
TEST_F(CopyNewFileTest, CancelDropsTheFileInProgress) {
  const struct {
    const char* name;
    std::size_t size;
  } cases[] = {{"copied on the caller's thread", std::size_t{9} << 20},
               {"copied by the helper thread", std::size_t{256} << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(tmp_ / "src" / "big", PatternBytes(c.size, 5));
    std::uint64_t reported = 0;
    try {
      Copy("big", "big", [&](std::uint64_t done, std::uint64_t) {
        // Cancels from inside the first report, while the copy is under way. Later reports only
        // record how far it got, which must stay below the full size.
        if (reported == 0) fs_.Cancel();
        reported = done;
      });
      ADD_FAILURE() << "the copy ran to its end";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), ECANCELED) << e.what();
    }
    EXPECT_LT(reported, c.size);
    EXPECT_EQ(OutNames(), Names{});
    // The cancellation outlives the file it stopped: a new copy fails as well until EndPlan is
    // called, and after that the same source copies normally.
    EXPECT_THROW(Copy("big", "later"), std::system_error) << "cancelled until the run ends";
    fs_.EndPlan();
    EXPECT_EQ(Copy("big", "next"), FileSystem::CopyResult::kCopied);
    // The next case expects "out" to be empty and uses the name "next" again.
    fs::remove(tmp_ / "out" / "next");
  }
}

TEST_F(CopyNewFileTest, FailuresLeaveNothingBehind) {
  WriteFile(tmp_ / "src" / "a.txt", "a");
  fs::create_directory(tmp_ / "src" / "folder");
  ASSERT_EQ(::mkfifo((tmp_ / "src" / "fifo").c_str(), 0600), 0);
  struct Failing {
    const char* name;
    std::string from, to;
    int err;
  };
  // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so a copy
  // that did not turn such sources away would hang or run on. EINVAL stands for a source that
  // exists but is not a regular file.
  const Failing cases[] = {
      {"missing_source", "missing", "x", ENOENT},
      {"fifo_source_is_never_read", "fifo", "x", EINVAL},
      {"device_source", "/dev/zero", "x", EINVAL},
      {"folder_source", "folder", "x", EINVAL},
      {"missing_destination_folder", "a.txt", "missing/x", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Copy(c.from, c.to);
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), c.err) << e.what();
    }
    // Checked after each case, so a leftover is reported under the case that made it.
    EXPECT_EQ(OutNames(), Names{});
  }
}

}  // namespace
}  // namespace sorvel::platform
