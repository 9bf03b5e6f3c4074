/*
 * Gives the size and the XXH3 digest of regular files through Win32 handles. RegularFileSize and
 * HashOf each look at the path afresh and pass no status between them, so either can be called
 * alone. HashOf opens the file, checks the kind of what it opened and hands the handle to
 * HashHandle, which reads it to its end. The probe keeps one page-aligned buffer from call to
 * call, so it must not hash in two threads at once.
 */
#include "copying/content_hash_win32.h"

#include <xxhash.h>

#include <chrono>
#include <new>

#include "core/messages.h"
#include "core/utf.h"

namespace sorvel::platform {
namespace {

constexpr std::size_t kProbeBuffer = std::size_t{1} << 20;
constexpr auto kProgressEvery = std::chrono::milliseconds(50);

struct StateFree {
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// Opens the file for reading, with others free to read it; links followed unless refused.
Handle OpenForReading(const std::u16string& path, Links links) {
  DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN;
  if (links == Links::kRefuse) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  // Leaving out FILE_SHARE_WRITE makes the open fail while another handle has write access, and
  // keeps new writers out until this handle closes; renaming and deleting stay possible.
  return Handle(::CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr));
}

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

AlignedBuffer::AlignedBuffer(std::size_t size)
    : data_(static_cast<char*>(::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))),
      size_(size) {
  if (!data_) throw std::bad_alloc();
}

// MEM_RELEASE requires a size of zero and frees the whole reservation.
AlignedBuffer::~AlignedBuffer() { ::VirtualFree(data_, 0, MEM_RELEASE); }

// `size` must be above zero and fit a DWORD. The handle's position is moved to the start and ends
// up after the last byte read, so nothing else may read through the handle meanwhile.
ContentHash HashHandle(HANDLE file, char* buffer, std::size_t size, const std::string& path,
                       const ReadProgressFn& progress) {
  const std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
  if (!state || XXH3_128bits_reset(state.get()) == XXH_ERROR) FailOnWin32(ERROR_NOT_ENOUGH_MEMORY, msg::kCannotHash, path);
  std::uint64_t done = 0;
  auto shown = std::chrono::steady_clock::now();
  // Read in turn from the start: a read at an offset costs many times more under wine.
  if (!::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) FailOnLastError(msg::kCannotRead, path);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, static_cast<DWORD>(size), &got, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      FailOnLastError(msg::kCannotRead, path);
    }
    if (got == 0) break;
    XXH3_128bits_update(state.get(), buffer, got);
    done += got;
    if (progress && std::chrono::steady_clock::now() - shown >= kProgressEvery) {
      progress(done);
      shown = std::chrono::steady_clock::now();
    }
  }
  const XXH128_hash_t digest = XXH3_128bits_digest(state.get());
  return ContentHash{digest.high64, digest.low64};
}

std::optional<std::uint64_t> Win32ContentProbe::RegularFileSize(const std::u16string& path, Links links) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (links == Links::kRefuse) {
    if (!::GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
      return std::nullopt;
    }
    // The high half is widened before the shift, which a 32-bit value could not take: high 1 and
    // low 5 give 4294967301.
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  }
  // A link leads to its target, whose size only an open handle tells.
  const Handle file(::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  // FILE_FLAG_BACKUP_SEMANTICS lets the open succeed on a folder too, so folders are ruled out
  // here by their attributes.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return std::nullopt;
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

std::optional<ContentHash> Win32ContentProbe::HashOf(const std::u16string& path, Links links,
                                                     const std::function<void()>& pause) {
  const Handle file = OpenForReading(path, links);
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    // A missing file or folder gives nothing, while another failure, such as a sharing conflict,
    // is reported.
    if (Missing(error)) return std::nullopt;
    FailOnWin32(error, msg::kCannotOpen, ToUtf8(path));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.Get(), &info)) FailOnLastError(msg::kCannotRead, ToUtf8(path));
  // Under kRefuse a link was opened itself and shows the reparse flag; otherwise the open went on
  // to the link's target and the flag is not tested.
  const DWORD not_regular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                            (links == Links::kRefuse ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
  if ((info.dwFileAttributes & not_regular) != 0) return std::nullopt;
  if (!buffer_) buffer_ = std::make_unique<AlignedBuffer>(kProbeBuffer);
  ReadProgressFn progress;
  if (pause) progress = [&pause](std::uint64_t) { pause(); };
  return HashHandle(file.Get(), buffer_->Get(), buffer_->Size(), ToUtf8(path), progress);
}

}  // namespace sorvel::platform
