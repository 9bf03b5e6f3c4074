/*
 * Makes real copies in a temporary folder, undoes them from their logs and checks which copies go,
 * which are kept and which are refused. The usual path is Capture for the sources, LoggedRunOf for
 * the run and its log, then ReadRunLog, PlanUndo and Undo. Between those steps the tests change
 * the disk, the log or the process's limits, so the result shows what the undo relies on. The
 * later fixture repeats this on mounted ext4 and exFAT images, where inode numbers behave
 * differently.
 */
#include "records/undo.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "copying/copy_stamp.h"
#include "support/run_log_fixture.h"
#include "system/system_path.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;
using platform::LoggedRun;
using platform::ReadRunLog;
using sorvel::testing::NamesIn;
using sorvel::testing::ReadFile;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;

// The stamp fields of a file line, as the log writes them, for lines a test makes up.
std::string StampFields(const fs::path& path) {
  const platform::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const CopyStamp stamp = platform::StampOfDescriptor(fd.Get(), path.string());
  std::string fields = ",\"size\":" + std::to_string(stamp.size) + ",\"mtime_ns\":" + std::to_string(stamp.mtime_ns) +
                       ",\"ctime_ns\":" + std::to_string(stamp.ctime_ns) + ",\"device\":" + std::to_string(stamp.device) +
                       ",\"inode\":" + std::to_string(stamp.inode);
  // A stamp may have no birth time, and then the field is left out instead of being written as
  // zero, which would read as a real time.
  if (stamp.btime_ns) fields += ",\"btime_ns\":" + std::to_string(*stamp.btime_ns);
  return fields;
}

// The target goes in unescaped, so it must hold no quote, backslash or control character. The
// stamp is either empty or begins with its own comma, as StampFields returns it.
std::string FileLine(const std::string& target, const std::string& stamp) {
  return "{\"type\":\"file\",\"slot\":9,\"result\":\"copied\",\"number\":0,\"source\":\"/x\",\"target\":\"" + target +
         "\"" + stamp + "}\n";
}

// Append mode leaves the run's own lines in front, and the stream closes on return, so the text is
// in the file before the log is read.
void Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << text;
}

// The order of the names is kept and the tests compare whole vectors, so names must be given in
// the order in which the undo reports them.
std::vector<std::u16string> Paths(const fs::path& folder, const Names& names) {
  std::vector<std::u16string> paths;
  for (const auto& name : names) paths.push_back(U16(folder / name));
  return paths;
}

class UndoTest : public sorvel::testing::RunLogTest {
 protected:
  // Reads, plans and undoes in one go. A test that looks at the run, or changes something between
  // the plan and the undo, calls the three steps itself.
  platform::UndoResult UndoOf(const std::string& log) {
    const LoggedRun run = ReadRunLog(log);
    return platform::Undo(run, platform::PlanUndo(run));
  }
};

TEST_F(UndoTest, NothingOutsideTheRunsFoldersIsTouched) {
  fs::create_directory(out_);
  const fs::path docs = tmp_ / "docs";
  fs::create_directories(docs / "empty");
  WriteFile(docs / "notes.txt", "the user's notes");
  Capture({"a.txt"});
  const std::string log = LoggedRunOf();
  // Lines naming what the run never made, each with the identity of what stands there now.
  const std::string notes_stamp = StampFields(docs / "notes.txt");
  // The stamp matches the file that stands there, so a check of identity alone would let this line
  // through; the refusal has to come from where the path leads.
  Append(log, FileLine((docs / "notes.txt").string(), notes_stamp));
  // As text this path begins with the destination, yet the ".." leads out of it, so comparing
  // prefixes would accept it.
  Append(log, FileLine(out_.string() + "/../docs/notes.txt", notes_stamp));
  // With the trailing slash the target is the destination folder itself, not a file inside it.
  Append(log, FileLine(out_.string() + "/", StampFields(out_)));
  // An empty folder is one that a plain rmdir can remove, so its survival shows that the undo
  // turned the line down.
  Append(log, "{\"type\":\"folder\",\"path\":\"" + (docs / "empty").string() + "\"}\n");

  const platform::UndoResult done = UndoOf(log);

  EXPECT_EQ(done.removed, Paths(out_, {"p_a.txt"}));
  EXPECT_EQ(done.refused.size(), 3u) << "each line that leads elsewhere is named";
  EXPECT_EQ(ReadFile(docs / "notes.txt"), "the user's notes");
  EXPECT_TRUE(fs::is_directory(docs / "empty"));
  // The test made out_ before the run, so it is not the run's to remove, even though the undo
  // leaves it empty.
  EXPECT_TRUE(done.folders_removed.empty());
  EXPECT_TRUE(fs::is_directory(out_));
}

