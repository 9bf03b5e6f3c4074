#include "records/run_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/utf.h"
#include "system/path.h"
#include "system/system_path.h"
#include "run_log_files.h"
#include "run_log_schema.h"

namespace sorvel::platform {
namespace {

using run_log::json;

std::string CurrentFolder() {
  std::string cwd(4096, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return {};
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  return cwd;
}

// The identity of a folder as it stands now, or nothing (missing, or not readable).
std::optional<FolderId> FolderIdAt(const std::u16string& path) {
  const std::optional<std::string> native = SystemPath(path);
  if (!native || native->empty()) return std::nullopt;
  const Fd dir(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.Get() < 0 ? std::nullopt : FolderIdOfDescriptor(dir.Get());
}

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) FailOn(n < 0 ? errno : EIO, msg::kCannotWrite, path);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::vector<std::pair<std::string, std::u16string>> LoggedSettings(const NamingSettings& naming) {
  std::vector<std::pair<std::string, std::u16string>> settings = {
      {"separator", naming.separator},   {"head", naming.add_head},
      {"foot", naming.add_foot},         {"head_count", naming.head_count},
      {"foot_count", naming.foot_count}, {"max_length", naming.max_length}};
  for (int n = 1; n <= FileChgTable::kPairs; ++n) {
    const FileChgPair& pair = naming.table(n);
    if (!pair.InUse()) continue;
    settings.emplace_back("replace_" + std::to_string(n) + "_before", pair.before);
    settings.emplace_back("replace_" + std::to_string(n) + "_after", pair.after);
  }
  return settings;
}

RunLogWriter::RunLogWriter(const std::string& folder, std::size_t keep, const CopyRequest& request,
                           const std::vector<std::pair<std::string, std::u16string>>& settings)
    : cwd_(CurrentFolder()) {
  if (folder.empty()) FailOn(ENOENT, msg::kNoRunLogFolder, "$XDG_STATE_HOME, $HOME");
  MakeOwnLogFolder(folder);
  std::vector<std::string> names = LogNames(folder);
  const std::size_t room = std::max<std::size_t>(keep, 1) - 1;
  for (std::size_t i = 0; i + room < names.size(); ++i) ::unlink(JoinPath(folder, names[i]).c_str());
  Fd fd;
  path_ = CreateLogFile(folder, names, fd);
  // Held while the run goes on: an undo or a list sees that the run has not ended.
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) FailOn(errno, msg::kCannotWrite, path_);
  fd_ = fd.Release();

  json line = {{"type", "run"}, {"version", run_log::kVersion}, {"time", run_log::UtcNow()}};
  run_log::PutPath(line, "source", Absolute(request.source_folder));
  run_log::PutPath(line, "destination", Absolute(request.destination));
  if (const auto id = FolderIdAt(request.source_folder)) line["source_id"] = run_log::FolderIdJson(*id);
  if (const auto id = FolderIdAt(request.destination)) line["destination_id"] = run_log::FolderIdJson(*id);
  json& kept = line["settings"] = json::object();
  kept["add_dir_str"] = ToUtf8(request.add_dir_str);
  kept["position"] = request.add_before ? "前" : "後";
  for (const auto& [key, value] : settings) kept[key] = ToUtf8(value);
  line["options"] = {{"subfolders", request.naming_by_folder.has_value()},
                     {"verify", request.verify},
                     {"skip_same", request.skip_same}};
  WriteLine(run_log::Dump(line));
}

std::u16string RunLogWriter::Absolute(const std::u16string& path) const {
  return path.empty() || path.front() == u'/' || cwd_.empty() ? path : JoinPath(TextOfSystemBytes(cwd_), path);
}

RunLogWriter::~RunLogWriter() { ::close(fd_); }

void RunLogWriter::WriteLine(const std::string& line) {
  // One write per line: a crash leaves whole lines, and at most a cut last one.
  WriteAll(fd_, line, path_);
}

void RunLogWriter::FolderCreated(const std::u16string& path) {
  json line = {{"type", "folder"}};
  run_log::PutPath(line, "path", Absolute(path));
  if (const auto id = FolderIdAt(path)) line["id"] = run_log::FolderIdJson(*id);
  WriteLine(run_log::Dump(line));
}

void RunLogWriter::FileDone(const FileResult& file) {
  json line = {{"type", "file"},
               {"slot", file.slot},
               {"result", run_log::OutcomeName(file.outcome)},
               {"number", file.number}};
  run_log::PutPath(line, "source", Absolute(file.source));
  run_log::PutPath(line, "target", Absolute(file.target));
  if (file.stamp && IsCommitted(file.outcome)) {
    run_log::PutStamp(line, *file.stamp);
  }
  if (!file.error.empty()) line["error"] = ToUtf8(file.error);
  WriteLine(run_log::Dump(line));
}

void RunLogWriter::End(const CopyRunResult& result) {
  const std::size_t numbered = result.Count(FileOutcome::kNumbered);
  const std::size_t already = result.Count(FileOutcome::kAlreadyThere);
  json end = {{"type", "end"},
              {"time", run_log::UtcNow()},
              {"end", run_log::EndName(result.end)},
              {"copied", result.Count(FileOutcome::kCopied) + numbered},
              {"numbered", numbered},
              {"passed_over", result.files.size() - result.Count(FileOutcome::kCopied) - numbered - already -
                                  result.Count(FileOutcome::kFailed)},
              {"failed", result.Count(FileOutcome::kFailed)}};
  // Only "同じ内容ならコピーしない" finds files already there; without it the line is as ever.
  if (already > 0) end["already_there"] = already;
  WriteLine(run_log::Dump(end));
}

void MarkUndone(int fd, const std::string& path, const UndoMark& mark) {
  std::string line = run_log::Dump(
      {{"type", "undo"}, {"time", run_log::UtcNow()}, {"removed", mark.removed}, {"kept", mark.kept}});
  // A last line cut short (a full disk, a crash) must not swallow this one.
  struct stat st {};
  char last = '\n';
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) < 0) last = '\n';
  if (last != '\n') line.insert(line.begin(), '\n');
  WriteAll(fd, line, path);
}

}  // namespace sorvel::platform
