#include "engine/copy_run.h"

#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "copying/name_rule.h"
#include "copying/posix_file_system.h"
#include "core/failure.h"
#include "core/program_state.h"
#include "engine/run_messages.h"
#include "listing/file_lookup.h"
#include "support/temp_folder.h"
#include "support/temp_folder_posix.h"
#include "system/system_path.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;
using sorvel::testing::NamesIn;
using sorvel::testing::PatternBytes;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;

// Plays the caller: answers the question from a script, presses Stop at a chosen yield, and notes
// the messages that the window shows for the run's result.
class ScriptedHost : public RunEvents, public RunQuestions {
 public:
  explicit ScriptedHost(ProgramState& state) : state_(state) {}

  void Yield(YieldPoint where) override {
    const int count = ++yields[where];
    if (stop_at && stop_at->first == where && stop_at->second == count) state_.va_int_Stop = kTrue;
    if (during_yield) during_yield(where, count);
  }
  Answer MissingDestination(const std::u16string& destination) override {
    questions.push_back(MissingDestinationText(destination));
    log.push_back("ask");
    if (answers.empty()) return Answer::kCancel;
    const Answer a = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return a;
  }
  void RunBegins(const CopyRequest&) override { log.push_back("lock"); }
  void ProgressChanged(const Progress& p) override {
    progress.push_back(p);
    log.push_back("progress");
  }
  void FileBytes(std::uint64_t done, std::uint64_t total) override { file_progress.emplace_back(done, total); }
  void RunEnds(const CopyRunResult& result) override {
    log.push_back("end");
    if (result.failure) errors.push_back(*result.failure);
    if (result.end == RunEnd::kNoDestination) infos.push_back(NoDestinationText());
    if (result.end == RunEnd::kCreationFailed) infos.push_back(CreationFailedText());
    if (const std::u16string no_name = NoNameText(result); !no_name.empty()) infos.push_back(no_name);
  }

  /// Forgets everything recorded and scripted, for the next run.
  void Reset() {
    answers.clear();
    stop_at.reset();
    during_yield = nullptr;
    yields.clear();
    log.clear();
    progress.clear();
    questions.clear();
    infos.clear();
    errors.clear();
    file_progress.clear();
  }

  std::deque<Answer> answers;  ///< the last one is repeated
  std::optional<std::pair<YieldPoint, int>> stop_at;
  std::function<void(YieldPoint, int count)> during_yield;  ///< an event handled in the yield
  std::map<YieldPoint, int> yields;
  std::vector<std::string> log;
  std::vector<Progress> progress;
  std::vector<std::u16string> questions, infos;
  std::vector<FailureInfo> errors;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> file_progress;

 private:
  ProgramState& state_;
};

// The run's end, as the log shows it: the window's end sequence follows.
const Names kEndSequence = {"end"};

bool EndsWith(const Names& log, const Names& tail) {
  return log.size() >= tail.size() && std::equal(tail.begin(), tail.end(), log.end() - std::ssize(tail));
}

class CopyRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(src_);
    fs::create_directory(out_);
    state_.va_str_Path = U16(src_);
    state_.va_str_DirTo = U16(out_);
    state_.va_str_AddDirStr = u"Data-Photos_";
    state_.va_ary_Files = {u""};
  }

  // Makes source files and captures their names, in this order.
  void Capture(const Names& names) {
    for (const auto& name : names) {
      if (!fs::exists(fs::symlink_status(src_ / name))) WriteFile(src_ / name, "content of " + name);
      state_.va_ary_Files.push_back(FromUtf8(name));
    }
  }

  // The request as the window takes it from the state when Start is pressed.
  CopyRequest Request() const {
    return CopyRequest{.source_folder = state_.va_str_Path,
                       .files = state_.va_ary_Files,
                       .destination = state_.va_str_DirTo,
                       .add_dir_str = state_.va_str_AddDirStr,
                       .add_before = add_before_,
                       .delimiter = u"/"};
  }

  CopyRunResult Run(FileSystem& fs) { return CopyRun(Request(), state_.va_int_Stop, host_, host_, fs); }
  CopyRunResult Run() { return Run(fs_); }

  TempFolder tmp_;
  fs::path src_ = tmp_ / "Photos";
  fs::path out_ = tmp_ / "Out";
  ProgramState state_;
  bool add_before_ = true;
  ScriptedHost host_{state_};
  platform::PosixFileSystem fs_;
};

struct NamingCase {
  const char* name;
  std::string source;
  Names existing;  ///< in the destination; "dir:" makes a folder, "link:" a dangling link
  bool add_before;
  std::u16string add;
  std::string expected;
};

TEST_F(CopyRunTest, TargetAndNumberedNames) {
  const NamingCase cases[] = {
      {"worked_example", "IMG01.jpg", {}, true, u"Data-Photos_", "Data-Photos_IMG01.jpg"},
      {"taken_once", "IMG01.jpg", {"Data-Photos_IMG01.jpg"}, true, u"Data-Photos_",
       "Data-Photos_IMG01[001].jpg"},
      {"taken_twice", "IMG01.jpg", {"Data-Photos_IMG01.jpg", "Data-Photos_IMG01[001].jpg"}, true,
       u"Data-Photos_", "Data-Photos_IMG01[002].jpg"},
      {"after_position", "IMG01.jpg", {}, false, u"_Data-Photos", "IMG01_Data-Photos.jpg"},
      {"no_extension", "README", {}, true, u"Data-Photos_", "Data-Photos_README"},
      {"no_extension_taken", "README", {"Data-Photos_README"}, true, u"Data-Photos_",
       "Data-Photos_README[001]"},
      {"several_dots_taken", "a.b.c", {"p_a.b.c"}, true, u"p_", "p_a.b[001].c"},
      {"trailing_dot", "a.", {}, true, u"p_", "p_a"},
      {"japanese", "写真.jpg", {"写真_x.jpg"}, false, u"_x", "写真_x[001].jpg"},
      {"taken_by_folder", "a.txt", {"dir:p_a.txt"}, true, u"p_", "p_a[001].txt"},
      {"taken_by_dangling_link", "a.txt", {"link:p_a.txt"}, true, u"p_", "p_a[001].txt"},
      {"taken_by_hidden_file", "a.txt", {".a.txt", ".a[001].txt"}, true, u".", ".a[002].txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(src_);
    fs::remove_all(out_);
    fs::create_directory(src_);
    fs::create_directory(out_);
    for (const auto& e : c.existing) {
      if (e.starts_with("dir:")) {
        fs::create_directory(out_ / e.substr(4));
      } else if (e.starts_with("link:")) {
        fs::create_symlink(tmp_ / "nowhere", out_ / e.substr(5));
      } else {
        WriteFile(out_ / e, "existing " + e);
      }
    }
    state_.va_ary_Files = {u""};
    Capture({c.source});
    state_.va_str_AddDirStr = c.add;
    add_before_ = c.add_before;
    host_.Reset();

    Run();

    EXPECT_TRUE(host_.errors.empty());
    Names expected;
    for (const auto& e : c.existing) expected.push_back(e.substr(e.find(':') + 1));
    expected.push_back(c.expected);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(out_), expected);
    EXPECT_EQ(ReadFile(out_ / c.expected), "content of " + c.source);
    for (const auto& e : c.existing) {
      if (e.find(':') == std::string::npos) {
        EXPECT_EQ(ReadFile(out_ / e), "existing " + e);
      }
    }
    EXPECT_FALSE(fs::exists(tmp_ / "nowhere"));
  }
}