TEST_F(UndoTest, ALogWithARelativeDestinationTouchesNothing) {
  fs::create_directory(out_);
  Capture({"a.txt"});
  const std::string log = LoggedRunOf();
  // An older log, with its destination as it was typed: where it lies depends on the working folder.
  std::string bytes = ReadFile(log);
  const std::string absolute = "\"destination\":\"" + out_.string() + "\"";
  // If the log did not spell the destination this way, find would give npos and replace would
  // throw, so the test cannot go on with an unchanged log.
  bytes.replace(bytes.find(absolute), absolute.size(), "\"destination\":\"out\"");
  WriteFile(log, bytes);
  const platform::UndoResult done = UndoOf(log);
  EXPECT_TRUE(done.removed.empty());
  // Only the destination was rewritten. The file's own line still has its full path, and the
  // refusal names the copy by it.
  EXPECT_EQ(done.refused, Paths(out_, {"p_a.txt"}));
  EXPECT_EQ(NamesIn(out_), Names{"p_a.txt"});
}

TEST_F(UndoTest, ARunGivenRelativeFoldersIsUndoneFromAnyWorkingFolder) {
  fs::create_directory(out_);
  Capture({"a.txt"});
  // The working folder belongs to the whole process, so it is remembered here and put back before
  // the checks.
  const fs::path started_in = fs::current_path();
  fs::current_path(tmp_.path());
  request_.source_folder = u"src";
  request_.destination = u"out";
  const std::string log = LoggedRunOf();
  // Elsewhere, an unrelated "out" of the same shape waits to be mistaken for the run's.
  const fs::path elsewhere = tmp_ / "elsewhere";
  fs::create_directories(elsewhere / "out");
  WriteFile(elsewhere / "out" / "p_a.txt", "content of a.txt");
  fs::current_path(elsewhere);
  const LoggedRun run = ReadRunLog(log);
  const platform::UndoResult done = platform::Undo(run, platform::PlanUndo(run));
  fs::current_path(started_in);

  // The request said just "out" and the log is read from another folder, so this path can only be
  // right if the run made it absolute before logging it.
  EXPECT_EQ(run.destination, U16(out_));
  EXPECT_EQ(done.removed, Paths(out_, {"p_a.txt"}));
  EXPECT_EQ(NamesIn(elsewhere / "out"), Names{"p_a.txt"});
}

