/* Preloaded into the fault driver to make one fault happen at an exact call.
 * SORVEL_SHIM_FAIL_WRITE=N[:ERRNO]  the Nth data write of 64 KiB or more (write, pwrite, pwrite64,
 *                                   copy_file_range on fd > 2) fails
 * SORVEL_SHIM_FAIL_WRITES_FROM=N[:ERRNO]  every data write from the Nth on, of any size, fails
 * SORVEL_SHIM_NO_COPY_RANGE=1       copy_file_range fails as between two file systems
 * SORVEL_SHIM_RACE_COMMIT=N         the Nth commit (linkat, renameat2 or link to a name that is not
 *                                   hidden, or an O_EXCL open or openat of one) finds its name taken
 * SORVEL_SHIM_SWAP_AT_COMMIT=N       just before the Nth commit, the folder SORVEL_SHIM_SWAP_FOLDER
 *                                   trades places with SORVEL_SHIM_SWAP_WITH (a link to another
 *                                   folder), as another program might swap the destination
 * SORVEL_SHIM_TRUNCATE=PATH         PATH is cut to 1000 bytes after its first read or copy
 * SORVEL_SHIM_NO_TMPFILE=1          opening with O_TMPFILE fails as on a file system without it
 * SORVEL_SHIM_WRITE_DELAY_MS=N      every data write of 64 KiB or more first sleeps N ms, so that a
 *                                   signal can reach the process in mid-file
 * SORVEL_SHIM_NO_LINK_BY_FD=1       linkat with AT_EMPTY_PATH fails as on kernels that allow it
 *                                   only to CAP_DAC_READ_SEARCH
 * SORVEL_SHIM_CORRUPT_SIZE=BYTES    the first sync_file_range that waits for the writes of a file
 *                                   of BYTES bytes (fd > 2) first flips its first byte, as a device
 *                                   that stores what it was given wrongly (copies are checked on
 *                                   several threads: a size picks the file, a count would not)
 * SORVEL_SHIM_FAIL_READ_BACK_SIZE=BYTES  every read through an O_DIRECT descriptor of a file of
 *                                   BYTES bytes fails with EIO, as a device that cannot read it
 * The counters are shared by every thread of the process.
 * Each fault that fires says so on stderr, so that a test knows the path it faulted was taken. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int write_calls;
static int all_write_calls;
static int commit_calls;
static int swap_calls;
static int link_by_fd_refusals;
static int truncated;
static int corrupted;
static int read_back_failures;

static void *Next(const char *name) { return dlsym(RTLD_NEXT, name); }

static void Say(const char *what, int n) {
  char line[96];
  int len = snprintf(line, sizeof line, "shim: %s #%d\n", what, n);
  ssize_t (*real_write)(int, const void *, size_t) = Next("write");
  if (len > 0 && real_write(2, line, (size_t)len) < 0) abort();
}

static int EnvNumber(const char *name, int *err) {
  const char *value = getenv(name);
  if (!value) return 0;
  if (err) {
    const char *colon = strchr(value, ':');
    *err = colon ? atoi(colon + 1) : EIO;
  }
  return atoi(value);
}

static off_t SizeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_size : -1;
}

/* Small writes are not counted by SORVEL_SHIM_FAIL_WRITE: small files may be copied on another
 * thread at any moment, while the large ones are written in order. */
static int WriteFails(int fd, size_t n) {
  if (fd <= 2) return 0;
  const int delay_ms = EnvNumber("SORVEL_SHIM_WRITE_DELAY_MS", NULL);
  if (delay_ms > 0 && n >= 65536) usleep((useconds_t)delay_ms * 1000);
  int err = EIO;
  const int from = EnvNumber("SORVEL_SHIM_FAIL_WRITES_FROM", &err);
  if (from > 0) {
    const int call = __atomic_add_fetch(&all_write_calls, 1, __ATOMIC_SEQ_CST);
    if (call < from) return 0;
    if (call == from) Say("writes fail from", from);
    errno = err;
    return 1;
  }
  if (n < 65536) return 0;
  const int nth = EnvNumber("SORVEL_SHIM_FAIL_WRITE", &err);
  if (__atomic_add_fetch(&write_calls, 1, __ATOMIC_SEQ_CST) != nth) return 0;
  Say("failed write", nth);
  errno = err;
  return 1;
}

