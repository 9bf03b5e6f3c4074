#include "copying/file_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <stop_token>
#include <system_error>

#include "core/failure.h"

namespace sorvel::platform {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;
// In-kernel calls when nobody waits for progress: few, as cp makes, and short enough (tens of
// milliseconds) for a stop request to be seen between them.
constexpr std::uint64_t kWholeCall = std::uint64_t{64} << 20;
// Files with this much data are copied on a helper thread in whole calls, while the caller
// reports progress from the copy's growing size at every poll.
constexpr std::uint64_t kHelperMin = std::uint64_t{16} << 20;
constexpr auto kProgressPoll = std::chrono::milliseconds(5);
constexpr std::uint64_t kEarlyWriteback = std::uint64_t{16} << 20;

// A file with fewer allocated blocks than its size has holes worth keeping.
bool LooksSparse(const struct stat& st) {
  return static_cast<std::uint64_t>(st.st_blocks) * 512 < static_cast<std::uint64_t>(st.st_size);
}

// Moves one source file's bytes into the temporary copy, each byte to its own offset.
class DataCopier {
 public:
  DataCopier(int src, int dst, CopyBuffer& buffer, std::uint64_t size, const CopyProgressFn& progress,
             std::stop_token stop, const std::string& from, const std::string& to)
      : src_(src), dst_(dst), buffer_(buffer), size_(size), progress_(progress), stop_(std::move(stop)),
        from_(from), to_(to) {}

  void CopyAll(bool sparse) {
    if (size_ == 0) {
      ReadToEnd();
      return;
    }
    if (size_ > kChunk) ::posix_fadvise(src_, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!sparse) {
      Range(0, size_);
      return;
    }
    std::uint64_t offset = 0;
    while (offset < size_) {
      const off_t data = ::lseek(src_, static_cast<off_t>(offset), SEEK_DATA);
      if (data < 0) {
        if (errno == ENXIO) break;  // only a hole is left
        if (errno != EINVAL && errno != EOPNOTSUPP) FailOn(errno, msg::kCannotRead, from_);
        Range(offset, size_);
        break;
      }
      const off_t hole = ::lseek(src_, data, SEEK_HOLE);
      if (hole < 0) FailOn(errno, msg::kCannotRead, from_);
      const std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), size_);
      Range(static_cast<std::uint64_t>(data), end);
      offset = end;
    }
    if (::ftruncate(dst_, static_cast<off_t>(size_)) != 0) FailOn(errno, msg::kCannotWrite, to_);
  }

 private:
  void Range(std::uint64_t begin, std::uint64_t end) {
    std::uint64_t offset = begin;
    while (offset < end) {
      if (stop_.stop_requested()) FailOn(ECANCELED, msg::kCopyStopped, to_);
      const std::uint64_t left = end - offset;
      std::size_t n = 0;
      if (copy_range_) n = KernelCopy(offset, static_cast<std::size_t>(std::min(left, progress_ ? kChunk : kWholeCall)));
      // Also when the kernel has just declined.
      if (!copy_range_) n = ReadWrite(offset, static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk)));
      if (n == 0) FailOn(EIO, msg::kSourceShrank, from_);
      // The run ends with a flush: start writing large data out now, so that the flush waits less.
      if (size_ >= kEarlyWriteback) {
        ::sync_file_range(dst_, static_cast<off_t>(offset), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
      }
      offset += n;
      if (progress_ && offset >= next_report_) {
        progress_(offset, size_);
        next_report_ = offset + kProgressStep;
      }
    }
  }

  // Files that say they are empty may still hold data (/proc files, some FUSE files), which the
  // in-kernel copy does not see: read them to their end, as cp does.
  void ReadToEnd() {
    std::uint64_t offset = 0;
    for (;;) {
      if (stop_.stop_requested()) FailOn(ECANCELED, msg::kCopyStopped, to_);
      const std::size_t n = ReadWrite(offset, kChunk);
      if (n == 0) return;
      offset += n;
    }
  }

  // In-kernel copy, faster here than a read/write loop; gives 0 when the kernel declines it.
  std::size_t KernelCopy(std::uint64_t offset, std::size_t want) {
    for (;;) {
      auto in = static_cast<off_t>(offset);
      auto out = static_cast<off_t>(offset);
      const ssize_t n = ::copy_file_range(src_, &in, dst_, &out, want, 0);
      if (n > 0) return static_cast<std::size_t>(n);
      if (n == 0) FailOn(EIO, msg::kSourceShrank, from_);
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS) {
        copy_range_ = false;
        return 0;
      }
      FailOn(errno, msg::kCannotWrite, to_);
    }
  }

  std::size_t ReadWrite(std::uint64_t offset, std::size_t want) {
    for (;;) {
      const ssize_t n = ::pread(src_, buffer_.Get(), want, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FailOn(errno, msg::kCannotRead, from_);
      WriteAll(buffer_.Get(), static_cast<std::size_t>(n), static_cast<off_t>(offset));
      return static_cast<std::size_t>(n);
    }
  }

  void WriteAll(const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
      const ssize_t n = ::pwrite(dst_, data, size, offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        FailOn(errno, msg::kCannotWrite, to_);
      }
      if (n == 0) FailOn(ENOSPC, msg::kCannotWrite, to_);
      data += n;
      size -= static_cast<std::size_t>(n);
      offset += n;
    }
  }

  int src_;
  int dst_;
  CopyBuffer& buffer_;
  std::uint64_t size_;
  const CopyProgressFn& progress_;
  const std::stop_token stop_;
  const std::string& from_;
  const std::string& to_;
  std::uint64_t next_report_ = kProgressStep;
  bool copy_range_ = true;
};

}  // namespace

