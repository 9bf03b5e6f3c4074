#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "copying/posix_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_run.h"
#include "records/run_log.h"
#include "records/run_recorder.h"
#include "support/quiet_copy_host.h"
#include "support/temp_folder.h"

namespace sorvel::testing {

namespace fs = std::filesystem;

// Answers Yes and notes the failure; with a writer, logs the folder and the files as they come
// and leaves the end line to the caller, as a run still going on has it.
class LoggingHost : public support::QuietCopyHost {
 public:
  LoggingHost() = default;
  explicit LoggingHost(platform::RunLogWriter& log) : log_(&log) {}
  void RunEnds(const CopyRunResult& result) override {
    if (result.failure) errors.push_back(*result.failure);
  }
  void FolderCreated(const std::u16string& path) override {
    if (log_) log_->FolderCreated(path);
  }
  void FileDone(const FileResult& file) override {
    if (log_) log_->FileDone(file);
    if (after_file) after_file(file);
  }
  std::vector<FailureInfo> errors;
  std::function<void(const FileResult&)> after_file;

 private:
  platform::RunLogWriter* log_ = nullptr;
};

/// A source and a destination folder, and a private folder of logs, for runs that are logged.
class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(src_);
    request_.source_folder = U16(src_);
    request_.destination = U16(out_);
    request_.add_dir_str = u"p_";
    request_.files = {u""};
  }

  void Capture(const std::vector<std::string>& names) {
    for (const auto& name : names) {
      if (!fs::exists(src_ / name)) WriteFile(src_ / name, "content of " + name);
      request_.files.push_back(FromUtf8(name));
    }
  }

  // One run logged by the recorder attached beside the caller; gives its log's path.
  std::string LoggedRunOf(std::size_t keep = 10) {
    platform::RunRecorder recorder(
        std::make_unique<platform::RunLogWriter>(logs_.string(), keep, request_,
                                                 std::vector<std::pair<std::string, std::u16string>>{{"separator", u"-"}}),
        [](int) { ADD_FAILURE() << "the log could not be written"; });
    LoggingHost host;
    host.after_file = after_file_;
    // The recorder first: what the caller does after a file sees its line written.
    RunEventsFanOut events{&recorder, &host};
    std::int16_t stop = kFalse;
    CopyRun(request_, stop, events, host, fs_);
    EXPECT_TRUE(host.errors.empty());
    return recorder.path();
  }

  TempFolder tmp_;
  fs::path src_ = tmp_ / "src";
  fs::path out_ = tmp_ / "out";
  fs::path logs_ = tmp_ / "state" / "Sorvel" / "runs";
  CopyRequest request_;
  platform::PosixFileSystem fs_;
  std::function<void(const FileResult&)> after_file_;
};

}  // namespace sorvel::testing
