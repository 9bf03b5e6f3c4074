/*
 * Drives whole copy runs against real temporary folders and records what the run tells its caller.
 * CopyRunTest builds a source and an output folder, turns the program state into a CopyRequest,
 * and hands one ScriptedHost to CopyRun both as event sink and as answerer of questions. The host
 * holds a reference to the same state whose stop flag CopyRun receives, so a scripted stop reaches
 * the run through that flag. HookedFileSystem can take the place of the fixture's own file system
 * when a test must interfere at one step. Records pile up from run to run until Reset is called.
 */
#pragma once

// The copy run's test fixture, shared by the tests of every system and those of Linux alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "copying/system_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_run.h"
#include "engine/run_messages.h"
#include "support/temp_folder.h"
#include "system/path.h"

namespace sorvel::copy_run_testing {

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
    // The count is raised before it is compared, so counting starts at 1 for each yield point:
    // {kSlotEnd, 2} presses Stop at the second slot end. The stop is set before the hook runs, so
    // the hook already sees it.
    const int count = ++yields[where];
    if (stop_at && stop_at->first == where && stop_at->second == count) state_.va_int_Stop = kTrue;
    if (during_yield) during_yield(where, count);
  }
  Answer MissingDestination(const std::u16string& destination) override {
    questions.push_back(MissingDestinationText(destination));
    log.push_back("ask");
    // Without a script the answer is Cancel. A script of one answer is never used up, so {kYes}
    // agrees to every question of the run.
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
    // Only the host's own script and records are cleared. The stop flag and the file list live in
    // the program state and keep their values.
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
inline const Names kEndSequence = {"end"};

inline bool EndsWith(const Names& log, const Names& tail) {
  // The size test must come first: with a log shorter than the tail, the iterator would point
  // before the log's beginning.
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
    // The list starts with an empty entry in slot 0, so the files that Capture appends begin at
    // index 1.
    state_.va_ary_Files = {u""};
  }

  // Makes source files and captures their names, in this order.
  void Capture(const Names& names) {
    for (const auto& name : names) {
      // symlink_status does not follow links, so a dangling link counts as existing and nothing is
      // written through it. A file the test has already made keeps its content.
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
                       .delimiter = platform::PathSeparator()};
  }

  // The parameter hides the namespace alias fs in this body. The host is passed twice, once for
  // events and once for questions.
  CopyRunResult Run(FileSystem& fs) { return CopyRun(Request(), state_.va_int_Stop, host_, host_, fs); }
  CopyRunResult Run() { return Run(*fs_); }

  // Declaration order matters here: the paths are built from tmp_ and the host is bound to state_,
  // so both must be declared earlier. The folder is also destroyed after everything below it.
  TempFolder tmp_;
  fs::path src_ = tmp_ / "Photos";
  fs::path out_ = tmp_ / "Out";
  ProgramState state_;
  bool add_before_ = true;
  ScriptedHost host_{state_};
  std::unique_ptr<FileSystem> fs_ = platform::MakeSystemFileSystem();
};

// Lets a test change what the system's real file operations do at one step.
class HookedFileSystem : public FileSystem {
 public:
  // Hooks left empty and flags left false pass each call straight to the real file system.
  std::function<void(const std::u16string& from, const std::u16string& to)> before_copy;
  std::function<void()> after_listing;
  std::function<void()> on_flush;
  bool create_does_nothing = false;
  bool copy_does_nothing = false;  ///< for folders a test must not write into
  std::vector<std::u16string> copied_to;
  bool listing_fails = false;
  int lookups = 0;
  int listings = 0;

  bool FolderExists(const std::u16string& path) override { return real_->FolderExists(path); }
  SourceKind ExamineSource(const std::u16string& path) override { return real_->ExamineSource(path); }
  std::size_t NameLimit(const std::u16string& folder) override { return real_->NameLimit(folder); }
  std::size_t NameLength(const std::u16string& folder, std::u16string_view name) override {
    return real_->NameLength(folder, name);
  }
  void CreateFolder(const std::u16string& path) override {
    if (!create_does_nothing) real_->CreateFolder(path);
  }
  bool NameTaken(const std::u16string& path) override {
    ++lookups;
    return real_->NameTaken(path);
  }
  bool ListNames(const std::u16string& folder, const NameFn& each) override {
    ++listings;
    // A failing listing is still counted, but it hands out no names and does not reach the
    // after_listing hook.
    if (listing_fails) return false;
    const bool listed = real_->ListNames(folder, each);
    // The names have been handed out by now, so files the hook creates are missing from what the
    // run has learned.
    if (after_listing) after_listing();
    return listed;
  }
  void Flush() override {
    if (on_flush) on_flush();
    real_->Flush();
  }
  CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                         const CopyProgressFn& progress) override {
    if (before_copy) before_copy(from, to);
    // Recorded before the real copy is tried, so the list also holds targets whose copy then
    // fails.
    copied_to.push_back(to);
    if (copy_does_nothing) return CopyResult::kCopied;
    return real_->CopyNewFile(from, to, progress);
  }
  std::optional<CopyStamp> CommittedStamp(const std::u16string& copy) override { return real_->CommittedStamp(copy); }
  void PlanCopies(const std::vector<std::u16string>& sources, const std::u16string& folder) override {
    real_->PlanCopies(sources, folder);
  }
  void EndPlan() override { real_->EndPlan(); }
  void Cancel() override { real_->Cancel(); }
  bool VerifyCopy(const std::u16string& source, const std::u16string& copy, const CopyProgressFn& progress) override {
    return real_->VerifyCopy(source, copy, progress);
  }
  ContentProbe& Contents() override { return real_->Contents(); }

 private:
  std::unique_ptr<FileSystem> real_ = platform::MakeSystemFileSystem();
};

// Writes "existing" files named body, then body[first] to body[last] before the tail.
inline void MakeTaken(const fs::path& folder, const std::string& body, const std::string& tail, int first, int last,
                      const std::set<int>& left_free = {}) {
  // The plain name is written only for a series starting at 1: first 1 and last 150 give 151
  // files, less the numbers in left_free.
  if (first == 1) WriteFile(folder / (body + tail), "existing");
  for (int n = first; n <= last; ++n) {
    if (left_free.count(n)) continue;
    char number[8];
    std::snprintf(number, sizeof number, "[%03d]", n);
    WriteFile(folder / (body + number + tail), "existing");
  }
}

}  // namespace sorvel::copy_run_testing