// A name from an old archive that is not UTF-8 is listed, and its copy's name keeps its bytes, also
// when the added string holds such bytes (a source folder named in Shift-JIS); so does its number.
TEST_F(CopyRunTest, NamesThatAreNotUtf8AreCopiedUnderTheirBytes) {
  const struct {
    const char* name;
    std::string source, added, target, numbered;
  } cases[] = {
      {"Latin-1", "caf\xE9.txt", "Data-Photos_", "Data-Photos_caf\xE9.txt", "Data-Photos_caf\xE9[001].txt"},
      {"Shift-JIS, in the added string too", "\x83\x65\x83\x58\x83\x67.txt", "\x8E\xCA\x90\x5E_",
       "\x8E\xCA\x90\x5E_\x83\x65\x83\x58\x83\x67.txt", "\x8E\xCA\x90\x5E_\x83\x65\x83\x58\x83\x67[001].txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(src_);
    fs::create_directory(src_);
    WriteFile(src_ / c.source, "content of " + std::string(c.name));
    const std::vector<std::u16string> listed = platform::ListFolder(U16(src_), platform::EntryKind::kFiles);
    ASSERT_EQ(listed.size(), 1u) << "the name is listed";
    EXPECT_EQ(platform::SystemBytes(listed[0]), c.source);
    state_.va_ary_Files = {u"", listed[0]};
    state_.va_str_AddDirStr = platform::TextOfSystemBytes(c.added);
    Run();
    Run();
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(ReadFile(out_ / c.target), "content of " + std::string(c.name));
    EXPECT_EQ(ReadFile(out_ / c.numbered), "content of " + std::string(c.name));
  }
}

TEST_F(CopyRunTest, IntoTheSourceFolderWithAnEmptyString) {
  state_.va_str_DirTo = state_.va_str_Path;
  state_.va_str_AddDirStr = u"";
  Capture({"a.txt"});
  Run();
  Run();
  EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "a[001].txt", "a[002].txt"}));
  EXPECT_EQ(ReadFile(src_ / "a.txt"), "content of a.txt");
  EXPECT_EQ(ReadFile(src_ / "a[002].txt"), "content of a.txt");
}

TEST_F(CopyRunTest, EmptyDestinationOnlyTellsAndFocusesSelect) {
  state_.va_str_DirTo = u"";
  Capture({"a.txt"});
  Run();
  EXPECT_EQ(host_.log, (Names{"end"})) << "nothing is locked and the bar is not touched";
  EXPECT_EQ(host_.infos, std::vector<std::u16string>{u"  コピー先フォルダが指定されていません  "});
}

TEST_F(CopyRunTest, MissingDestinationYesCreatesItOnce) {
  const fs::path made = tmp_ / "Made";
  state_.va_str_DirTo = U16(made) + u"/";
  host_.answers = {Answer::kYes};
  Capture({"a.txt", "b.txt"});
  Run();
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_EQ(host_.questions[0],
            u"  コピー先フォルダが存在しません  \r\n"
            u"    [ " + U16(made) + u"/ ]  \r\n"
            u"\r\n"
            u"  フォルダを新たに作成しますか？  \r\n"
            u"\r\n"
            u"    Yes : 作成する\r\n"
            u"    No : コピー元にファイルをコピーする  \r\n"
            u"    Cancel : やめる\r\n");
  EXPECT_EQ(NamesIn(made), (Names{"Data-Photos_a.txt", "Data-Photos_b.txt"}));
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}

TEST_F(CopyRunTest, MissingDestinationNoAsksForEveryFile) {
  state_.va_str_DirTo = U16(tmp_ / "Missing");
  host_.answers = {Answer::kNo};
  Capture({"a.txt", "b.txt"});
  Run();
  EXPECT_EQ(host_.questions.size(), 2u);
  EXPECT_EQ(NamesIn(src_), (Names{"Data-Photos_a.txt", "Data-Photos_b.txt", "a.txt", "b.txt"}));
  EXPECT_FALSE(fs::exists(tmp_ / "Missing"));
}

TEST_F(CopyRunTest, MissingDestinationCancelCopiesNothing) {
  state_.va_str_DirTo = U16(tmp_ / "Missing");
  host_.answers = {Answer::kCancel};
  Capture({"a.txt", "b.txt"});
  Run();
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "b.txt"}));
  EXPECT_FALSE(fs::exists(tmp_ / "Missing"));
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}

TEST_F(CopyRunTest, MissingParentTakesTheFailurePath) {
  state_.va_str_DirTo = U16(tmp_ / "no" / "deeper");
  host_.answers = {Answer::kYes};
  Capture({"a.txt"});
  Run();
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0].number, ENOENT);
  EXPECT_NE(host_.errors[0].description.find(U16(tmp_ / "no" / "deeper")), std::u16string::npos);
  EXPECT_TRUE(EndsWith(host_.log, {"ask", "end"}));
  EXPECT_EQ(NamesIn(src_), Names{"a.txt"});
  EXPECT_FALSE(fs::exists(tmp_ / "no"));
}

// Lets a test change what the real file system does at one step.
class HookedFileSystem : public platform::PosixFileSystem {
 public:
  std::function<void(const std::u16string& from, const std::u16string& to)> before_copy;
  std::function<void()> after_listing;
  std::function<void()> on_flush;
  bool create_does_nothing = false;
  bool copy_does_nothing = false;  ///< for folders a test must not write into
  std::vector<std::u16string> copied_to;
  bool listing_fails = false;
  int lookups = 0;
  int listings = 0;

