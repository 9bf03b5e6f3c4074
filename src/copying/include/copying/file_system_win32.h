#pragma once

// Windows only: included by the Windows sources alone.
#include "system/win32.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "copying/content_hash_win32.h"
#include "engine/file_system.h"

namespace sorvel::platform {

/// The copy run's file operations on Windows; every path goes to the system in its long form
/// (LongPath), through the wide-character calls.
class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem();
  ~Win32FileSystem() override;

  bool FolderExists(const std::u16string& path) override;
  /// Hidden is the hidden or the system attribute, whatever the name; a link is followed to
  /// what it leads to. A path that leads nowhere is kMissing.
  SourceKind ExamineSource(const std::u16string& path) override;
  /// The volume's longest name (GetVolumeInformationW), in UTF-16 units.
  std::size_t NameLimit(const std::u16string& folder) override;
  std::size_t NameLength(const std::u16string& folder, std::u16string_view name) override;
  bool NameTaken(const std::u16string& path) override;
  bool ListNames(const std::u16string& folder, const NameFn& each) override;
  void CreateFolder(const std::u16string& path) override;
  /// Writes a hidden temporary file, created with CREATE_NEW in the target's folder and deleted
  /// by the system when its handle closes, and renames it to the name only when every byte is
  /// in place, by a rename that refuses an existing name. The modification and access times are
  /// kept; the copy has the source's read-only attribute and the archive attribute. Holes of a
  /// sparse source stay holes where the destination takes sparse files.
  CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                         const CopyProgressFn& progress) override;
  /// Also forgets the folders swept in the run, and a cancel request.
  void EndPlan() override;
  /// FlushFileBuffers of each volume written, where the volume may be opened, else of each copy
  /// committed since the last flush.
  void Flush() override;
  /// While a flush waits for the disk, `pause` runs every few milliseconds on the calling thread,
  /// the flush going on in a helper thread.
  void SetFlushPause(std::function<void()> pause) { flush_pause_ = std::move(pause); }
  void Cancel() override;
  /// The copy is read again from the storage (FILE_FLAG_NO_BUFFERING) through the handle of the
  /// file committed there; one that differs is removed.
  bool VerifyCopy(const std::u16string& source, const std::u16string& copy,
                  const CopyProgressFn& progress) override;
  ContentProbe& Contents() override { return contents_; }
  /// Read from the copy's handle, kept open from its commit until the next copy.
  std::optional<CopyStamp> CommittedStamp(const std::u16string& copy) override;

 private:
  /// The copy the last CopyNewFile committed, still open.
  struct LastCopy {
    std::wstring path;  ///< long form
    Handle file;
    CopyStamp stamp;
  };

  CopyResult CopyNow(const std::u16string& from, const std::u16string& to, const CopyProgressFn& progress);
  /// Removes, once per run and folder, the temporary files that ended processes left there.
  void SweepOnce(const std::wstring& folder);
  /// Keeps the last copy's handle until its volume is flushed.
  void Unflushed();

  std::atomic<bool> cancel_{false};
  std::optional<LastCopy> last_;
  struct PendingFlush {
    std::wstring path;
    std::uint64_t volume;
    Handle file;
  };

  /// Flushes the volumes of `files` where they may be opened, else each file.
  static void FlushPending(std::vector<PendingFlush>& files);

  std::function<void()> flush_pause_;
  std::vector<PendingFlush> unflushed_;  ///< copies committed since the last flush
  std::set<std::wstring> swept_;  ///< folders (long form) swept in the run
  std::map<std::wstring, std::size_t> name_limits_;  ///< by folder, until EndPlan
  std::map<std::wstring, std::uint64_t> volumes_;    ///< serial numbers by folder, until EndPlan
  std::unique_ptr<AlignedBuffer> buffer_;
  Win32ContentProbe contents_;
};

}  // namespace sorvel::platform
