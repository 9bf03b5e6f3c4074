#include "ui/log_beside.h"

#include <gtest/gtest.h>

#include <string>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/copy_run.h"

namespace sorvel::ui {
namespace {

// Notes what reaches the log, and on which thread.
class NotedLog : public RunEvents {
 public:
  void FolderCreated(const std::u16string& path) override { Note(u"folder " + path); }
  void FileDone(const FileResult& file) override { Note(u"file " + file.target); }
  void RunEnds(const CopyRunResult&) override {
    Note(u"end");
    end_thread = std::this_thread::get_id();
  }

  std::vector<std::u16string> lines;
  std::thread::id end_thread;

 private:
  void Note(std::u16string line) { lines.push_back(std::move(line)); }
};

FileResult File(int i) {
  FileResult file;
  file.slot = static_cast<std::size_t>(i);
  file.target = u"/dst/f" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"." +
                std::u16string(static_cast<std::size_t>(i / 26 + 1), u'x');
  return file;
}

// Every line reaches the log in the order the run told it, fewer or more than wake the thread at
// once, and the end comes last, on the caller's thread, after every line before it.
TEST(LogBesideTest, LinesKeepTheirOrderAndTheEndComesLastOnTheCallersThread) {
  for (const int count : {0, 1, static_cast<int>(LogBeside::kWakeAt) - 1, 5000}) {
    SCOPED_TRACE(count);
    NotedLog log;
    std::vector<std::u16string> told;
    {
      LogBeside beside(log);
      beside.FolderCreated(u"/dst");
      told.push_back(u"folder /dst");
      for (int i = 0; i < count; ++i) {
        beside.FileDone(File(i));
        told.push_back(u"file " + File(i).target);
      }
      beside.RunEnds(CopyRunResult{});
      told.push_back(u"end");
      EXPECT_EQ(log.lines, told);
      EXPECT_EQ(log.end_thread, std::this_thread::get_id());
    }
    EXPECT_EQ(log.lines, told);
  }
}

// Keeps every file the log is told, whole.
class WholeLog : public RunEvents {
 public:
  void FolderCreated(const std::u16string& path) override { folders.push_back({files.size(), path}); }
  void FileDone(const FileResult& file) override { files.push_back(file); }

  std::vector<FileResult> files;
  std::vector<std::pair<std::size_t, std::u16string>> folders;  ///< with the files before each
};

// The texts of the lines travel packed together: each file reaches the log with every field of
// its own and nothing left over from the line before, whatever its texts' lengths.
TEST(LogBesideTest, EachFileReachesTheLogWholeWithItsOwnFields) {
  CopyStamp stamp{.device = 7, .inode = 42, .size = 4096, .mtime_ns = -5, .ctime_ns = 9, .btime_ns = 3, .content = {}};
  CopyStamp hashed = stamp;
  hashed.btime_ns.reset();
  hashed.content = ContentHash{1, 2};
  const std::u16string long_name(300, u'名');
  std::vector<FileResult> told;
  told.push_back({.slot = 1, .name = u"a.txt", .source = u"/src/a.txt", .target = u"/dst/a.txt",
                  .outcome = FileOutcome::kCopied, .number = 0, .stamp = stamp, .error = u""});
  told.push_back({.slot = 2, .name = long_name, .source = u"/src/" + long_name, .target = u"/dst/" + long_name + u"[001]",
                  .outcome = FileOutcome::kNumbered, .number = 1, .stamp = hashed, .error = u""});
  told.push_back({.slot = 3, .name = u"", .source = u"", .target = u"", .outcome = FileOutcome::kNotNormal, .number = 0,
                  .stamp = std::nullopt, .error = u""});
  told.push_back({.slot = 4, .name = u"b", .source = u"/src/b", .target = u"/dst/b", .outcome = FileOutcome::kFailed,
                  .number = 0, .stamp = std::nullopt, .error = u"書き込めません"});
  told.push_back({.slot = 5, .name = u"c", .source = u"/src/c", .target = u"/dst/c[999]",
                  .outcome = FileOutcome::kNoFreeNumber, .number = 999, .stamp = std::nullopt, .error = u""});
  WholeLog log;
  {
    LogBeside beside(log);
    // More than one batch's worth, so that buffers filled before are filled again.
    for (std::size_t round = 0; round < 3 * LogBeside::kWakeAt; ++round) {
      if (round == 1) beside.FolderCreated(u"/dst/新しいフォルダ");
      beside.FileDone(told[round % told.size()]);
    }
    beside.Drain();
  }
  ASSERT_EQ(log.files.size(), 3 * LogBeside::kWakeAt);
  for (std::size_t i = 0; i < log.files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log.files[i], told[i % told.size()]);
  }
  using Folder = std::pair<std::size_t, std::u16string>;
  EXPECT_EQ(log.folders, (std::vector<Folder>{{1, u"/dst/新しいフォルダ"}}));
}

// A run that leaves without its end (the window closed) still gets every line written.
TEST(LogBesideTest, LinesHandedOverAreWrittenByTheTimeItGoes) {
  NotedLog log;
  {
    LogBeside beside(log);
    for (int i = 0; i < 100; ++i) beside.FileDone(File(i));
  }
  ASSERT_EQ(log.lines.size(), 100u);
  EXPECT_EQ(log.lines.back(), u"file " + File(99).target);
}

}  // namespace
}  // namespace sorvel::ui
