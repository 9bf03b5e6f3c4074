#include "engine/copy_run.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_plan.h"

namespace sorvel {
namespace {


std::u16string MismatchText(const std::u16string& source, const std::u16string& copy) {
  std::u16string text = u"  コピー後の照合で、コピーの内容がコピー元と一致しませんでした  ";
  text += kCrLf;
  text += u"    コピー元 : " + source + kCrLf;
  text += u"    コピー先 : " + copy + kCrLf;
  text += u"  このコピーは削除しました  ";
  return text;
}

// One run's walk over the captured names; a stop request or an early end leaves the loop.
class Run {
 public:
  Run(const CopyRequest& request, std::int16_t& stop, RunEvents& events, RunQuestions& questions, FileSystem& fs)
      : request_(request), stop_(stop), events_(events), questions_(questions), fs_(fs), planner_(request, fs) {}

  CopyRunResult& result() { return result_; }

  void Execute() {
    if (request_.destination.empty()) {
      result_.end = RunEnd::kNoDestination;
      return;
    }
    events_.RunBegins(request_);
    // Stop can only be asked for while a run goes on; a request left by a failed run is stale.
    stop_ = kFalse;
    bar_.min = 0;
    // A check after each copy is a step of its own.
    bar_.max = static_cast<double>(request_.files.size()) * (request_.verify ? 2 : 1);
    bar_.value = bar_.min;
    events_.ProgressChanged(bar_);
    result_.end = RunEnd::kCompleted;
    fs_.PlanChecks(request_.verify);
    for (std::size_t i = 0; i < request_.files.size(); ++i) {
      if (!CopySlot(i)) break;
    }
    EndPlan();
  }

 private:
  // Gives false when the loop must be left.
  bool CopySlot(std::size_t slot) {
    if (YieldAndStop(YieldPoint::kSlotStart)) return false;
    if (bar_.value < bar_.max) {
      bar_.value += 1;
      events_.ProgressChanged(bar_);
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
      const auto number_taken = [this] { events_.Yield(YieldPoint::kNumberTaken); };
      FilePlan plan = planner_.Plan(slot, *dest, number_taken);
      while (IsCommitted(plan.state)) {
        file.target = plan.target;
        file.number = plan.number;
        if (CopyTo(plan.source, plan.target, file)) break;
        planner_.Retry(plan, *dest, number_taken);
      }
      file.target = plan.target;
      file.number = plan.number;
      file.outcome = plan.state;
      events_.FileDone(file);
      if (plan.plain_taken && YieldAndStop(YieldPoint::kAfterSearch)) return false;
    }
    return EndSlot();
  }

  bool EndSlot() {
    if (request_.verify && bar_.value < bar_.max) {
      bar_.value += 1;
      events_.ProgressChanged(bar_);
    }
    if (YieldAndStop(YieldPoint::kSlotEnd)) return false;
    events_.Yield(YieldPoint::kSlotEndAgain);
    return true;
  }

  // The folder this file goes to, or nothing when the loop must be left.
  std::optional<std::u16string> ChooseDestination() {
    const std::u16string& dir_to = request_.destination;
    if (fs_.FolderExists(dir_to)) return dir_to;
    switch (questions_.MissingDestination(dir_to)) {
      case Answer::kYes:
        fs_.CreateFolder(dir_to);
        if (!fs_.FolderExists(dir_to)) {
          result_.end = RunEnd::kCreationFailed;
          return std::nullopt;
        }
        // It was missing a moment ago, so the run made it (or someone at the same moment).
        result_.created_folder = dir_to;
        events_.FolderCreated(dir_to);
        return dir_to;
      case Answer::kNo:
        return request_.source_folder;
      case Answer::kCancel:
        break;
    }
    result_.end = RunEnd::kCancelled;
    return std::nullopt;
  }

