// Times the tree listing of the source browser's "include subfolders" option beside
// `find DIR -type f` on the same tree, in rounds whose order turns each time.
// Usage: tree_bench [DIR [ROUNDS]]; a tree of 100,000 files in 1,000 folders is made in DIR
// (default /tmp/sorvel-bench/tree) when it is not there yet.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/utf.h"
#include "engine/wildcard.h"
#include "listing/tree_listing.h"

// Handed to posix_spawnp, so that find runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

// Ten folders of ten folders of ten folders, each holding a hundred small files.
void MakeTree(const fs::path& root) {
  // The marker is written after the last file, so a tree whose making was cut short is made again,
  // over the files already there.
  if (fs::exists(root / "done")) return;
  for (int i = 0; i < kFolders; ++i) {
    // The digits of i choose the folders: 347 gives a3/b4/c7.
    const fs::path folder = root / ("a" + std::to_string(i / 100)) / ("b" + std::to_string(i / 10 % 10)) /
                            ("c" + std::to_string(i % 10));
    fs::create_directories(folder);
    for (int f = 0; f < kFilesPerFolder; ++f) {
      const std::string path = (folder / ("IMG_" + std::to_string(f) + ".jpg")).string();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0) std::exit(1);
    }
  }
  std::FILE* done = std::fopen((root / "done").c_str(), "w");
  if (done) std::fclose(done);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Wall time from spawning find until it has ended. Its output is discarded, so printing the names
// to a terminal does not count.
double FindMs(const std::string& root) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opens /dev/null as descriptor 1 in the child only; this process keeps its own standard output
  // for the results.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The argument array needs pointers to writable characters, so the words are held in strings
  // that outlive the spawn.
  std::string find = "find", type = "-type", f = "f";
  std::string dir = root;
  char* argv[] = {find.data(), dir.data(), type.data(), f.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0) std::exit(1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = Seconds(start) * 1e3;
  posix_spawn_file_actions_destroy(&actions);
  return ms;
}

// Times one listing in this process and passes the number of files back through the reference.
double ListMs(const std::string& root, std::size_t& files) {
  const auto start = std::chrono::steady_clock::now();
  const sorvel::platform::TreeListing listing =
      sorvel::platform::ListTree(sorvel::FromUtf8(root), sorvel::Wildcard(u"*.*"), [] { return true; }, 4096);
  // Taken while the listing is still alive, so that freeing its entries is not part of the time.
  const double ms = Seconds(start) * 1e3;
  files = listing.files.size();
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // The default of 21 rounds is odd, so index 10 is the true middle, with ten times on either
  // side.
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "/tmp/sorvel-bench/tree";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
  MakeTree(root);
  std::size_t files = 0;
  ListMs(root, files);  // warms the folder cache for both
  FindMs(root);
  std::vector<double> find_ms, list_ms;
  // Even rounds start with find and odd rounds with the listing, so neither always profits from
  // running second. With 21 rounds find goes first 11 times and the listing 10 times.
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      find_ms.push_back(FindMs(root));
      list_ms.push_back(ListMs(root, files));
    } else {
      list_ms.push_back(ListMs(root, files));
      find_ms.push_back(FindMs(root));
    }
  }
  // RUSAGE_SELF leaves out the find children. On Linux ru_maxrss is in KiB, hence the division by
  // 1024 for MiB, and it is the peak over the whole life of the process, not of one listing.
  rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("tree: %zu files listed, %d rounds, order turned each round\n", files, rounds);
  std::printf("find -type f: median %.1f ms (min %.1f, max %.1f)\n", Median(find_ms),
              *std::min_element(find_ms.begin(), find_ms.end()), *std::max_element(find_ms.begin(), find_ms.end()));
  std::printf("ListTree:     median %.1f ms (min %.1f, max %.1f)\n", Median(list_ms),
              *std::min_element(list_ms.begin(), list_ms.end()), *std::max_element(list_ms.begin(), list_ms.end()));
  // Above 1 the listing is slower than find: medians of 90 ms and 45 ms print 2.00. The target is
  // only printed and does not change the exit status.
  std::printf("ratio of medians: %.2f x find (target <= 3)\n", Median(list_ms) / Median(find_ms));
  std::printf("peak resident memory of this process: %ld MiB\n", usage.ru_maxrss / 1024);
  return 0;
}