ssize_t write(int fd, const void *buf, size_t n) {
  ssize_t (*real)(int, const void *, size_t) = Next("write");
  if (WriteFails(fd, n)) return -1;
  return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t off) {
  ssize_t (*real)(int, const void *, size_t, off_t) = Next("pwrite");
  if (WriteFails(fd, n)) return -1;
  return real(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off_t off) {
  ssize_t (*real)(int, const void *, size_t, off_t) = Next("pwrite64");
  if (WriteFails(fd, n)) return -1;
  return real(fd, buf, n, off);
}

static void MaybeTruncate(int fd, ssize_t got) {
  const char *path = getenv("SORVEL_SHIM_TRUNCATE");
  struct stat a, b;
  if (!path || __atomic_load_n(&truncated, __ATOMIC_SEQ_CST) || got <= 0 || fstat(fd, &a) != 0 || stat(path, &b) != 0) return;
  if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return;
  if (__atomic_exchange_n(&truncated, 1, __ATOMIC_SEQ_CST)) return;
  if (truncate(path, 1000) != 0) abort();
  Say("truncated source after read", 1);
}

ssize_t read(int fd, void *buf, size_t n) {
  ssize_t (*real)(int, void *, size_t) = Next("read");
  const ssize_t got = real(fd, buf, n);
  MaybeTruncate(fd, got);
  return got;
}

static int ReadBackFails(int fd) {
  const int size = EnvNumber("SORVEL_SHIM_FAIL_READ_BACK_SIZE", NULL);
  const int flags = size > 0 && fd > 2 ? fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || !(flags & O_DIRECT) || SizeOf(fd) != size) return 0;
  if (__atomic_add_fetch(&read_back_failures, 1, __ATOMIC_SEQ_CST) == 1) Say("failed read back of bytes", size);
  errno = EIO;
  return 1;
}

ssize_t pread(int fd, void *buf, size_t n, off_t off) {
  if (ReadBackFails(fd)) return -1;
  ssize_t (*real)(int, void *, size_t, off_t) = Next("pread");
  const ssize_t got = real(fd, buf, n, off);
  MaybeTruncate(fd, got);
  return got;
}

ssize_t pread64(int fd, void *buf, size_t n, off_t off) {
  if (ReadBackFails(fd)) return -1;
  ssize_t (*real)(int, void *, size_t, off_t) = Next("pread64");
  const ssize_t got = real(fd, buf, n, off);
  MaybeTruncate(fd, got);
  return got;
}

ssize_t copy_file_range(int fd_in, off_t *off_in, int fd_out, off_t *off_out, size_t n,
                        unsigned int flags) {
  ssize_t (*real)(int, off_t *, int, off_t *, size_t, unsigned int) = Next("copy_file_range");
  if (getenv("SORVEL_SHIM_NO_COPY_RANGE")) {
    errno = EXDEV;
    return -1;
  }
  if (WriteFails(fd_out, n)) return -1;
  const ssize_t got = real(fd_in, off_in, fd_out, off_out, n, flags);
  MaybeTruncate(fd_in, got);
  return got;
}

/* Temporary files and the commit form's probes have hidden names; copies do not. */
static int Hidden(const char *path) {
  const char *slash = strrchr(path, '/');
  return (slash ? slash[1] : path[0]) == '.';
}

/* Swaps the destination folder for a link to another one with RENAME_EXCHANGE. */
static void MaybeSwap(void) {
  const int nth = EnvNumber("SORVEL_SHIM_SWAP_AT_COMMIT", NULL);
  if (nth <= 0 || __atomic_add_fetch(&swap_calls, 1, __ATOMIC_SEQ_CST) != nth) return;
  int (*real)(int, const char *, int, const char *, unsigned int) = Next("renameat2");
  if (real(AT_FDCWD, getenv("SORVEL_SHIM_SWAP_FOLDER"), AT_FDCWD, getenv("SORVEL_SHIM_SWAP_WITH"),
           RENAME_EXCHANGE) != 0) {
    abort();
  }
  Say("swapped destination", nth);
}