TEST_F(UndoTest, ACopyThatIsNotTheRunsOwnAnyMoreIsKeptAndNamed) {
  // Each action leaves a file named p_a.txt that is no longer the copy the first run logged, and
  // the undo of that first log must keep it in every case.
  const struct {
    const char* name;
    // Gets the path of the first run's log, which only the case that undoes that run needs.
    std::function<void(const std::string& log)> after;  ///< done after the run
  } cases[] = {
      {"deleted_then_copied_again_by_a_later_run",
       [this](const std::string&) {
         fs::remove(out_ / "p_a.txt");
         // ext4 hands the freed inode out again at once: the later copy usually gets it.
         LoggedRunOf();
       }},
      {"undone_then_copied_again_by_a_later_run",
       [this](const std::string& log) {
         // The first log is then undone a second time by the loop below, when a later run's copy
         // stands under the same name.
         UndoOf(log);
         LoggedRunOf();
       }},
      {"edited_in_place_keeping_size_and_time",
       [this](const std::string&) {
         const fs::path copy = out_ / "p_a.txt";
         // The times are taken before the edit, because writing moves the modification time.
         struct stat before {};
         ASSERT_EQ(::stat(copy.c_str(), &before), 0);
         {
           // Opening for both reading and writing keeps the rest of the file, where writing alone
           // would empty it. The inner block closes the stream, so the byte is written before the
           // times are set back.
           std::fstream edit(copy, std::ios::in | std::ios::out | std::ios::binary);
           edit.seekp(0);
           edit << "C";  // "content of a.txt" becomes "Content of a.txt"
         }
         // Size, access time and modification time now read as before. The change time still
         // moves, since setting the times updates it, and the content differs by one byte.
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
       }},
  };
  Capture({"a.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty destination, so nothing left by the case before can stand in
    // for the first run's copy.
    fs::remove_all(out_);
    fs::create_directory(out_);
    const std::string first = LoggedRunOf();
    c.after(first);
    // Read before the undo, so the last check proves that the very content found here is still
    // there.
    const std::string later = ReadFile(out_ / "p_a.txt");

    const LoggedRun run = ReadRunLog(first);
    const platform::UndoResult done = platform::Undo(run, platform::PlanUndo(run));

    EXPECT_TRUE(done.removed.empty());
    EXPECT_EQ(done.kept, Paths(out_, {"p_a.txt"}));
    EXPECT_EQ(ReadFile(out_ / "p_a.txt"), later);
  }
}

TEST_F(UndoTest, WhatWasRemovedIsToldWhenTheLogCannotBeMarked) {
  fs::create_directory(out_);
  Capture({"a.txt", "b.txt"});
  const std::string log = LoggedRunOf();
  const LoggedRun run = ReadRunLog(log);
  const platform::UndoPlan plan = platform::PlanUndo(run);
  // A full disk for the log alone: no file may grow past its size now.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with EFBIG instead.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit cap = saved;
  // The soft limit is the log's present size, so even one more byte fails. The hard limit stays as
  // it was, which lets the soft one be raised again afterwards.
  cap.rlim_cur = static_cast<rlim_t>(fs::file_size(log));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cap), 0);
  // Removing files writes no file data, so the copies go as usual and only the mark in the log
  // fails.
  const platform::UndoResult done = platform::Undo(run, plan);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(done.removed, Paths(out_, {"p_a.txt", "p_b.txt"}));
  // The failure comes back in the result instead of as an exception, so the list of removed copies
  // is not lost with it.
  ASSERT_TRUE(done.mark_failure);
  EXPECT_NE(done.mark_failure->find(FromUtf8(log)), std::u16string::npos) << ToUtf8(*done.mark_failure);
  // Nothing of the mark reached the log, so reading it again counts no undo.
  EXPECT_EQ(ReadRunLog(log).undos, 0);
}

TEST_F(UndoTest, AnUndoAfterALineCutShortIsReadAgain) {
  fs::create_directory(out_);
  Capture({"a.txt", "b.txt"});
  const std::string log = LoggedRunOf();
  // The end line was cut by a full disk.
  const std::string bytes = ReadFile(log);
  // Ten bytes off the end leave the last line unfinished and without its line break. An undo mark
  // appended directly would run into that rest and could not be read.
  ASSERT_EQ(::truncate(log.c_str(), static_cast<off_t>(bytes.size() - 10)), 0);
  const LoggedRun run = ReadRunLog(log);
  ASSERT_TRUE(run.cut);
  const platform::UndoPlan plan = platform::PlanUndo(run);
  // A cut log may lack lines, so the plan says it is incomplete, but the copies that the log does
  // name are still removed.
  EXPECT_TRUE(plan.incomplete);
  EXPECT_EQ(platform::Undo(run, plan).removed.size(), 2u);
  EXPECT_EQ(ReadRunLog(log).undos, 1) << "the undo line starts a line of its own";
  // The listing must find the mark too, and agree with the full read.
  EXPECT_EQ(platform::ListRunLogs(logs_.string()).back().undos, 1);
}

