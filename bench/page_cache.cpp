// The page cache of a folder's files, for the benchmarks: whether they are resident, reading them
// in, and dropping them. Walks the folder and the folders below it; regular files only.
// Usage: page_cache check|load|drop FOLDER
//   check  prints the number of files not wholly in the page cache
//   load   reads every file not wholly in it, then prints what check prints
//   drop   drops every file's pages from the cache (clean ones only: sync first)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

// Whether every page of the open file is resident.
bool Resident(int fd, off_t size) {
  if (size == 0) return true;
  void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  const long page = ::sysconf(_SC_PAGESIZE);
  std::vector<unsigned char> pages(static_cast<std::size_t>((size + page - 1) / page));
  bool all = ::mincore(map, static_cast<std::size_t>(size), pages.data()) == 0;
  for (unsigned char p : pages) all = all && (p & 1) != 0;
  ::munmap(map, static_cast<std::size_t>(size));
  return all;
}

void ReadWhole(int fd) {
  static char buffer[1 << 20];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: page_cache check|load|drop FOLDER\n");
    return 2;
  }
  const std::string_view mode = argv[1];
  if (mode != "check" && mode != "load" && mode != "drop") return 2;
  long not_resident = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[2])) {
    if (!entry.is_regular_file()) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::perror(entry.path().c_str());
      return 1;
    }
    struct stat st {};
    ::fstat(fd, &st);
    if (mode == "drop") {
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    } else {
      if (mode == "load" && !Resident(fd, st.st_size)) ReadWhole(fd);
      if (!Resident(fd, st.st_size)) ++not_resident;
    }
    ::close(fd);
  }
  if (mode != "drop") std::printf("%ld\n", not_resident);
  return 0;
}
