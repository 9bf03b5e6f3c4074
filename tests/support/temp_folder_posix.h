#pragma once

// The POSIX-only helpers of the tests: unnamed files and permission checks as root.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace sorvel::testing {

/// How many unnamed files (O_TMPFILE inodes) in `folder` this process holds open.
inline int UnnamedFilesIn(const std::filesystem::path& folder) {
  const std::string prefix = folder.string() + "/#";
  int count = 0;
  std::error_code ignored;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
    if (target.starts_with(prefix) && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

/// Waits until the process holds `count` unnamed files in `folder`, for at most 10 s.
inline bool WaitForUnnamedFiles(const std::filesystem::path& folder, int count) {
  for (int waited = 0; waited < 10000; waited += 5) {
    if (UnnamedFilesIn(folder) >= count) return true;
    ::usleep(5000);
  }
  return false;
}

enum class Rerun { kInChild, kPassed, kFailed, kUnavailable };

inline constexpr char kNoDacEnv[] = "SORVEL_TEST_WITHOUT_DAC_OVERRIDE";
inline constexpr int kStillPrivileged = 77;

// True when this process can create a file in a folder without write permission.
inline bool IgnoresPermissions() {
  TempFolder folder;
  ::chmod(folder.path().c_str(), 0555);
  const std::string probe = folder / "probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

/// Permission errors are real only without CAP_DAC_OVERRIDE: as root, the current test runs again
/// in a child under setpriv with those capabilities dropped, and its result is given here.
inline Rerun RunWithoutDacOverride() {
  if (std::getenv(kNoDacEnv)) {
    if (IgnoresPermissions()) std::_Exit(kStillPrivileged);
    return Rerun::kInChild;
  }
  if (::geteuid() != 0) return Rerun::kInChild;
  const char* setpriv = "/usr/bin/setpriv";
  if (::access(setpriv, X_OK) != 0) return Rerun::kUnavailable;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const pid_t pid = ::fork();
  if (pid < 0) return Rerun::kUnavailable;
  if (pid == 0) {
    ::setenv(kNoDacEnv, "1", 1);
    ::execl(setpriv, setpriv, "--bounding-set=-dac_override,-dac_read_search", "--inh-caps=-all",
            self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return Rerun::kFailed;
  if (WEXITSTATUS(status) == kStillPrivileged || WEXITSTATUS(status) == 127) return Rerun::kUnavailable;
  return WEXITSTATUS(status) == 0 ? Rerun::kPassed : Rerun::kFailed;
}

}  // namespace sorvel::testing

/// Runs the rest of the test where permission bits apply, also when the suite runs as root.
#define SORVEL_WITHOUT_DAC_OVERRIDE()                                                           \
  switch (::sorvel::testing::RunWithoutDacOverride()) {                                         \
    case ::sorvel::testing::Rerun::kPassed: return;                                             \
    case ::sorvel::testing::Rerun::kFailed: FAIL() << "the run without CAP_DAC_OVERRIDE failed"; \
    case ::sorvel::testing::Rerun::kUnavailable:                                                \
      GTEST_SKIP() << "root cannot drop CAP_DAC_OVERRIDE here (setpriv missing or refused)";   \
    case ::sorvel::testing::Rerun::kInChild: break;                                             \
  }
