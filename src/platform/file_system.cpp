#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/failure.h"
#include "core/utf.h"

namespace sorvel::platform {

namespace {

class PosixFileSystem : public FileSystem {
 public:
  bool FolderExists(const std::u16string& path) override {
    struct stat st{};
    return !path.empty() && ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool IsNormalFile(const std::u16string& path) override {
    const std::string p = ToUtf8(path);
    const auto slash = p.find_last_of('/');
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    struct stat st{};
    return !name.empty() && name[0] != '.' && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool NameTaken(const std::u16string& path) override {
    struct stat st{};
    return ::lstat(ToUtf8(path).c_str(), &st) == 0;
  }

  void CreateFolder(const std::u16string& path) override {
    if (::mkdir(ToUtf8(path).c_str(), 0777) != 0 && errno != EEXIST) {
      ThrowErrno(errno, "mkdir " + ToUtf8(path));
    }
  }

  CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                         const CopyProgressFn& progress) override {
    const std::string src = ToUtf8(from);
    const std::string dst = ToUtf8(to);
    const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) ThrowErrno(errno, "open " + src);
    struct stat st{};
    ::fstat(in, &st);
    const std::string tmp = dst.substr(0, dst.find_last_of('/') + 1) + ".sorvel-copy-" +
                            std::to_string(::getpid());
    const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
      const int err = errno;
      ::close(in);
      ThrowErrno(err, "create " + tmp);
    }
    const auto fail = [&](int err, const std::string& what) {
      ::close(in);
      ::close(out);
      ::unlink(tmp.c_str());
      ThrowErrno(err, what);
    };
    static constexpr std::size_t kBuffer = 1 << 20;
    std::string buffer(kBuffer, '\0');
    std::uint64_t done = 0;
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), kBuffer);
      if (n < 0) fail(errno, "read " + src);
      if (n == 0) break;
      for (ssize_t off = 0; off < n;) {
        const ssize_t w = ::write(out, buffer.data() + off, static_cast<std::size_t>(n - off));
        if (w < 0) fail(errno, "write " + dst);
        off += w;
      }
      done += static_cast<std::uint64_t>(n);
      if (progress) progress(done, static_cast<std::uint64_t>(st.st_size));
    }
    ::fchmod(out, st.st_mode & 07777);
    if (::close(out) != 0) {
      const int err = errno;
      ::close(in);
      ::unlink(tmp.c_str());
      ThrowErrno(err, "close " + dst);
    }
    ::close(in);
    const int linked = ::link(tmp.c_str(), dst.c_str());
    const int err = errno;
    ::unlink(tmp.c_str());
    if (linked != 0) {
      if (err == EEXIST) return CopyResult::kNameTaken;
      ThrowErrno(err, "link " + dst);
    }
    return CopyResult::kCopied;
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace sorvel::platform
