#pragma once

#include <cstdint>

#include "engine/file_system.h"

namespace sorvel::platform {

/// A folder as it was found, to tell it from one put in its place since.
struct FolderId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FolderId&) const = default;
};

/// What stands under a name, as the run log and undo compare it with a copy's stamp.
struct StampAt {
  CopyStamp stamp;
  bool regular = false;
};

}  // namespace sorvel::platform