TEST_F(UndoTest, ARunThatGoesOnIsNotUndone) {
  fs::create_directory(out_);
  Capture({"a.txt"});
  platform::RunLogWriter writer(logs_.string(), 10, request_, {});
  sorvel::testing::LoggingHost host(writer);
  std::int16_t stop = kFalse;
  // The copying is over after this call, but writer.End is not called and the writer lives until
  // the test returns, so the log stays in use.
  CopyRun(request_, stop, host, host, fs_);
  // The run's end is not written yet: its window or command still holds the log.
  const std::vector<LoggedRun> listed = platform::ListRunLogs(logs_.string());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].in_use);
  EXPECT_THROW(platform::PlanUndo(ReadRunLog(writer.path())), std::system_error);
  EXPECT_EQ(NamesIn(out_), Names{"p_a.txt"});
}

TEST_F(UndoTest, LogsThatAreNotTheUsersOwnAreNotRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  fs::create_directory(out_);
  Capture({"a.txt"});
  const std::string mine = LoggedRunOf();
  const std::string theirs = LoggedRunOf();
  // Root can open the file whoever owns it, so the refusal below has to come from a check of the
  // owner, not from a failed open.
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  EXPECT_THROW(ReadRunLog(theirs), std::system_error);
  const std::vector<LoggedRun> listed = platform::ListRunLogs(logs_.string());
  // The listing passes over the foreign log without an error, while reading that log by its path
  // throws.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].path, mine);
  // A folder others may write could hold anybody's lines.
  ASSERT_EQ(::chmod(logs_.c_str(), 0777), 0);
  EXPECT_THROW(platform::ListRunLogs(logs_.string()), std::system_error);
  // This log's owner and mode have not changed; the mode of its folder alone is enough to refuse
  // it.
  EXPECT_THROW(ReadRunLog(mine), std::system_error);
  EXPECT_THROW(platform::RunLogWriter(logs_.string(), 10, request_, {}), std::system_error);
}

TEST_F(UndoTest, TheListReadsTheEndsOfALargeLogAndKeepsTheNewestRuns) {
  fs::create_directory(out_);
  fs::create_directories(logs_);
  // A log of an older version, dated in the future by a wrong clock.
  WriteFile(logs_ / "run-20991231T000000.000Z-1-000.jsonl",
            "{\"type\":\"run\",\"version\":1,\"time\":\"2099-12-31T00:00:00.000Z\"}\n");
  ::chmod((logs_ / "run-20991231T000000.000Z-1-000.jsonl").c_str(), 0600);
  // Thousands of file lines push the log past 256 KiB, which the assertion below confirms.
  for (int i = 0; i < 3000; ++i) Capture({"f" + std::to_string(i) + ".txt"});
  const std::string big = LoggedRunOf(3);
  ASSERT_GT(fs::file_size(big), 256u * 1024);
  // The empty first entry makes no copy: the listing counts one copy for this run.
  request_.files = {u"", u"f0.txt"};
  const std::string small = LoggedRunOf(3);
  const std::string last = LoggedRunOf(3);

  const std::vector<LoggedRun> listed = platform::ListRunLogs(logs_.string());
  // By the time in its name the 2099 log is the newest, so an order by that time alone would keep
  // it and drop a real run.
  ASSERT_EQ(listed.size(), 3u) << "the future-dated log went first";
  EXPECT_EQ(listed[0].path, big);
  EXPECT_EQ(listed[2].path, last);
  EXPECT_EQ(listed[0].copies, 3000u);
  // The count in the listing must equal the one from reading the whole log.
  EXPECT_EQ(listed[0].copies, ReadRunLog(big).copies);
  EXPECT_EQ(listed[1].copies, 1u);
  // A listed run carries its totals but not its files; ReadRunLog has to be called before an undo
  // is planned.
  EXPECT_TRUE(listed[0].files.empty());
  EXPECT_EQ(listed[0].destination, U16(out_));
  EXPECT_EQ(listed[0].end, RunEnd::kCompleted);
}