  void CreateFolder(const std::u16string& path) override {
    if (!create_does_nothing) PosixFileSystem::CreateFolder(path);
  }
  bool NameTaken(const std::u16string& path) override {
    ++lookups;
    return PosixFileSystem::NameTaken(path);
  }
  bool ListNames(const std::u16string& folder, const NameFn& each) override {
    ++listings;
    if (listing_fails) return false;
    const bool listed = PosixFileSystem::ListNames(folder, each);
    if (after_listing) after_listing();
    return listed;
  }
  void Flush() override {
    if (on_flush) on_flush();
    PosixFileSystem::Flush();
  }
  CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                         const CopyProgressFn& progress) override {
    if (before_copy) before_copy(from, to);
    copied_to.push_back(to);
    if (copy_does_nothing) return CopyResult::kCopied;
    return PosixFileSystem::CopyNewFile(from, to, progress);
  }
};

// The destination is swapped for a link to another folder in the middle of the run: the run
// goes on in the folder it began with, its lookups, commits, checks and flush included.
TEST_F(CopyRunTest, DestinationSwappedForALinkMidRunKeepsEveryCopyInTheFolderItBeganWith) {
  struct Case {
    const char* name;
    bool verify;
    std::size_t swap_before;  ///< the copy before which the folder is swapped
  };
  const Case cases[] = {
      {"early", false, 1},
      {"past_the_copies_made_ahead", false, 40},
      {"with_the_check", true, 3},
  };
  Names sources;
  for (int i = 0; i < 60; ++i) sources.push_back("f" + std::to_string(100 + i) + ".txt");
  Capture(sources);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Reset();
    fs::remove_all(out_);
    fs::remove_all(tmp_ / "Other");
    fs::remove_all(tmp_ / "Began");
    fs::create_directory(out_);
    fs::create_directory(tmp_ / "Other");
    // A name free in the folder of the run but taken in the other one must still be free.
    WriteFile(tmp_ / "Other" / ("Data-Photos_" + sources.back()), "other's");
    fs::create_directory_symlink(tmp_ / "Other", tmp_ / "Began");
    HookedFileSystem hooked;
    std::size_t copies = 0;
    hooked.before_copy = [&](const std::u16string&, const std::u16string&) {
      if (copies++ != c.swap_before) return;
      ASSERT_EQ(::renameat2(AT_FDCWD, out_.c_str(), AT_FDCWD, (tmp_ / "Began").c_str(), RENAME_EXCHANGE), 0);
    };
    CopyRequest request = Request();
    request.verify = c.verify;
    const CopyRunResult result = CopyRun(request, state_.va_int_Stop, host_, host_, hooked);
    EXPECT_TRUE(host_.errors.empty());
    ASSERT_TRUE(fs::is_symlink(out_)) << "the swap took place";
    EXPECT_EQ(NamesIn(tmp_ / "Other"), Names{"Data-Photos_" + sources.back()});
    Names expected;
    for (const auto& name : sources) expected.push_back("Data-Photos_" + name);
    EXPECT_EQ(NamesIn(tmp_ / "Began"), expected);
    EXPECT_EQ(ReadFile(tmp_ / "Began" / expected.back()), "content of " + sources.back());
  }
}

TEST_F(CopyRunTest, FolderStillMissingAfterCreationIsTold) {
  state_.va_str_DirTo = U16(tmp_ / "Missing");
  host_.answers = {Answer::kYes};
  Capture({"a.txt", "b.txt"});
  HookedFileSystem hooked;
  hooked.create_does_nothing = true;
  Run(hooked);
  EXPECT_EQ(host_.infos, std::vector<std::u16string>{u"  フォルダの作成に失敗しました  \r\n"});
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
  EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "b.txt"}));
}

TEST_F(CopyRunTest, DestinationEndingInTheSeparatorTakesNoSecondOne) {
  struct Case {
    const char* name;
    std::u16string dir_to;
    bool taken;  ///< the plain target exists, so the numbered name is joined
    std::u16string expected;
  };
  const std::u16string out = U16(out_);
  const Case cases[] = {
      {"root", u"/", false, u"/Data-Photos_a.txt"},
      {"trailing_separator", out + u"/", true, out + u"/Data-Photos_a[001].txt"},
  };
  Capture({"a.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.taken) WriteFile(out_ / "Data-Photos_a.txt", "existing");
    state_.va_str_DirTo = c.dir_to;
    host_.Reset();
    HookedFileSystem hooked;
    hooked.copy_does_nothing = true;  // nothing is written into the root
    Run(hooked);
    EXPECT_TRUE(host_.questions.empty()) << "an existing folder is not questioned";
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(hooked.copied_to, std::vector<std::u16string>{c.expected});
  }
}

TEST_F(CopyRunTest, NameTakenAtTheCommitGoesOnToTheNextNumber) {
  Capture({"a.txt", "b.txt"});
  WriteFile(out_ / "Data-Photos_b.txt", "existing");
  std::set<std::u16string> intruded;
  HookedFileSystem hooked;
  hooked.before_copy = [&](const std::u16string&, const std::u16string& to) {
    const bool first_for_a = to == U16(out_ / "Data-Photos_a.txt");
    const bool first_numbered_for_b = to == U16(out_ / "Data-Photos_b[001].txt");
    if ((first_for_a || first_numbered_for_b) && intruded.insert(to).second) {
      WriteFile(fs::path(ToUtf8(to)), "intruder");
    }
  };
  Run(hooked);
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(NamesIn(out_), (Names{"Data-Photos_a.txt", "Data-Photos_a[001].txt", "Data-Photos_b.txt",
                                    "Data-Photos_b[001].txt", "Data-Photos_b[002].txt"}));
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_a.txt"), "intruder");
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_a[001].txt"), "content of a.txt");
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_b[001].txt"), "intruder");
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_b[002].txt"), "content of b.txt");
}

TEST_F(CopyRunTest, CopyFailureStopsTheRunAndKeepsEarlierCopies) {
  Capture({"a.txt", "b.txt", "c.txt"});
  HookedFileSystem hooked;
  // A pipe swapped in for the file between the test and the copy must be refused, not read.
  hooked.before_copy = [&](const std::u16string& from, const std::u16string&) {
    if (from == U16(src_ / "b.txt")) {
      fs::remove(src_ / "b.txt");
      ASSERT_EQ(::mkfifo((src_ / "b.txt").c_str(), 0600), 0);
      state_.va_int_Stop = kTrue;  // Stop pressed while the failing file is under way
    }
  };
  Run(hooked);
  // The failure path runs no end sequence and leaves the stop request as it stands.
  for (const char* step : {"refresh", "count", "history"}) {
    EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), step), 0) << step;
  }
  EXPECT_EQ(host_.progress.back(), (Progress{0, 4, 3})) << "the bar keeps the failing slot's step";
  EXPECT_EQ(state_.va_int_Stop, kTrue);
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0].number, EINVAL);
  EXPECT_TRUE(host_.errors[0].source.empty()) << "the caller gives the source";
  EXPECT_EQ(host_.errors[0].last_error, u"22");
  EXPECT_NE(host_.errors[0].description.find(U16(src_ / "b.txt")), std::u16string::npos);
  EXPECT_EQ(NamesIn(out_), Names{"Data-Photos_a.txt"});
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_a.txt"), "content of a.txt");
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}

