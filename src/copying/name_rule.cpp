#include "copying/name_rule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "core/messages.h"
#include "system/posix.h"

namespace sorvel::platform {
namespace {

// statfs f_type values (linux/magic.h) of the kernel's own drivers.
constexpr unsigned long kExfatMagic = 0x2011BAB0;
constexpr unsigned long kMsdosMagic = 0x4d44;
constexpr unsigned long kNtfsMagic = 0x5346544e;
constexpr unsigned long kNtfs3Magic = 0x7366746e;
constexpr unsigned long kFuseMagic = 0x65735546;

// Names of all of these are 255 UTF-16 units at most, whatever pathconf says.
constexpr std::size_t kUtf16NameLimit = 255;

std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Undoes mountinfo's octal escapes of spaces, tabs, newlines and backslashes.
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      out.push_back(static_cast<char>(value));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// The type the device's udev record gives, where udev runs (any user may read it).
std::string UdevType(unsigned major, unsigned minor) {
  const std::string record = ReadWhole(("/run/udev/data/b" + std::to_string(major) + ":" + std::to_string(minor)).c_str());
  constexpr std::string_view kKey = "E:ID_FS_TYPE=";
  const std::size_t at = record.find(kKey);
  if (at == std::string::npos) return {};
  const std::size_t end = record.find('\n', at);
  return record.substr(at + kKey.size(), end == std::string::npos ? std::string::npos : end - at - kKey.size());
}

// The type a FUSE mount's source holds on its first sector, when the source can be read.
std::string SourceType(const std::string& source) {
  if (source.empty() || source.front() != '/') return {};
  const Fd fd(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISREG(st.st_mode))) return {};
  std::array<char, 512> sector {};
  const ssize_t got = ::pread(fd.Get(), sector.data(), sector.size(), 0);
  if (got <= 0) return {};
  return std::string(BootSectorType(std::string_view(sector.data(), static_cast<std::size_t>(got))));
}

// Whether the FUSE mount of the device counts names in UTF-16 units: its subtype says so
// ("fuse.fusefat"), else the block device's udev record, else the source's boot sector.
bool FuseCountsUtf16(dev_t device) {
  const unsigned major = ::major(device);
  const unsigned minor = ::minor(device);
  const std::optional<MountEntry> mount = MountOfDevice(ReadWhole("/proc/self/mountinfo"), major, minor);
  if (!mount) return false;
  const std::size_t dot = mount->type.find('.');
  if (dot != std::string::npos) return CountsUtf16(std::string_view(mount->type).substr(dot + 1));
  if (mount->type == "fuseblk" && CountsUtf16(UdevType(major, minor))) return true;
  return CountsUtf16(SourceType(mount->source));
}

}  // namespace

std::optional<MountEntry> MountOfDevice(std::string_view mountinfo, unsigned major, unsigned minor) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  std::optional<MountEntry> found;
  std::istringstream lines{std::string(mountinfo)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    if (!(fields >> id >> parent >> numbers) || numbers != device) continue;
    // The optional fields end at a lone "-"; type, source and super options follow.
    std::string field;
    while (fields >> field && field != "-") {
    }
    std::string type, source;
    if (field != "-" || !(fields >> type >> source)) continue;
    found = MountEntry{Unescape(type), Unescape(source)};
  }
  return found;
}

std::string_view BootSectorType(std::string_view sector) {
  if (sector.size() >= 11 && sector.substr(3, 8) == "EXFAT   ") return "exfat";
  if (sector.size() >= 11 && sector.substr(3, 8) == "NTFS    ") return "ntfs";
  if (sector.size() >= 90 && sector.substr(82, 5) == "FAT32") return "vfat";
  if (sector.size() >= 62 && sector.substr(54, 3) == "FAT") return "vfat";
  return {};
}

bool CountsUtf16(std::string_view type) {
  for (const std::string_view utf16 : {"exfat", "ntfs", "ntfs3", "ntfs-3g", "vfat", "fusefat", "msdos", "fat"}) {
    if (type == utf16) return true;
  }
  return false;
}

NameRule NameRuleOf(int dir, const std::string& folder) {
  struct statfs fs {};
  if (::fstatfs(dir, &fs) != 0) FailOn(errno, msg::kCannotReadNameLimit, folder);
  const auto type = static_cast<unsigned long>(fs.f_type);
  bool utf16 = type == kExfatMagic || type == kMsdosMagic || type == kNtfsMagic || type == kNtfs3Magic;
  if (type == kFuseMagic) {
    struct stat st {};
    if (::fstat(dir, &st) != 0) FailOn(errno, msg::kCannotReadNameLimit, folder);
    utf16 = FuseCountsUtf16(st.st_dev);
  }
  if (utf16) return NameRule{NameUnit::kUtf16, kUtf16NameLimit};
  errno = 0;
  const long limit = ::fpathconf(dir, _PC_NAME_MAX);
  if (limit >= 0) return NameRule{NameUnit::kBytes, static_cast<std::size_t>(limit)};
  if (errno != 0) FailOn(errno, msg::kCannotReadNameLimit, folder);
  return NameRule{};
}

}  // namespace sorvel::platform
