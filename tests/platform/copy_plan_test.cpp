/*
 * Holds PlanCopyRun to two promises: it foretells the state, target and number of each file, and
 * it changes nothing on disk. The first test sets up folders for one state after another and
 * compares the plans with a table. The second plans a mixed run, plans it again in parts, then
 * lets CopyRun do the work and compares its results with the plans file by file. Both use the
 * fixture's request, whose file list and folders are set up anew for each case.
 */
#include "engine/copy_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/file_system.h"
#include "platform/temp_folder.h"
#include "support/quiet_copy_host.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;
using sorvel::testing::NamesIn;
using sorvel::testing::TempFolder;
using sorvel::testing::U16;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;

// A host that answers Yes and presses nothing, for runs compared with their plans.
class QuietHost : public support::QuietCopyHost {
 public:
  // Keeps the failures, so a test can show that the run met none.
  void ReportError(const FailureInfo& failure) override { errors.push_back(failure); }
  std::vector<FailureInfo> errors;
};

// Writes "existing" files named body, then body[first] to body[last] before ".txt".
void MakeTaken(const fs::path& folder, const std::string& body, int first, int last) {
  // The plain name is written only when the numbers start at 1, so one call can take a name
  // together with its first numbers.
  if (first == 1) WriteFile(folder / (body + ".txt"), "existing");
  for (int n = first; n <= last; ++n) {
    char number[8];
    // Pads to three digits, so 7 gives "[007]". That is five characters and the closing zero,
    // which fits the eight bytes.
    std::snprintf(number, sizeof number, "[%03d]", n);
    WriteFile(folder / (body + number + ".txt"), "existing");
  }
}

class CopyPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(src_);
    fs::create_directory(out_);
    request_.source_folder = U16(src_);
    request_.destination = U16(out_);
    request_.add_dir_str = u"p_";
    // The list opens with an empty entry because files count from 1: the first captured name is
    // files[1] and its plan has slot 1.
    request_.files = {u""};
    request_.failure_source = u"test";
  }

  // Makes each source (".name" hidden, "dir:" a folder, "gone:" nothing) and captures it.
  void Capture(const Names& names) {
    for (const auto& name : names) {
      if (name.starts_with("dir:")) {
        fs::create_directory(src_ / name.substr(4));
      } else if (!name.starts_with("gone:")) {
        WriteFile(src_ / name, "content of " + name);
      }
      // Cuts the prefix off: in "dir:d" the colon is at 3, so the name starts at 4. Without a
      // colon find gives npos, and npos + 1 wraps round to 0, which keeps the whole name.
      request_.files.push_back(FromUtf8(name.substr(name.find(':') + 1)));
    }
  }

  // Declared before the two paths below, whose initializers use it.
  TempFolder tmp_;
  fs::path src_ = tmp_ / "src";
  fs::path out_ = tmp_ / "out";
  CopyRequest request_;
  platform::PosixFileSystem fs_;
};

struct Expected {
  PlanState state;
  std::string target;  ///< name in the destination
  // 0 when the target carries no number, even if the name was taken but no numbered one would fit.
  int number;
};

