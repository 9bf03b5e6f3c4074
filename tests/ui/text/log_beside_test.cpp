#include "ui/log_beside.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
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
