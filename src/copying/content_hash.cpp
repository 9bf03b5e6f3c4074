/*
 * Computes 128-bit XXH3 digests of regular files, with up to three threads reading ahead of the
 * caller. Expect starts the readers on a list of paths; RegularFileSize then keeps the status it
 * saw of a file, and HashOf serves a digest read ahead only if that status equals the one the
 * reader took. Otherwise HashOf reads the file itself. Readers and caller share the entries'
 * states and the counters under one mutex, but file bytes are read outside it. The probe is for
 * one calling thread at a time.
 */
#include "copying/content_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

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

// Reads from offset zero with pread, which leaves the descriptor's own position alone. `size` must
// be above zero, as an empty read counts as the end of the file. A file read in under 50 ms never
// calls `progress`.
ContentHash HashDescriptor(int fd, char* buffer, std::size_t size, const std::string& path,
                           const ReadProgressFn& progress, std::uint64_t known_end) {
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
    // A short read at or past the known end saves the extra read that would return zero: with a 1
    // MiB buffer, a 5000-byte file is done after one read, while a file of exactly 1 MiB fills the
    // buffer and needs a second.
    if (static_cast<std::size_t>(got) < size && done >= known_end) break;
    if (progress && std::chrono::steady_clock::now() - shown >= kProgressEvery) {
      progress(done);
      shown = std::chrono::steady_clock::now();
    }
  }
  const XXH128_hash_t digest = XXH3_128bits_digest(state.get());
  return ContentHash{digest.high64, digest.low64};
}

namespace {

// Digests read ahead of the one asked for; enough to keep the readers busy, few enough to be fresh.
constexpr std::size_t kAheadWindow = 256;
constexpr std::size_t kAheadReaders = 3;
// Readers idle until this much room is free ahead: one wake-up for many digests, not one each.
constexpr std::size_t kWakeBatch = 32;
constexpr auto kPauseEvery = std::chrono::milliseconds(50);

// The access time is left out because reading the file can change it. The change time is compared
// because it moves even when a rewritten file has its modification time set back.
bool SameStatus(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

int OpenFlags(Links links) {
  // Non-blocking so that a pipe put in the file's place cannot hang the run.
  return O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::kRefuse ? O_NOFOLLOW : 0);
}

}  // namespace

struct PosixContentProbe::Ahead {
  // An entry goes from kWaiting through kReading to kRead when a reader takes it, or from kWaiting
  // to kPassed when the caller gets there first. While it is kReading, only its reader touches
  // `st` and `hash`, without the lock; setting kRead under the lock hands them to the caller.
  enum class State { kWaiting, kReading, kRead, kPassed };
  struct Entry {
    std::string path;
    Links links = Links::kFollow;
    State state = State::kWaiting;
    struct stat st {};
    std::optional<ContentHash> hash;  ///< of a regular file read to its end
  };

  explicit Ahead(std::vector<Entry> list) : entries(std::move(list)) {
    index.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(Key(entries[i].path, entries[i].links), i);
    try {
      for (std::size_t i = 0; i < kAheadReaders; ++i) readers.emplace_back([this] { Read(); });
    } catch (const std::system_error&) {
      // Fewer readers read ahead as well; with none, every digest is read when asked.
    }
  }
  ~Ahead() {
    {
      // Set under the mutex so that a reader between testing its condition and falling asleep
      // cannot miss the wake-up. A reader in the middle of a file finishes it before join returns.
      const std::lock_guard lock(mutex);
      ending = true;
    }
    room.notify_all();
    for (std::thread& reader : readers) reader.join();
  }
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  static std::string Key(const std::string& path, Links links) {
    return path + (links == Links::kRefuse ? '\x01' : '\x02');
  }

