/*
 * Decides for each requested file which target name its copy gets, or why it gets none, without
 * copying anything itself. CopyPlanner examines the source, tries the plain name and turns to a
 * numbered one when the plain name is taken. Names given out are kept in handed_out_ and in the
 * per-folder indexes of taken_, so that later files of the run avoid them before they stand on
 * disk. Retry finds another name when a planned one was lost. CopyRunPlan feeds the request to the
 * planner in batches, and PlanCopyRun takes them all at once.
 */
#include "engine/copy_plan.h"

#include <cstdint>
#include <utility>

#include "engine/add_dir_str.h"
#include "engine/numbered_name.h"
#include "engine/same_content.h"
#include "engine/text.h"

namespace sorvel {

CopyPlanner::CopyPlanner(const CopyRequest& request, FileSystem& fs) : request_(request), fs_(fs) {
  // Grown step by step, a table of 100,000 targets is rehashed a dozen times.
  handed_out_.reserve(request_.files.size());
}

// A root already ends with the delimiter, so "/" and "a" give "/a", while "/b" and "a" give
// "/b/a".
std::u16string CopyPlanner::Join(const std::u16string& folder, const std::u16string& name) const {
  if (!folder.empty() && folder.ends_with(request_.delimiter)) return folder + name;
  return folder + request_.delimiter + name;
}

std::u16string CopyPlanner::SourcePath(const std::u16string& name) const {
  return Join(request_.source_folder, name);
}

// For a destination that does not exist yet: TakenOnDisk then answers without asking the disk.
// Names handed out in the run still count as taken there.
void CopyPlanner::AssumeEmpty(const std::u16string& folder) {
  empty_folder_ = folder;
  taken_[folder].AssumeEmpty();
}

// Trailing separators are dropped first: "/a/b/" gives "/a", "/a" gives "/", and "/" gives
// nothing.
std::optional<std::u16string> CopyPlanner::ParentOf(const std::u16string& path) const {
  const std::u16string& sep = request_.delimiter;
  std::u16string_view trimmed = path;
  while (trimmed.size() > sep.size() && trimmed.ends_with(sep)) trimmed.remove_suffix(sep.size());
  const std::size_t cut = trimmed.rfind(sep);
  if (cut == std::u16string_view::npos) return std::nullopt;
  std::u16string parent(trimmed.substr(0, cut));
  // A root keeps its separator: "/" and "D:\", not "" and "D:".
  if (parent.empty() || parent.ends_with(u':')) parent = std::u16string(trimmed.substr(0, cut + sep.size()));
  // A parent is strictly shorter than its path, which is what ends the climb in RuleFor.
  if (parent.size() >= path.size()) return std::nullopt;
  return parent;
}

CopyPlanner::NameRule CopyPlanner::RuleFor(const std::u16string& folder) {
  if (folder != empty_folder_) return NameRule{folder, fs_.NameLimit(folder)};
  // The folder to be created lies on the file system of its nearest existing parent.
  for (std::optional<std::u16string> parent = ParentOf(folder); parent; parent = ParentOf(*parent)) {
    if (fs_.FolderExists(*parent)) return NameRule{*parent, fs_.NameLimit(*parent)};
  }
  return NameRule{};
}

// The rule of a folder is worked out once and kept, as finding it may climb several parents. A
// limit of SIZE_MAX means no limit, and the name is then not measured.
bool CopyPlanner::Fits(const std::u16string& folder, const std::u16string& name) {
  auto rule = name_rules_.find(folder);
  if (rule == name_rules_.end()) rule = name_rules_.emplace(folder, RuleFor(folder)).first;
  return rule->second.limit == SIZE_MAX || fs_.NameLength(rule->second.measured, name) <= rule->second.limit;
}

bool CopyPlanner::TakenOnDisk(const std::u16string& folder, const std::u16string& path) {
  return folder != empty_folder_ && fs_.NameTaken(path);
}

// Must follow every choice of a new name, or a later file could be given the same one. The slot is
// stored with the target so that HoldsSame can find the source meant for it.
void CopyPlanner::HandOut(const FilePlan& plan, const std::u16string& folder) {
  handed_out_.insert_or_assign(plan.target, plan.slot);
  // A plain name such as "x[001].txt" is also a numbered name of "x" and "txt".
  const std::u16string name =
      plan.number ? MakeNumberedName(plan.body, plan.ext, plan.number) : MakePlainName(plan.body, plan.ext);
  TakenNumbers& index = taken_[folder];
  for (const NumberedName& reading : ParseNumberedName(name)) index.For(reading.body, reading.ext).Add(reading.number);
}

// Tells whether the file under the path has, or will have, the content being searched for. A
// handed-out name may not be written yet, so its source is compared instead; other paths are read
// where they stand, with links refused.
bool CopyPlanner::HoldsSame(SameContentSearch& same, const std::u16string& path) {
  const auto handed = handed_out_.find(path);
  // A name handed out earlier in the run will hold its source, which is reached as a source is.
  if (handed != handed_out_.end()) return same.Matches(SourcePath(request_.files[handed->second]), Links::kFollow);
  return same.Matches(path, Links::kRefuse);
}

std::u16string CopyPlanner::PlainTarget(std::size_t slot, const std::u16string& folder) {
  return Name(slot, folder).target;
}

// Works on the strings alone: it neither asks whether the source exists nor reserves the target.
// The subfolder is not carried over to the target, so "2003/a.jpg" and "2004/a.jpg" can want the
// same name, and the second is then numbered.
FilePlan CopyPlanner::Name(std::size_t slot, const std::u16string& folder) {
  FilePlan plan;
  plan.slot = slot;
  plan.name = request_.files[slot];
  plan.source = SourcePath(plan.name);
  // A name below the source folder ("2003/a.jpg") is named after its own folder.
  const std::size_t cut = plan.name.rfind(request_.delimiter);
  const std::u16string leaf =
      cut == std::u16string::npos ? plan.name : plan.name.substr(cut + request_.delimiter.size());
  plan.ext = GetFileExt(leaf);
  const std::size_t dot = leaf.rfind(u'.');
  // Only the last dot splits the name: "a.tar.gz" has the base "a.tar".
  const std::u16string base = dot == std::u16string::npos ? leaf : leaf.substr(0, dot);
  const std::u16string& add_dir_str =
      AddDirStrFor(cut == std::u16string::npos ? std::u16string() : plan.name.substr(0, cut));
  plan.body = request_.add_before ? add_dir_str + base : base + add_dir_str;
  plan.target = Join(folder, MakePlainName(plan.body, plan.ext));
  return plan;
}

FilePlan CopyPlanner::Examine(std::size_t slot, const std::u16string& folder) {
  FilePlan plan = Name(slot, folder);
  const std::size_t cut = plan.name.rfind(request_.delimiter);
  SourceKind kind = SourceKind::kMissing;
  try {
    kind = fs_.ExamineSource(plan.source);
  } catch (...) {
    // Noted before the exception goes on, so that the folder of the failing file is still known
    // afterwards.
    unreadable_folder_ = cut == std::u16string::npos ? request_.source_folder
                                                      : Join(request_.source_folder, plan.name.substr(0, cut));
    throw;
  }
  switch (kind) {
    case SourceKind::kNormal:
      plan.state = FileOutcome::kCopied;
      break;
    case SourceKind::kHidden:
      plan.state = FileOutcome::kHidden;
      break;
    case SourceKind::kMissing:
    case SourceKind::kNotRegular:
      plan.state = FileOutcome::kNotNormal;
      break;
  }
  return plan;
}

// Only a normal source goes on to the naming. The length is checked before the disk is asked about
// the name, and a name is handed out only when a copy is to be made: a file already there reserves
// nothing.
FilePlan CopyPlanner::Plan(std::size_t slot, const std::u16string& folder, const std::function<void()>& on_taken) {
  FilePlan plan = Examine(slot, folder);
  if (plan.state != FileOutcome::kCopied) return plan;
  if (!Fits(folder, MakePlainName(plan.body, plan.ext))) {
    plan.state = FileOutcome::kNameTooLong;
  } else if (handed_out_.contains(plan.target) || TakenOnDisk(folder, plan.target)) {
    plan.plain_taken = true;
    if (request_.skip_same && FindAlreadyThere(plan, folder, on_taken)) {
      plan.state = FileOutcome::kAlreadyThere;
      return plan;
    }
    Search(plan, folder, kFirstNumber, on_taken);
  } else {
    HandOut(plan, folder);
  }
  return plan;
}

// Without naming by folder one string serves all files. Otherwise the string is made once for each
// source subfolder and kept; an empty folder stands for the source folder itself.
const std::u16string& CopyPlanner::AddDirStrFor(const std::u16string& folder) {
  if (!request_.naming_by_folder) return request_.add_dir_str;
  const auto known = add_dir_strs_.find(folder);
  if (known != add_dir_strs_.end()) return known->second;
  AddDirInputs inputs = *request_.naming_by_folder;
  inputs.path = folder.empty() ? request_.source_folder : Join(request_.source_folder, folder);
  return add_dir_strs_.emplace(folder, MakeAddDirStr(inputs)).first->second;
}

// Changes the plan only when it finds a match among the numbered names, so after false the caller
// can go on to Search with the plan as it was.
bool CopyPlanner::FindAlreadyThere(FilePlan& plan, const std::u16string& folder,
                                   const std::function<void()>& on_taken) {
  SameContentSearch same(plan.source, fs_.Contents(), on_taken);
  if (HoldsSame(same, plan.target)) return true;
  TakenNumbers& index = taken_[folder];
  const bool listed = index.ListNow(fs_, folder, on_taken);
  const TakenNumbers::Numbers& taken = index.For(plan.body, plan.ext);
  // A free number does not end the loop, since the same content may stand behind a gap: with 1 and
  // 3 taken, 3 is still compared.
  for (int n = kFirstNumber; n <= kLastNumber; ++n) {
    // With the folder listed, a number missing from the index needs no question to the disk.
    // Without a listing, each such number is asked about below.
    if (listed && !taken.Has(n)) continue;
    const std::u16string numbered = Join(folder, MakeNumberedName(plan.body, plan.ext, n));
    if (!taken.Has(n) && !TakenOnDisk(folder, numbered)) continue;
    if (HoldsSame(same, numbered)) {
      plan.target = numbered;
      plan.number = n;
      return true;
    }
    if (on_taken) on_taken();
  }
  return false;
}

// A lost plain name starts the numbering from kFirstNumber; a lost number 3 goes on from 4. Only
// the entry in handed_out_ is removed: the number stays in taken_, so it is not offered to other
// files either.
void CopyPlanner::Retry(FilePlan& plan, const std::u16string& folder, const std::function<void()>& on_taken) {
  // What stands under the name now is someone else's.
  handed_out_.erase(plan.target);
  if (plan.state == FileOutcome::kCopied) {
    plan.plain_taken = true;
    Search(plan, folder, kFirstNumber, on_taken);
    return;
  }
  if (on_taken) on_taken();
  Search(plan, folder, plan.number + 1, on_taken);
}

// Takes the lowest free number from first upwards and hands it out. When it fails, the plan is set
// back to the plain target with number 0, so no numbered name from an earlier try remains in it.
void CopyPlanner::Search(FilePlan& plan, const std::u16string& folder, int first,
                         const std::function<void()>& on_taken) {
  const std::u16string plain_target = Join(folder, MakePlainName(plan.body, plan.ext));
  // Every numbered name of a body is as long as any other.
  if (!Fits(folder, MakeNumberedName(plan.body, plan.ext, kFirstNumber))) {
    plan.state = FileOutcome::kNameTooLong;
    plan.target = plain_target;
    plan.number = 0;
    return;
  }
  TakenNumbers& index = taken_[folder];
  TakenNumbers::Numbers& taken = index.For(plan.body, plan.ext);
  for (int n = first; n <= kLastNumber; ++n) {
    if (!index.KnownTaken(taken, n, fs_, folder, on_taken)) {
      const std::u16string numbered = Join(folder, MakeNumberedName(plan.body, plan.ext, n));
      const bool free = !TakenOnDisk(folder, numbered);
      // Added whether free or not: the number is either on disk or about to be handed out, and
      // later searches need not ask the disk about it again.
      taken.Add(n);
      if (free) {
        plan.state = FileOutcome::kNumbered;
        plan.target = numbered;
        plan.number = n;
        HandOut(plan, folder);
        return;
      }
    }
    if (on_taken) on_taken();
  }
  plan.state = FileOutcome::kNoFreeNumber;
  plan.target = plain_target;
  plan.number = 0;
}

// The planner is built from the member, not the parameter, which has been moved from by then;
// request_ must therefore be initialized before planner_.
CopyRunPlan::CopyRunPlan(CopyRequest request, FileSystem& fs)
    : request_(std::move(request)), fs_(fs), planner_(request_, fs) {}

// Appends up to count plans and returns whether slots remain. A count of 0 makes no progress, so a
// caller looping until false must pass at least 1 while files remain.
bool CopyRunPlan::PlanNext(std::size_t count, std::vector<FilePlan>& plans) {
  if (!destination_exists_) {
    // Asked on the first call only. The answer holds for the whole run, even if the destination is
    // created between batches.
    destination_exists_ = fs_.FolderExists(request_.destination);
    if (!*destination_exists_) planner_.AssumeEmpty(request_.destination);
  }
  for (std::size_t done = 0; next_slot_ < request_.files.size() && done < count; ++next_slot_) {
    // Empty entries get no plan and do not use up the count, but keep their slot: "a", "", "b"
    // give plans for slots 0 and 2.
    if (request_.files[next_slot_].empty()) continue;
    ++done;
    FilePlan plan = planner_.Plan(next_slot_, request_.destination);
    if (!*destination_exists_ && IsCommitted(plan.state)) {
      plan.destination_missing = true;
    }
    plans.push_back(std::move(plan));
  }
  return next_slot_ < request_.files.size();
}

std::vector<FilePlan> PlanCopyRun(const CopyRequest& request, FileSystem& fs) {
  CopyRunPlan plan(request, fs);
  std::vector<FilePlan> plans;
  // With no files the count is 0, but the first call already returns false and the loop ends.
  while (plan.PlanNext(request.files.size(), plans)) {
  }
  return plans;
}

}  // namespace sorvel
