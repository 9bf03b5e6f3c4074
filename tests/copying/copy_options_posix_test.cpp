#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "copying/posix_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_plan.h"
#include "engine/copy_run.h"
#include "engine/run_events.h"
#include "engine/text.h"
#include "engine/wildcard.h"
#include "listing/tree_listing.h"
#include "support/quiet_copy_host.h"
#include "support/temp_folder.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;
using sorvel::testing::NamesIn;
using sorvel::testing::PatternBytes;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;

// A caller that gives the question the default answer and records what the run tells.
class RecordingHost : public RunEvents, public RunQuestions {
 public:
  void ProgressChanged(const Progress& p) override { bar.push_back(p); }
  void RunEnds(const CopyRunResult& result) override {
    if (result.failure) errors.push_back(*result.failure);
  }
  void FileBytes(std::uint64_t done, std::uint64_t total) override { file_progress.emplace_back(done, total); }

  std::vector<FailureInfo> errors;
  std::vector<Progress> bar;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> file_progress;
};

class CopyOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(src_);
    fs::create_directory(out_);
  }

  CopyRequest Request(const std::vector<std::u16string>& names) const {
    CopyRequest request;
    request.source_folder = U16(src_);
    request.files = {u""};
    request.files.insert(request.files.end(), names.begin(), names.end());
    request.destination = U16(out_);
    request.add_dir_str = u"p_";
    return request;
  }

  CopyRunResult Run(const CopyRequest& request) {
    std::int16_t stop = kFalse;
    return CopyRun(request, stop, host_, host_, fs_);
  }

  TempFolder tmp_;
  fs::path src_ = tmp_ / "src";
  fs::path out_ = tmp_ / "out";
  RecordingHost host_;
  platform::PosixFileSystem fs_;
};

// The source folder's own components, so that a head count can start just below it.
int ComponentsOf(const fs::path& folder) {
  return static_cast<int>(SplitStr(U16(folder), u"/")->size());
}

struct TreeCase {
  const char* name;
  int head_below_source;  ///< head count, less the source folder's own components
  const char16_t* foot;
  const char16_t* max;
  std::map<std::string, std::string> copies;  ///< name in the destination to the source it copies
};

const TreeCase kTreeCases[] = {
    {"each_file_named_after_its_own_folder", 0, u"0", u"200",
     {{"_a.jpg", "a.jpg"}, {"2003_a.jpg", "2003/a.jpg"}, {"2003-summer_a.jpg", "2003/summer/a.jpg"},
      {"2004_a.jpg", "2004/a.jpg"}}},
    {"foot_count_leaves_out_the_own_folder", 0, u"1", u"200",
     {{"_a.jpg", "a.jpg"}, {"_a[001].jpg", "2003/a.jpg"}, {"2003_a.jpg", "2003/summer/a.jpg"},
      {"_a[002].jpg", "2004/a.jpg"}}},
    {"head_count_deeper_than_the_tree", 5, u"0", u"200",
     {{"_a.jpg", "a.jpg"}, {"_a[001].jpg", "2003/a.jpg"}, {"_a[002].jpg", "2003/summer/a.jpg"},
      {"_a[003].jpg", "2004/a.jpg"}}},
    {"maximum_length_cuts_deep_folders", 0, u"0", u"5",
     {{"_a.jpg", "a.jpg"}, {"2003_a.jpg", "2003/a.jpg"}, {"2003_a[001].jpg", "2003/summer/a.jpg"},
      {"2004_a.jpg", "2004/a.jpg"}}},
};

class TreeCopyTest : public CopyOptionsTest, public ::testing::WithParamInterface<TreeCase> {};

// The listing feeds the run as the file list does: links to folders and hidden folders add nothing.
TEST_P(TreeCopyTest, GathersTheTreeIntoOneFolder) {
  const TreeCase& c = GetParam();
  for (const std::string name : {"a.jpg", "2003/a.jpg", "2003/summer/a.jpg", "2004/a.jpg", ".cache/a.jpg"}) {
    fs::create_directories((src_ / name).parent_path());
    WriteFile(src_ / name, "bytes of " + name);
  }
  fs::create_directory_symlink(src_ / "2003", src_ / "link");
  const platform::TreeListing listing = platform::ListTree(U16(src_), Wildcard(u"*.jpg"));
  CopyRequest request = Request(listing.files);
  AddDirInputs naming;
  naming.head_count = DecimalText(ComponentsOf(src_) + c.head_below_source);
  naming.foot_count = c.foot;
  naming.max_length = c.max;
  naming.separator = u"-";
  naming.add_foot = u"_";
  request.naming_by_folder = naming;
  const CopyRunResult result = Run(request);

  EXPECT_EQ(result.end, RunEnd::kCompleted);
  EXPECT_TRUE(host_.errors.empty());
  Names expected;
  for (const auto& [copy, source] : c.copies) {
    expected.push_back(copy);
    EXPECT_EQ(ReadFile(out_ / copy), "bytes of " + source) << copy;
  }
  EXPECT_EQ(NamesIn(out_), expected);
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeCopyTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& row) { return std::string(row.param.name); });

