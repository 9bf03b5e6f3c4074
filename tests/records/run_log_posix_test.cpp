/*
 * Follows a run's log from writing to undo. The fixture copies the captured files and gives back
 * the log's path; ReadRunLog turns that file into a LoggedRun, PlanUndo compares the run with what
 * is on disk now, and Undo removes what is still the run's own. The tests read the log back from
 * disk, so undo rests on nothing but the file, even one cut short. Others check how many logs are
 * kept and which folder they go to.
 */
#include "records/run_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "copying/posix_file_system.h"
#include "core/program_state.h"
#include "records/undo.h"
#include "support/run_log_fixture.h"
#include "support/temp_folder.h"
#include "system/system_path.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;
using platform::LoggedRun;
using platform::ReadRunLog;
using platform::ListRunLogs;
using sorvel::testing::NamesIn;
using sorvel::testing::ReadFile;
using sorvel::testing::RunLogTest;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;

TEST_F(RunLogTest, LogTellsEveryFileWithItsCopysIdentity) {
  fs::create_directory(out_);
  // Takes the name b.txt would get, so that one of the copies is numbered.
  WriteFile(out_ / "p_b.txt", "existing");
  Capture({"a.txt", "b.txt", ".hidden"});

  const LoggedRun run = ReadRunLog(LoggedRunOf());

  EXPECT_FALSE(run.cut);
  EXPECT_EQ(run.end, RunEnd::kCompleted);
  EXPECT_EQ(run.source, U16(src_));
  EXPECT_EQ(run.destination, U16(out_));
  // The destination was there before the run, so the log must not claim it; undo removes created
  // folders only.
  EXPECT_TRUE(run.created_folders.empty());
  ASSERT_EQ(run.files.size(), 3u);
  EXPECT_EQ(run.files[0].target, U16(out_ / "p_a.txt"));
  EXPECT_EQ(run.files[0].outcome, FileOutcome::kCopied);
  EXPECT_EQ(run.files[1].target, U16(out_ / "p_b[001].txt"));
  EXPECT_EQ(run.files[1].outcome, FileOutcome::kNumbered);
  EXPECT_EQ(run.files[1].number, 1);
  EXPECT_EQ(run.files[2].outcome, FileOutcome::kHidden);
  // A hidden file is not copied, so there is no copy whose identity could be logged.
  EXPECT_FALSE(run.files[2].stamp);
  struct stat st {};
  ASSERT_EQ(::lstat((out_ / "p_a.txt").c_str(), &st), 0);
  ASSERT_TRUE(run.files[0].stamp);
  EXPECT_EQ(run.files[0].stamp->inode, st.st_ino);
  EXPECT_EQ(run.files[0].stamp->size, static_cast<std::uint64_t>(st.st_size));
  // The change time is one count of nanoseconds: 2 seconds and 5 nanoseconds give 2000000005. A
  // rounded time could miss a change made shortly after the run.
  EXPECT_EQ(run.files[0].stamp->ctime_ns, st.st_ctim.tv_sec * 1'000'000'000 + st.st_ctim.tv_nsec);
  // Two copies out of three files: the skipped one has its line in the log but does not count.
  EXPECT_EQ(run.copies, 2u);
  // A script reads it line by line.
  std::ifstream in(run.path);
  std::string first;
  std::getline(in, first);
  // The opening line describes the run as a whole, so a script can learn the destination and the
  // separator before it meets a file.
  EXPECT_TRUE(first.starts_with("{\"destination\":")) << first;
  EXPECT_NE(first.find("\"type\":\"run\""), std::string::npos);
  EXPECT_NE(first.find("\"separator\":\"-\""), std::string::npos);
}

TEST_F(RunLogTest, OnlyTheLastRunsAreKept) {
  fs::create_directory(out_);
  Capture({"a.txt"});
  std::vector<std::string> paths;
  // Each run is told to keep three logs. After five runs the first two are gone, and paths[2] to
  // paths[4] remain.
  for (int i = 0; i < 5; ++i) paths.push_back(LoggedRunOf(3));
  const std::vector<LoggedRun> runs = ListRunLogs(logs_.string());
  ASSERT_EQ(runs.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(runs[i].path, paths[i + 2]) << "oldest first";
}

TEST_F(RunLogTest, FolderForTheLogs) {
  const struct {
    const char* name;
    const char* state;
    const char* home;
    std::string expected;
  } cases[] = {
      {"state_home", "/s", "/h", "/s/Sorvel/runs"},
      {"home", nullptr, "/h", "/h/.local/state/Sorvel/runs"},
      {"relative_state_home_is_ignored", "s", "/h", "/h/.local/state/Sorvel/runs"},
      {"neither", nullptr, nullptr, ""},
  };
  // An unset variable is saved as empty text and unset again at the end; one that was set but
  // empty ends up unset too.
  const std::string saved_state = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null in the row removes the variable, so the function meets a missing value and not an
    // empty one.
    c.state ? ::setenv("XDG_STATE_HOME", c.state, 1) : ::unsetenv("XDG_STATE_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(platform::RunLogFolder(), c.expected);
  }
  saved_state.empty() ? ::unsetenv("XDG_STATE_HOME") : ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  saved_home.empty() ? ::unsetenv("HOME") : ::setenv("HOME", saved_home.c_str(), 1);
}

struct UndoCase {
  const char* name;
  bool create_destination;                   ///< the run creates it (answered Yes)
  std::function<void(const fs::path&)> after;  ///< done to the destination after the run
  Names left;                                ///< in the destination after the undo
  // Only copies made by the run are reported here. A stranger's file such as mine stays too and
  // keeps its folder in place, but it is not named.
  Names kept;                                ///< named as kept
  bool folder_removed;
};

TEST_F(RunLogTest, UndoRemovesOnlyTheRunsOwnCopies) {
  const UndoCase cases[] = {
      {"clean", false, [](const fs::path&) {}, {"existing.txt"}, {}, false},
      {"modified_after_the_run", false,
       [](const fs::path& out) { WriteFile(out / "p_a.txt", "changed, longer"); },
       {"existing.txt", "p_a.txt"}, {"p_a.txt"}, false},
      {"replaced_by_a_file_of_the_same_name", false,
       [](const fs::path& out) {
         WriteFile(out / "new", "content of a.txt");
         // Renaming a new file over the copy leaves the name as it was but puts another inode
         // behind it, so the name alone must not be enough to remove it.
         fs::rename(out / "new", out / "p_a.txt");
       },
       {"existing.txt", "p_a.txt"}, {"p_a.txt"}, false},
      {"removed_since", false, [](const fs::path& out) { fs::remove(out / "p_b.txt"); }, {"existing.txt"}, {}, false},
      {"created_folder_left_empty", true, [](const fs::path&) {}, {}, {}, true},
      {"created_folder_holding_another_file", true, [](const fs::path& out) { WriteFile(out / "mine", "x"); },
       {"mine"}, {}, false},
  };
  // Captured once for all rows, which works because neither a run nor an undo changes the sources.
  Capture({"a.txt", "b.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With the folder gone, a row that sets create_destination has the run make it, so that undo
    // may remove it again.
    fs::remove_all(out_);
    if (!c.create_destination) {
      fs::create_directory(out_);
      WriteFile(out_ / "existing.txt", "existing");
    }
    const std::string path = LoggedRunOf();
    c.after(out_);

    // After a restart: everything comes from the log on disk.
    const LoggedRun run = ReadRunLog(path);
    const platform::UndoPlan plan = platform::PlanUndo(run);
    const platform::UndoResult done = platform::Undo(run, plan);

    EXPECT_EQ(fs::exists(out_), !c.folder_removed);
    if (!c.folder_removed) {
      EXPECT_EQ(NamesIn(out_), c.left);
    }
    std::vector<std::u16string> kept;
    for (const auto& name : c.kept) kept.push_back(U16(out_ / name));
    EXPECT_EQ(done.kept, kept);
    // Each of the two copies lands in exactly one group. When p_b.txt was removed since, remove
    // and gone hold one each; when p_a.txt was modified, changed holds it and remove holds the
    // other.
    EXPECT_EQ(plan.remove.size() + plan.changed.size() + plan.gone.size(), 2u);
    EXPECT_EQ(done.folders_removed.size(), c.folder_removed ? 1u : 0u);
    // Undo leaves its mark in the log, so reading the same file again shows that this run was
    // undone once.
    EXPECT_EQ(ReadRunLog(path).undos, 1);
    EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "b.txt"})) << "the sources are never touched";
    if (fs::exists(out_ / "existing.txt")) {
      EXPECT_EQ(ReadFile(out_ / "existing.txt"), "existing");
    }
  }
}

