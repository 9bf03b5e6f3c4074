#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace sorvel::platform {

/// A file above the size a reader takes (EFBIG).
class FileTooLarge : public std::system_error {
 public:
  /// `what` names the kind of file (msg::kSettingsFile).
  FileTooLarge(std::uint64_t size, const std::string& what, const std::string& path);
  std::uint64_t size() const { return size_; }

 private:
  std::uint64_t size_;
};

/// Reads a whole regular file. A missing file (or a path through a non-folder) gives nothing.
/// Throws FileTooLarge, without reading, for a file above `max_bytes`, and std::system_error when
/// the file exists but cannot be read; `what` names the file in the message ("the settings file").
std::optional<std::string> ReadWholeFile(const std::string& path, const std::string& what,
                                         std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

/// Replaces the file with `bytes` atomically: a temporary file in the same folder, fsync, rename,
/// fsync of the folder. A link keeps its link and the file it points to is replaced; the
/// replacement keeps the old file's permissions. On failure the old file is intact, no temporary
/// file is left, and std::system_error is thrown. The temporary file is named by TempFileName, and
/// those that ended processes left beside the file (IsLeftTempFile) are removed first.
/// Where the folder refuses a new file (EACCES, EPERM) but the file may be written, the file is
/// rewritten in place instead: room taken first, every write checked, the old bytes written back
/// after a failure.
void SaveFileAtomically(const std::string& path, std::string_view bytes, const std::string& what);

}  // namespace sorvel::platform
