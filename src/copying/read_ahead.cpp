#include "copying/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "copying/verify.h"
#include "system/path.h"
#include "system/posix.h"

namespace sorvel::platform {
namespace {

// Larger files take long enough that one at a time costs little, and they report progress.
constexpr off_t kMaxSize = off_t{256} << 10;
// A checker's buffer holds the largest copy made ahead, and the block that finds its end.
constexpr std::size_t kCheckBuffer = static_cast<std::size_t>(kMaxSize) + 2 * kReadBackAlignment;

struct AlignedFree {
  void operator()(char* p) const { std::free(p); }
};

bool NotToMakeAhead(std::string_view name, const struct stat& st) {
  return !IsNormalFile(name, st) || st.st_size > kMaxSize;
}

}  // namespace

void ReadAhead::Plan(std::vector<std::string> sources, std::string folder, Fd dir, bool check) {
  End();
  if (sources.empty()) return;
  sources_ = std::move(sources);
  folder_ = std::move(folder);
  folder_fd_ = std::move(dir);
  first_index_.reserve(sources_.size());
  for (std::size_t i = 0; i < sources_.size(); ++i) first_index_.emplace(sources_[i], i);
  check_ = check;
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    End();  // without a thread every copy is made when the run comes to it
  }
}

void ReadAhead::End() {
  if (worker_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    worker_.join();
    for (std::thread& checker : checkers_) checker.join();
    checkers_.clear();
  }
  ending_ = false;
  check_ = false;
  cursor_ = 0;
  to_check_.clear();
  for (Slot& slot : ring_) slot = Slot();
  first_index_.clear();
  sources_.clear();
  folder_.clear();
  folder_fd_.Reset();
}

std::optional<ReadAhead::Copy> ReadAhead::Take(const std::string& source, const std::string& folder) {
  std::unique_lock lock(mutex_);
  if (sources_.empty() || folder != folder_) return std::nullopt;
  std::size_t k = cursor_;
  if (k >= sources_.size() || sources_[k] != source) {
    const auto found = first_index_.find(source);
    if (found == first_index_.end() || found->second < cursor_) return std::nullopt;
    k = found->second;
  }
  // Copies passed over are dropped; one still being made is dropped by the worker.
  for (std::size_t i = cursor_; i < k && i < cursor_ + kWindow; ++i) {
    Slot& passed = ring_[i % kWindow];
    if (passed.index == i && passed.state == State::kReady) {
      passed.copy = Copy();
      passed.state = State::kNone;
    }
  }
  Slot& slot = ring_[k % kWindow];
  if (slot.index != k || slot.state == State::kNone) {
    cursor_ = k + 1;  // the worker passes over k if it has not begun it
    lock.unlock();
    changed_.notify_all();
    return std::nullopt;
  }
  // The cursor stays at k while the copy is being made, so the worker cannot come round to its
  // slot for the file kWindow places later.
  cursor_ = k;
  lock.unlock();
  changed_.notify_all();  // the window has moved on
  lock.lock();
  changed_.wait(lock, [&slot] {
    return slot.state != State::kMaking && slot.state != State::kToCheck && slot.state != State::kChecking;
  });
  cursor_ = k + 1;
  std::optional<Copy> taken;
  if (slot.state == State::kReady) taken = std::move(slot.copy);
  slot.copy = Copy();
  slot.state = State::kNone;
  lock.unlock();
  changed_.notify_all();
  return taken;
}

