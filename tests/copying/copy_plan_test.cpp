#include "engine/copy_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "copying/system_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/text.h"
#include "support/hide_file.h"
#include "support/quiet_copy_host.h"
#include "support/temp_folder.h"
#include "system/path.h"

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
  void RunEnds(const CopyRunResult& result) override {
    if (result.failure) errors.push_back(*result.failure);
  }
  std::vector<FailureInfo> errors;
};

// False where the system drops a dot at a name's end ("a." is "a" on Windows): rows with such a
// name are not this system's.
bool KeepsTrailingDots(const fs::path& folder) {
  WriteFile(folder / "dot.", "");
  const bool kept = NamesIn(folder) == Names{"dot."};
  fs::remove(folder / (kept ? "dot." : "dot"));
  return kept;
}

bool EndsInADot(const Names& names) {
  return std::ranges::any_of(names, [](const std::string& name) { return name.ends_with('.'); });
}

// Writes "existing" files named body, then body[first] to body[last] before ".txt".
void MakeTaken(const fs::path& folder, const std::string& body, int first, int last) {
  if (first == 1) WriteFile(folder / (body + ".txt"), "existing");
  for (int n = first; n <= last; ++n) {
    char number[8];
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
    request_.files = {u""};
    request_.delimiter = platform::PathSeparator();
  }

  // Makes each source (".name" hidden, "dir:" a folder, "gone:" nothing, "name=bytes" with those
  // bytes; "/" between a folder and a name) and captures it.
  void Capture(const Names& sources) {
    for (const auto& source : sources) {
      const std::size_t eq = source.find('=');
      const std::string name = source.substr(0, eq);
      if (name.starts_with("dir:")) {
        fs::create_directory(src_ / name.substr(4));
      } else if (!name.starts_with("gone:")) {
        fs::create_directories((src_ / name).parent_path());
        WriteFile(src_ / name, eq == std::string::npos ? "content of " + name : source.substr(eq + 1));
        if (name.starts_with('.')) testing::HideFile(src_ / name);
      }
      std::u16string captured = FromUtf8(name.substr(name.find(':') + 1));
      for (std::size_t at = captured.find(u'/'); at != std::u16string::npos; at = captured.find(u'/', at)) {
        captured.replace(at, 1, request_.delimiter);
        at += request_.delimiter.size();
      }
      request_.files.push_back(captured);
    }
  }

  // Plans the request whole and a part at a time, runs it with a host that answers Yes, and
  // checks that the run did what the plan said; gives the plans.
  std::vector<FilePlan> ExpectRunAsPlanned() {
    const std::vector<FilePlan> plans = PlanCopyRun(request_, *fs_);
    // A preview plans a part at a time; the parts add up to the same plans.
    CopyRunPlan in_parts(request_, *fs_);
    std::vector<FilePlan> parts;
    while (in_parts.PlanNext(2, parts)) {
    }
    EXPECT_EQ(parts, plans);
    QuietHost host;
    std::int16_t stop = kFalse;
    const CopyRunResult result = CopyRun(request_, stop, host, host, *fs_);

    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(result.end, RunEnd::kCompleted);
    EXPECT_EQ(result.files.size(), plans.size());
    for (std::size_t i = 0; i < plans.size() && i < result.files.size(); ++i) {
      SCOPED_TRACE(ToUtf8(plans[i].name));
      const FileResult& done = result.files[i];
      EXPECT_EQ(done.slot, plans[i].slot);
      EXPECT_EQ(done.target, plans[i].target);
      EXPECT_EQ(done.number, plans[i].number);
      // With a missing destination a Yes creates the folder, and the copy takes the name the plan
      // gave it there.
      EXPECT_EQ(done.outcome, plans[i].state);
    }
    return plans;
  }

  TempFolder tmp_;
  fs::path src_ = tmp_ / "src";
  fs::path out_ = tmp_ / "out";
  CopyRequest request_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeSystemFileSystem();
};