// The copies are made durable once, before the run gives the window back, also on the failure path.
TEST_F(CopyRunTest, CopiesAreFlushedOnceBeforeTheRunEnds) {
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failure path" : "end sequence");
    host_.log.clear();
    fs::remove_all(out_);
    fs::create_directory(out_);
    state_.va_ary_Files = {u""};
    Capture({"a.txt", "b.txt"});
    HookedFileSystem hooked;
    hooked.on_flush = [&] { host_.log.push_back("flush"); };
    hooked.before_copy = [&](const std::u16string& from, const std::u16string&) {
      if (failing && from == U16(src_ / "b.txt")) fs::remove(src_ / "b.txt");
    };
    Run(hooked);
    EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), "flush"), 1);
    const auto flush = std::find(host_.log.begin(), host_.log.end(), "flush");
    const auto end = std::find(flush, host_.log.end(), "end");
    EXPECT_NE(end, host_.log.end()) << "the run's end is told after the flush";
    EXPECT_EQ(host_.errors.size(), failing ? 1u : 0u);
    host_.errors.clear();
  }
}

TEST_F(CopyRunTest, StopLeftByAFailedRunDoesNotEndTheNextOne) {
  Capture({"a.txt"});
  state_.va_int_Stop = kTrue;  // as the failure path leaves it when Stop came during the failing file
  Run();
  EXPECT_EQ(NamesIn(out_), Names{"Data-Photos_a.txt"});
  EXPECT_EQ(state_.va_int_Stop, kFalse);
}

TEST_F(CopyRunTest, CaptureChangedDuringAYieldDoesNotReachTheRun) {
  Capture({"a.txt", "b.txt"});
  // A new capture during the yield at the start of slot 1 leaves only slot 0; the run keeps the
  // names it took when Start was pressed.
  host_.during_yield = [&](YieldPoint where, int count) {
    if (where == YieldPoint::kSlotStart && count == 2) state_.va_ary_Files.assign(1, {});
  };
  Run();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(NamesIn(out_), (Names{"Data-Photos_a.txt", "Data-Photos_b.txt"}));
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}

