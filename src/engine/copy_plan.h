#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/copy_run.h"
#include "engine/file_system.h"
#include "engine/taken_numbers.h"

namespace sorvel {

/// The name a captured file gets in its destination, as the run finds it.
enum class PlanState {
  kNew,                 ///< its plain name
  kNumbered,            ///< a numbered name
  kNoFreeNumber,        ///< none: the plain name and every number are taken
  kNameTooLong,         ///< none: the name needed is longer than the destination allows
  kHidden,              ///< passed over: the source is hidden
  kNotNormal,           ///< passed over: the source is gone, a folder or a special file
  kDestinationMissing,  ///< the destination does not exist yet; the run will ask
};

/// One captured name's plan.
struct FilePlan {
  std::size_t slot = 0;
  std::u16string name;    ///< as captured
  std::u16string source;  ///< the source path
  std::u16string target;  ///< the path of the copy, else of the plain name
  PlanState state = PlanState::kNew;
  int number = 0;         ///< of a numbered name, else 0
  bool plain_taken = false;  ///< the plain name was taken, so numbered names were searched
  std::u16string body;    ///< the name body: the added string and the base name
  std::u16string ext;     ///< the source's extension
  bool operator==(const FilePlan&) const = default;
};

/// Finds the names of a run's copies, for the run itself and for a preview, so that both say the
/// same. A name handed out once counts as taken for every later plan of the same planner.
class CopyPlanner {
 public:
  CopyPlanner(const CopyRequest& request, FileSystem& fs);

  /// The names of the name in `slot` (not empty) copied into `folder`, with the source's test
  /// alone: kNew for a normal file, whose plain name is then not yet looked up.
  FilePlan Examine(std::size_t slot, const std::u16string& folder);

  /// The plan of the name in `slot` (not empty) copied into `folder`: the source's test, the
  /// length of the name, then the plain name or the first numbered name not taken.
  /// `on_taken` runs after every numbered name found taken.
  FilePlan Plan(std::size_t slot, const std::u16string& folder, const std::function<void()>& on_taken = {});

  /// The name of `plan` was taken by someone else at its commit: `plan` becomes the next free
  /// numbered name, or kNoFreeNumber or kNameTooLong.
  void Retry(FilePlan& plan, const std::u16string& folder, const std::function<void()>& on_taken = {});

  /// The source path of a captured name.
  std::u16string SourcePath(const std::u16string& name) const;

 private:
  void Search(FilePlan& plan, const std::u16string& folder, int first, const std::function<void()>& on_taken);
  bool Fits(const std::u16string& folder, const std::u16string& name);
  std::u16string Join(const std::u16string& folder, const std::u16string& name) const;

  const CopyRequest& request_;
  FileSystem& fs_;
  std::map<std::u16string, TakenNumbers> taken_;       ///< by destination folder
  std::map<std::u16string, std::size_t> name_limits_;  ///< bytes, by destination folder
  std::unordered_set<std::u16string> handed_out_;      ///< plain targets given to earlier plans
};

/// The plans of a request's captured names in the run's order, for a preview, a part at a time:
/// into the destination when it exists, else marked kDestinationMissing with its plain name there.
/// Copies nothing.
class CopyRunPlan {
 public:
  CopyRunPlan(CopyRequest request, FileSystem& fs);
  CopyRunPlan(const CopyRunPlan&) = delete;
  CopyRunPlan& operator=(const CopyRunPlan&) = delete;

  /// Appends the plans of the next names, `count` at most; gives false once every name is planned.
  bool PlanNext(std::size_t count, std::vector<FilePlan>& plans);
  const CopyRequest& request() const { return request_; }

 private:
  CopyRequest request_;
  FileSystem& fs_;
  CopyPlanner planner_;
  std::optional<bool> destination_exists_;  ///< looked at once, before the first plan
  std::size_t next_slot_ = 0;
};

/// Every captured name's plan at once (see CopyRunPlan).
std::vector<FilePlan> PlanCopyRun(const CopyRequest& request, FileSystem& fs);

}  // namespace sorvel
