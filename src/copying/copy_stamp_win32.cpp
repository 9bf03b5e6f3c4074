#include "copying/copy_stamp_win32.h"

#include <winternl.h>

#include "core/messages.h"
#include "core/utf.h"

namespace sorvel::platform {
namespace {

// Windows counts 100 ns steps from 1601; the stamps count nanoseconds from 1970, as on Linux.
constexpr std::int64_t kEpochSteps = 116444736000000000;

std::int64_t Nanoseconds(const LARGE_INTEGER& time) { return (time.QuadPart - kEpochSteps) * 100; }

// NtQueryInformationFile's class for FILE_INTERNAL_INFORMATION, which winternl.h leaves out.
constexpr auto kFileInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);
struct FILE_INTERNAL_INFORMATION {
  LARGE_INTEGER IndexNumber;
};

std::uint64_t FileIdNumber(const FILE_ID_128& id) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  for (int i = 0; i < 8; ++i) {
    low |= std::uint64_t{id.Identifier[i]} << (8 * i);
    high |= std::uint64_t{id.Identifier[8 + i]} << (8 * i);
  }
  // NTFS keeps IDs in the low half; ReFS uses all of it, folded in so that IDs stay apart.
  return low ^ (high * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

std::optional<FolderId> IdOfHandle(HANDLE file) {
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
    return FolderId{id.VolumeSerialNumber, FileIdNumber(id.FileId)};
  }
  // Systems and file systems without 128-bit IDs still have the older, shorter ones.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<std::uint64_t> FileNumberOf(HANDLE file) {
  // The 64-bit number that NTFS and FAT give a file (the low half of its 128-bit ID); none where
  // the file system's own does not fit (ReFS).
  FILE_INTERNAL_INFORMATION internal{};
  IO_STATUS_BLOCK status{};
  if (::NtQueryInformationFile(file, &status, &internal, sizeof internal, kFileInternalInformation) != 0 ||
      internal.IndexNumber.QuadPart == -1) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(internal.IndexNumber.QuadPart);
}

CopyStamp StampOfHandle(HANDLE file, const std::string& path, std::optional<std::uint64_t> volume) {
  std::optional<FolderId> id;
  if (volume) {
    if (const std::optional<std::uint64_t> number = FileNumberOf(file)) id = FolderId{*volume, *number};
  }
  if (!id) id = IdOfHandle(file);
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!id || !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
    FailOnLastError(msg::kCannotRead, path);
  }
  CopyStamp stamp;
  stamp.device = id->device;
  stamp.inode = id->inode;
  stamp.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  stamp.mtime_ns = Nanoseconds(basic.LastWriteTime);
  stamp.ctime_ns = Nanoseconds(basic.ChangeTime);
  stamp.btime_ns = Nanoseconds(basic.CreationTime);
  return stamp;
}

std::optional<StampAt> StampOfPath(const std::u16string& path) {
  const Handle file(::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    FailOnWin32(error, msg::kCannotLookUp, ToUtf8(path));
  }
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic)) {
    FailOnLastError(msg::kCannotLookUp, ToUtf8(path));
  }
  const DWORD not_regular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return StampAt{.stamp = StampOfHandle(file.Get(), ToUtf8(path)), .regular = (basic.FileAttributes & not_regular) == 0};
}

}  // namespace sorvel::platform