// Small files are copied ahead of the run; one changed since is copied as it stands when the run
// comes to it.
TEST_F(CopyRunTest, SourceChangedAfterItWasCopiedAheadIsCopiedAsItStands) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"rewritten in place, same size and time",
       [](const fs::path& file) {
         struct stat before {};
         ASSERT_EQ(::stat(file.c_str(), &before), 0);
         WriteFile(file, "CONTENT OF c.txt");
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       }},
      {"replaced by another file",
       [](const fs::path& file) {
         WriteFile(file.string() + ".new", "CONTENT OF c.txt");
         fs::rename(file.string() + ".new", file);
       }},
      {"grown", [](const fs::path& file) { WriteFile(file, "CONTENT OF c.txt, grown"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    fs::remove_all(src_);
    fs::create_directory(src_);
    state_.va_ary_Files = {u""};
    host_.Reset();
    Capture({"a.txt", "b.txt", "c.txt"});
    const std::string expected = c.name == std::string("grown") ? "CONTENT OF c.txt, grown" : "CONTENT OF c.txt";
    host_.during_yield = [&](YieldPoint where, int count) {
      // At the start of b.txt's slot: a.txt is copied, b.txt and c.txt are made ahead.
      if (where != YieldPoint::kSlotStart || count != 3) return;
      ASSERT_TRUE(sorvel::testing::WaitForUnnamedFiles(out_, 2)) << "the copies made ahead";
      c.change(src_ / "c.txt");
    };
    Run();
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(NamesIn(out_), (Names{"Data-Photos_a.txt", "Data-Photos_b.txt", "Data-Photos_c.txt"}));
    EXPECT_EQ(ReadFile(out_ / "Data-Photos_b.txt"), "content of b.txt");
    EXPECT_EQ(ReadFile(out_ / "Data-Photos_c.txt"), expected);
  }
}

TEST_F(CopyRunTest, SpecialSourcesArePassedOverSilently) {
  WriteFile(tmp_ / "real.txt", "linked");
  fs::create_symlink(tmp_ / "real.txt", src_ / "link.txt");
  WriteFile(src_ / ".hidden", "hidden");
  ASSERT_EQ(::mkfifo((src_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(src_ / "sub");
  fs::create_symlink(tmp_ / "nowhere", src_ / "dangling");
  state_.va_ary_Files = {u"", u".hidden", u"fifo", u"sub", u"gone.txt", u"dangling", u"link.txt"};
  Capture({"ok.txt"});
  Run();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_TRUE(host_.infos.empty());
  EXPECT_EQ(NamesIn(out_), (Names{"Data-Photos_link.txt", "Data-Photos_ok.txt"}));
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_link.txt"), "linked");
}

TEST_F(CopyRunTest, AllNumbersTakenIsToldOnceAtTheEnd) {
  WriteFile(out_ / "Data-Photos_full.txt", "existing");
  for (int n = 1; n <= 999; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "Data-Photos_full[%03d].txt", n);
    WriteFile(out_ / name, "existing");
  }
  Capture({"full.txt", "ok.txt"});
  Run();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.yields[YieldPoint::kNumberTaken], 999);
  EXPECT_EQ(NamesIn(out_).size(), 1001u);
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_ok.txt"), "content of ok.txt");
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_full[999].txt"), "existing");
  ASSERT_EQ(host_.infos.size(), 1u);
  EXPECT_NE(host_.infos[0].find(u"\r\n    full.txt\r\n"), std::u16string::npos);
  EXPECT_EQ(host_.infos[0].find(u"ok.txt"), std::u16string::npos);
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}

// Writes "existing" files named body, then body[first] to body[last] before the tail.
void MakeTaken(const fs::path& folder, const std::string& body, const std::string& tail, int first, int last,
               const std::set<int>& left_free = {}) {
  if (first == 1) WriteFile(folder / (body + tail), "existing");
  for (int n = first; n <= last; ++n) {
    if (left_free.count(n)) continue;
    char number[8];
    std::snprintf(number, sizeof number, "[%03d]", n);
    WriteFile(folder / (body + number + tail), "existing");
  }
}

struct LongSearchCase {
  const char* name;
  std::string source;
  std::u16string add;
  std::string body, tail;  ///< of the names taken from [001] to [150]
  std::set<int> left_free;
  Names lookalikes;  ///< names that must not count as taken numbers
  std::string expected;
};

TEST_F(CopyRunTest, LongSearchesFindTheFirstFreeNumber) {
  // Searches this long list the folder once and pass over the numbers it shows taken.
  const LongSearchCase cases[] = {
      {"all_taken_up_to_150", "a.txt", u"p_", "p_a", ".txt", {}, {}, "p_a[151].txt"},
      {"gap_after_the_listing", "a.txt", u"p_", "p_a", ".txt", {120}, {}, "p_a[120].txt"},
      {"gap_before_the_listing", "a.txt", u"p_", "p_a", ".txt", {3}, {}, "p_a[003].txt"},
      {"no_extension", "README", u"p_", "p_README", "", {}, {}, "p_README[151]"},
      {"dot_in_the_body_no_extension", "README", u"v1.2_", "v1.2_README", "", {}, {}, "v1.2_README[151]"},
      {"brackets_in_the_body", "x[002].txt", u"", "x[002]", ".txt", {}, {}, "x[002][151].txt"},
      {"hidden_names", "a.txt", u".", ".a", ".txt", {}, {}, ".a[151].txt"},
      {"japanese", "写真.jpg", u"旅_", "旅_写真", ".jpg", {}, {}, "旅_写真[151].jpg"},
      {"lookalikes_do_not_count", "a.txt", u"p_", "p_a", ".txt", {},
       {"p_a[151].txt.bak", "p_a[151]x.txt", "xp_a[151].txt", "p_a[151].TXT", "p_a[151].t.txt", "p_a[151]",
        "p_[151]a.txt", "p_a[0151].txt", "p_a[15].txt"},
       "p_a[151].txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    MakeTaken(out_, c.body, c.tail, 1, 150, c.left_free);
    for (const auto& name : c.lookalikes) WriteFile(out_ / name, "existing");
    state_.va_ary_Files = {u""};
    Capture({c.source});
    state_.va_str_AddDirStr = c.add;
    host_.Reset();
    HookedFileSystem hooked;

    Run(hooked);

    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(ReadFile(out_ / c.expected), "content of " + c.source);
    EXPECT_EQ(NamesIn(out_).size(), 151 - c.left_free.size() + c.lookalikes.size() + 1);
    const int number = std::stoi(c.expected.substr(c.expected.rfind('[') + 1, 3));
    EXPECT_EQ(host_.yields[YieldPoint::kNumberTaken], number - 1) << "one yield per number taken";
    EXPECT_EQ(hooked.listings, number > 64 ? 1 : 0);
  }
}

TEST_F(CopyRunTest, OneListingServesEveryFileOfTheRun) {
  for (const char* body : {"p_a", "p_b", "p_c"}) MakeTaken(out_, body, ".txt", 1, 100);
  state_.va_str_AddDirStr = u"p_";
  Capture({"a.txt", "b.txt", "c.txt", "a.txt"});
  HookedFileSystem hooked;
  Run(hooked);
  EXPECT_TRUE(host_.errors.empty());
  for (const char* name : {"p_a[101].txt", "p_b[101].txt", "p_c[101].txt", "p_a[102].txt"}) {
    EXPECT_EQ(ReadFile(out_ / name).substr(0, 10), "content of") << name;
  }
  EXPECT_EQ(hooked.listings, 1);
  EXPECT_LT(hooked.lookups, 100) << "numbers shown taken by the listing were looked up one by one";
}

TEST_F(CopyRunTest, LongSearchStaysRightWhenTheListingFailsOrIsOutdated) {
  struct Case {
    const char* name;
    bool listing_fails;
    Names taken_after_listing;
    std::string expected;
  };
  const Case cases[] = {
      {"listing_fails", true, {}, "p_a[101].txt"},
      {"names_taken_after_the_listing", false, {"p_a[101].txt", "p_a[102].txt"}, "p_a[103].txt"},
  };
  state_.va_str_AddDirStr = u"p_";
  Capture({"a.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    MakeTaken(out_, "p_a", ".txt", 1, 100);
    host_.Reset();
    HookedFileSystem hooked;
    hooked.listing_fails = c.listing_fails;
    hooked.after_listing = [&] {
      for (const auto& name : c.taken_after_listing) WriteFile(out_ / name, "intruder");
    };

    Run(hooked);

    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(hooked.listings, 1) << "a failed listing is not tried again for every number";
    EXPECT_EQ(ReadFile(out_ / c.expected), "content of a.txt");
    for (const auto& name : c.taken_after_listing) EXPECT_EQ(ReadFile(out_ / name), "intruder");
  }
}

struct StopCase {
  const char* name;
  YieldPoint point;
  int occurrence;
  Names copied;  ///< new names in the destination
};

TEST_F(CopyRunTest, StopAtEachCheckpoint) {
  // Slot 0 is empty; b.txt finds its name and [001] taken, so it searches and yields twice more.
  const StopCase cases[] = {
      {"slot_start_of_empty_slot", YieldPoint::kSlotStart, 1, {}},
      {"slot_end_of_empty_slot", YieldPoint::kSlotEnd, 1, {}},
      {"slot_start_of_b", YieldPoint::kSlotStart, 3, {"p_a.txt"}},
      {"slot_end_of_a", YieldPoint::kSlotEnd, 2, {"p_a.txt"}},
      {"second_slot_end_of_a", YieldPoint::kSlotEndAgain, 2, {"p_a.txt"}},
      {"number_taken_in_b", YieldPoint::kNumberTaken, 1, {"p_a.txt", "p_b[002].txt"}},
      {"after_search_of_b", YieldPoint::kAfterSearch, 1, {"p_a.txt", "p_b[002].txt"}},
      {"slot_end_of_b", YieldPoint::kSlotEnd, 3, {"p_a.txt", "p_b[002].txt"}},
  };
  Capture({"a.txt", "b.txt", "c.txt"});
  state_.va_str_AddDirStr = u"p_";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    WriteFile(out_ / "p_b.txt", "existing");
    WriteFile(out_ / "p_b[001].txt", "existing");
    host_.Reset();
    host_.stop_at = {c.point, c.occurrence};

    Run();

    Names expected = c.copied;
    expected.push_back("p_b.txt");
    expected.push_back("p_b[001].txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(out_), expected);
    EXPECT_EQ(state_.va_int_Stop, kFalse);
    EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
    EXPECT_TRUE(host_.errors.empty());
  }
}

TEST_F(CopyRunTest, StopInsideAFileFinishesThatFile) {
  const std::string big = PatternBytes(9 * 1024 * 1024);
  WriteFile(src_ / "big.bin", big);
  Capture({"big.bin", "after.txt"});
  host_.stop_at = {YieldPoint::kInsideFile, 1};
  Run();
  EXPECT_EQ(NamesIn(out_), Names{"Data-Photos_big.bin"});
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_big.bin"), big);
  EXPECT_EQ(state_.va_int_Stop, kFalse);
  EXPECT_GE(host_.yields[YieldPoint::kInsideFile], 2);
  ASSERT_EQ(host_.file_progress.size(), static_cast<std::size_t>(host_.yields[YieldPoint::kInsideFile]));
  EXPECT_EQ(host_.file_progress.front().second, big.size());
}

TEST_F(CopyRunTest, ProgressValues) {
  struct ProgressCase {
    const char* name;
    Names files;
    std::vector<Progress> expected;
  };
  const ProgressCase cases[] = {
      {"two_files",
       {"a.txt", "b.txt"},
       {{0, 3, 0}, {0, 3, 1}, {0, 3, 2}, {0, 3, 3}}},
      {"nothing_selected", {}, {{0, 1, 0}, {0, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_.va_ary_Files = {u""};
    Capture(c.files);
    host_.Reset();
    Run();
    EXPECT_EQ(host_.progress, c.expected);
    EXPECT_EQ(host_.log.front(), "lock");
    EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
  }
}

TEST_F(CopyRunTest, ResultSaysWhatBecameOfEachFile) {
  WriteFile(out_ / "p_taken.txt", "existing");
  MakeTaken(out_, "p_full", ".txt", 1, 999);
  WriteFile(src_ / ".hidden", "hidden");
  fs::create_directory(src_ / "sub");
  state_.va_str_AddDirStr = u"p_";
  state_.va_ary_Files = {u"", u".hidden", u"sub", u"gone.txt"};
  Capture({"new.txt", "taken.txt", "full.txt"});
  const std::u16string out = U16(out_) + u"/";
  const std::u16string src = U16(src_) + u"/";

  CopyRunResult result = Run();

  EXPECT_EQ(result.end, RunEnd::kCompleted);
  EXPECT_FALSE(result.failure);
  const std::vector<FileResult> expected = {
      {1, u".hidden", src + u".hidden", out + u"p_.hidden", FileOutcome::kHidden, 0, {}, {}},
      {2, u"sub", src + u"sub", out + u"p_sub", FileOutcome::kNotNormal, 0, {}, {}},
      {3, u"gone.txt", src + u"gone.txt", out + u"p_gone.txt", FileOutcome::kNotNormal, 0, {}, {}},
      {4, u"new.txt", src + u"new.txt", out + u"p_new.txt", FileOutcome::kCopied, 0, {}, {}},
      {5, u"taken.txt", src + u"taken.txt", out + u"p_taken[001].txt", FileOutcome::kNumbered, 1, {}, {}},
      {6, u"full.txt", src + u"full.txt", out + u"p_full.txt", FileOutcome::kNoFreeNumber, 0, {}, {}},
  };
  // Every committed copy, and only those, carries the stamp read from the copy itself.
  for (FileResult& file : result.files) {
    SCOPED_TRACE(ToUtf8(file.name));
    const bool committed = IsCommitted(file.outcome);
    ASSERT_EQ(file.stamp.has_value(), committed);
    if (committed) {
      struct stat st {};
      ASSERT_EQ(::lstat(ToUtf8(file.target).c_str(), &st), 0);
      EXPECT_EQ(file.stamp->inode, st.st_ino);
      EXPECT_EQ(file.stamp->ctime_ns, st.st_ctim.tv_sec * 1'000'000'000 + st.st_ctim.tv_nsec);
    }
    file.stamp.reset();
  }
  EXPECT_EQ(result.files, expected);
  EXPECT_EQ(result.Count(FileOutcome::kNotNormal), 2u);
  EXPECT_EQ(result.Count(FileOutcome::kFailed), 0u);
}

TEST_F(CopyRunTest, ResultSaysHowTheRunEnded) {
  struct Case {
    const char* name;
    std::u16string dir_to;
    std::deque<Answer> answers;
    std::optional<std::pair<YieldPoint, int>> stop_at;
    RunEnd end;
    std::size_t files;  ///< entries in the result
  };
  const std::u16string missing = U16(tmp_ / "Missing");
  const Case cases[] = {
      {"completed", U16(out_), {}, {}, RunEnd::kCompleted, 2},
      {"no_destination", u"", {}, {}, RunEnd::kNoDestination, 0},
      {"stopped_after_a", U16(out_), {}, std::pair{YieldPoint::kSlotEnd, 2}, RunEnd::kStopped, 1},
      {"cancelled", missing, {Answer::kCancel}, {}, RunEnd::kCancelled, 0},
      {"failed", U16(tmp_ / "no" / "deeper"), {Answer::kYes}, {}, RunEnd::kFailed, 1},
  };
  Capture({"a.txt", "b.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    state_.va_str_DirTo = c.dir_to;
    host_.Reset();
    host_.answers = c.answers;
    host_.stop_at = c.stop_at;

    const CopyRunResult result = Run();

    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.files.size(), c.files);
    EXPECT_EQ(result.failure.has_value(), c.end == RunEnd::kFailed);
    if (c.end == RunEnd::kFailed) {
      EXPECT_EQ(result.files.back().outcome, FileOutcome::kFailed);
      EXPECT_EQ(result.failure->number, ENOENT);
      EXPECT_TRUE(result.failure->source.empty());
    }
  }
}

// Text of `bytes` UTF-8 bytes: Japanese characters of three bytes each, then "_" for the rest.
std::u16string TextOfBytes(long bytes) {
  std::u16string text(static_cast<std::size_t>(bytes / 3), u'写');
  text.append(static_cast<std::size_t>(bytes % 3), u'_');
  return text;
}

TEST_F(CopyRunTest, NamesTooLongForTheDestinationAreToldAtTheEnd) {
  struct Case {
    const char* name;
    long over;   ///< bytes of the long file's plain name beyond the destination's limit
    bool taken;  ///< its plain name exists, so it needs a numbered one, five bytes longer
    FileOutcome expected;
  };
  const Case cases[] = {
      {"plain_name_one_byte_too_long", 1, false, FileOutcome::kNameTooLong},
      {"plain_name_at_the_limit", 0, false, FileOutcome::kCopied},
      {"numbered_name_one_byte_too_long", -4, true, FileOutcome::kNameTooLong},
      {"numbered_name_at_the_limit", -5, true, FileOutcome::kNumbered},
  };
  const long limit = ::pathconf(out_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 20);
  // The long file's name is nine bytes longer than the short one's, which always fits.
  const std::string long_source = "xxxxxxxxxx.txt";
  Capture({long_source, "y.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    state_.va_str_AddDirStr = TextOfBytes(limit + c.over - static_cast<long>(long_source.size()));
    const std::string add = ToUtf8(state_.va_str_AddDirStr);
    if (c.taken) WriteFile(out_ / (add + long_source), "existing");
    host_.Reset();

    const CopyRunResult result = Run();

    EXPECT_TRUE(host_.errors.empty());
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].outcome, c.expected);
    EXPECT_EQ(result.files[1].outcome, FileOutcome::kCopied) << "the run goes on after the long name";
    EXPECT_EQ(ReadFile(out_ / (add + "y.txt")), "content of y.txt");
    const bool told = c.expected == FileOutcome::kNameTooLong;
    EXPECT_EQ(NamesIn(out_).size(), (c.taken ? 2u : 1u) + (told ? 0u : 1u)) << "no name is cut short";
    ASSERT_EQ(host_.infos.size(), told ? 1u : 0u);
    if (told) {
      EXPECT_EQ(host_.infos[0],
                u"  コピー先の名前がファイルシステムの許す長さを超えるため、\r\n"
                u"  次のファイルはコピーされませんでした  \r\n"
                u"\r\n"
                u"    xxxxxxxxxx.txt\r\n");
    }
  }
}

// A file system image mounted on the destination, as root in a mount namespace of the test's own.
struct MountedImage {
  const char* name;
  const char* needs;  ///< the commands it takes
  const char* make;   ///< makes $IMG and mounts it on $OUT, $LOOP naming a loop device if one is made
  bool counts_utf16;
  bool ascii_only;  ///< the driver refuses other names whatever their length
};

void PrintTo(const MountedImage& image, std::ostream* out) { *out << image.name; }

class NameLengthOnMountsTest : public CopyRunTest, public ::testing::WithParamInterface<MountedImage> {
 protected:
  void SetUp() override {
    CopyRunTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      GTEST_SKIP() << "no private mount namespace";
    }
    if (Shell(std::string("for c in ") + GetParam().needs + "; do command -v $c; done >/dev/null") != 0) {
      GTEST_SKIP() << "needs " << GetParam().needs;
    }
    if (Shell(std::string("{ set -e; ") + GetParam().make + "; } >/dev/null 2>&1") != 0) GTEST_SKIP() << "cannot mount";
  }
  void TearDown() override {
    Shell("umount $OUT 2>/dev/null; [ ! -s $LOOPFILE ] || losetup -d $(cat $LOOPFILE) 2>/dev/null");
    CopyRunTest::TearDown();
  }

  int Shell(const std::string& command) const {
    const std::string vars = "IMG=" + (tmp_ / "image").string() + " OUT=" + out_.string() +
                             " LOOPFILE=" + (tmp_ / "loop").string() + "; ";
    return std::system(("bash -c '" + vars + command + "'").c_str());
  }
};

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Names are held to the limit in the units the file system stores them in: on exFAT and NTFS a
// 299-byte name of 121 UTF-16 units fits, as characters beyond the BMP take two units each.
TEST_P(NameLengthOnMountsTest, NamesAreCountedInTheUnitsTheFileSystemStores) {
  struct Case {
    const char* name;
    std::string add;     ///< the added directory string
    std::string source;  ///< the file's name
    std::size_t units;   ///< of the copy's name
    bool ascii;
    bool missing_destination;  ///< the run creates it, below the mount
  };
  const Case cases[] = {
      {"299_bytes_of_121_units", Repeat("写", 30), Repeat("真", 59) + Repeat("x", 28) + ".txt", 121, false, false},
      {"299_bytes_in_a_folder_to_be_created", Repeat("写", 30), Repeat("真", 59) + Repeat("x", 28) + ".txt", 121,
       false, true},
      {"one_unit_over", Repeat("写", 200), Repeat("x", 52) + ".txt", 256, false, false},
      {"pairs_at_the_limit", Repeat("😀", 125), "a.txt", 255, false, false},
      {"pairs_one_unit_over", Repeat("😀", 125), "ab.txt", 256, false, false},
      {"ascii_at_the_limit", Repeat("d", 200), Repeat("x", 51) + ".txt", 255, true, false},
      {"ascii_one_over", Repeat("d", 200), Repeat("x", 52) + ".txt", 256, true, false},
  };
  const MountedImage& mount = GetParam();
  for (const auto& c : cases) {
    if (mount.ascii_only && !c.ascii) continue;
    SCOPED_TRACE(c.name);
    const std::string target = c.add + c.source;
    const std::size_t length = mount.counts_utf16 ? c.units : target.size();
    const bool fits = length <= 255;
    const fs::path folder = c.missing_destination ? out_ / "new" : out_;
    fs::remove_all(src_);
    fs::create_directory(src_);
    state_.va_ary_Files = {u""};
    Capture({c.source});
    state_.va_str_AddDirStr = FromUtf8(c.add);
    state_.va_str_DirTo = U16(folder);
    host_.Reset();
    host_.answers = {Answer::kYes};
    platform::PosixFileSystem fs;

    const CopyRunResult result = Run(fs);

    EXPECT_TRUE(host_.errors.empty()) << (host_.errors.empty() ? "" : ToUtf8(host_.errors[0].description));
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].outcome, fits ? FileOutcome::kCopied : FileOutcome::kNameTooLong);
    if (fits) {
      EXPECT_EQ(ReadFile(folder / target), "content of " + c.source);
    }
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    if (c.missing_destination) fs::remove_all(folder);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Images, NameLengthOnMountsTest,
    ::testing::Values(
        MountedImage{"ext4", "mkfs.ext4", "truncate -s 32M $IMG; mkfs.ext4 -q $IMG; mount -o loop $IMG $OUT", false,
                     false},
        MountedImage{"exfat_fuse", "mkfs.exfat mount.exfat-fuse losetup",
                     "truncate -s 32M $IMG; mkfs.exfat $IMG; losetup -f --show $IMG >$LOOPFILE; "
                     "mount.exfat-fuse $(cat $LOOPFILE) $OUT",
                     true, false},
        MountedImage{"ntfs_3g_on_a_loop_device", "mkntfs ntfs-3g losetup",
                     "truncate -s 32M $IMG; mkntfs -F -q -f $IMG; losetup -f --show $IMG >$LOOPFILE; "
                     "ntfs-3g $(cat $LOOPFILE) $OUT",
                     true, false},
        MountedImage{"ntfs_3g_on_an_image_file", "mkntfs ntfs-3g",
                     "truncate -s 32M $IMG; mkntfs -F -q -f $IMG; ntfs-3g $IMG $OUT", true, false},
        MountedImage{"fusefat", "mkfs.fat fusefat", "truncate -s 32M $IMG; mkfs.fat $IMG; fusefat -o rw+ $IMG $OUT",
                     true, true}),
    [](const ::testing::TestParamInfo<MountedImage>& image) { return std::string(image.param.name); });

TEST(MountInfoTest, FindsTheMountOfADeviceAndTellsFileSystemsBySector) {
  const std::string mountinfo =
      "29 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
      "67 29 7:0 / /media/a\\040b rw,relatime shared:5 master:2 - fuseblk /dev/loop0 rw,user_id=0\n"
      "68 29 0:42 / /mnt/fat rw,relatime - fuse.fusefat fusefat rw\n";
  const std::optional<platform::MountEntry> loop = platform::MountOfDevice(mountinfo, 7, 0);
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->type, "fuseblk");
  EXPECT_EQ(loop->source, "/dev/loop0");
  EXPECT_EQ(platform::MountOfDevice(mountinfo, 0, 42)->type, "fuse.fusefat");
  EXPECT_FALSE(platform::MountOfDevice(mountinfo, 7, 1));
  std::string sector(512, '\0');
  EXPECT_EQ(platform::BootSectorType(sector), "");
  EXPECT_EQ(platform::BootSectorType(sector.replace(3, 8, "EXFAT   ")), "exfat");
  EXPECT_EQ(platform::BootSectorType(sector.replace(3, 8, "NTFS    ")), "ntfs");
  EXPECT_EQ(platform::BootSectorType(sector.replace(3, 8, "mkfs.fat").replace(82, 8, "FAT32   ")), "vfat");
}

TEST_F(CopyRunTest, NoFreeNumberAndTooLongAreToldInOneMessage) {
  const long limit = ::pathconf(out_.c_str(), _PC_NAME_MAX);
  // "full.txt" and its numbered names fit; "xxxxxxxxxx.txt" does not.
  state_.va_str_AddDirStr = TextOfBytes(limit - 13);
  MakeTaken(out_, ToUtf8(state_.va_str_AddDirStr) + "full", ".txt", 1, 999);
  Capture({"xxxxxxxxxx.txt", "full.txt"});
  Run();
  EXPECT_TRUE(host_.errors.empty());
  ASSERT_EQ(host_.infos.size(), 1u);
  EXPECT_EQ(host_.infos[0],
            u"  空いている番号付きの名前 [001]～[999] がないため、\r\n"
            u"  次のファイルはコピーされませんでした  \r\n"
            u"\r\n"
            u"    full.txt\r\n"
            u"\r\n"
            u"  コピー先の名前がファイルシステムの許す長さを超えるため、\r\n"
            u"  次のファイルはコピーされませんでした  \r\n"
            u"\r\n"
            u"    xxxxxxxxxx.txt\r\n");
  EXPECT_EQ(NamesIn(out_).size(), 1000u);
}

TEST_F(CopyRunTest, SourceThatCannotBeExaminedTakesTheFailurePath) {
  SORVEL_WITHOUT_DAC_OVERRIDE();
  struct Case {
    const char* name;
    std::function<void(const fs::path& src)> make;
    int error;
  };
  const Case cases[] = {
      // The folder lists its names, so they could be selected, but none can be looked up.
      {"folder_read_but_not_searched", [](const fs::path& src) { fs::permissions(src, fs::perms::owner_read); },
       EACCES},
      {"link_loop",
       [](const fs::path& src) {
         fs::remove(src / "b.txt");
         fs::create_symlink("b.txt", src / "b.txt");
       },
       ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(src_, fs::perms::owner_all);
    fs::remove_all(src_);
    fs::create_directory(src_);
    fs::remove_all(out_);
    fs::create_directory(out_);
    state_.va_ary_Files = {u""};
    Capture({"b.txt", "c.txt"});
    c.make(src_);
    host_.Reset();

    const CopyRunResult result = Run();

    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0].number, c.error);
    EXPECT_NE(host_.errors[0].description.find(U16(src_ / "b.txt")), std::u16string::npos);
    EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
    EXPECT_EQ(result.end, RunEnd::kFailed);
    EXPECT_EQ(NamesIn(out_), Names{});
  }
  fs::permissions(src_, fs::perms::owner_all);
}

// A caller without a user overrides nothing: its question gets Cancel, so nothing is created.
TEST_F(CopyRunTest, CallerWithoutAUserCreatesAndCopiesNothing) {
  const fs::path missing = tmp_ / "Missing";
  state_.va_str_DirTo = U16(missing);
  Capture({"a.txt", "b.txt"});
  RunEvents events;
  RunQuestions questions;
  const CopyRunResult result = CopyRun(Request(), state_.va_int_Stop, events, questions, fs_);
  EXPECT_EQ(result.end, RunEnd::kCancelled);
  EXPECT_TRUE(result.files.empty());
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "b.txt"}));
}

