#include "copying/verify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>

#include "copying/content_hash.h"
#include "core/messages.h"
#include "system/posix.h"

namespace sorvel::platform {
namespace {

// Large enough that a direct read from the device is not bound by one request's latency.
constexpr std::size_t kBufferSize = 8 << 20;

struct AlignedFree {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

struct CopyVerifier::Buffer {
  std::unique_ptr<char, AlignedFree> data;
  char* Get() {
    if (!data) {
      data.reset(static_cast<char*>(std::aligned_alloc(kReadBackAlignment, kBufferSize)));
      if (!data) throw std::bad_alloc();
    }
    return data.get();
  }
};

CopyVerifier::CopyVerifier() : buffer_(std::make_unique<Buffer>()) {}
CopyVerifier::~CopyVerifier() = default;

void StartWriteOut(int copy, const std::string& to) {
  if (::sync_file_range(copy, 0, 0, SYNC_FILE_RANGE_WRITE) != 0) FailOn(errno, msg::kCannotWriteOut, to);
}

ContentHash StoredHash(int copy, std::uint64_t size, char* buffer, std::size_t capacity, const std::string& to,
                       const ReadProgressFn& progress) {
  // Pages the copy still has in the cache were never read from the storage: write them out,
  // then drop them, so that the read below comes from the device. Writing the pages is all the
  // read needs; a commit of the journal (fdatasync) would cost a millisecond a file on ext4 and
  // prove nothing more about the bytes.
  constexpr unsigned kWriteAndWait =
      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  if (::sync_file_range(copy, 0, 0, kWriteAndWait) != 0) FailOn(errno, msg::kCannotWriteOut, to);
  ::posix_fadvise(copy, 0, 0, POSIX_FADV_DONTNEED);

  const std::string self = "/proc/self/fd/" + std::to_string(copy);
  const auto read_back = [&](int flags) { return Fd(::open(self.c_str(), O_RDONLY | O_CLOEXEC | flags)); };
  Fd direct = read_back(O_DIRECT);
  if (direct.Get() >= 0) {
    // A direct read fills all it asks for, zeros past the end included: a small copy asks for
    // its own blocks (and one more, which finds the end), not for the whole buffer.
    const std::size_t asked = std::min<std::uint64_t>(capacity, (size / kReadBackAlignment + 2) * kReadBackAlignment);
    try {
      return HashDescriptor(direct.Get(), buffer, asked, to, progress);
    } catch (const std::system_error& error) {
      // Some file systems open with O_DIRECT and refuse the reads; the dropped cache serves.
      if (error.code().value() != EINVAL) throw;
    }
  }
  const Fd cached = read_back(0);
  if (cached.Get() < 0) FailOn(errno, msg::kCannotReadBack, to);
  ::posix_fadvise(cached.Get(), 0, 0, POSIX_FADV_DONTNEED);
  return HashDescriptor(cached.Get(), buffer, capacity, to, progress);
}

bool CopyVerifier::Matches(int source, int copy, const CopyProgressFn& progress,
                           const std::string& from, const std::string& to) {
  struct stat st {};
  if (::fstat(source, &st) != 0) FailOn(errno, msg::kCannotRead, from);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t total = size * 2;
  const auto show = [&](std::uint64_t done) {
    if (progress) progress(std::min(done, total), total);
  };
  // The device writes the copy while the source is read.
  StartWriteOut(copy, to);
  char* buffer = buffer_->Get();
  const ContentHash source_hash =
      HashDescriptor(source, buffer, kBufferSize, from, [&](std::uint64_t done) { show(done); });
  show(size);
  const ContentHash copy_hash =
      StoredHash(copy, size, buffer, kBufferSize, to, [&](std::uint64_t done) { show(size + done); });
  show(total);
  return copy_hash == source_hash;
}

bool CopyVerifier::Matches(const std::string& from, const std::string& to, const CopyProgressFn& progress) {
  const Fd source(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (source.Get() < 0) FailOn(errno, msg::kCannotOpen, from);
  const Fd copy(::open(to.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (copy.Get() < 0) FailOn(errno, msg::kCannotOpen, to);
  return Matches(source.Get(), copy.Get(), progress, from, to);
}

}  // namespace sorvel::platform