// The preview plans with the options as the run does: each folder's own string, and a file
// whose bytes stand under its name already planned as already there.
TEST_F(CopyOptionsTest, ThePreviewSaysWhatTheRunDoes) {
  for (const std::string name : {"a.jpg", "2003/a.jpg", "2003/summer/a.jpg"}) {
    fs::create_directories((src_ / name).parent_path());
    WriteFile(src_ / name, "bytes of " + name);
  }
  WriteFile(out_ / "2003_a.jpg", "bytes of 2003/a.jpg");
  CopyRequest request = Request({u"a.jpg", u"2003/a.jpg", u"2003/summer/a.jpg"});
  AddDirInputs naming;
  naming.head_count = DecimalText(ComponentsOf(src_));
  naming.foot_count = u"0";
  naming.max_length = u"200";
  naming.separator = u"-";
  naming.add_foot = u"_";
  request.naming_by_folder = naming;
  request.skip_same = true;
  const std::vector<FilePlan> plans = PlanCopyRun(request, fs_);
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].state, FileOutcome::kCopied);
  EXPECT_EQ(plans[1].state, FileOutcome::kAlreadyThere);
  EXPECT_EQ(plans[2].state, FileOutcome::kCopied);
  const CopyRunResult result = Run(request);
  ASSERT_EQ(result.files.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(result.files[i].target, plans[i].target) << i;
  EXPECT_EQ(result.files[1].outcome, FileOutcome::kAlreadyThere);
  EXPECT_EQ(NamesIn(out_), (Names{"2003-summer_a.jpg", "2003_a.jpg", "_a.jpg"}));
}

TEST_F(CopyOptionsTest, WithoutSubfoldersEveryFileTakesTheOneString) {
  WriteFile(src_ / "a.jpg", "a");
  CopyRequest request = Request({u"a.jpg"});
  const CopyRunResult result = Run(request);
  EXPECT_EQ(NamesIn(out_), Names{"p_a.jpg"});
  EXPECT_EQ(result.Count(FileOutcome::kCopied), 1u);
}

TEST_F(CopyOptionsTest, VerifiedCopiesAreKeptAndTheBarCountsTheCheck) {
  const std::string big = PatternBytes((5u << 20) + 7);
  WriteFile(src_ / "big.bin", big);
  WriteFile(src_ / "small.txt", "small");
  WriteFile(out_ / "p_small.txt", "taken");
  CopyRequest request = Request({u"big.bin", u"small.txt"});
  request.verify = true;
  const CopyRunResult result = Run(request);

  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(ReadFile(out_ / "p_big.bin"), big);
  EXPECT_EQ(ReadFile(out_ / "p_small[001].txt"), "small");
  EXPECT_EQ(result.Count(FileOutcome::kCopied), 1u);
  EXPECT_EQ(result.Count(FileOutcome::kNumbered), 1u);
  // Slot 0 and two files, each a step for the slot and a step for its check.
  double highest = 0;
  for (const Progress& p : host_.bar) {
    EXPECT_EQ(p.max, 6);
    highest = std::max(highest, p.value);
  }
  EXPECT_EQ(highest, 6);
  ASSERT_FALSE(host_.file_progress.empty());
  const std::uint64_t both = 2 * big.size();
  bool reached_half = false;
  for (const auto& [done, total] : host_.file_progress) {
    if (total == both && done >= big.size()) reached_half = true;
    EXPECT_LE(done, total);
  }
  EXPECT_TRUE(reached_half) << "the check of the large file showed no progress";
}

// Closing the window cancels the copying: a copy whose check is under way is not left behind.
TEST_F(CopyOptionsTest, ACancelDuringTheCheckRemovesTheCopy) {
  const std::string big = PatternBytes(3u << 20);
  WriteFile(src_ / "big.bin", big);
  class CancellingHost : public RecordingHost {
   public:
    CancellingHost(FileSystem& fs, std::uint64_t size) : fs_(fs), size_(size) {}
    void FileBytes(std::uint64_t done, std::uint64_t total) override {
      if (done > size_) fs_.Cancel();
      RecordingHost::FileBytes(done, total);
    }

   private:
    FileSystem& fs_;
    std::uint64_t size_;
  } host(fs_, big.size());
  CopyRequest request = Request({u"big.bin"});
  request.verify = true;
  std::int16_t stop = kFalse;
  const CopyRunResult result = CopyRun(request, stop, host, host, fs_);
  EXPECT_EQ(result.end, RunEnd::kFailed);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].number, ECANCELED);
  EXPECT_EQ(NamesIn(out_), Names{});
}

