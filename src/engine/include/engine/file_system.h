#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/same_content.h"

namespace sorvel {

/// Bytes done of the file being copied, and its size.
using CopyProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

/// Takes one name of a folder listing.
using NameFn = std::function<void(std::u16string_view name)>;

/// What a committed copy was just after its commit, read from the copy itself (never looked up
/// again by name), so that a later undo can tell it from anything put under its name since.
struct CopyStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;            ///< the change time, which no user can set back
  std::optional<std::int64_t> btime_ns;  ///< the birth time, where the file system keeps one
  /// The digest of the bytes, where inode numbers are made up at mount time (FAT, exFAT).
  std::optional<ContentHash> content;
  bool operator==(const CopyStamp&) const = default;
};

/// What a source file is to the copy run.
enum class SourceKind {
  kNormal,      ///< a regular file (links followed), not hidden
  kHidden,      ///< hidden by its name, whatever it is
  kMissing,     ///< nothing stands under the name (a dangling link included)
  kNotRegular,  ///< a folder, a device, a pipe or a socket
};

/// The file operations of the run; the platform layer implements them on the real file system.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// True when the folder exists (a root and a trailing separator included).
  virtual bool FolderExists(const std::u16string& path) = 0;
  /// The normal-file test of a source, with the reason when it fails. Throws when the source
  /// cannot be examined for another reason than that nothing stands under its path.
  virtual SourceKind ExamineSource(const std::u16string& path) = 0;
  /// The longest a name in the folder may be, in the units its file system counts names in (see
  /// NameLength); SIZE_MAX when it sets no limit. Throws when the folder cannot be asked.
  virtual std::size_t NameLimit(const std::u16string& folder) = 0;
  /// The length of `name` as the file system of `folder` counts it against NameLimit: the bytes
  /// of the names' encoding on most, UTF-16 units on those that store names so (exFAT, NTFS).
  virtual std::size_t NameLength(const std::u16string& folder, std::u16string_view name) = 0;
  /// True when anything at all stands under the name (a dangling link included).
  virtual bool NameTaken(const std::u16string& path) = 0;
  /// Calls `each` with every name in the folder, hidden ones included, in no set order.
  /// Gives false when the folder could not be listed to its end.
  virtual bool ListNames(const std::u16string& folder, const NameFn& each) = 0;
  /// Creates one folder level; an existing folder counts as success. Throws on failure.
  virtual void CreateFolder(const std::u16string& path) = 0;
  enum class CopyResult { kCopied, kNameTaken };
  /// Copies a file to a new name, never replacing anything and never leaving a partial file.
  /// Gives kNameTaken when the name was taken at the commit. Throws on any other failure.
  virtual CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                                 const CopyProgressFn& progress) = 0;
  /// The stamp of the copy that the last CopyNewFile committed under `copy`; nothing when that
  /// call committed no copy under this name.
  virtual std::optional<CopyStamp> CommittedStamp(const std::u16string& /*copy*/) { return std::nullopt; }
  /// The sources the run will copy next into `folder`, in order, so that their copies may be
  /// prepared ahead; each copy still happens only through CopyNewFile. Replaces the last plan.
  virtual void PlanCopies(const std::vector<std::u16string>& /*sources*/, const std::u16string& /*folder*/) {}
  /// Whether each copy of the plans to come is checked (VerifyCopy) just after its commit, so that
  /// copies prepared ahead may be checked ahead as well; until EndPlan.
  virtual void PlanChecks(bool /*checked*/) {}
  /// The run needs nothing of its plan any more.
  virtual void EndPlan() {}
  /// Makes the copies committed since the last call durable, with one flush of each file system
  /// written (no per-file sync); the run calls it once before it reports its end. Throws on failure.
  virtual void Flush() {}
  /// Asks for the copying to stop soon; may be called from any thread or from inside a yield. The
  /// file being copied is dropped (nothing of it is left under any name) and CopyNewFile throws
  /// ECANCELED until the run's EndPlan.
  virtual void Cancel() {}
  /// Reads the copy at `copy` (the file committed there, when the last CopyNewFile did) back from the storage and compares it with `source`; a copy that
  /// differs is removed. Gives true when the two hold the same bytes. `progress` counts the bytes
  /// of both reads. Throws when either cannot be read or the copy cannot be removed.
  virtual bool VerifyCopy(const std::u16string& source, const std::u16string& copy,
                          const CopyProgressFn& progress) = 0;
  /// Sizes and digests of files, for the search for a copy already there.
  virtual ContentProbe& Contents() = 0;
};

}  // namespace sorvel
