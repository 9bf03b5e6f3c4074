#include "engine/copy_run.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>

#include "core/failure.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_plan.h"

namespace sorvel {
namespace {

constexpr char16_t kCrLf[] = u"\r\n";
// Names listed in the closing message about files that got no free name; the rest are counted.
constexpr std::size_t kMaxListedNames = 20;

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

// One paragraph of the closing message: why the files were not copied, then their names.
std::u16string NotCopiedText(const std::u16string& why, const std::vector<std::u16string>& names) {
  std::u16string text = why;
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

// The closing message about the files that got no copy for want of a name; empty when none.
std::u16string NoNameText(const std::vector<FileResult>& files) {
  std::vector<std::u16string> no_free_number;
  std::vector<std::u16string> too_long;
  for (const FileResult& file : files) {
    if (file.outcome == FileOutcome::kNoFreeNumber) no_free_number.push_back(file.name);
    if (file.outcome == FileOutcome::kNameTooLong) too_long.push_back(file.name);
  }
  std::u16string text;
  if (!no_free_number.empty()) {
    text += NotCopiedText(u"  空いている番号付きの名前 [001]～[999] がないため、", no_free_number);
  }
  if (!too_long.empty()) {
    if (!text.empty()) text += kCrLf;
    text += NotCopiedText(u"  コピー先の名前がファイルシステムの許す長さを超えるため、", too_long);
  }
  return text;
}

std::u16string MismatchText(const std::u16string& source, const std::u16string& copy) {
  std::u16string text = u"  コピー後の照合で、コピーの内容がコピー元と一致しませんでした  ";
  text += kCrLf;
  text += u"    コピー元 : " + source + kCrLf;
  text += u"    コピー先 : " + copy + kCrLf;
  text += u"  このコピーは削除しました  ";
  return text;
}

FileOutcome OutcomeOf(PlanState state) {
  switch (state) {
    case PlanState::kNew: return FileOutcome::kCopied;
    case PlanState::kNumbered: return FileOutcome::kNumbered;
    case PlanState::kNoFreeNumber: return FileOutcome::kNoFreeNumber;
    case PlanState::kNameTooLong: return FileOutcome::kNameTooLong;
    case PlanState::kHidden: return FileOutcome::kHidden;
    case PlanState::kAlreadyThere: return FileOutcome::kAlreadyThere;
    case PlanState::kNotNormal: break;
    case PlanState::kDestinationMissing: break;
  }
  return FileOutcome::kNotNormal;
}

// One run's walk over the captured names; a stop request or an early end leaves the loop.
class Run {
 public:
  Run(const CopyRequest& request, std::int16_t& stop, CopyHost& host, FileSystem& fs)
      : request_(request), stop_(stop), host_(host), fs_(fs), planner_(request, fs) {}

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
    // A check after each copy is a step of its own.
    bar_.max = static_cast<double>(request_.files.size()) * (request_.verify ? 2 : 1);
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
    if (!request_.files[slot].empty()) {
      FileResult& file = result_.files.emplace_back();
      file.slot = slot;
      file.name = request_.files[slot];
      file.source = planner_.SourcePath(file.name);
      file.outcome = FileOutcome::kFailed;
      const std::optional<std::u16string> dest = ChooseDestination();
      if (!dest) {
        result_.files.pop_back();
        return false;
      }
      PlanFrom(slot, *dest);
      const auto number_taken = [this] { host_.Yield(YieldPoint::kNumberTaken); };
      FilePlan plan = planner_.Plan(slot, *dest, number_taken);
      while (plan.state == PlanState::kNew || plan.state == PlanState::kNumbered) {
        file.target = plan.target;
        file.number = plan.number;
        if (CopyTo(plan.source, plan.target, file)) break;
        planner_.Retry(plan, *dest, number_taken);
      }
      file.target = plan.target;
      file.number = plan.number;
      file.outcome = OutcomeOf(plan.state);
      host_.FileDone(file);
      if (plan.plain_taken && YieldAndStop(YieldPoint::kAfterSearch)) return false;
    }
    return EndSlot();
  }

  bool EndSlot() {
    if (request_.verify && bar_.value < bar_.max) {
      bar_.value += 1;
      host_.SetProgress(bar_);
    }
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
        // It was missing a moment ago, so the run made it (or someone at the same moment).
        result_.created_folder = dir_to;
        host_.FolderCreated(dir_to);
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
      if (!name.empty()) sources.push_back(planner_.SourcePath(name));
    }
    fs_.PlanCopies(sources, dest);
  }

  // Gives false when another program took the name just before the commit.
  // A copy that its check finds different is removed, and the run fails on it.
  bool CopyTo(const std::u16string& source, const std::u16string& target, FileResult& file) {
    // With the check, the copy is the first half of the file's bytes to go through.
    const std::uint64_t passes = request_.verify ? 2 : 1;
    const CopyProgressFn copying = [this, passes](std::uint64_t done, std::uint64_t total) {
      host_.ShowFileProgress(done, total * passes);
      host_.Yield(YieldPoint::kInsideFile);
    };
    host_.CopyingFile(source);
    if (fs_.CopyNewFile(source, target, copying) != FileSystem::CopyResult::kCopied) return false;
    file.stamp = fs_.CommittedStamp(target);
    if (!request_.verify) return true;
    const CopyProgressFn checking = [this](std::uint64_t done, std::uint64_t total) {
      host_.ShowFileProgress(done, total);
      host_.Yield(YieldPoint::kInsideFile);
    };
    if (!fs_.VerifyCopy(source, target, checking)) {
      throw SorvelError(kErrCopyMismatch, MismatchText(source, target));
    }
    return true;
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
    const std::u16string no_name = NoNameText(result_.files);
    if (!no_name.empty()) host_.ShowInfo(no_name);
  }

  const CopyRequest& request_;
  std::int16_t& stop_;
  CopyHost& host_;
  FileSystem& fs_;
  Progress bar_;
  CopyRunResult result_;
  CopyPlanner planner_;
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
    // The file in hand is logged with what failed, as every other file is.
    if (!result.files.empty() && result.files.back().outcome == FileOutcome::kFailed) {
      FileResult& failed = result.files.back();
      failed.error = failure.description;
      try {
        host.FileDone(failed);
      } catch (...) {
      }
    }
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