TEST_F(UndoTest, VerifyAndTheLogKeepToTheCopyWhenAnotherProgramReplacesItsName) {
  // Another program renames its own file over each fresh copy's name, just after the commit.
  class RacedFileSystem : public platform::PosixFileSystem {
   public:
    explicit RacedFileSystem(fs::path intruder) : intruder_(std::move(intruder)) {}
    // The base class makes the real copy first, and its result is returned unchanged, so it still
    // describes that copy. The rename then puts a different file, with another inode, under the
    // name.
    CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to, const CopyProgressFn& progress) override {
      const CopyResult result = PosixFileSystem::CopyNewFile(from, to, progress);
      WriteFile(intruder_, "the other program's file");
      fs::rename(intruder_, ToUtf8(to));
      return result;
    }

   private:
    fs::path intruder_;
  };
  fs::create_directory(out_);
  Capture({"a.txt"});
  request_.verify = true;
  RacedFileSystem raced(tmp_ / "intruder");
  std::string log;
  CopyRunResult result;
  {
    // The block ends the writer's life after End has written the run's end, so the undo below does
    // not meet a log still in use.
    platform::RunLogWriter writer(logs_.string(), 10, request_, {});
    sorvel::testing::LoggingHost host(writer);
    std::int16_t stop = kFalse;
    result = CopyRun(request_, stop, host, host, raced);
    writer.End(result);
    log = writer.path();
  }

  EXPECT_EQ(result.end, RunEnd::kCompleted) << "the check read the copy it made, which matches";
  EXPECT_EQ(ReadFile(out_ / "p_a.txt"), "the other program's file");
  const platform::UndoResult done = UndoOf(log);
  EXPECT_TRUE(done.removed.empty());
  // The name now leads to a file that does not match the logged stamp, so it is kept.
  EXPECT_EQ(done.kept, Paths(out_, {"p_a.txt"}));
  EXPECT_EQ(ReadFile(out_ / "p_a.txt"), "the other program's file");
}

// Real file systems mounted in a private mount namespace of the test's own process.
class UndoOnMountsTest : public UndoTest {
 protected:
  // A skip here leaves out the test body, but TearDown still runs, so it has to cope with nothing
  // mounted and an empty loop_.
  void SetUp() override {
    UndoTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    // The first call gives the process its own set of mounts. The second stops mounts made here
    // from spreading to the rest of the system, which a shared root would otherwise allow.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      GTEST_SKIP() << "no private mount namespace";
    }
    fs::create_directory(out_);
  }
  void TearDown() override {
    // The unmount comes first because it frees the loop device for detaching. Errors are dropped,
    // as either step may have nothing to do.
    Shell("umount " + out_.string() + " 2>/dev/null; [ -z \"" + loop_ + "\" ] || losetup -d " + loop_ + " 2>/dev/null");
  }

  // The command is wrapped in single quotes, so it must contain none itself. The result is the raw
  // status of std::system, where 0 means success.
  static int Shell(const std::string& command) { return std::system(("bash -c '" + command + "'").c_str()); }

  // Gives false at the first tool, device or step that is missing, and the caller then skips the
  // test.
  bool MountExfat() {
    const std::string image = (tmp_ / "exfat.img").string();
    if (Shell("{ command -v mkfs.exfat && command -v mount.exfat-fuse && [ -c /dev/fuse ]; } >/dev/null") != 0) return false;
    if (Shell("truncate -s 32M " + image + " && mkfs.exfat " + image + " >/dev/null") != 0) return false;
    const std::string out = (tmp_ / "loop").string();
    if (Shell("losetup -f --show " + image + " >" + out) != 0) return false;
    loop_ = ReadFile(out);
    // Drops the line break that losetup prints: for "/dev/loop0\n" the last other character is at
    // 9, so erasing starts at 10. An empty text gives npos + 1, which is 0, and stays empty.
    loop_.erase(loop_.find_last_not_of('\n') + 1);
    return Remount();
  }
  // The first call finds nothing mounted, so a failed unmount is ignored and only the mount
  // decides the result.
  bool Remount() {
    Shell("umount " + out_.string() + " 2>/dev/null");
    return Shell("mount.exfat-fuse " + loop_ + " " + out_.string() + " >/dev/null 2>&1") == 0;
  }

  std::string loop_;
};

