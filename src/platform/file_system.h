#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_system.h"
#include "platform/file_data.h"
#include "platform/read_ahead.h"

namespace sorvel::platform {

/// The copy run's file operations on the POSIX file system; paths are UTF-8 on disk.
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

  bool FolderExists(const std::u16string& path) override;
  /// Hidden is a name beginning with "."; a lookup that fails counts as kMissing.
  SourceKind ExamineSource(const std::u16string& path) override;
  /// ExamineSource gives kNormal.
  bool IsNormalFile(const std::u16string& path) { return ExamineSource(path) == SourceKind::kNormal; }
  bool NameTaken(const std::u16string& path) override;
  /// One readdir pass; names that are not UTF-8 are left out, as no text of the run names them.
  bool ListNames(const std::u16string& folder, const NameFn& each) override;
  void CreateFolder(const std::u16string& path) override;
  /// Writes a temporary file in the target's folder and links it under the name only when
  /// every byte is in place; holes, the modification time and the permission bits are kept.
  /// A planned copy made ahead is linked when its source is still the file it read.
  CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                         const CopyProgressFn& progress) override;
  /// Small files are copied ahead on a worker thread, as unnamed files in the folder.
  void PlanCopies(const std::vector<std::u16string>& sources, const std::u16string& folder) override;
  void EndPlan() override;

 private:
  /// A copy made ahead whose name was taken at its commit, kept for the next name.
  struct HeldCopy {
    std::string source_path;
    std::string folder;
    ReadAhead::Copy copy;
  };

  CopyResult CopyNow(const std::string& src_path, const std::string& dst_path, const CopyProgressFn& progress);

  std::optional<mode_t> umask_;  ///< read once: a copy whose bits it keeps needs no mode change
  CopyBuffer buffer_;  ///< for file systems without in-kernel copies
  bool link_by_fd_refused_ = false;  ///< the kernel refused to link a descriptor itself once
  std::optional<HeldCopy> held_;
  ReadAhead read_ahead_;  ///< last: its worker ends before anything else goes
};

}  // namespace sorvel::platform
