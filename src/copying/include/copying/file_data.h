#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "engine/file_system.h"
#include "system/posix.h"

namespace sorvel::platform {

/// The buffer of copies on file systems without in-kernel copies, made on first use.
class CopyBuffer {
 public:
  char* Get();
  static std::size_t Size();

 private:
  std::unique_ptr<char[]> data_;
};

/// Writes every byte of the open source file (`st` its status) to the same offsets of `dst`,
/// keeping holes. Throws std::system_error on any failure, a source grown shorter included, and
/// ECANCELED soon after `cancel` is requested.
void CopyFileData(int src, const struct stat& st, int dst, CopyBuffer& buffer, const CopyProgressFn& progress,
                  const std::stop_token& cancel, const std::string& from, const std::string& to);

/// Gives the copy the source's permission bits (never its set-id bits), modification and access times.
/// `mode_exact`: the copy was made with exactly those bits, so they need no change.
void CopyFileMetadata(int dst, const struct stat& st, bool mode_exact, const std::string& to);

/// The permission bits a copy of a file with status `st` gets.
inline mode_t CopyMode(const struct stat& st) { return st.st_mode & 0777; }

/// True when a file created with `mode` under the mask `umask` gets exactly those bits.
inline bool UmaskKeeps(const std::optional<mode_t>& umask, mode_t mode) { return umask && (mode & *umask) == 0; }

/// The process's file mode mask, which Linux shows in /proc; nothing when it cannot be read.
std::optional<mode_t> ReadUmask();

}  // namespace sorvel::platform