TEST(MakeCopyRequestTest, TakesTheStateThePositionAndTheOptions) {
  ProgramState state;
  state.va_str_Path = u"/src";
  state.va_ary_Files = {u"", u"a.txt"};
  state.va_str_DirTo = u"/out";
  state.va_str_AddDirStr = u"src_";
  NamingSettings naming;
  naming.separator = u"-";
  naming.head_count = u"1";
  naming.foot_count = u"0";
  naming.max_length = u"200";
  naming.add_foot = u"_";
  naming.table(1) = FileChgPair{u"src", u"s"};
  struct Case {
    const char* name;
    bool add_before;
    Options options;
  };
  const Case cases[] = {
      {"before_without_options", true, {}},
      {"after", false, {}},
      {"subfolders", true, {.sub_folders = true}},
      {"verify_and_skip_same", true, {.verify = true, .skip_same = true}},
      {"progress_only_shows", true, {.file_progress = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    naming.add_before = c.add_before;
    const CopyRequest request = MakeCopyRequest(state, naming, c.options, u"/");
    EXPECT_EQ(request.source_folder, u"/src");
    EXPECT_EQ(request.files, state.va_ary_Files);
    EXPECT_EQ(request.destination, u"/out");
    EXPECT_EQ(request.add_dir_str, u"src_");
    EXPECT_EQ(request.add_before, c.add_before);
    EXPECT_EQ(request.delimiter, u"/");
    EXPECT_EQ(request.verify, c.options.verify);
    EXPECT_EQ(request.skip_same, c.options.skip_same);
    ASSERT_EQ(request.naming_by_folder.has_value(), c.options.sub_folders);
    if (!request.naming_by_folder) continue;
    EXPECT_EQ(static_cast<const NamingSettings&>(*request.naming_by_folder), naming);
    EXPECT_EQ(request.naming_by_folder->path, u"/src");
    EXPECT_EQ(request.naming_by_folder->delimiter, u"/");
  }
}

}  // namespace
}  // namespace sorvel