TEST_F(UndoOnMountsTest, Ext4ImageWithAReusedInode) {
  const std::string image = (tmp_ / "ext4.img").string();
  // Here mount sets up the loop device itself and the unmount releases it, so loop_ stays empty.
  if (Shell("truncate -s 32M " + image + " && mkfs.ext4 -q " + image + " && mount -o loop " + image + " " +
            out_.string()) != 0) {
    GTEST_SKIP() << "cannot mount an ext4 image";
  }
  Capture({"a.txt", "b.txt"});
  const std::string first = LoggedRunOf();
  struct stat before {};
  ASSERT_EQ(::stat((out_ / "p_a.txt").c_str(), &before), 0);
  fs::remove(out_ / "p_a.txt");
  fs::remove(out_ / "p_b.txt");
  request_.files = {u"", u"a.txt"};
  LoggedRunOf();
  struct stat after {};
  ASSERT_EQ(::stat((out_ / "p_a.txt").c_str(), &after), 0);
  // Without a reused inode number the test would not reach the case it is for, in which the number
  // alone makes the later copy look like the first run's.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the image hands the inode out again";

  const platform::UndoResult done = UndoOf(first);

  EXPECT_TRUE(done.removed.empty());
  // The copy of b.txt no longer exists at the undo, so it is listed neither as removed nor as
  // kept.
  EXPECT_EQ(done.kept, Paths(out_, {"p_a.txt"}));
  EXPECT_TRUE(fs::exists(out_ / "p_a.txt"));
}

TEST_F(UndoOnMountsTest, ExfatRemountedBetweenTheRunAndTheUndo) {
  if (!MountExfat()) GTEST_SKIP() << "cannot mount an exFAT image through FUSE";
  Capture({"a.txt", "b.txt"});
  const std::string log = LoggedRunOf();
  // exFAT stores no inode numbers, so the driver makes them up and they may differ after a
  // remount. The untouched copy must still be recognised as the run's.
  ASSERT_TRUE(Remount());
  // b's copy is edited in place after the remount, its size and time kept.
  const fs::path b = out_ / "p_b.txt";
  struct stat st {};
  ASSERT_EQ(::stat(b.c_str(), &st), 0);
  {
    std::fstream edit(b, std::ios::in | std::ios::out | std::ios::binary);
    edit.seekp(0);
    edit << "C";
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
  // exFAT stores no change time either, so after this remount the size and modification time of
  // b's copy read as logged, and its content is what gives the edit away.
  ASSERT_TRUE(Remount());

  const platform::UndoResult done = UndoOf(log);

  EXPECT_EQ(done.removed, Paths(out_, {"p_a.txt"}));
  EXPECT_EQ(done.kept, Paths(out_, {"p_b.txt"}));
  EXPECT_EQ(NamesIn(out_), Names{"p_b.txt"});
}

}  // namespace
}  // namespace sorvel