/* Puts another program's file under the name the commit is about to take, in the folder `dir`. */
static void MaybeRace(int dir, const char *new_path) {
  if (Hidden(new_path)) return;
  MaybeSwap();
  const int nth = EnvNumber("SORVEL_SHIM_RACE_COMMIT", NULL);
  if (__atomic_add_fetch(&commit_calls, 1, __ATOMIC_SEQ_CST) != nth) return;
  int (*real_openat)(int, const char *, int, ...) = Next("openat");
  const int fd = real_openat(dir, new_path, O_CREAT | O_EXCL | O_WRONLY, 0644);
  if (fd < 0) abort();
  ssize_t (*real_write)(int, const void *, size_t) = Next("write");
  if (real_write(fd, "intruder\n", 9) != 9) abort();
  close(fd);
  Say("raced commit", nth);
}

int linkat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, int flags) {
  int (*real)(int, const char *, int, const char *, int) = Next("linkat");
  if ((flags & AT_EMPTY_PATH) && getenv("SORVEL_SHIM_NO_LINK_BY_FD")) {
    Say("refused link by descriptor", __atomic_add_fetch(&link_by_fd_refusals, 1, __ATOMIC_SEQ_CST));
    errno = ENOENT;
    return -1;
  }
  MaybeRace(newdirfd, newpath);
  return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

int link(const char *oldpath, const char *newpath) {
  int (*real)(const char *, const char *) = Next("link");
  MaybeRace(AT_FDCWD, newpath);
  return real(oldpath, newpath);
}

int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath,
              unsigned int flags) {
  int (*real)(int, const char *, int, const char *, unsigned int) = Next("renameat2");
  MaybeRace(newdirfd, newpath);
  return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

static int TmpfileRefused(int flags) {
  if ((flags & O_TMPFILE) != O_TMPFILE || !getenv("SORVEL_SHIM_NO_TMPFILE")) return 0;
  errno = EOPNOTSUPP;
  return 1;
}

/* A copy written under its own name (no atomic commit on the file system) takes it with O_EXCL. */
static int CommitsByCreate(int flags) { return (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL); }

/* Both open and open64 read their mode argument only when the flags say there is one. */
static int OpenVia(const char *real_name, const char *path, int flags, va_list args) {
  int (*real)(const char *, int, ...) = Next(real_name);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  if (TmpfileRefused(flags)) return -1;
  if (CommitsByCreate(flags)) MaybeRace(AT_FDCWD, path);
  return real(path, flags, mode);
}

static int OpenatVia(const char *real_name, int dir, const char *path, int flags, va_list args) {
  int (*real)(int, const char *, int, ...) = Next(real_name);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  if (TmpfileRefused(flags)) return -1;
  if (CommitsByCreate(flags)) MaybeRace(dir, path);
  return real(dir, path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenatVia("openat", dir, path, flags, args);
  va_end(args);
  return fd;
}

int openat64(int dir, const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenatVia("openat64", dir, path, flags, args);
  va_end(args);
  return fd;
}

int open(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenVia("open", path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenVia("open64", path, flags, args);
  va_end(args);
  return fd;
}

/* Through a descriptor of its own, as the one synced may be open for reading only. */
static void Corrupt(int fd) {
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  int (*real_open)(const char *, int, ...) = Next("open");
  const int rw = real_open(self, O_RDWR);
  unsigned char byte;
  if (rw < 0 || pread(rw, &byte, 1, 0) != 1) abort();
  byte ^= 0xFF;
  ssize_t (*real_pwrite)(int, const void *, size_t, off_t) = Next("pwrite");
  if (real_pwrite(rw, &byte, 1, 0) != 1) abort();
  close(rw);
}

int sync_file_range(int fd, off64_t offset, off64_t n, unsigned int flags) {
  int (*real)(int, off64_t, off64_t, unsigned int) = Next("sync_file_range");
  const int size = EnvNumber("SORVEL_SHIM_CORRUPT_SIZE", NULL);
  if (size > 0 && fd > 2 && (flags & SYNC_FILE_RANGE_WAIT_AFTER) && SizeOf(fd) == size &&
      !__atomic_exchange_n(&corrupted, 1, __ATOMIC_SEQ_CST)) {
    Corrupt(fd);
    Say("corrupted before sync of bytes", size);
  }
  return real(fd, offset, n, flags);
}
