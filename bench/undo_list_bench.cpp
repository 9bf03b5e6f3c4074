// The undo list over many large run logs: ListRunLogs against plain reads of the same logs, each
// in a child process of its own (time and peak memory), the three in rotated order every round.
// Usage: undo_list_bench [RUNS] [FILES_PER_RUN] [ROUNDS] [FOLDER]  (defaults 50, 200000, 5, /tmp)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/utf.h"
#include "records/run_log.h"

namespace {

namespace fs = std::filesystem;
using sorvel::FromUtf8;

struct Measure {
  double ms = 0;
  long maxrss_kib = 0;
};

// Runs `work` in a child: its wall time and peak resident memory.
Measure InChild(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - t0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "a measured child failed\n");
  return {wall.count(), usage.ru_maxrss};
}

// Reads `bytes` from the start and the end of every log: what any list must read at least.
void ReadEnds(const std::vector<std::string>& logs, std::size_t bytes) {
  std::vector<char> buffer(bytes);
  for (const std::string& log : logs) {
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    if (::pread(fd, buffer.data(), bytes, 0) < 0) std::_Exit(1);
    const off_t tail = std::max<off_t>(0, st.st_size - static_cast<off_t>(bytes));
    if (::pread(fd, buffer.data(), bytes, tail) < 0) std::_Exit(1);
    ::close(fd);
  }
}

// Reads every log in full, as a list that parses whole logs must.
void ReadWhole(const std::vector<std::string>& logs) {
  std::vector<char> buffer(1 << 20);
  for (const std::string& log : logs) {
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
  }
}

// One real run log of `files` copies, written by the log's own writer.
std::string WriteLog(const std::string& folder, std::size_t files) {
  sorvel::CopyRequest request;
  request.source_folder = u"/media/card/DCIM/100CANON";
  request.destination = u"/home/user/Pictures/import";
  request.add_dir_str = u"media-card-DCIM-100CANON_";
  sorvel::platform::RunLogWriter writer(folder, 1000, request, {{"separator", u"-"}});
  sorvel::CopyRunResult result;
  sorvel::FileResult file;
  file.outcome = sorvel::FileOutcome::kCopied;
  sorvel::CopyStamp stamp;
  stamp.device = 2049;
  stamp.size = 4'000'000;
  stamp.mtime_ns = 1'766'000'000'123'456'789;
  stamp.ctime_ns = stamp.mtime_ns + 5;
  stamp.btime_ns = stamp.ctime_ns;
  for (std::size_t i = 1; i <= files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%06zu.JPG", i);
    file.slot = i;
    file.name = FromUtf8(name);
    file.source = request.source_folder + u"/" + file.name;
    file.target = request.destination + u"/" + request.add_dir_str + file.name;
    stamp.inode = 1'000'000 + i;
    file.stamp = stamp;
    writer.FileDone(file);
  }
  result.files.resize(files, file);
  writer.End(result);
  return writer.path();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t runs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
  const std::size_t files = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200'000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  const fs::path base = argc > 4 ? fs::path(argv[4]) : fs::temp_directory_path();
  std::string pattern = (base / "sorvel-undo-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::string folder = (fs::path(pattern) / "runs").string();

  // One log written for real, the others its copies under the names later runs get.
  const std::string first = WriteLog(folder, files);
  std::vector<std::string> logs = {first};
  for (std::size_t i = 1; i < runs; ++i) {
    std::string path;
    {
      const sorvel::platform::RunLogWriter next(folder, 1000, sorvel::CopyRequest{}, {});
      path = next.path();
    }
    fs::copy_file(first, path, fs::copy_options::overwrite_existing);
    ::chmod(path.c_str(), 0600);
    logs.push_back(path);
  }
  std::printf("%zu logs of %zu files, %.1f MB each\n", runs, files, static_cast<double>(fs::file_size(first)) / 1e6);

  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"ListRunLogs", [&] {
         if (sorvel::platform::ListRunLogs(folder).size() != runs) std::_Exit(1);
       }},
      {"read 64 KiB at both ends", [&] { ReadEnds(logs, 64 * 1024); }},
      {"read every log whole", [&] { ReadWhole(logs); }},
  };
  const Measure idle = InChild([] {});
  std::vector<std::vector<Measure>> measured(commands.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      const std::size_t which = (k + static_cast<std::size_t>(round)) % commands.size();
      measured[which].push_back(InChild(commands[which].second));
    }
  }
  std::vector<Measure> median(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::vector<Measure>& m = measured[i];
    std::sort(m.begin(), m.end(), [](const Measure& a, const Measure& b) { return a.ms < b.ms; });
    median[i] = m[m.size() / 2];
  }
  std::printf("%-28s %10s %14s %10s %10s\n", "command", "median ms", "peak MiB", "vs ends", "vs whole");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::printf("%-28s %10.1f %14.1f %9.2fx %9.2fx\n", commands[i].first, median[i].ms,
                static_cast<double>(median[i].maxrss_kib - idle.maxrss_kib) / 1024.0, median[i].ms / median[1].ms,
                median[i].ms / median[2].ms);
  }
  fs::remove_all(pattern);
  return 0;
}
