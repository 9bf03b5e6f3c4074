#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/wildcard.h"

namespace sorvel::platform {

/// The files of a folder tree, each named by its path relative to the tree's root, with the
/// system's separator between folders ("a.jpg", "2003/b.jpg"; "2003\b.jpg" on Windows).
struct TreeListing {
  std::vector<std::u16string> files;
  /// Folders under the root that could not be read (relative paths); their files are missing.
  std::vector<std::u16string> unread_folders;
  /// False when `pause` ended the walk early.
  bool complete = true;
};

/// Which mounts below its root a tree listing enters.
enum class Mounts {
  /// Only the root's own file system (its st_dev): another disk, a card, /dev or /proc mounted
  /// below is left out whole.
  kOwnOnly,
  /// Every mount that holds files; those that show the kernel's state are still left out.
  kAll,
};

/// Lists the files of `root` and of every folder under it whose names match `pattern`: a
/// folder's own files in the user's name order (SortByName), then each of its subfolders in the
/// same order, in turn.
/// Files are what a folder's listing shows: everything but folders, hidden and special files
/// included. Links to folders are neither followed nor listed; hidden folders (a name beginning
/// with "." on POSIX, the hidden attribute on Windows) are not entered; a folder met twice (a bind mount of a folder above it) is entered
/// once; file systems mounted below the root are entered only as `mounts` says, and never those
/// that show the kernel's state rather than files (proc, sysfs, cgroup, autofs and the like).
/// One folder is open at a time and the walk keeps only the folders still to read, so its
/// memory is the result's and the depth of the tree costs no stack.
/// `pause` runs after every `pause_every` entries read; when it gives false the walk ends there.
/// Throws std::system_error when the root itself cannot be read.
TreeListing ListTree(const std::u16string& root, const Wildcard& pattern,
                     const std::function<bool()>& pause = {}, std::size_t pause_every = 0,
                     Mounts mounts = Mounts::kOwnOnly);

}  // namespace sorvel::platform
