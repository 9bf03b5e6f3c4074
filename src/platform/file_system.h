#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/copy_run.h"

namespace sorvel::platform {

/// The copy run's file operations on the POSIX file system; paths are UTF-8 on disk.
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

  bool FolderExists(const std::u16string& path) override;
  bool IsNormalFile(const std::u16string& path) override;
  bool NameTaken(const std::u16string& path) override;
  /// One readdir pass; names that are not UTF-8 are left out, as no text of the run names them.
  bool ListNames(const std::u16string& folder, const NameFn& each) override;
  void CreateFolder(const std::u16string& path) override;
  /// Writes a temporary file in the target's folder and links it under the name only when
  /// every byte is in place; holes, the modification time and the permission bits are kept.
  CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                         const CopyProgressFn& progress) override;

 private:
  char* Buffer();

  std::optional<mode_t> umask_;  ///< read once: a copy whose bits it keeps needs no mode change
  std::unique_ptr<char[]> buffer_;  ///< for file systems without in-kernel copies
  bool link_by_fd_refused_ = false;  ///< the kernel refused to link a descriptor itself once
};

}  // namespace sorvel::platform
