#include "listing/volume_filter.h"

namespace sorvel::platform {

// Every drive with a root holds the user's files on Windows, the system's own drive included.
bool IsUserVolume(std::string_view, std::string_view fs_type, bool) {
  return fs_type != "none" && fs_type != "unknown";
}

}  // namespace sorvel::platform