struct Expected {
  FileOutcome state;
  std::string target;  ///< name in the destination
  int number;
  bool destination_missing = false;  ///< the name holds once a Yes has created the destination
};

TEST_F(CopyPlanTest, EveryStateOfAPlan) {
  const std::size_t limit = fs_->NameLimit(U16(tmp_.path()));
  const std::string too_long(limit - 5, 'l');  // with "p_" and ".txt": one byte over
  const std::string at_limit(limit - 6 - 5, 'n');  // numbered: at the limit
  const struct {
    const char* name;
    Names sources;
    Names existing;  ///< in the destination
    bool destination_missing;
    std::vector<Expected> expected;
    std::u16string add = u"p_";  ///< the added string; with by_folder the one each folder gets
    bool skip_same = false;
    bool by_folder = false;  ///< subfolders included, each folder's own string: "_" for every one
  } cases[] = {
      {"new", {"a.txt"}, {}, false, {{FileOutcome::kCopied, "p_a.txt", 0}}},
      {"numbered", {"a.txt"}, {"p_a.txt", "p_a[001].txt"}, false, {{FileOutcome::kNumbered, "p_a[002].txt", 2}}},
      {"hidden", {".a.txt"}, {}, false, {{FileOutcome::kHidden, "p_.a.txt", 0}}},
      {"not_normal", {"dir:d", "gone:g.txt"}, {}, false,
       {{FileOutcome::kNotNormal, "p_d", 0}, {FileOutcome::kNotNormal, "p_g.txt", 0}}},
      {"too_long", {too_long + ".txt"}, {}, false, {{FileOutcome::kNameTooLong, "p_" + too_long + ".txt", 0}}},
      {"numbered_too_long", {at_limit + "x.txt"}, {"p_" + at_limit + "x.txt"}, false,
       {{FileOutcome::kNameTooLong, "p_" + at_limit + "x.txt", 0}}},
      {"numbered_at_the_limit", {at_limit + ".txt"}, {"p_" + at_limit + ".txt"}, false,
       {{FileOutcome::kNumbered, "p_" + at_limit + "[001].txt", 1}}},
      // "a" and "a." both become "p_a": the second plan sees the first one's name as taken.
      {"same_name_twice", {"a", "a."}, {}, false, {{FileOutcome::kCopied, "p_a", 0}, {FileOutcome::kNumbered, "p_a[001]", 1}}},
      {"destination_missing", {"a.txt", ".h"}, {}, true,
       {{FileOutcome::kCopied, "p_a.txt", 0, true}, {FileOutcome::kHidden, "p_.h", 0}}},
      // The folder a Yes creates is empty, and the names handed out in it count there as well.
      {"one_name_twice_in_a_missing_destination", {"a", "a."}, {}, true,
       {{FileOutcome::kCopied, "p_a", 0, true}, {FileOutcome::kNumbered, "p_a[001]", 1, true}}},
      {"too_long_in_a_missing_destination", {too_long + ".txt"}, {}, true,
       {{FileOutcome::kNameTooLong, "p_" + too_long + ".txt", 0}}},
      // A plain name that an earlier file got as its numbered name, and the other way round.
      {"plain_name_taken_as_numbered_earlier", {"x.txt", "x[001].txt"}, {"p_x.txt"}, false,
       {{FileOutcome::kNumbered, "p_x[001].txt", 1}, {FileOutcome::kNumbered, "p_x[001][001].txt", 1}}},
      {"numbered_name_taken_as_plain_earlier", {"x[001].txt", "x.txt"}, {"p_x.txt"}, false,
       {{FileOutcome::kCopied, "p_x[001].txt", 0}, {FileOutcome::kNumbered, "p_x[002].txt", 2}}},
      // Skip-same sees the bytes of a copy that the same run makes earlier.
      {"same_bytes_copied_earlier_in_the_run", {"a/x.jpg=same", "b/x.jpg=same"}, {}, false,
       {{FileOutcome::kCopied, "_x.jpg", 0}, {FileOutcome::kAlreadyThere, "_x.jpg", 0}}, u"", true, true},
      {"same_bytes_copied_earlier_under_a_number", {"a/x.jpg=same", "b/x.jpg=same"}, {"_x.jpg"}, false,
       {{FileOutcome::kNumbered, "_x[001].jpg", 1}, {FileOutcome::kAlreadyThere, "_x[001].jpg", 1}}, u"", true, true},
      {"same_bytes_copied_earlier_into_a_missing_destination", {"a/x.jpg=same", "b/x.jpg=same", "c/x.jpg"}, {},
       true,
       {{FileOutcome::kCopied, "_x.jpg", 0, true},
        {FileOutcome::kAlreadyThere, "_x.jpg", 0},
        {FileOutcome::kNumbered, "_x[001].jpg", 1, true}},
       u"", true, true},
  };
  const bool trailing_dots = KeepsTrailingDots(out_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!trailing_dots && EndsInADot(c.sources)) continue;
    fs::remove_all(src_);
    fs::remove_all(out_);
    fs::create_directory(src_);
    if (!c.destination_missing) fs::create_directory(out_);
    for (const auto& name : c.existing) WriteFile(out_ / name, "existing");
    request_.files = {u""};
    request_.add_dir_str = c.add;
    request_.skip_same = c.skip_same;
    request_.naming_by_folder.reset();
    if (c.by_folder) {
      AddDirInputs naming;
      // Every component left out, the folder below the source's included: each string is the foot.
      naming.head_count = DecimalText(static_cast<long long>(SplitStr(U16(src_), request_.delimiter)->size() + 1));
      naming.foot_count = u"0";
      naming.max_length = u"200";
      naming.add_foot = u"_";
      request_.naming_by_folder = naming;
    }
    Capture(c.sources);

    const std::vector<FilePlan> plans = PlanCopyRun(request_, *fs_);

    ASSERT_EQ(plans.size(), c.expected.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
      EXPECT_EQ(plans[i].slot, i + 1);
      EXPECT_EQ(plans[i].state, c.expected[i].state) << i;
      EXPECT_EQ(plans[i].target, U16(out_ / c.expected[i].target)) << i;
      EXPECT_EQ(plans[i].number, c.expected[i].number) << i;
      EXPECT_EQ(plans[i].destination_missing, c.expected[i].destination_missing) << i;
    }
    if (c.destination_missing) {
      EXPECT_FALSE(fs::exists(out_)) << "a plan creates nothing";
    } else {
      EXPECT_EQ(NamesIn(out_).size(), c.existing.size()) << "a plan copies nothing";
    }
    ExpectRunAsPlanned();
  }
}

