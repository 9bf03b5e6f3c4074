#include "engine/copy_run.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <map>
#include <optional>

#include "core/failure.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/numbered_name.h"
#include "engine/taken_numbers.h"
#include "engine/text.h"

namespace sorvel {
namespace {

constexpr char16_t kCrLf[] = u"\r\n";
// Names listed in the closing message about files that got no free name; the rest are counted.
constexpr std::size_t kMaxListedNames = 20;

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name,
                        const std::u16string& delimiter) {
  if (!folder.empty() && folder.ends_with(delimiter)) return folder + name;
  return folder + delimiter + name;
}

std::u16string QuestionText(const std::u16string& dir_to) {
  std::u16string text;
  for (const std::u16string& line : {std::u16string(u"  コピー先フォルダが存在しません  "),
                                     u"    [ " + dir_to + u" ]  ",
                                     std::u16string(),
                                     std::u16string(u"  フォルダを新たに作成しますか？  "),
                                     std::u16string(),
                                     std::u16string(u"    Yes : 作成する"),
                                     std::u16string(u"    No : コピー元にファイルをコピーする  "),
                                     std::u16string(u"    Cancel : やめる")}) {
    text += line + kCrLf;
  }
  return text;
}

std::u16string NoFreeNameText(const std::vector<std::u16string>& names) {
  std::u16string text = u"  空いている番号付きの名前 [001]～[999] がないため、";
  text += kCrLf;
  text += u"  次のファイルはコピーされませんでした  ";
  text += kCrLf;
  text += kCrLf;
  for (std::size_t i = 0; i < names.size() && i < kMaxListedNames; ++i) {
    text += u"    " + names[i] + kCrLf;
  }
  if (names.size() > kMaxListedNames) {
    text += u"    ほか " + DecimalText(static_cast<long long>(names.size() - kMaxListedNames)) +
            u" 件" + kCrLf;
  }
  return text;
}

// One run's walk over the captured names; a stop request or an early end leaves the loop.
class Run {
 public:
  Run(const CopyRequest& request, std::int16_t& stop, CopyHost& host, FileSystem& fs)
      : request_(request), stop_(stop), host_(host), fs_(fs) {}

  CopyRunResult& result() { return result_; }

  void Execute() {
    if (request_.destination.empty()) {
      result_.end = RunEnd::kNoDestination;
      host_.ShowInfo(u"  コピー先フォルダが指定されていません  ");
      host_.FocusSelect();
      return;
    }
    host_.SetCtrlEnabled(false);
    // Stop can only be asked for while a run goes on; a request left by a failed run is stale.
    stop_ = kFalse;
    bar_.min = 0;
    bar_.max = static_cast<double>(request_.files.size());
    bar_.value = bar_.min;
    host_.SetProgress(bar_);
    result_.end = RunEnd::kCompleted;
    for (std::size_t i = 0; i < request_.files.size(); ++i) {
      if (!CopySlot(i)) break;
    }
    EndSequence();
  }

 private:
  // Gives false when the loop must be left.
  bool CopySlot(std::size_t slot) {
    if (YieldAndStop(YieldPoint::kSlotStart)) return false;
    if (bar_.value < bar_.max) {
      bar_.value += 1;
      host_.SetProgress(bar_);
    }
    const std::u16string& name = request_.files[slot];
    if (!name.empty()) {
      const std::u16string ext = GetFileExt(name);
      const std::size_t dot = name.rfind(u'.');
      const std::u16string base = dot == std::u16string::npos ? name : name.substr(0, dot);
      FileResult& file = result_.files.emplace_back();
      file.slot = slot;
      file.name = name;
      file.source = JoinPath(request_.source_folder, name, request_.delimiter);
      file.outcome = FileOutcome::kFailed;
      const std::optional<std::u16string> dest = ChooseDestination();
      if (!dest) {
        result_.files.pop_back();
        return false;
      }
      PlanFrom(slot, *dest);
      const std::u16string body = request_.add_before ? request_.add_dir_str + base : base + request_.add_dir_str;
      file.target = JoinPath(*dest, MakePlainName(body, ext), request_.delimiter);
      switch (fs_.ExamineSource(file.source)) {
        case SourceKind::kNormal:
          break;
        case SourceKind::kHidden:
          file.outcome = FileOutcome::kHidden;
          return EndSlot();
        case SourceKind::kMissing:
        case SourceKind::kNotRegular:
          file.outcome = FileOutcome::kNotNormal;
          return EndSlot();
      }
      if (!fs_.NameTaken(file.target) && CopyTo(file.source, file.target)) {
        file.outcome = FileOutcome::kCopied;
      } else {
        SearchNumbered(file, *dest, body, ext);
        if (YieldAndStop(YieldPoint::kAfterSearch)) return false;
      }
    }
    return EndSlot();
  }

  bool EndSlot() {
    if (YieldAndStop(YieldPoint::kSlotEnd)) return false;
    host_.Yield(YieldPoint::kSlotEndAgain);
    return true;
  }

