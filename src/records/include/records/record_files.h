#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "copying/folder_id.h"
#include "engine/same_content.h"

namespace sorvel::platform {

/// One run log, open. Paths are in the system's bytes.
class LogFile {
 public:
  virtual ~LogFile() = default;
  virtual std::uint64_t Size() = 0;
  /// Up to `size` bytes from `offset`, fewer at the end. Throws std::system_error.
  virtual std::string ReadAt(std::uint64_t offset, std::size_t size) = 0;
  /// Appends the bytes whole. Throws std::system_error.
  virtual void Append(const std::string& bytes) = 0;
  /// True when another open file holds the log's lock: its run, or an undo of it, goes on.
  virtual bool InUse() = 0;
  /// Holds the log's lock while this file is open; false when another open file holds it.
  virtual bool TryLock() = 0;
};

/// A folder a run copied into, opened once: every look and every removal is relative to it, so
/// a folder swapped in meanwhile is not followed.
class RunFolder {
 public:
  virtual ~RunFolder() = default;
  virtual std::optional<FolderId> Id() = 0;
  /// What stands under the name (links not followed), or nothing. Throws std::system_error.
  virtual std::optional<StampAt> StampOf(const std::u16string& name) = 0;
  /// The digest of the bytes of the regular file under the name. Throws std::system_error.
  virtual ContentHash HashOf(const std::u16string& name) = 0;
  /// Removes the file; a name already gone is no failure. Throws std::system_error.
  virtual void RemoveFile(const std::u16string& name) = 0;
  enum class FolderRemoval { kRemoved, kGone, kNotEmpty, kNotTheSame };
  /// Removes the empty folder under the name when it still is the folder `expected` (any folder
  /// when nothing is expected).
  virtual FolderRemoval RemoveEmptyFolder(const std::u16string& name, const std::optional<FolderId>& expected) = 0;
};

/// What the run log and undo need of the system; the log's rules (names, order, retention, its
/// reading, undo's matching) are the same on every system.
class RecordFiles {
 public:
  virtual ~RecordFiles() = default;
  /// The folder of this user's run logs; empty when none can be named.
  virtual std::string LogFolder() = 0;
  /// What LogFolder() is made from, named in the message when it cannot be named.
  virtual std::string LogFolderSources() const = 0;
  virtual bool Exists(const std::string& path) = 0;
  /// Makes the log folder where it is missing, for this user alone. Throws std::system_error
  /// when it cannot be made, or when it or the folder holding it may be written by others.
  virtual void MakeOwnFolder(const std::string& folder) = 0;
  /// Throws std::system_error unless `folder` is this user's and nobody else may write it.
  virtual void CheckOwnFolder(const std::string& folder) = 0;
  /// The names in the folder, in no set order; none when it cannot be listed.
  virtual std::vector<std::string> NamesIn(const std::string& folder) = 0;
  /// Removes a file if it can; what cannot be removed stays.
  virtual void Remove(const std::string& path) = 0;
  /// A new file for this user alone, for appending; nothing when the name is taken. Throws
  /// std::system_error on any other failure.
  virtual std::unique_ptr<LogFile> CreateNew(const std::string& path) = 0;
  /// An existing log, links not followed, when it is a regular file of this user's that nobody
  /// else may write. Throws std::system_error otherwise.
  virtual std::unique_ptr<LogFile> OpenOwn(const std::string& path, bool for_append) = 0;
  /// The folder relative paths are taken from; empty when it cannot be read.
  virtual std::u16string WorkingFolder() = 0;
  /// True for a path that names its place without the working folder ("/a"; "C:\a", "\\server\share").
  virtual bool IsAbsolute(const std::u16string& path) = 0;
  virtual std::optional<FolderId> FolderIdOf(const std::u16string& path) = 0;
  /// The folder at `path`; nothing when nothing stands there (`missing` is then set) or when
  /// what stands there cannot be opened as a folder.
  virtual std::unique_ptr<RunFolder> OpenFolder(const std::u16string& path, bool& missing) = 0;
};

/// The run log's files on this system.
RecordFiles& SystemRecordFiles();

}  // namespace sorvel::platform
