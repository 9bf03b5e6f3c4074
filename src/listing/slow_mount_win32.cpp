#include "listing/slow_mount.h"

#include "core/utf.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

// The drive's type as its name: the table's file-system type on Windows, known without asking
// the drive itself.
std::string DriveTypeName(UINT type) {
  switch (type) {
    case DRIVE_REMOVABLE: return "removable";
    case DRIVE_FIXED: return "fixed";
    case DRIVE_REMOTE: return "remote";
    case DRIVE_CDROM: return "cdrom";
    case DRIVE_RAMDISK: return "ramdisk";
    case DRIVE_NO_ROOT_DIR: return "none";
    default: return "unknown";
  }
}

}  // namespace

std::vector<MountEntry> ReadMountTable() {
  std::vector<MountEntry> drives;
  const DWORD letters = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(letters & (1u << i))) continue;
    const std::string root = std::string(1, static_cast<char>('A' + i)) + ":\\";
    const UINT type = ::GetDriveTypeW(LongPathOfUtf8(root).substr(4).c_str());
    // A disc is written only by burning software, never by a copy.
    drives.push_back({root, DriveTypeName(type), type == DRIVE_CDROM});
  }
  return drives;
}

std::vector<bool> AnswerWithin(const std::vector<std::string>& paths, std::chrono::milliseconds wait) {
  std::vector<std::shared_future<bool>> asked;
  asked.reserve(paths.size());
  for (const std::string& path : paths) {
    asked.push_back(RunAside([path] {
      ULARGE_INTEGER free{}, total{}, total_free{};
      // An empty card reader or a network drive whose server is away does not answer this.
      return ::GetDiskFreeSpaceExW(LongPathOfUtf8(path).c_str(), &free, &total, &total_free) != 0;
    }));
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::vector<bool> ready;
  ready.reserve(paths.size());
  for (const auto& a : asked) ready.push_back(a.wait_until(deadline) == std::future_status::ready && a.get());
  return ready;
}

}  // namespace sorvel::platform
