#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "copying/content_hash.h"
#include "copying/file_data.h"

namespace sorvel::platform {

/// Copies a run has planned, made ahead on one worker thread as unnamed temporary files in the
/// destination folder, so that a run of many small files is not bound to one file at a time.
/// Only small regular files that are not hidden are made ahead. A copy made ahead has no name:
/// nothing of it can be seen until the run takes it and links it, and an untaken one vanishes.
/// For a run that checks its copies, a few more threads check them ahead as well, so that many
/// small copies are written out and read back from the storage at once.
class ReadAhead {
 public:
  /// An unnamed copy, and the source's status when it was read.
  struct Copy {
    Fd fd;
    struct stat source {};
    /// Checked ahead: whether the copy, as the storage holds it, has the bytes the source had
    /// just after it was copied; nothing when it was not checked (or the check met a failure,
    /// which the run's own check is to meet and report).
    std::optional<bool> same;
    ContentHash source_hash;  ///< of the source's bytes, read as the copy was made
  };

  explicit ReadAhead(std::optional<mode_t> umask) : umask_(umask) {}
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead() { End(); }

  /// Starts making copies of `sources`, in this order, in `folder`, whose descriptor `dir` the
  /// copies are made through; replaces any earlier plan. With `check`, each copy is also checked
  /// ahead (see Copy::same).
  void Plan(std::vector<std::string> sources, std::string folder, Fd dir, bool check = false);
  /// Ends the plan; copies not taken are dropped.
  void End();
  /// True while a plan runs.
  bool Active() const { return worker_.joinable(); }
  /// The copy of `source` made ahead for `folder`, waited for while it is being made or checked. Nothing
  /// when none is planned there, it failed, or its making had not begun (the caller copies then,
  /// which is as quick). Copies planned before it that were not taken are dropped.
  std::optional<Copy> Take(const std::string& source, const std::string& folder);

 private:
  /// Copies made ahead of the one the run takes next: enough to hide the wait for each.
  static constexpr std::size_t kWindow = 32;
  /// Threads that check copies ahead: as many reads from the storage in flight at once.
  static constexpr std::size_t kCheckers = 4;

  /// kMaking, then with checks kToCheck and kChecking, then kReady; kNone when nothing is there.
  enum class State { kMaking, kToCheck, kChecking, kReady, kNone };
  /// The copy of plan index `index`, kept in ring_[index % kWindow].
  struct Slot {
    std::size_t index = 0;
    State state = State::kNone;
    Copy copy;
  };

  void Work();
  void CheckWork();
  /// Fills in copy.same; `buffer` holds a copy made ahead whole.
  void Check(Copy& copy, char* buffer);
  /// One copy, or nothing when the source is not one to make ahead or anything failed;
  /// `stop` is set when no further copy should be tried.
  /// `to_check` is set when the copy is to be checked ahead.
  std::optional<Copy> Make(const std::string& source, bool& stop, bool& to_check);

  const std::optional<mode_t> umask_;
  std::vector<std::string> sources_;  ///< fixed while the worker runs
  std::string folder_;
  Fd folder_fd_;
  std::unordered_map<std::string_view, std::size_t> first_index_;  ///< views into sources_
  /// The worker makes index k only while k < cursor_ + kWindow, and the cursor passes an index
  /// only once its copy is taken or dropped: a slot is reused only when nobody can want it.
  std::array<Slot, kWindow> ring_;
  std::size_t cursor_ = 0;  ///< plan indexes before it were taken or passed over
  bool ending_ = false;
  bool check_ = false;
  std::deque<std::size_t> to_check_;  ///< plan indexes made, in order, for the checkers
  std::mutex mutex_;
  std::condition_variable changed_;
  CopyBuffer buffer_;  ///< the worker's
  std::thread worker_;
  std::vector<std::thread> checkers_;  ///< started by the worker; joined after it
};

}  // namespace sorvel::platform
