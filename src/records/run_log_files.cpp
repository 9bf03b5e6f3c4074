#include "run_log_files.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>

#include "records/run_log.h"
#include "system/path.h"

namespace sorvel::platform {
namespace {

constexpr std::string_view kPrefix = "run-";
constexpr std::string_view kSerialPrefix = "run-s";
constexpr std::string_view kSuffix = ".jsonl";
constexpr std::size_t kSerialDigits = 10;

// The serial number of a log's name, 0 for a name of an older version (by time alone).
unsigned long long SerialOf(std::string_view name) {
  if (!name.starts_with(kSerialPrefix) || name.size() < kSerialPrefix.size() + kSerialDigits) return 0;
  const std::string_view digits = name.substr(kSerialPrefix.size(), kSerialDigits);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return std::strtoull(std::string(digits).c_str(), nullptr, 10);
}

// Now in UTC, for a reader of the folder: "20261220T083000Z".
std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[24];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

void CheckOwnFolderStatus(const struct stat& st, const std::string& folder) {
  if (!S_ISDIR(st.st_mode)) FailOn(ENOTDIR, msg::kNotAFolder, folder);
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    FailOn(EACCES, msg::kRunLogFolderShared, folder);
  }
}

}  // namespace

std::string RunLogFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return JoinPath(std::string(state), std::string("Sorvel/runs"));
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return JoinPath(std::string(home), std::string(".local/state/Sorvel/runs"));
  return {};
}

void CheckOwnLogFolder(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) FailOn(errno, msg::kCannotOpen, folder);
  CheckOwnFolderStatus(st, folder);
  // Whoever may write the folder holding it may swap the folder itself.
  const std::string parent = ParentFolder(folder);
  if (parent.empty() || parent == folder) return;
  if (::stat(parent.c_str(), &st) != 0) FailOn(errno, msg::kCannotOpen, parent);
  const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
  if ((st.st_uid != ::geteuid() && st.st_uid != 0) || others_write) FailOn(EACCES, msg::kRunLogFolderShared, parent);
}

void MakeOwnLogFolder(const std::string& folder) {
  std::string made;
  for (std::size_t pos = 0; pos != std::string::npos;) {
    const std::size_t slash = folder.find('/', pos + 1);
    made = folder.substr(0, slash);
    pos = slash;
    if (made.empty() || made == "/") continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) FailOn(errno, msg::kCannotCreateFolder, made);
  }
  CheckOwnLogFolder(folder);
}

std::vector<std::string> LogNames(const std::string& folder) {
  std::vector<std::pair<unsigned long long, std::string>> found;
  const DirStream dir(::opendir(folder.c_str()));
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name.starts_with(kPrefix) && name.ends_with(kSuffix)) found.emplace_back(SerialOf(name), name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& [serial, name] : found) names.push_back(std::move(name));
  return names;
}

std::string CreateLogFile(const std::string& folder, const std::vector<std::string>& names, Fd& fd) {
  unsigned long long serial = names.empty() ? 0 : SerialOf(names.back());
  const std::string stamp = UtcStamp();
  // Another run may take the same number at the same moment: O_EXCL sends this one to the next.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    ++serial;
    char number[kSerialDigits + 1];
    std::snprintf(number, sizeof number, "%010llu", serial);
    const std::string path = JoinPath(folder, std::string(kSerialPrefix) + number + "-" + stamp + std::string(kSuffix));
    fd.Reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.Get() >= 0) return path;
    if (errno != EEXIST) FailOn(errno, msg::kCannotCreate, path);
  }
  FailOn(EEXIST, msg::kCannotCreate, folder);
}

Fd OpenOwnLog(const std::string& path, bool for_append) {
  const int flags = (for_append ? O_RDWR | O_APPEND : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
  Fd fd(::open(path.c_str(), flags));
  if (fd.Get() < 0) FailOn(errno, msg::kCannotOpen, path);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) FailOn(errno, msg::kCannotRead, path);
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    FailOn(EACCES, msg::kRunLogNotOwn, path);
  }
  return fd;
}

}  // namespace sorvel::platform