std::size_t CopyBuffer::Size() { return kChunk; }

char* CopyBuffer::Get() {
  if (!data_) data_ = std::make_unique<char[]>(kChunk);
  return data_.get();
}

namespace {

void CopyDataHere(int src, const struct stat& st, int dst, CopyBuffer& buffer, const CopyProgressFn& progress,
                  const std::stop_token& stop, const std::string& from, const std::string& to) {
  const bool sparse = LooksSparse(st);
  DataCopier(src, dst, buffer, static_cast<std::uint64_t>(st.st_size), progress, stop, from, to).CopyAll(sparse);
  if (sparse) {
    // A cut into the data would read as a hole; every other cut already failed a read.
    struct stat after {};
    if (::fstat(src, &after) != 0) FailOn(errno, msg::kCannotRead, from);
    if (after.st_size < st.st_size) FailOn(EIO, msg::kSourceShrank, from);
  }
}

}  // namespace

void CopyFileData(int src, const struct stat& st, int dst, CopyBuffer& buffer, const CopyProgressFn& progress,
                  const std::stop_token& cancel, const std::string& from, const std::string& to) {
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t data = std::min(size, static_cast<std::uint64_t>(st.st_blocks) * 512);
  if (!progress || data < kHelperMin) {
    CopyDataHere(src, st, dst, buffer, progress, cancel, from, to);
    return;
  }
  // Its start is reported too: a stop or a close that comes meanwhile is seen before any byte
  // goes, even when the whole file takes less than one poll.
  progress(0, size);
  // The helper ends when the copy is cancelled or when this thread leaves early (a failing
  // progress report); the future's end waits for it, so nothing of this frame outlives it.
  std::stop_source stop;
  const std::stop_callback forward(cancel, [&stop] { stop.request_stop(); });
  std::future<void> helper;
  try {
    helper = std::async(std::launch::async, [&, token = stop.get_token()] {
      CopyBuffer own;  // the caller's buffer may be in use by events handled meanwhile
      CopyDataHere(src, st, dst, own, {}, token, from, to);
    });
  } catch (const std::system_error&) {
    CopyDataHere(src, st, dst, buffer, progress, cancel, from, to);
    return;
  }
  try {
    while (helper.wait_for(kProgressPoll) != std::future_status::ready) {
      struct stat now {};
      if (::fstat(dst, &now) == 0) progress(std::min(size, static_cast<std::uint64_t>(now.st_size)), size);
    }
  } catch (...) {
    stop.request_stop();
    helper.wait();
    throw;
  }
  helper.get();
}

namespace {

// What a file system that cannot store permission bits or times says (FAT through FUSE: ENOSYS);
// like cp, the copy goes on without them.
bool CannotStore(int err) { return err == ENOSYS || err == EPERM || err == EOPNOTSUPP; }

}  // namespace

void CopyFileMetadata(int dst, const struct stat& st, bool mode_exact, const std::string& to) {
  if (!mode_exact && ::fchmod(dst, CopyMode(st)) != 0 && !CannotStore(errno)) FailOn(errno, msg::kCannotSetMode, to);
  // The access time too: exfat-fuse and fusefat take UTIME_OMIT for success and set neither time.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(dst, times) != 0 && !CannotStore(errno)) FailOn(errno, msg::kCannotSetTime, to);
}

std::optional<mode_t> ReadUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return std::nullopt;
  std::optional<mode_t> mask;
  char line[256];
  unsigned value = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

}  // namespace sorvel::platform
