#include "copying/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>

#include "system/path.h"
#include "system/posix.h"

namespace sorvel::platform {
namespace {

// Larger files take long enough that one at a time costs little, and they report progress.
constexpr off_t kMaxSize = off_t{256} << 10;

bool NotToMakeAhead(std::string_view name, const struct stat& st) {
  return !IsNormalFile(name, st) || st.st_size > kMaxSize;
}

}  // namespace

void ReadAhead::Plan(std::vector<std::string> sources, std::string folder, Fd dir) {
  End();
  if (sources.empty()) return;
  sources_ = std::move(sources);
  folder_ = std::move(folder);
  folder_fd_ = std::move(dir);
  first_index_.reserve(sources_.size());
  for (std::size_t i = 0; i < sources_.size(); ++i) first_index_.emplace(sources_[i], i);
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
  }
  ending_ = false;
  cursor_ = 0;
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
  changed_.wait(lock, [&slot] { return slot.state != State::kMaking; });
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
      changed_.wait(lock, [&] { return ending_ || k < cursor_ + kWindow; });
      if (ending_) return;
      if (k < cursor_) continue;
      // The slot's last copy, kWindow indexes back, was taken or dropped when the run passed it.
      Slot& slot = ring_[k % kWindow];
      slot = Slot();
      slot.index = k;
      slot.state = State::kMaking;
    }
    bool stop = false;
    std::optional<Copy> made = Make(sources_[k], stop);
    {
      const std::lock_guard lock(mutex_);
      Slot& slot = ring_[k % kWindow];
      // A copy passed over while it was being made is not wanted.
      if (made && k >= cursor_) {
        slot.copy = std::move(*made);
        slot.state = State::kReady;
      } else {
        slot.state = State::kNone;
      }
    }
    changed_.notify_all();
    if (stop) return;
  }
}

std::optional<ReadAhead::Copy> ReadAhead::Make(const std::string& source, bool& stop) {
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
  return copy;
}

}  // namespace sorvel::platform
