#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/utf.h"

namespace sorvel::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    // Tests take write permission away; the owner may always give it back.
    ::chmod(path_.c_str(), 0755);
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      if (e.is_directory(ignored)) ::chmod(e.path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// The path as the engine's text.
inline std::u16string U16(const std::filesystem::path& path) { return FromUtf8(path.string()); }

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Every name in the folder, hidden ones included, sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// Bytes that differ from one call to the next, so that a wrong offset shows.
inline std::string PatternBytes(std::size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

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