struct SkipCase {
  const char* name;
  bool skip_same;
  std::map<std::string, std::string> existing;  ///< in the destination; "->x" makes a link to x
  FileOutcome outcome;
  std::string target;  ///< the name the file ends under
};

const std::string kSource = "12345 same bytes";

const SkipCase kSkipCases[] = {
    {"identical_in_the_plain_name", true, {{"p_a.txt", kSource}}, FileOutcome::kAlreadyThere, "p_a.txt"},
    {"identical_in_002",
     true,
     {{"p_a.txt", "12345 same bytez"}, {"p_a[001].txt", "short"}, {"p_a[002].txt", kSource}},
     FileOutcome::kAlreadyThere,
     "p_a[002].txt"},
    {"identical_behind_a_free_number", true, {{"p_a.txt", "x"}, {"p_a[002].txt", kSource}},
     FileOutcome::kAlreadyThere, "p_a[002].txt"},
    {"same_size_different_content",
     true,
     {{"p_a.txt", "12345 same bytez"}, {"p_a[001].txt", "02345 same bytes"}},
     FileOutcome::kNumbered,
     "p_a[002].txt"},
    {"off_copies_as_designed", false, {{"p_a.txt", kSource}}, FileOutcome::kNumbered, "p_a[001].txt"},
    {"a_folder_under_the_name", true, {{"p_a.txt/", ""}}, FileOutcome::kNumbered, "p_a[001].txt"},
    // A link leaves nothing once its target is gone (a card wiped after the copy).
    {"a_link_to_the_source_is_no_copy", true, {{"p_a.txt", "->../src/a.txt"}}, FileOutcome::kNumbered,
     "p_a[001].txt"},
    {"a_copy_behind_a_link",
     true,
     {{"p_a.txt", "->../src/a.txt"}, {"p_a[001].txt", kSource}},
     FileOutcome::kAlreadyThere,
     "p_a[001].txt"},
};

class SkipSameTest : public CopyOptionsTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipSameTest, CopiesOnlyWhatIsNotThere) {
  const SkipCase& c = GetParam();
  WriteFile(src_ / "a.txt", kSource);
  for (const auto& [name, content] : c.existing) {
    if (name.ends_with('/')) {
      fs::create_directory(out_ / name);
    } else if (content.starts_with("->")) {
      fs::create_symlink(content.substr(2), out_ / name);
    } else {
      WriteFile(out_ / name, content);
    }
  }
  const Names before = NamesIn(out_);
  CopyRequest request = Request({u"a.txt"});
  request.skip_same = c.skip_same;
  const CopyRunResult result = Run(request);

  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(result.files[0].outcome, c.outcome);
  EXPECT_EQ(ToUtf8(result.files[0].target), (out_ / c.target).string());
  EXPECT_EQ(ReadFile(out_ / c.target), kSource);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out_ / c.target)));
  Names after = before;
  if (c.outcome != FileOutcome::kAlreadyThere) {
    after.push_back(c.target);
    std::sort(after.begin(), after.end());
  }
  EXPECT_EQ(NamesIn(out_), after);
}

INSTANTIATE_TEST_SUITE_P(Destinations, SkipSameTest, ::testing::ValuesIn(kSkipCases),
                         [](const ::testing::TestParamInfo<SkipCase>& row) { return std::string(row.param.name); });

TEST_F(CopyOptionsTest, ASecondRunWithSkipSameMakesNoNewName) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "f" + std::to_string(i) + ".dat";
    WriteFile(src_ / name, PatternBytes(100 + static_cast<std::size_t>(i % 3), static_cast<unsigned>(i)));
    names.push_back(FromUtf8(name));
  }
  CopyRequest request = Request(names);
  request.skip_same = true;
  EXPECT_EQ(Run(request).Count(FileOutcome::kCopied), 100u);
  const Names first = NamesIn(out_);
  const CopyRunResult again = Run(request);
  EXPECT_EQ(again.Count(FileOutcome::kAlreadyThere), 100u);
  EXPECT_EQ(NamesIn(out_), first);
}

}  // namespace
}  // namespace sorvel
