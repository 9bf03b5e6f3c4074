#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/copy_run.h"
#include "engine/file_system.h"
#include "engine/same_content.h"
#include "engine/taken_numbers.h"

namespace sorvel {

/// One captured name's plan.
struct FilePlan {
  std::size_t slot = 0;
  std::u16string name;    ///< as captured
  std::u16string source;  ///< the source path
  std::u16string target;  ///< the path of the copy, else of the plain name
  /// What the run will make of it: kCopied under its plain name, kNumbered, or why it is not
  /// copied; never kFailed.
  FileOutcome state = FileOutcome::kCopied;
  int number = 0;         ///< of a numbered name, else 0
  bool plain_taken = false;  ///< the plain name was taken, so numbered names were searched
  /// The destination does not exist yet: the name holds only if the run's question is answered Yes.
  bool destination_missing = false;
  std::u16string body;    ///< the name body: the added string and the base name
  std::u16string ext;     ///< the source's extension
  bool operator==(const FilePlan&) const = default;
};

/// Finds the names of a run's copies, for the run itself and for a preview, so that both say the
/// same. A name handed out once, plain or numbered, counts as taken for every later plan of the
/// same planner, whatever form the later file asks for; with skip-same it counts as holding the
/// bytes of the source it was handed out to, as its copy does once the run made it.
class CopyPlanner {
 public:
  CopyPlanner(const CopyRequest& request, FileSystem& fs);

  /// `folder` does not exist yet: it is planned as the empty folder that its creation gives, where
  /// nothing on disk takes a name and names are as long as its nearest existing parent allows.
  void AssumeEmpty(const std::u16string& folder);

  /// The plan of the name in `slot` (not empty) copied into `folder`: the source's test, the
  /// length of the name, then the plain name or the first numbered name not taken; with
  /// skip-same, a taken name that holds the source's bytes first (kAlreadyThere, its target).
  /// `on_taken` runs after every numbered name found taken, and now and then while a large file
  /// is read.
  FilePlan Plan(std::size_t slot, const std::u16string& folder, const std::function<void()>& on_taken = {});

  /// The name of `plan` was taken by someone else at its commit: `plan` becomes the next free
  /// numbered name, or FileOutcome::kNoFreeNumber or kNameTooLong.
  void Retry(FilePlan& plan, const std::u16string& folder, const std::function<void()>& on_taken = {});

  /// The path the name in `slot` (not empty) would have under its plain name in `folder`.
  std::u16string PlainTarget(std::size_t slot, const std::u16string& folder);
  /// The source path of a captured name.
  std::u16string SourcePath(const std::u16string& name) const;
  /// The folder of the last source whose examination threw; nothing before any did.
  const std::optional<std::u16string>& unreadable_folder() const { return unreadable_folder_; }

 private:
  /// The names of the name in `slot` copied into `folder`, with the source's test alone.
  FilePlan Examine(std::size_t slot, const std::u16string& folder);
  /// The plan's names alone: no look at the source.
  FilePlan Name(std::size_t slot, const std::u16string& folder);
  /// Gives `plan` its target: taken from now on, in each form that can read it.
  void HandOut(const FilePlan& plan, const std::u16string& folder);
  bool TakenOnDisk(const std::u16string& folder, const std::u16string& path);
  /// True when the name at `path` holds the source's bytes: a name handed out by this planner
  /// holds those of the source it went to.
  bool HoldsSame(SameContentSearch& same, const std::u16string& path);
  /// The folder whose file system holds names in `folder` (itself, or for a folder still to be
  /// created its nearest existing parent), and its limit.
  struct NameRule {
    std::u16string measured;
    std::size_t limit = SIZE_MAX;
  };
  NameRule RuleFor(const std::u16string& folder);
  /// The folder that holds `path`; nothing for a root or a bare name.
  std::optional<std::u16string> ParentOf(const std::u16string& path) const;
  void Search(FilePlan& plan, const std::u16string& folder, int first, const std::function<void()>& on_taken);
  bool Fits(const std::u16string& folder, const std::u16string& name);
  bool FindAlreadyThere(FilePlan& plan, const std::u16string& folder, const std::function<void()>& on_taken);
  /// The added directory string of the names in `folder`, a path below the source folder.
  const std::u16string& AddDirStrFor(const std::u16string& folder);
  std::u16string Join(const std::u16string& folder, const std::u16string& name) const;

  const CopyRequest& request_;
  FileSystem& fs_;
  std::map<std::u16string, TakenNumbers> taken_;       ///< by destination folder
  std::map<std::u16string, NameRule> name_rules_;  ///< by destination folder
  std::unordered_map<std::u16string, std::size_t> handed_out_;  ///< target paths, with their source's slot
  std::map<std::u16string, std::u16string> add_dir_strs_;  ///< by folder below the source folder
  std::optional<std::u16string> empty_folder_;             ///< planned as created, with nothing in it
  std::optional<std::u16string> unreadable_folder_;
};

/// The plans of a request's captured names in the run's order, for a preview, a part at a time.
/// A missing destination is planned as the empty folder that a Yes to the run's question creates;
/// a file that gets a name there is marked destination_missing, with that name and its number.
/// Copies and creates nothing.
class CopyRunPlan {
 public:
  CopyRunPlan(CopyRequest request, FileSystem& fs);
  CopyRunPlan(const CopyRunPlan&) = delete;
  CopyRunPlan& operator=(const CopyRunPlan&) = delete;

  /// Appends the plans of the next names, `count` at most; gives false once every name is planned.
  bool PlanNext(std::size_t count, std::vector<FilePlan>& plans);
  const CopyRequest& request() const { return request_; }
  /// After PlanNext threw: the folder whose source could not be examined, if that was the failure.
  const std::optional<std::u16string>& unreadable_folder() const { return planner_.unreadable_folder(); }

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
