#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_run.h"
#include "copying/posix_file_system.h"
#include "records/run_log.h"
#include "support/temp_folder.h"
#include "support/quiet_copy_host.h"

namespace sorvel::testing {

namespace fs = std::filesystem;

// Answers Yes, and logs the run as the window does.
class LoggingHost : public support::QuietCopyHost {
 public:
  explicit LoggingHost(platform::RunLogWriter& log) : log_(log) {}
  void ReportError(const FailureInfo& failure) override { errors.push_back(failure); }
  void FolderCreated(const std::u16string& path) override { log_.FolderCreated(path); }
  void FileDone(const FileResult& file) override {
    log_.FileDone(file);
    if (after_file) after_file(file);
  }
  std::vector<FailureInfo> errors;
  std::function<void(const FileResult&)> after_file;

 private:
  platform::RunLogWriter& log_;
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
    request_.failure_source = u"test";
  }

  void Capture(const std::vector<std::string>& names) {
    for (const auto& name : names) {
      if (!fs::exists(src_ / name)) WriteFile(src_ / name, "content of " + name);
      request_.files.push_back(FromUtf8(name));
    }
  }

  // One logged run; gives its log's path.
  std::string LoggedRunOf(std::size_t keep = 10) {
    platform::RunLogWriter log(logs_.string(), keep, request_, {{"separator", u"-"}});
    LoggingHost host(log);
    host.after_file = after_file_;
    std::int16_t stop = kFalse;
    const CopyRunResult result = CopyRun(request_, stop, host, fs_);
    log.End(result);
    EXPECT_TRUE(host.errors.empty());
    return log.path();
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
