#include "engine/copy_plan.h"

#include <utility>

#include "engine/numbered_name.h"
#include "engine/text.h"

namespace sorvel {

CopyPlanner::CopyPlanner(const CopyRequest& request, FileSystem& fs) : request_(request), fs_(fs) {}

std::u16string CopyPlanner::Join(const std::u16string& folder, const std::u16string& name) const {
  if (!folder.empty() && folder.ends_with(request_.delimiter)) return folder + name;
  return folder + request_.delimiter + name;
}

std::u16string CopyPlanner::SourcePath(const std::u16string& name) const {
  return Join(request_.source_folder, name);
}

bool CopyPlanner::Fits(const std::u16string& folder, const std::u16string& name) {
  auto limit = name_limits_.find(folder);
  if (limit == name_limits_.end()) limit = name_limits_.emplace(folder, fs_.MaxNameBytes(folder)).first;
  return fs_.NameBytes(name) <= limit->second;
}

FilePlan CopyPlanner::Examine(std::size_t slot, const std::u16string& folder) {
  FilePlan plan;
  plan.slot = slot;
  plan.name = request_.files[slot];
  plan.source = SourcePath(plan.name);
  plan.ext = GetFileExt(plan.name);
  const std::size_t dot = plan.name.rfind(u'.');
  const std::u16string base = dot == std::u16string::npos ? plan.name : plan.name.substr(0, dot);
  plan.body = request_.add_before ? request_.add_dir_str + base : base + request_.add_dir_str;
  plan.target = Join(folder, MakePlainName(plan.body, plan.ext));
  switch (fs_.ExamineSource(plan.source)) {
    case SourceKind::kNormal:
      plan.state = PlanState::kNew;
      break;
    case SourceKind::kHidden:
      plan.state = PlanState::kHidden;
      break;
    case SourceKind::kMissing:
    case SourceKind::kNotRegular:
      plan.state = PlanState::kNotNormal;
      break;
  }
  return plan;
}

FilePlan CopyPlanner::Plan(std::size_t slot, const std::u16string& folder, const std::function<void()>& on_taken) {
  FilePlan plan = Examine(slot, folder);
  if (plan.state != PlanState::kNew) return plan;
  if (!Fits(folder, MakePlainName(plan.body, plan.ext))) {
    plan.state = PlanState::kNameTooLong;
  } else if (handed_out_.contains(plan.target) || fs_.NameTaken(plan.target)) {
    plan.plain_taken = true;
    Search(plan, folder, kFirstNumber, on_taken);
  } else {
    handed_out_.insert(plan.target);
  }
  return plan;
}

void CopyPlanner::Retry(FilePlan& plan, const std::u16string& folder, const std::function<void()>& on_taken) {
  if (plan.state == PlanState::kNew) {
    plan.plain_taken = true;
    Search(plan, folder, kFirstNumber, on_taken);
    return;
  }
  if (on_taken) on_taken();
  Search(plan, folder, plan.number + 1, on_taken);
}

void CopyPlanner::Search(FilePlan& plan, const std::u16string& folder, int first,
                         const std::function<void()>& on_taken) {
  const std::u16string plain_target = Join(folder, MakePlainName(plan.body, plan.ext));
  // Every numbered name of a body is as long as any other.
  if (!Fits(folder, MakeNumberedName(plan.body, plan.ext, kFirstNumber))) {
    plan.state = PlanState::kNameTooLong;
    plan.target = plain_target;
    plan.number = 0;
    return;
  }
  TakenNumbers& index = taken_[folder];
  TakenNumbers::Numbers& taken = index.For(plan.body, plan.ext);
  for (int n = first; n <= kLastNumber; ++n) {
    if (!index.KnownTaken(taken, n, fs_, folder, on_taken)) {
      const std::u16string numbered = Join(folder, MakeNumberedName(plan.body, plan.ext, n));
      const bool free = !fs_.NameTaken(numbered);
      taken.Add(n);
      if (free) {
        plan.state = PlanState::kNumbered;
        plan.target = numbered;
        plan.number = n;
        return;
      }
    }
    if (on_taken) on_taken();
  }
  plan.state = PlanState::kNoFreeNumber;
  plan.target = plain_target;
  plan.number = 0;
}

CopyRunPlan::CopyRunPlan(CopyRequest request, FileSystem& fs)
    : request_(std::move(request)), fs_(fs), planner_(request_, fs) {}

bool CopyRunPlan::PlanNext(std::size_t count, std::vector<FilePlan>& plans) {
  if (!destination_exists_) destination_exists_ = fs_.FolderExists(request_.destination);
  for (std::size_t done = 0; next_slot_ < request_.files.size() && done < count; ++next_slot_) {
    if (request_.files[next_slot_].empty()) continue;
    ++done;
    if (*destination_exists_) {
      plans.push_back(planner_.Plan(next_slot_, request_.destination));
      continue;
    }
    // Nothing can be looked up in a folder that is not there yet: only the source is examined.
    FilePlan plan = planner_.Examine(next_slot_, request_.destination);
    if (plan.state == PlanState::kNew) plan.state = PlanState::kDestinationMissing;
    plans.push_back(std::move(plan));
  }
  return next_slot_ < request_.files.size();
}

std::vector<FilePlan> PlanCopyRun(const CopyRequest& request, FileSystem& fs) {
  CopyRunPlan plan(request, fs);
  std::vector<FilePlan> plans;
  while (plan.PlanNext(request.files.size(), plans)) {
  }
  return plans;
}

}  // namespace sorvel