  // The folder this file goes to, or nothing when the loop must be left.
  std::optional<std::u16string> ChooseDestination() {
    const std::u16string& dir_to = request_.destination;
    if (fs_.FolderExists(dir_to)) return dir_to;
    switch (host_.AskQuestion(QuestionText(dir_to))) {
      case Answer::kYes:
        fs_.CreateFolder(dir_to);
        if (!fs_.FolderExists(dir_to)) {
          host_.ShowInfo(std::u16string(u"  フォルダの作成に失敗しました  ") + kCrLf);
          result_.end = RunEnd::kCreationFailed;
          return std::nullopt;
        }
        return dir_to;
      case Answer::kNo:
        return request_.source_folder;
      case Answer::kCancel:
        break;
    }
    result_.end = RunEnd::kCancelled;
    return std::nullopt;
  }

  // Tells the file system the copies to come whenever their folder changes.
  void PlanFrom(std::size_t slot, const std::u16string& dest) {
    if (plan_folder_ == dest) return;
    plan_folder_ = dest;
    std::vector<std::u16string> sources;
    for (std::size_t j = slot; j < request_.files.size(); ++j) {
      const std::u16string& name = request_.files[j];
      if (!name.empty()) sources.push_back(JoinPath(request_.source_folder, name, request_.delimiter));
    }
    fs_.PlanCopies(sources, dest);
  }

  // Gives the file a numbered name and its copy, or records that every number is taken.
  void SearchNumbered(FileResult& file, const std::u16string& dest, const std::u16string& body,
                      const std::u16string& ext) {
    TakenNumbers& index = taken_[dest];
    TakenNumbers::Numbers& taken = index.For(body, ext);
    // A listing of the folder, when the search comes to one, lets the window run meanwhile.
    const std::function<void()> pause = [this] { host_.Yield(YieldPoint::kNumberTaken); };
    for (int n = kFirstNumber; n <= kLastNumber; ++n) {
      if (!index.KnownTaken(taken, n, fs_, dest, pause)) {
        const std::u16string numbered = JoinPath(dest, MakeNumberedName(body, ext, n), request_.delimiter);
        const bool copied = !fs_.NameTaken(numbered) && CopyTo(file.source, numbered);
        taken.Add(n);
        if (copied) {
          file.outcome = FileOutcome::kNumbered;
          file.target = numbered;
          file.number = n;
          return;
        }
      }
      host_.Yield(YieldPoint::kNumberTaken);
    }
    file.outcome = FileOutcome::kNoFreeNumber;
  }

  // Gives false when another program took the name just before the commit.
  bool CopyTo(const std::u16string& source, const std::u16string& target) {
    const CopyProgressFn progress = [this](std::uint64_t done, std::uint64_t total) {
      host_.ShowFileProgress(done, total);
      host_.Yield(YieldPoint::kInsideFile);
    };
    host_.CopyingFile(source);
    return fs_.CopyNewFile(source, target, progress) == FileSystem::CopyResult::kCopied;
  }

  bool YieldAndStop(YieldPoint where) {
    host_.Yield(where);
    if (stop_ != kTrue) return false;
    stop_ = kFalse;
    result_.end = RunEnd::kStopped;
    return true;
  }

  void SetValue(double value) {
    bar_.value = value;
    host_.SetProgress(bar_);
  }

  void EndSequence() {
    fs_.EndPlan();
    fs_.Flush();
    host_.RefreshFileList();
    host_.ShowFileCount();
    SetValue(bar_.min);
    host_.Yield(YieldPoint::kEndSequence);
    SetValue(bar_.max);
    SetValue(bar_.min);
    host_.Yield(YieldPoint::kEndSequence);
    SetValue(bar_.max);
    SetValue(bar_.min);
    host_.Yield(YieldPoint::kEndSequence);
    host_.EnterDestinationHistory();
    host_.SetCtrlEnabled(true);
    if (stop_ == kTrue) stop_ = kFalse;
    std::vector<std::u16string> no_free_name;
    for (const FileResult& file : result_.files) {
      if (file.outcome == FileOutcome::kNoFreeNumber) no_free_name.push_back(file.name);
    }
    if (!no_free_name.empty()) host_.ShowInfo(NoFreeNameText(no_free_name));
  }

  const CopyRequest& request_;
  std::int16_t& stop_;
  CopyHost& host_;
  FileSystem& fs_;
  Progress bar_;
  CopyRunResult result_;
  std::map<std::u16string, TakenNumbers> taken_;  ///< by destination folder
  std::optional<std::u16string> plan_folder_;     ///< the folder of the copies last planned
};

}  // namespace

std::size_t CopyRunResult::Count(FileOutcome outcome) const {
  return static_cast<std::size_t>(
      std::count_if(files.begin(), files.end(), [outcome](const FileResult& f) { return f.outcome == outcome; }));
}

CopyRunResult CopyRun(const CopyRequest& request, std::int16_t& stop, CopyHost& host, FileSystem& fs) {
  Run run(request, stop, host, fs);
  try {
    run.Execute();
  } catch (...) {
    const int saved_errno = errno;
    const FailureInfo failure = DescribeCurrentException(request.failure_source, saved_errno);
    CopyRunResult& result = run.result();
    result.end = RunEnd::kFailed;
    result.failure = failure;
    // The host's steps trap their own failures; nothing is left here to show one with.
    try {
      fs.EndPlan();
      fs.Flush();  // the copies committed before the failure stay, and must last
    } catch (...) {
    }
    try {
      host.SetCtrlEnabled(true);
    } catch (...) {
    }
    try {
      host.ReportError(failure);
    } catch (...) {
    }
  }
  return std::move(run.result());
}

}  // namespace sorvel