  // Tells the file system the copies to come whenever their folder changes. With skip-same, a
  // file whose plain name the folder holds (one listing tells) is more likely skipped than
  // copied: its bytes and those under that name are to be read ahead, and no copy is made ahead.
  void PlanFrom(std::size_t slot, const std::u16string& dest) {
    if (plan_folder_ == dest) return;
    plan_folder_ = dest;
    std::unordered_set<std::u16string> there;
    if (request_.skip_same) {
      const std::u16string& sep = request_.delimiter;
      const std::u16string prefix = dest.ends_with(sep) ? dest : dest + sep;
      fs_.ListNames(dest, [&](std::u16string_view name) { there.emplace(prefix + std::u16string(name)); });
    }
    std::vector<std::u16string> sources;
    std::vector<std::pair<std::u16string, Links>> compared;
    for (std::size_t j = slot; j < request_.files.size(); ++j) {
      const std::u16string& name = request_.files[j];
      if (name.empty()) continue;
      std::u16string source = planner_.SourcePath(name);
      if (!there.empty()) {
        std::u16string target = planner_.PlainTarget(j, dest);
        if (there.contains(target)) {
          compared.emplace_back(std::move(source), Links::kFollow);
          compared.emplace_back(std::move(target), Links::kRefuse);
          continue;
        }
      }
      sources.push_back(std::move(source));
    }
    fs_.Contents().Expect(compared);
    fs_.PlanCopies(sources, dest);
  }

  // Gives false when another program took the name just before the commit.
  // A copy that its check finds different is removed, and the run fails on it.
  bool CopyTo(const std::u16string& source, const std::u16string& target, FileResult& file) {
    // With the check, the copy is the first half of the file's bytes to go through.
    const std::uint64_t passes = request_.verify ? 2 : 1;
    const CopyProgressFn copying = [this, passes](std::uint64_t done, std::uint64_t total) {
      events_.FileBytes(done, total * passes);
      events_.Yield(YieldPoint::kInsideFile);
    };
    events_.FileStarted(source);
    if (fs_.CopyNewFile(source, target, copying) != FileSystem::CopyResult::kCopied) return false;
    file.stamp = fs_.CommittedStamp(target);
    if (!request_.verify) return true;
    const CopyProgressFn checking = [this](std::uint64_t done, std::uint64_t total) {
      events_.FileBytes(done, total);
      events_.Yield(YieldPoint::kInsideFile);
    };
    if (!fs_.VerifyCopy(source, target, checking)) {
      throw SorvelError(kErrCopyMismatch, MismatchText(source, target));
    }
    return true;
  }

  bool YieldAndStop(YieldPoint where) {
    events_.Yield(where);
    if (stop_ != kTrue) return false;
    stop_ = kFalse;
    result_.end = RunEnd::kStopped;
    return true;
  }

  // The copies planned are done with, and those made must last before the run's end is told.
  void EndPlan() {
    fs_.EndPlan();
    fs_.Flush();
  }

  const CopyRequest& request_;
  std::int16_t& stop_;
  RunEvents& events_;
  RunQuestions& questions_;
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

CopyRequest MakeCopyRequest(const ProgramState& state, const NamingSettings& naming, const Options& options,
                            const std::u16string& delimiter) {
  CopyRequest request;
  request.source_folder = state.va_str_Path;
  request.files = state.va_ary_Files;
  request.destination = state.va_str_DirTo;
  request.add_dir_str = state.va_str_AddDirStr;
  request.add_before = naming.add_before;
  request.delimiter = delimiter;
  if (options.sub_folders) {
    AddDirInputs inputs;
    static_cast<NamingSettings&>(inputs) = naming;
    inputs.path = state.va_str_Path;
    inputs.delimiter = delimiter;
    request.naming_by_folder = inputs;
  }
  request.verify = options.verify;
  request.skip_same = options.skip_same;
  return request;
}

CopyRunResult CopyRun(const CopyRequest& request, std::int16_t& stop, RunEvents& events, RunQuestions& questions,
                      FileSystem& fs) {
  Run run(request, stop, events, questions, fs);
  try {
    run.Execute();
  } catch (...) {
    const int saved_errno = errno;
    const FailureInfo failure = DescribeCurrentException(u"", saved_errno);
    CopyRunResult& result = run.result();
    result.end = RunEnd::kFailed;
    result.failure = failure;
    // The file in hand is logged with what failed, as every other file is.
    if (!result.files.empty() && result.files.back().outcome == FileOutcome::kFailed) {
      FileResult& failed = result.files.back();
      failed.error = failure.description;
      try {
        events.FileDone(failed);
      } catch (...) {
      }
    }
    try {
      fs.EndPlan();
      fs.Flush();  // the copies committed before the failure stay, and must last
    } catch (...) {
    }
  }
  // The caller's handling traps its own failures; nothing is left here to show one with.
  try {
    events.RunEnds(run.result());
  } catch (...) {
  }
  return std::move(run.result());
}

}  // namespace sorvel
