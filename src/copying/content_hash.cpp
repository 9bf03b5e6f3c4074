#include "copying/content_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "core/messages.h"
#include "system/posix.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

constexpr std::size_t kProbeBuffer = 1 << 20;
constexpr auto kProgressEvery = std::chrono::milliseconds(50);

struct StateFree {
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

}  // namespace

ContentHash HashDescriptor(int fd, char* buffer, std::size_t size, const std::string& path,
                           const ReadProgressFn& progress) {
  const std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
  if (!state || XXH3_128bits_reset(state.get()) == XXH_ERROR) FailOn(ENOMEM, msg::kCannotHash, path);
  std::uint64_t done = 0;
  auto shown = std::chrono::steady_clock::now();
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      FailOn(errno, msg::kCannotRead, path);
    }
    if (got == 0) break;
    XXH3_128bits_update(state.get(), buffer, static_cast<std::size_t>(got));
    done += static_cast<std::uint64_t>(got);
    if (progress && std::chrono::steady_clock::now() - shown >= kProgressEvery) {
      progress(done);
      shown = std::chrono::steady_clock::now();
    }
  }
  const XXH128_hash_t digest = XXH3_128bits_digest(state.get());
  return ContentHash{digest.high64, digest.low64};
}

std::optional<std::uint64_t> PosixContentProbe::RegularFileSize(const std::u16string& path, Links links) {
  const std::optional<std::string> native = SystemPath(path);
  struct stat st {};
  if (!native) return std::nullopt;
  const int got = links == Links::kFollow ? ::stat(native->c_str(), &st) : ::lstat(native->c_str(), &st);
  if (got != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<ContentHash> PosixContentProbe::HashOf(const std::u16string& path, Links links,
                                                     const std::function<void()>& pause) {
  const std::string native = SystemPathOrThrow(path);
  // Non-blocking so that a pipe put in the file's place cannot hang the run.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  const Fd fd(::open(native.c_str(), flags));
  if (fd.Get() < 0 && errno == ELOOP && links == Links::kRefuse) return std::nullopt;
  if (fd.Get() < 0) FailOn(errno, msg::kCannotOpen, native);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) FailOn(errno, msg::kCannotRead, native);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kProbeBuffer);
  ReadProgressFn progress;
  if (pause) progress = [&pause](std::uint64_t) { pause(); };
  return HashDescriptor(fd.Get(), buffer_.get(), kProbeBuffer, native, progress);
}

}  // namespace sorvel::platform