  void Read() {
    const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kProbeBuffer);
    for (;;) {
      std::unique_lock lock(mutex);
      ++idle;
      // With nothing asked for yet, entries 0 to 255 may be taken; once entry 9 is asked for,
      // `asked` is 10 and the last one allowed is 265.
      room.wait(lock, [&] { return ending || next >= entries.size() || next < asked + kAheadWindow; });
      --idle;
      if (ending || next >= entries.size()) return;
      const std::size_t taken = next++;
      Entry& entry = entries[taken];
      if (entry.state != State::kWaiting) continue;
      entry.state = State::kReading;
      lock.unlock();
      const Fd fd(::open(entry.path.c_str(), OpenFlags(entry.links)));
      // The status is taken before the bytes, so a change made during the reading shows when Take
      // compares it with a later status.
      if (fd.Get() >= 0 && ::fstat(fd.Get(), &entry.st) == 0 && S_ISREG(entry.st.st_mode)) {
        try {
          entry.hash = HashDescriptor(fd.Get(), buffer.get(), kProbeBuffer, entry.path, {},
                                      static_cast<std::uint64_t>(entry.st.st_size));
        } catch (const std::system_error&) {
          // Asked for, the file is read again, and its failure reported then.
        }
      }
      lock.lock();
      entry.state = State::kRead;
      const bool wanted = awaited == taken;
      lock.unlock();
      if (wanted) read.notify_one();
    }
  }

  /// The digest read ahead of the file now of status `now`; false when there is none to serve.
  bool Take(const std::string& path, Links links, const struct stat& now, const std::function<void()>& pause,
            ContentHash& hash) {
    const auto found = index.find(Key(path, links));
    if (found == index.end()) return false;
    std::unique_lock lock(mutex);
    Entry& entry = entries[found->second];
    if (found->second + 1 > asked) {
      asked = found->second + 1;
      // Readers that stopped at entry 256 are woken when `asked` reaches 32, as 32 + 256 equals
      // 256 + 32.
      if (idle > 0 && next < entries.size() && asked + kAheadWindow >= next + kWakeBatch) room.notify_all();
    }
    if (entry.state == State::kWaiting) {
      entry.state = State::kPassed;  // read now by the caller: no reader is to read it too
      return false;
    }
    awaited = found->second;
    // The lock is dropped around `pause`, so a slow callback does not hold up the readers; the
    // state is tested again afterwards, as the entry may have become ready meanwhile.
    while (entry.state == State::kReading) {
      if (read.wait_for(lock, kPauseEvery) == std::cv_status::timeout && pause) {
        lock.unlock();
        pause();
        lock.lock();
      }
    }
    awaited = SIZE_MAX;
    if (entry.state != State::kRead || !entry.hash || !SameStatus(entry.st, now)) return false;
    hash = *entry.hash;
    return true;
  }

  std::vector<Entry> entries;  ///< fixed while the readers run
  std::unordered_map<std::string, std::size_t> index;
  std::size_t next = 0;   ///< the next entry a reader takes
  std::size_t asked = 0;  ///< entries before it were asked for
  std::size_t idle = 0;    ///< readers waiting for room
  std::size_t awaited = SIZE_MAX;  ///< the entry the caller waits for
  bool ending = false;
  std::mutex mutex;
  std::condition_variable room;  ///< readers wait for room ahead
  std::condition_variable read;  ///< the caller waits for its entry
  std::vector<std::thread> readers;
};

PosixContentProbe::PosixContentProbe() = default;
PosixContentProbe::~PosixContentProbe() = default;

void PosixContentProbe::Expect(const std::vector<std::pair<std::u16string, Links>>& paths) {
  ahead_.reset();
  std::vector<Ahead::Entry> entries;
  entries.reserve(paths.size());
  for (const auto& [path, links] : paths) {
    std::optional<std::string> native = SystemPath(path);
    if (!native) continue;
    Ahead::Entry& entry = entries.emplace_back();
    entry.path = std::move(*native);
    entry.links = links;
  }
  if (!entries.empty()) ahead_ = std::make_unique<Ahead>(std::move(entries));
}

std::optional<std::uint64_t> PosixContentProbe::RegularFileSize(const std::u16string& path, Links links) {
  std::optional<std::string> native = SystemPath(path);
  const int kind = links == Links::kFollow ? 0 : 1;
  Sized& sized = sized_[kind];
  Sized& seen = seen_[kind];
  // Cleared before anything can fail, so that HashOf cannot match a digest against the status of
  // an earlier file.
  sized.path.clear();
  struct stat st {};
  if (!native) return std::nullopt;
  int got = 0;
  if (!seen.path.empty() && seen.path == *native) {
    st = seen.st;
  } else {
    got = links == Links::kFollow ? ::stat(native->c_str(), &st) : ::lstat(native->c_str(), &st);
  }
  // A status handed over by Saw serves one call only; the next one looks at the disk again.
  seen.path.clear();
  if (got != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  sized.path = std::move(*native);
  sized.st = st;
  return static_cast<std::uint64_t>(st.st_size);
}

// `st` must come from a look of the same kind as `links`, since RegularFileSize takes it in place
// of its own stat or lstat.
void PosixContentProbe::Saw(const std::string& path, Links links, const struct stat& st) {
  Sized& seen = seen_[links == Links::kFollow ? 0 : 1];
  seen.path = path;
  seen.st = st;
}

std::optional<ContentHash> PosixContentProbe::HashOf(const std::u16string& path, Links links,
                                                     const std::function<void()>& pause) {
  const std::string native = SystemPathOrThrow(path);
  ContentHash ahead;
  const Sized& sized = sized_[links == Links::kFollow ? 0 : 1];
  if (ahead_ && native == sized.path && ahead_->Take(native, links, sized.st, pause, ahead)) return ahead;
  const Fd fd(::open(native.c_str(), OpenFlags(links)));
  // With links refused, O_NOFOLLOW makes open fail with ELOOP on a link, which counts as no
  // regular file; with links followed, ELOOP is a chain that does not resolve and is reported.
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
