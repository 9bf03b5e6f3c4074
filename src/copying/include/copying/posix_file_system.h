#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "copying/content_hash.h"
#include "copying/file_data.h"
#include "copying/name_filter.h"
#include "copying/name_rule.h"
#include "copying/read_ahead.h"
#include "copying/verify.h"
#include "engine/file_system.h"

namespace sorvel::platform {

/// How copies are given their names in one destination folder, the first its file system has.
enum class CommitForm {
  kUnnamed,         ///< an unnamed file (O_TMPFILE) linked under the name
  kNamedNoReplace,  ///< a hidden temporary file renamed without replacing
  kNamedLink,       ///< a hidden temporary file hard-linked under the name, then removed
  kDirect,          ///< written under the name itself, taken with O_EXCL (FAT, exFAT)
};

/// The copy run's file operations on the POSIX file system; paths are UTF-8 on disk.
/// From a run's PlanCopies to its EndPlan, each folder is opened at its first use and every step
/// in it goes through that descriptor, so a folder swapped for another during the run gets none
/// of its copies.
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

  bool FolderExists(const std::u16string& path) override;
  /// Hidden is a name beginning with "."; a path that leads nowhere (ENOENT, or ENOTDIR for a
  /// folder on the way that is no folder any more) is kMissing.
  SourceKind ExamineSource(const std::u16string& path) override;
  /// A regular file, not hidden; a lookup that fails counts as not normal.
  bool IsNormalFile(const std::u16string& path);
  /// 255 UTF-16 units on exFAT, NTFS and FAT; elsewhere fpathconf's NAME_MAX in bytes (see
  /// NameRuleOf).
  std::size_t NameLimit(const std::u16string& folder) override;
  std::size_t NameLength(const std::u16string& folder, std::u16string_view name) override;
  /// During a plan, a folder asked about many times is listed once: a name not in that listing
  /// is free without a look-up (a name taken since is refused by the commit).
  bool NameTaken(const std::u16string& path) override;
  /// One readdir pass; names that are not UTF-8 keep their bytes as TextOfSystemBytes gives them.
  bool ListNames(const std::u16string& folder, const NameFn& each) override;
  void CreateFolder(const std::u16string& path) override;
  /// Writes a temporary file in the target's folder and links it under the name only when
  /// every byte is in place; holes, the modification time and the permission bits are kept
  /// (where the file system stores them). Where no atomic commit exists, see CommitForm::kDirect.
  /// A planned copy made ahead is linked when its source is still the file it read.
  CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                         const CopyProgressFn& progress) override;
  /// Small files are copied ahead on a worker thread, as unnamed files in the folder.
  void PlanCopies(const std::vector<std::u16string>& sources, const std::u16string& folder) override;
  /// Small copies made ahead are then also checked ahead, a few at once; their VerifyCopy gives
  /// what that check found.
  void PlanChecks(bool checked) override { check_ahead_ = checked; }
  /// Also forgets the commit forms learnt in the run, and a cancel request.
  void EndPlan() override;
  /// One syncfs for each file system that copies were committed into.
  void Flush() override;
  /// While a flush waits for the disk (a quarter of a second after a few GiB), `pause` runs
  /// every few milliseconds on the calling thread, the syncfs going on in a helper thread.
  void SetFlushPause(std::function<void()> pause) { flush_pause_ = std::move(pause); }
  /// The copy in progress ends within one in-kernel call or buffer, and its temporary file goes.
  void Cancel() override;
  /// The copy is read back around the page cache (see CopyVerifier); one that differs is
  /// removed while its name still holds the file that was read.
  bool VerifyCopy(const std::u16string& source, const std::u16string& copy,
                  const CopyProgressFn& progress) override;
  ContentProbe& Contents() override { return contents_; }
  /// Read from the copy's descriptor, kept open from its commit until the next copy.
  std::optional<CopyStamp> CommittedStamp(const std::u16string& copy) override;

 private:
  /// The copy the last CopyNewFile committed, still open, so that its stamp and its check are
  /// of that very file whatever has been put under its name since.
  struct LastCopy {
    std::string path;
    Fd fd;
    CopyStamp stamp;
    std::optional<bool> same;  ///< what its check ahead found, if it was checked ahead
  };

  /// A copy made ahead whose name was taken at its commit, kept for the next name.
  struct HeldCopy {
    std::string source_path;
    std::string folder;
    ReadAhead::Copy copy;
  };

  CopyResult CopyNow(const std::string& src_path, const std::string& dst_path, const CopyProgressFn& progress);
  CopyResult CopyDirect(int src, const struct stat& st, const std::string& src_path, int dir,
                        const std::string& name, const std::string& dst_path, const CopyProgressFn& progress);
  /// The descriptor of `folder`: the one kept for the run, else `own` opened for this call alone.
  /// Gives -1 with errno set when the folder cannot be opened.
  int OpenFolder(const std::string& folder, Fd& own);
  /// The commit form of a destination folder, learnt once per run.
  CommitForm FormFor(int dir, const std::string& folder);
  void Committed(const std::string& folder);
  /// The commit found `path` taken: a listing of its folder holds it from now on.
  void NoteTaken(const std::string& path);
  /// Keeps the committed copy open; `content` for file systems whose inode numbers do not last.
  void Remember(const std::string& path, Fd fd, std::optional<ContentHash> content = std::nullopt,
                std::optional<bool> same = std::nullopt);

  std::function<void()> flush_pause_;
  std::optional<mode_t> umask_;  ///< read once: a copy whose bits it keeps needs no mode change
  CopyBuffer buffer_;  ///< for file systems without in-kernel copies
  bool link_by_fd_refused_ = false;  ///< the kernel refused to link a descriptor itself once
  std::optional<HeldCopy> held_;
  std::optional<LastCopy> last_;
  std::map<std::string, CommitForm> forms_;  ///< by destination folder, for the run
  bool keep_folders_ = false;  ///< a run's plan is on: folders opened are kept
  bool check_ahead_ = false;   ///< the run checks its copies: those made ahead are checked ahead
  std::map<std::string, Fd> folders_;
  /// A destination folder's names during a plan, once it was asked about often enough or listed.
  struct Listed {
    int lookups = 0;
    bool whole = false;  ///< listed to its end
    NameFilter names;
  };
  std::map<std::string, Listed> listed_;  ///< by folder without trailing separators, until EndPlan
  /// What names are counted in, by folder, as NameLimit last found it.
  std::map<std::string, NameUnit> name_units_;  ///< by path without trailing separators, until EndPlan
  /// Folders that received copies since the last flush, each with a descriptor of one copy.
  std::vector<std::pair<std::string, Fd>> committed_;
  std::stop_source cancel_;
  CopyVerifier verifier_;
  PosixContentProbe contents_;

  ReadAhead read_ahead_;  ///< last: its worker ends before anything else goes
};

}  // namespace sorvel::platform
