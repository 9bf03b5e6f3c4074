/*
 * Runs the real copy engine on one folder and reports the outcome as text lines. The leading
 * command-line words become a HeadlessOptions, from which CopyFolderHeadless fills the request and
 * picks either the system's file operations or a wrapper that skips the flush. The run reports its
 * end to a HeadlessCopyHost, whose failure flag then decides the function's result.
 */
#include "support/headless_copy_host.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "copying/system_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_run.h"
#include "engine/run_messages.h"
#include "system/system_path.h"

namespace sorvel::support {

void HeadlessCopyHost::RunEnds(const CopyRunResult& result) {
  // A failure prints its line alone: the return keeps the "info" lines below from following it.
  if (result.failure) {
    out_ << "error " << result.failure->number << " " << ToUtf8(result.failure->description) << "\n";
    failed_ = true;
    return;
  }
  if (result.end == RunEnd::kNoDestination) out_ << "info " << ToUtf8(NoDestinationText()) << "\n";
  if (result.end == RunEnd::kCreationFailed) out_ << "info " << ToUtf8(CreationFailedText()) << "\n";
  // Tested apart from how the run ended, so this line can follow one of the two above; an empty
  // text prints nothing.
  if (const std::u16string no_name = NoNameText(result); !no_name.empty()) out_ << "info " << ToUtf8(no_name) << "\n";
}

namespace {

// The system's file operations, all but the flush at the end of the run.
class UnflushedFileSystem : public FileSystem {
 public:
  // Keeps only a reference, so the wrapped file system must outlive this object.
  explicit UnflushedFileSystem(FileSystem& real) : real_(real) {}
  bool FolderExists(const std::u16string& path) override { return real_.FolderExists(path); }
  SourceKind ExamineSource(const std::u16string& path) override { return real_.ExamineSource(path); }
  std::size_t NameLimit(const std::u16string& folder) override { return real_.NameLimit(folder); }
  std::size_t NameLength(const std::u16string& folder, std::u16string_view name) override {
    return real_.NameLength(folder, name);
  }
  bool NameTaken(const std::u16string& path) override { return real_.NameTaken(path); }
  bool ListNames(const std::u16string& folder, const NameFn& each) override { return real_.ListNames(folder, each); }
  void CreateFolder(const std::u16string& path) override { real_.CreateFolder(path); }
  CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to, const CopyProgressFn& progress) override {
    return real_.CopyNewFile(from, to, progress);
  }
  std::optional<CopyStamp> CommittedStamp(const std::u16string& copy) override { return real_.CommittedStamp(copy); }
  void PlanCopies(const std::vector<std::u16string>& sources, const std::u16string& folder) override {
    real_.PlanCopies(sources, folder);
  }
  void EndPlan() override { real_.EndPlan(); }
  void Flush() override {}
  void Cancel() override { real_.Cancel(); }
  bool VerifyCopy(const std::u16string& source, const std::u16string& copy, const CopyProgressFn& progress) override {
    return real_.VerifyCopy(source, copy, progress);
  }
  ContentProbe& Contents() override { return real_.Contents(); }

 private:
  FileSystem& real_;
};

}  // namespace

std::optional<int> ReadHeadlessOptions(int argc, char** argv, HeadlessOptions& options) {
  int i = 1;
  // Stops at the first word without "--": for "prog --verify src dst" the index goes from 1 to 2,
  // and 2 is returned. Option words after that are left to the caller.
  for (; i < argc && std::string_view(argv[i]).starts_with("--"); ++i) {
    const std::string_view word(argv[i]);
    if (word == "--verify") {
      options.verify = true;
    } else if (word == "--skip-same") {
      options.skip_same = true;
    } else if (word == "--no-flush") {
      options.flush = false;
    } else {
      // Options set by earlier words stay set in `options`.
      return std::nullopt;
    }
  }
  return i;
}

bool CopyFolderHeadless(const std::string& source, const std::string& destination, std::ostream& out,
                        const HeadlessOptions& options) {
  std::vector<std::string> names;
  // Goes one level deep and takes subfolders by name like files. A source that cannot be opened
  // throws here, before the run starts.
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    // The name's own bytes on POSIX, its UTF-8 on Windows: the system's bytes both ways.
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  // The iterator's order is unspecified; sorting by bytes makes runs repeatable.
  std::sort(names.begin(), names.end());

  CopyRequest request;
  request.source_folder = platform::TextOfSystemBytes(source);
  request.destination = platform::TextOfSystemBytes(destination);
  // Names start at index 1, behind an empty entry: "a" and "b" give {"", "a", "b"}.
  request.files = {u""};
  for (const auto& name : names) request.files.push_back(platform::TextOfSystemBytes(name));
  request.verify = options.verify;
  request.skip_same = options.skip_same;

  HeadlessCopyHost host(out);
  const std::unique_ptr<FileSystem> real = platform::MakeSystemFileSystem();
  UnflushedFileSystem unflushed(*real);
  std::int16_t stop = kFalse;
  // The host is passed twice, as receiver of events and as answerer of questions. Its flag is read
  // only after the run returns, since RunEnds sets it.
  CopyRun(request, stop, host, host, options.flush ? *real : static_cast<FileSystem&>(unflushed));
  out.flush();
  return !host.failed();
}

}  // namespace sorvel::support