TEST_F(CopyPlanTest, EveryStateOfAPlan) {
  // With a limit of 255, too_long gets 250 letters, and 2 + 250 + 4 makes 256. at_limit gets 244,
  // and 2 + 244 + 5 + 4 with "[001]" makes 255. One more letter, the x in a row below, still fits
  // unnumbered at 251 but not numbered at 256.
  const long limit = ::pathconf("/tmp", _PC_NAME_MAX);
  const std::string too_long(static_cast<std::size_t>(limit) - 5, 'l');  // with "p_" and ".txt": one byte over
  const std::string at_limit(static_cast<std::size_t>(limit) - 6 - 5, 'n');  // numbered: at the limit
  const struct {
    const char* name;
    Names sources;
    Names existing;  ///< in the destination
    bool destination_missing;
    std::vector<Expected> expected;
  } cases[] = {
      {"new", {"a.txt"}, {}, false, {{PlanState::kNew, "p_a.txt", 0}}},
      {"numbered", {"a.txt"}, {"p_a.txt", "p_a[001].txt"}, false, {{PlanState::kNumbered, "p_a[002].txt", 2}}},
      {"hidden", {".a.txt"}, {}, false, {{PlanState::kHidden, "p_.a.txt", 0}}},
      {"not_normal", {"dir:d", "gone:g.txt"}, {}, false,
       {{PlanState::kNotNormal, "p_d", 0}, {PlanState::kNotNormal, "p_g.txt", 0}}},
      {"too_long", {too_long + ".txt"}, {}, false, {{PlanState::kNameTooLong, "p_" + too_long + ".txt", 0}}},
      {"numbered_too_long", {at_limit + "x.txt"}, {"p_" + at_limit + "x.txt"}, false,
       {{PlanState::kNameTooLong, "p_" + at_limit + "x.txt", 0}}},
      {"numbered_at_the_limit", {at_limit + ".txt"}, {"p_" + at_limit + ".txt"}, false,
       {{PlanState::kNumbered, "p_" + at_limit + "[001].txt", 1}}},
      // "a" and "a." both become "p_a": the second plan sees the first one's name as taken.
      {"same_name_twice", {"a", "a."}, {}, false, {{PlanState::kNew, "p_a", 0}, {PlanState::kNumbered, "p_a[001]", 1}}},
      {"destination_missing", {"a.txt", ".h"}, {}, true,
       {{PlanState::kDestinationMissing, "p_a.txt", 0}, {PlanState::kHidden, "p_.h", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders start afresh for each row; names left from the row before would count as taken
    // and change the numbers.
    fs::remove_all(src_);
    fs::remove_all(out_);
    fs::create_directory(src_);
    if (!c.destination_missing) fs::create_directory(out_);
    for (const auto& name : c.existing) WriteFile(out_ / name, "existing");
    // Capture appends, so the list goes back to its empty first entry before the row's sources are
    // added.
    request_.files = {u""};
    Capture(c.sources);

    const std::vector<FilePlan> plans = PlanCopyRun(request_, fs_);

    // Stops the test on a wrong count, since the loop below indexes both lists with i.
    ASSERT_EQ(plans.size(), c.expected.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
      EXPECT_EQ(plans[i].slot, i + 1);
      EXPECT_EQ(plans[i].state, c.expected[i].state) << i;
      EXPECT_EQ(plans[i].target, U16(out_ / c.expected[i].target)) << i;
      EXPECT_EQ(plans[i].number, c.expected[i].number) << i;
    }
    // A missing destination has no names to count, so those rows skip the check.
    if (!c.destination_missing) {
      EXPECT_EQ(NamesIn(out_).size(), c.existing.size()) << "a plan copies nothing";
    }
  }
}

TEST_F(CopyPlanTest, RunDoesWhatThePlanSaid) {
  const struct {
    const char* name;
    bool into_source;  ///< the destination is the source folder, with no added string
  } cases[] = {{"into_another_folder", false}, {"into_the_source_folder", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(src_);
    fs::remove_all(out_);
    fs::create_directory(src_);
    fs::create_directory(out_);
    const fs::path dest = c.into_source ? src_ : out_;
    request_.destination = U16(dest);
    request_.add_dir_str = c.into_source ? u"" : u"p_";
    const std::string prefix = c.into_source ? "" : "p_";
    request_.files = {u""};
    // Takes full.txt and the numbers 001 to 999, so nothing is left for the source of that name
    // and it has to end as kNoFreeNumber.
    MakeTaken(dest, prefix + "full", 1, 999);
    // Takes the numbers up to 070, which leaves 71 as the first free one: the search has to go
    // past a long row of taken names.
    MakeTaken(dest, prefix + "some", 1, 70);
    WriteFile(dest / (prefix + "taken.txt"), "existing");
    Capture({"new.txt", "taken.txt", "some.txt", "full.txt", ".hidden", "dir:sub", "a", "a.", "b.txt"});
    if (c.into_source) {
      // Names the run itself makes in the source folder, captured as well.
      request_.files.push_back(u"b[001].txt");
      WriteFile(src_ / "b[001].txt", "second b");
    }

    // Planning must come before the run: afterwards the copies themselves would hold the names and
    // the plans would move on to other numbers.
    const std::vector<FilePlan> plans = PlanCopyRun(request_, fs_);
    // A preview plans a part at a time; the parts add up to the same plans.
    CopyRunPlan in_parts(request_, fs_);
    std::vector<FilePlan> parts;
    // The body is empty because PlanNext adds to parts itself; the loop ends when it returns
    // false. Names promised in an earlier part must still count as taken in a later one, or "a."
    // would get the target of "a" again.
    while (in_parts.PlanNext(2, parts)) {
    }
    EXPECT_EQ(parts, plans);
    QuietHost host;
    std::int16_t stop = kFalse;
    const CopyRunResult result = CopyRun(request_, stop, host, fs_);

    EXPECT_TRUE(host.errors.empty());
    // The run answers for each planned file, skipped ones included, so both lists can be walked
    // with one index.
    ASSERT_EQ(result.files.size(), plans.size());
    int numbered = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
      SCOPED_TRACE(ToUtf8(plans[i].name));
      const FileResult& done = result.files[i];
      EXPECT_EQ(done.slot, plans[i].slot);
      EXPECT_EQ(done.target, plans[i].target);
      EXPECT_EQ(done.number, plans[i].number);
      // Translates what was foretold into what must have happened. The default stands for
      // kNotNormal, here the folder sub; kDestinationMissing cannot occur, as both folders were
      // created above.
      const FileOutcome expected_outcome = [&] {
        switch (plans[i].state) {
          case PlanState::kNew: return FileOutcome::kCopied;
          case PlanState::kNumbered: return FileOutcome::kNumbered;
          case PlanState::kNoFreeNumber: return FileOutcome::kNoFreeNumber;
          case PlanState::kNameTooLong: return FileOutcome::kNameTooLong;
          case PlanState::kHidden: return FileOutcome::kHidden;
          default: return FileOutcome::kNotNormal;
        }
      }();
      EXPECT_EQ(done.outcome, expected_outcome);
      if (plans[i].state == PlanState::kNumbered) ++numbered;
    }
    // A lower bound, because without an added string a source's own name is already taken in its
    // folder.
    EXPECT_GE(numbered, 3) << "taken.txt, some.txt and a. are numbered";
    EXPECT_EQ(result.Count(FileOutcome::kNoFreeNumber), 1u);
  }
}

}  // namespace
}  // namespace sorvel