TEST_F(CopyPlanTest, RunDoesWhatThePlanSaid) {
  const struct {
    const char* name;
    bool into_source;  ///< the destination is the source folder, with no added string
  } cases[] = {{"into_another_folder", false}, {"into_the_source_folder", true}};
  const bool trailing_dots = KeepsTrailingDots(out_);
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
    MakeTaken(dest, prefix + "full", 1, 999);
    MakeTaken(dest, prefix + "some", 1, 70);
    WriteFile(dest / (prefix + "taken.txt"), "existing");
    Capture({"new.txt", "taken.txt", "some.txt", "full.txt", ".hidden", "dir:sub", "a", "b.txt"});
    if (trailing_dots) Capture({"a."});
    if (c.into_source) {
      // Names the run itself makes in the source folder, captured as well.
      request_.files.push_back(u"b[001].txt");
      WriteFile(src_ / "b[001].txt", "second b");
    }

    const std::vector<FilePlan> plans = ExpectRunAsPlanned();
    const auto count = [&](FileOutcome state) { return std::ranges::count(plans, state, &FilePlan::state); };
    EXPECT_GE(count(FileOutcome::kNumbered), trailing_dots ? 3 : 2) << "taken.txt, some.txt and a. are numbered";
    EXPECT_EQ(count(FileOutcome::kNoFreeNumber), 1);
  }
}

}  // namespace
}  // namespace sorvel