TEST_F(RunLogTest, UndoFindsACopyWhoseNameIsNotUtf8) {
  fs::create_directory(out_);
  const std::string latin1 = "caf\xe9.txt";  // a name from an old archive
  WriteFile(src_ / latin1, "old bytes");
  // Added before Capture, so this file is the first in the log. The conversion has to keep the
  // byte E9, which is not valid UTF-8 here.
  request_.files.push_back(platform::TextOfSystemBytes(latin1));
  Capture({"a.txt"});
  const LoggedRun run = ReadRunLog(LoggedRunOf());
  ASSERT_EQ(run.files.size(), 2u);
  // If the byte were replaced on its way through the log, undo would look for a name that does not
  // exist and leave the copy behind.
  EXPECT_EQ(platform::SystemBytes(run.files[0].target), (out_ / ("p_" + latin1)).string());
  const platform::UndoResult done = platform::Undo(run, platform::PlanUndo(run));
  EXPECT_EQ(done.removed.size(), 2u);
  EXPECT_EQ(NamesIn(out_), Names{});
}

TEST_F(RunLogTest, LogCutByACrashStillServesTheFilesBeforeIt) {
  fs::create_directory(out_);
  Capture({"a.txt", "b.txt", "c.txt"});
  // The process dies while c.txt's line is written: only part of it reaches the file.
  std::string log_path;
  // Called by the fixture as files finish, and acts only on the last one, while the run is still
  // going.
  after_file_ = [&](const FileResult& file) {
    if (file.name != u"c.txt") return;
    log_path = (logs_ / NamesIn(logs_).back()).string();
    const std::string bytes = ReadFile(log_path);
    // c.txt's line is the last one: 20 bytes of it are left.
    const std::size_t start = bytes.rfind('\n', bytes.size() - 2) + 1;
    ASSERT_EQ(::truncate(log_path.c_str(), static_cast<off_t>(start + 20)), 0);
  };
  // The returned path is not needed, as the hook has already noted it.
  LoggedRunOf();
  // The hook refers to the local log_path, so it must not outlive this test's use of it.
  after_file_ = nullptr;
  // The end line came after the cut: the reading stops at the cut line.
  const LoggedRun run = ReadRunLog(log_path);
  EXPECT_TRUE(run.cut);
  // No end is known although the run did finish: nothing behind the cut may be trusted, so it is
  // left unset and not guessed.
  EXPECT_FALSE(run.end);
  ASSERT_EQ(run.files.size(), 2u);
  const platform::UndoResult done = platform::Undo(run, platform::PlanUndo(run));
  EXPECT_EQ(done.removed.size(), 2u);
  EXPECT_EQ(NamesIn(out_), Names{"p_c.txt"}) << "a copy the log does not name is never touched";
}

}  // namespace
}  // namespace sorvel