void ReadAhead::Work() {
  for (std::size_t k = 0; k < sources_.size(); ++k) {
    {
      std::unique_lock lock(mutex_);
      // A copy passed over while it was checked keeps its slot until its checker lets it go.
      const Slot& last = ring_[k % kWindow];
      changed_.wait(lock, [&] {
        return ending_ ||
               (k < cursor_ + kWindow && last.state != State::kToCheck && last.state != State::kChecking);
      });
      if (ending_) return;
      if (k < cursor_) continue;
      // The slot's last copy, kWindow indexes back, was taken or dropped when the run passed it.
      Slot& slot = ring_[k % kWindow];
      slot = Slot();
      slot.index = k;
      slot.state = State::kMaking;
    }
    bool stop = false;
    bool to_check = false;
    std::optional<Copy> made = Make(sources_[k], stop, to_check);
    // The checkers start with the first copy to check: a plan of large files needs none.
    if (to_check && checkers_.empty()) {
      try {
        for (std::size_t i = 0; i < kCheckers; ++i) checkers_.emplace_back([this] { CheckWork(); });
      } catch (const std::system_error&) {
        // Fewer checkers check as well, only with fewer reads at once.
      }
    }
    if (checkers_.empty()) to_check = false;  // the run's own check reads the copy
    {
      const std::lock_guard lock(mutex_);
      Slot& slot = ring_[k % kWindow];
      // A copy passed over while it was being made is not wanted.
      if (made && k >= cursor_) {
        slot.copy = std::move(*made);
        slot.state = to_check ? State::kToCheck : State::kReady;
        if (to_check) to_check_.push_back(k);
      } else {
        slot.state = State::kNone;
      }
    }
    changed_.notify_all();
    if (stop) return;
  }
}

void ReadAhead::CheckWork() {
  const std::unique_ptr<char, AlignedFree> buffer(
      static_cast<char*>(std::aligned_alloc(kReadBackAlignment, kCheckBuffer)));
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ending_ || !to_check_.empty(); });
    if (ending_) return;
    const std::size_t k = to_check_.front();
    to_check_.pop_front();
    Slot& slot = ring_[k % kWindow];
    if (slot.index != k || slot.state != State::kToCheck) continue;
    if (k >= cursor_) {
      // Nobody else touches a slot in checking: the run waits for it, and the worker for its reuse.
      slot.state = State::kChecking;
      lock.unlock();
      if (buffer) Check(slot.copy, buffer.get());
      lock.lock();
    }
    if (k >= cursor_) {
      slot.state = State::kReady;
    } else {
      slot.copy = Copy();
      slot.state = State::kNone;
    }
    lock.unlock();
    changed_.notify_all();
  }
}

void ReadAhead::Check(Copy& copy, char* buffer) {
  try {
    const ContentHash stored =
        StoredHash(copy.fd.Get(), static_cast<std::uint64_t>(copy.source.st_size), buffer, kCheckBuffer, folder_);
    copy.same = stored == copy.source_hash;
  } catch (const std::system_error&) {
    copy.same.reset();
  }
}

std::optional<ReadAhead::Copy> ReadAhead::Make(const std::string& source, bool& stop, bool& to_check) {
  const std::string name = LastComponent(source);
  struct stat st {};
  // The run passes over what is not a normal file, and never opens a pipe: test before opening.
  if (IsHiddenName(name) || ::stat(source.c_str(), &st) != 0 || NotToMakeAhead(name, st)) return std::nullopt;
  const Fd src(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  Copy copy;
  if (src.Get() < 0 || ::fstat(src.Get(), &copy.source) != 0 || NotToMakeAhead(name, copy.source)) {
    return std::nullopt;
  }
  const mode_t mode = CopyMode(copy.source);
  copy.fd.Reset(::openat(folder_fd_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  // Where unnamed files cannot be made, or anything fails, the run's own copy meets the cause.
  stop = true;
  if (copy.fd.Get() < 0) return std::nullopt;
  try {
    CopyFileData(src.Get(), copy.source, copy.fd.Get(), buffer_, {}, {}, source, folder_);
    CopyFileMetadata(copy.fd.Get(), copy.source, UmaskKeeps(umask_, mode), folder_);
  } catch (...) {
    return std::nullopt;
  }
  stop = false;
  if (check_) {
    try {
      // The source's bytes are still in the cache; the device writes the copy meanwhile.
      copy.source_hash = HashDescriptor(src.Get(), buffer_.Get(), CopyBuffer::Size(), source);
      StartWriteOut(copy.fd.Get(), folder_);
      to_check = true;
    } catch (const std::system_error&) {
      // The run's own check meets the cause.
    }
  }
  return copy;
}

}  // namespace sorvel::platform
