// The real sorvel-copy on real folders: its names are the planner's for the window's settings, its
// dry run is its run, and its exit statuses, errors, log and undo are what its users rely on.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "copying/posix_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/add_dir_str.h"
#include "engine/copy_plan.h"
#include "settings/ini_settings_store.h"
#include "support/temp_folder.h"
#include "support/temp_folder_posix.h"

namespace sorvel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A status of -1 means the program didn't exit by itself, for example because a signal ended it;
// real exit statuses are 0 to 255. Here out and err hold the whole output, whether or not lines is
// filled.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<json> lines;  ///< stdout, one JSON object a line, when asked for
};

// The folder comes from SORVEL_BIN_DIR; without it the program is looked for in the current
// folder.
std::string Program() {
  const char* bin = std::getenv("SORVEL_BIN_DIR");
  return std::string(bin ? bin : ".") + "/sorvel-copy";
}

// The settings file of the window: separator, head and foot texts and the replacement table.
constexpr char kSettings[] =
    "[Sorvel]\nPath=/elsewhere\n"
    "[DirectlySeparater]\nDirectlySeparater=-\nDirectlySeparater1=+\n"
    "[AddHead]\nAddHead=H\n"
    "[AddFoot]\nAddFoot=_F\n"
    "[FileName]\nFileName-1-1=src\nFileName-1-2=S\nFileName-2-1=sorvel-test-\nFileName-2-2=t\n";

// Gives each test a temporary folder with sources, an empty destination and a settings file, and
// runs the real program against them. Its state and configuration folders lie in there too, so
// runs of one test share their log and other tests never see it.
class SorvelCopyTest : public ::testing::Test {
 protected:
  // The names cover the cases that matter for naming: a plain extension, none at all, a double
  // one, a hidden file, and a file one folder down that only a run with subfolders should reach.
  void SetUp() override {
    fs::create_directories(src_ / "2003");
    fs::create_directories(out_);
    WriteFile(src_ / "a.jpg", "alpha");
    WriteFile(src_ / "README", "read me");
    WriteFile(src_ / "x.tar.gz", "archive");
    WriteFile(src_ / ".hidden", "hidden");
    WriteFile(src_ / "2003" / "b.jpg", "beta");
    WriteFile(settings_, kSettings);
  }

  // Runs the program with the words given, stdin from /dev/null; `json` parses every stdout line.
  Ran Run(std::vector<std::string> args, bool json_lines = false) {
    // Output goes to files, not pipes: the parent reads only after waitpid, and a child that
    // filled a pipe would wait forever. Each run overwrites the files of the one before.
    const fs::path out_file = tmp_ / "stdout";
    const fs::path err_file = tmp_ / "stderr";
    const pid_t pid = ::fork();
    // The environment and the streams are changed in the child alone, so the test process keeps
    // its own.
    if (pid == 0) {
      ::setenv("XDG_STATE_HOME", (tmp_ / "state").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (tmp_ / "config").c_str(), 1);
      ::freopen("/dev/null", "r", stdin);
      ::freopen(out_file.c_str(), "w", stdout);
      ::freopen(err_file.c_str(), "w", stderr);
      const std::string program = program_;
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      // The pointers lead into args and program, which stay in place until execv replaces the
      // process. The null pointer after them ends the list, as execv demands.
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      // Reached only if execv failed. _Exit leaves without running the test framework's cleanup a
      // second time in the child, and 127 is what shells give for a command that can't be run.
      std::_Exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ran ran;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = ReadFile(out_file);
    ran.err = ReadFile(err_file);
    if (json_lines) {
      std::istringstream lines(ran.out);
      for (std::string line; std::getline(lines, line);) {
        // Every line is one whole object.
        EXPECT_TRUE(json::accept(line)) << line;
        // A bad line has failed the test already; parsing it would throw as well, so it is left
        // out and the rest is still read.
        if (json::accept(line)) ran.lines.push_back(json::parse(line));
      }
    }
    return ran;
  }

  // The rows of a JSON output of one type, as (result, source, target).
  static std::vector<std::tuple<std::string, std::string, std::string>> Rows(const Ran& ran, const char* type) {
    std::vector<std::tuple<std::string, std::string, std::string>> rows;
    for (const json& line : ran.lines) {
      // Lines of other types are passed over. Tests ask for "plan" after a dry run and for "file"
      // after a real one, and can compare the two lists directly.
      if (line["type"] == type) rows.emplace_back(line["result"], line["source"], line["target"]);
    }
    return rows;
  }

  // The settings go in front, so the caller's own words keep their order, with the destination
  // last. Tests that leave this out make the program find its settings by itself.
  std::vector<std::string> With(std::vector<std::string> words) const {
    words.insert(words.begin(), {"--settings", settings_.string()});
    return words;
  }

  // The request the window makes from the same settings file: its inputs as it starts.
  CopyRequest WindowRequest(const std::vector<std::u16string>& names) const {
    ProgramState state;
    platform::IniSettingsStore(settings_.string()).Load(state, [] {});
    InitValues(state);
    AddDirInputs in;
    in.path = U16(src_);
    in.table = state.va_ary_FileChg;
    in.head_count = u"0";
    in.foot_count = u"0";
    in.max_length = u"200";
    in.separator = state.va_str_DirSep;
    in.add_head = state.va_str_AddHead;
    in.add_foot = state.va_str_AddFoot;
    CopyRequest request;
    request.source_folder = U16(src_);
    // The list begins with an empty entry, so the names start at index 1.
    request.files.assign(1, std::u16string());
    request.files.insert(request.files.end(), names.begin(), names.end());
    request.destination = U16(out_);
    request.add_dir_str = MakeAddDirStr(in);
    return request;
  }

  // Must stay the first member: members are initialised in the order they are declared, and the
  // paths below are built from it.
  TempFolder tmp_;
  std::string program_ = Program();
  fs::path src_ = tmp_ / "src";
  fs::path out_ = tmp_ / "out";
  fs::path settings_ = tmp_ / "Sorvel.ini";
};

// Compares the program's dry run with PlanCopyRun called directly on the request built from the
// same settings file. Sources and targets must agree file by file, so a difference in how either
// side reads the settings shows up as a different name.
TEST_F(SorvelCopyTest, NamesAreThePlannersForTheWindowsSettings) {
  // A name already taken gets its number, as in the window.
  const CopyRequest window = WindowRequest({u".hidden", u"README", u"a.jpg", u"x.tar.gz"});
  // Planned twice, each time with a file system object of its own: the first plan only tells which
  // name a.jpg would get, so that it can be taken before the second.
  platform::PosixFileSystem probe;
  const std::vector<FilePlan> first = PlanCopyRun(window, probe);
  // Index 2 is a.jpg, the third name in the request. If the plan gave it no target, a harmless
  // file is written instead of opening an empty path, and the checks below then fail in the
  // ordinary way.
  WriteFile(first[2].target.empty() ? out_ / "none" : fs::path(ToUtf8(first[2].target)), "taken");
  platform::PosixFileSystem fs;
  const std::vector<FilePlan> expected = PlanCopyRun(window, fs);

  // Files given one by one are taken in the order given.
  const Ran ran = Run(With({"--dry-run", "--json", (src_ / ".hidden").string(), (src_ / "README").string(),
                            (src_ / "a.jpg").string(), (src_ / "x.tar.gz").string(), out_.string()}),
                      true);
  ASSERT_EQ(ran.status, 0) << ran.err;
  const auto rows = Rows(ran, "plan");
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(ToUtf8(expected[i].name));
    EXPECT_EQ(std::get<1>(rows[i]), ToUtf8(expected[i].source));
    EXPECT_EQ(std::get<2>(rows[i]), ToUtf8(expected[i].target));
  }
  // A hidden file gets its row even when it is named outright, but with the result "hidden".
  EXPECT_EQ(std::get<0>(rows[0]), "hidden");
  EXPECT_EQ(std::get<0>(rows[2]), "numbered");
  // The head, the replaced components joined by the separator, the foot: "H-tmp-t…-S_Fa[001].jpg".
  EXPECT_NE(std::get<2>(rows[2]).find("-S_Fa[001].jpg"), std::string::npos) << std::get<2>(rows[2]);
}

// Goes through three places for the settings in turn. With a writable program folder and no file
// in it, the one under the configuration folder is not used; a file beside the program is used;
// once the program's folder is read-only, the configuration folder's file counts. Each file sets
// another separator, so the copy's name tells which one was read.
TEST_F(SorvelCopyTest, ReadsTheWindowsSettingsFileWhereTheWindowDoes) {
  SORVEL_WITHOUT_DAC_OVERRIDE();
  // A copy of the program in a folder of its own, as an unpacked portable copy lies.
  const fs::path bin = tmp_ / "bin";
  fs::create_directories(bin);
  fs::copy_file(program_, bin / "sorvel-copy");
  fs::permissions(bin / "sorvel-copy", fs::perms::owner_all);
  program_ = (bin / "sorvel-copy").string();
  fs::create_directories(tmp_ / "config" / "Sorvel");
  WriteFile(tmp_ / "config" / "Sorvel" / "Sorvel.ini", "[DirectlySeparater]\nDirectlySeparater=%\n");
  // The destination is emptied each time, so the one name in it belongs to this run and never gets
  // a number because of an earlier copy. No --settings is given, since finding the file is what is
  // tested.
  const auto name_of_copy = [&] {
    fs::remove_all(out_);
    fs::create_directories(out_);
    EXPECT_EQ(Run({(src_ / "a.jpg").string(), out_.string()}).status, 0);
    const auto names = NamesIn(out_);
    return names.empty() ? std::string() : names[0];
  };
  // The folder can be written: the window would keep its settings beside it, none there yet.
  EXPECT_EQ(name_of_copy().find('%'), std::string::npos);
  WriteFile(bin / "Sorvel.ini", "[DirectlySeparater]\nDirectlySeparater=#\n");
  EXPECT_NE(name_of_copy().find('#'), std::string::npos);
  // Taken away so that the read-only folder is the only thing that changes against the first case.
  fs::remove(bin / "Sorvel.ini");
  ::chmod(bin.c_str(), 0555);
  // The name is kept and checked only after the folder is writable again, so that the temporary
  // folder can be removed even if the check fails.
  const std::string from_config = name_of_copy();
  ::chmod(bin.c_str(), 0755);
  EXPECT_NE(from_config.find('%'), std::string::npos) << from_config;
}

struct RunCase {
  const char* name;
  std::vector<std::string> words;
  bool copy_twice;  ///< the destination holds the first run's copies when the second is planned
};

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class DryRunIsTheRun : public SorvelCopyTest, public ::testing::WithParamInterface<RunCase> {};

// Runs the same words as a dry run and as a real run, and expects the same result, source and
// target in the same order. What a dry run announces must thus be what the run then reports.
TEST_P(DryRunIsTheRun, NameForName) {
  const RunCase& c = GetParam();
  fs::path table = tmp_ / "table.tsv";
  // An empty line and a line ending in CR LF are put in on purpose: a table with either must be
  // accepted.
  WriteFile(table, "src\tSOURCE\n\njpg\tJ\r\n");
  std::vector<std::string> words = c.words;
  // The cases are built before a test's temporary folder exists, so they hold the word TABLE and
  // get the real path here.
  for (std::string& word : words) {
    if (word == "TABLE") word = table.string();
  }
  words.insert(words.end(), {"--json", src_.string(), out_.string()});
  // A first real run fills the destination, so the planned names are already taken. Depending on
  // the options, the second run must then number its copies or pass over equal ones.
  if (c.copy_twice) {
    ASSERT_EQ(Run(With(words)).status, 0);
  }

  std::vector<std::string> dry = words;
  dry.insert(dry.begin(), "--dry-run");
  const Ran planned = Run(With(dry), true);
  const auto before = NamesIn(out_);
  ASSERT_EQ(planned.status, 0) << planned.err;
  EXPECT_EQ(NamesIn(out_), before);  // the dry run copies nothing
  const Ran ran = Run(With(words), true);
  ASSERT_EQ(ran.status, 0) << ran.err;
  const auto plan_rows = Rows(planned, "plan");
  // Two empty lists would be equal as well, so the comparison below needs at least one row to mean
  // something.
  EXPECT_FALSE(plan_rows.empty());
  EXPECT_EQ(plan_rows, Rows(ran, "file"));
  for (const auto& [result, source, target] : Rows(ran, "file")) {
    // Only these two results stand for a file this run wrote; other rows need not have a copy to
    // compare.
    if (result == "copied" || result == "numbered") {
      EXPECT_EQ(ReadFile(target), ReadFile(source)) << target;
    }
  }
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, DryRunIsTheRun,
    ::testing::Values(RunCase{"saved_settings", {}, false},
                      RunCase{"numbered_names", {}, true},
                      RunCase{"skip_same", {"--skip-same"}, true},
                      RunCase{"subfolders", {"--subfolders"}, true},
                      RunCase{"overrides", {"--separator", "_", "--skip-head", "1", "--position", "after", "--head", "", "--max-length", "8"}, false},
                      RunCase{"table", {"--table", "TABLE"}, false},
                      RunCase{"verify", {"--verify"}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// The options replace what the settings file says: the empty --head and --foot drop the saved H
// and _F, and the table is used instead of the saved pairs, not added to them.
TEST_F(SorvelCopyTest, OverridesAndTableTakeTheSavedOnesPlace) {
  WriteFile(tmp_ / "table.tsv", "src\tSOURCE\n");
  const Ran ran = Run(With({"--json", "--separator", "=", "--skip-head", "1", "--head", "", "--foot", "",
                            "--position", "after", "--table", (tmp_ / "table.tsv").string(),
                            (src_ / "a.jpg").string(), out_.string()}),
                      true);
  ASSERT_EQ(ran.status, 0) << ran.err;
  // "/tmp/<folder>/src" with its first, empty, component left out, the table's pair alone, after
  // the base name.
  const std::string expected = "a" + tmp_.path().parent_path().filename().string() + "=" +
                               tmp_.path().filename().string() + "=SOURCE.jpg";
  // Comparing the whole list shows also that nothing but this one copy was made.
  EXPECT_EQ(NamesIn(out_), std::vector<std::string>{expected});
  // The saved skip-same and the like are not options of the file: without them nothing is skipped.
  const Ran again = Run(With({"--json", "--skip-same", "--separator", "=", "--skip-head", "1", "--head", "",
                              "--foot", "", "--position", "after", "--table", (tmp_ / "table.tsv").string(),
                              (src_ / "a.jpg").string(), out_.string()}),
                        true);
  ASSERT_EQ(again.status, 0);
  // The second run finds an equal copy under the planned name and leaves it at that; without
  // --skip-same it would have made a numbered one. Should there be no row, at() throws and the
  // test fails cleanly.
  EXPECT_EQ(std::get<0>(Rows(again, "file").at(0)), "already_there");
  EXPECT_EQ(NamesIn(out_).size(), 1u);
}

// Tells apart two kinds of failure: a missing destination without --create is refused as a usage
// error with status 2, while a creation that fails during the run gives 1.
TEST_F(SorvelCopyTest, MissingDestinationNeedsCreate) {
  const fs::path missing = tmp_ / "new";
  const Ran refused = Run(With({src_.string(), missing.string()}));
  EXPECT_EQ(refused.status, 2);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_NE(refused.err.find("コピー先フォルダが存在しません"), std::string::npos) << refused.err;

  const Ran dry = Run(With({"--dry-run", "--create", "--json", src_.string(), missing.string()}), true);
  EXPECT_EQ(dry.status, 0) << dry.err;
  // With --create a dry run only pretends: the folder must still be missing, and yet its plan has
  // to match the run that really makes it.
  EXPECT_FALSE(fs::exists(missing));
  const Ran created = Run(With({"--create", "--json", src_.string(), missing.string()}), true);
  EXPECT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(Rows(dry, "plan"), Rows(created, "file"));
  // Left are a.jpg, README and x.tar.gz; 2003/b.jpg isn't taken either, as --subfolders isn't
  // given.
  EXPECT_EQ(NamesIn(missing).size(), 3u);  // the hidden file is passed over

  // One level only: the run's creation fails and it says so.
  const Ran deep = Run(With({"--create", src_.string(), (tmp_ / "no" / "such").string()}));
  EXPECT_EQ(deep.status, 1);
  EXPECT_FALSE(fs::exists(tmp_ / "no"));
  EXPECT_NE(deep.err.find("作成できません"), std::string::npos) << deep.err;
}

struct BadCase {
  const char* name;
  std::vector<std::string> words;  ///< SRC and OUT stand for the folders, TABLE for a table without a tab
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public SorvelCopyTest, public ::testing::WithParamInterface<BadCase> {};

// Each case must be turned down before any work begins: status 2, an empty destination, and a
// message that opens with the program's name.
TEST_P(BadInput, IsAUsageErrorAndCopiesNothing) {
  WriteFile(tmp_ / "bad.tsv", "src\tS\nno tab here\n");
  fs::create_directories(tmp_ / "other");
  WriteFile(tmp_ / "other" / "c.txt", "other");
  std::vector<std::string> words = GetParam().words;
  // Only a word that is the placeholder as a whole is replaced. OTHER and SETTINGS are filled in
  // too: a file from a second source folder and the fixture's settings file.
  for (std::string& word : words) {
    if (word == "SRC") word = src_.string();
    if (word == "OUT") word = out_.string();
    if (word == "TABLE") word = (tmp_ / "bad.tsv").string();
    if (word == "OTHER") word = (tmp_ / "other" / "c.txt").string();
    if (word == "SETTINGS") word = settings_.string();
  }
  const Ran ran = Run(words);
  EXPECT_EQ(ran.status, 2) << ran.err;
  EXPECT_TRUE(NamesIn(out_).empty());
  EXPECT_TRUE(ran.err.starts_with("sorvel-copy: ")) << ran.err;
  EXPECT_FALSE(fs::exists(tmp_ / "state"));  // not even a log was begun
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(BadCase{"unknown_option", {"--frobnicate", "SRC", "OUT"}},
                      BadCase{"missing_source", {"--settings", "SETTINGS", "/no/such/file", "OUT"}},
                      BadCase{"table_line_without_tab", {"--settings", "SETTINGS", "--table", "TABLE", "SRC", "OUT"}},
                      BadCase{"negative_count", {"--skip-head", "-1", "SRC", "OUT"}},
                      BadCase{"count_not_a_number", {"--max-length", "ten", "SRC", "OUT"}},
                      BadCase{"bad_position", {"--position", "middle", "SRC", "OUT"}},
                      BadCase{"sources_of_two_folders", {"--settings", "SETTINGS", "SRC", "OTHER", "OUT"}},
                      BadCase{"no_destination", {"SRC"}},
                      BadCase{"missing_settings_file", {"--settings", "/no/such.ini", "SRC", "OUT"}},
                      BadCase{"undo_run_not_a_number", {"--undo", "x1"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Follows one run through its life: copied, listed, refused an undo without consent, undone, and
// marked as undone. The steps build on each other and share one log through the state folder.
TEST_F(SorvelCopyTest, RunIsListedAndUndone) {
  const Ran first = Run(With({src_.string(), out_.string()}));
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(NamesIn(out_).size(), 3u);
  // Plain lines: RESULT, SOURCE and TARGET between tabs for each file, then the summary.
  std::istringstream lines(first.out);
  std::vector<std::string> plain;
  for (std::string line; std::getline(lines, line);) plain.push_back(line);
  // Four files and the summary: the hidden file has its line although only three were copied. The
  // size must be right before the checks below use fixed indexes.
  ASSERT_EQ(plain.size(), 5u) << first.out;
  const std::string hidden = "hidden\t" + (src_ / ".hidden").string() + "\t" + out_.string() + "/";
  EXPECT_EQ(std::count_if(plain.begin(), plain.end(), [&](const std::string& l) { return l.starts_with(hidden); }), 1)
      << first.out;
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(std::count(plain[i].begin(), plain[i].end(), '\t'), 2) << plain[i];
  EXPECT_TRUE(plain[4].starts_with("コピー 3 件")) << plain[4];
  const Ran runs = Run({"--runs", "--json"}, true);
  ASSERT_EQ(runs.status, 0) << runs.err;
  ASSERT_EQ(runs.lines.size(), 1u);
  EXPECT_EQ(runs.lines[0]["copies"], 3);
  EXPECT_EQ(runs.lines[0]["source"], src_.string());
  EXPECT_EQ(runs.lines[0]["destination"], out_.string());
  // The id is taken from the listing, as a user would do it, and not assumed to be any certain
  // number.
  const std::string id = std::to_string(runs.lines[0]["id"].get<long long>());

  // Without a terminal and without --yes, nothing is touched.
  const Ran refused = Run({"--undo"});
  // Run connects stdin to /dev/null, so the program can't ask. It must then refuse instead of
  // taking silence for a yes.
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(NamesIn(out_).size(), 3u);

  // A copy changed since the run is kept.
  const fs::path changed = out_ / NamesIn(out_)[0];
  WriteFile(changed, "changed by the user");
  const Ran undone = Run({"--undo", id, "--yes", "--json"}, true);
  // Keeping a changed file is no failure: the status is 0, the other two copies are gone, and the
  // changed one is all that remains.
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(NamesIn(out_), std::vector<std::string>{changed.filename().string()});
  EXPECT_EQ(Run({"--undo", id, "--yes"}).status, 1);  // once only
  const Ran after = Run({"--runs", "--json"}, true);
  EXPECT_EQ(after.lines.at(0)["undone"], true);
}

TEST_F(SorvelCopyTest, LogIsOffWhenTheSettingsSaySo) {
  // Writes the usual settings again with one section added, so the log option is the only
  // difference from the other tests.
  WriteFile(settings_, std::string(kSettings) + "[Option]\nRunLog=0\n");
  const Ran ran = Run(With({"--json", src_.string(), out_.string()}), true);
  ASSERT_EQ(ran.status, 0) << ran.err;
  // The last object is the summary, which has a "log" entry only if there is a log. The check
  // below makes sure that no folder for logs was made either.
  EXPECT_FALSE(ran.lines.back().contains("log"));
  EXPECT_FALSE(fs::exists(tmp_ / "state" / "Sorvel" / "runs"));
}

TEST_F(SorvelCopyTest, FailedFileIsNamedWithItsCause) {
  // The failure comes from a read-only destination, and a process that may override file
  // permissions would write there all the same.
  SORVEL_WITHOUT_DAC_OVERRIDE();
  ::chmod(out_.c_str(), 0555);
  const Ran ran = Run(With({(src_ / "a.jpg").string(), out_.string()}));
  ::chmod(out_.c_str(), 0755);
  // The folder is writable again by now, so a failed check doesn't keep the temporary folder from
  // being removed.
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find((src_ / "a.jpg").string()), std::string::npos) << ran.err;
  EXPECT_TRUE(NamesIn(out_).empty());
}

// How many files the process holds open, unnamed or deleted, in `folder`: a copy in progress.
int CopiesInHand(pid_t pid, const fs::path& folder) {
  int count = 0;
  std::error_code ignored;
  // Each entry here is a link to a file the process has open. Errors are ignored because the
  // process may end or close a file at any moment; if its folder can't be read, the count is
  // simply 0.
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    const std::string target = fs::read_symlink(fd.path(), ignored).string();
    // Linux adds " (deleted)" to the link of an open file that has no name in any folder. A
    // finished copy has a name and isn't counted.
    if (target.starts_with(folder.string() + "/") && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

// Sends SIGINT while a copy is being written and checks what is left behind: whole files only, and
// a log that agrees with them.
TEST_F(SorvelCopyTest, InterruptDropsTheFileInHand) {
  const fs::path big = tmp_ / "big";
  fs::create_directories(big);
  // Four files of 200 chunks of 1 MiB each, 800 MiB in all, so that the copying lasts long enough
  // to be caught in the middle.
  const std::string chunk = PatternBytes(std::size_t{1} << 20);
  for (int f = 0; f < 4; ++f) {
    std::ofstream file(big / ("f" + std::to_string(f) + ".bin"), std::ios::binary);
    for (int i = 0; i < 200; ++i) file << chunk;
  }
  // Forked here and not through Run, which waits for the end and never gives out the process id
  // the signal needs.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_STATE_HOME", (tmp_ / "state").c_str(), 1);
    ::freopen("/dev/null", "w", stdout);
    const std::string program = Program();
    ::execl(program.c_str(), program.c_str(), "--settings", settings_.c_str(), big.c_str(), out_.c_str(),
            static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  bool in_hand = false;
  // Polls without a pause, since a sleep could miss the moment; the upper limit keeps the loop
  // from running forever.
  for (int polls = 0; polls < 200000 && !in_hand; ++polls) {
    in_hand = CopiesInHand(pid, out_) > 0;
    if (!in_hand && ::waitpid(pid, nullptr, WNOHANG) == pid) break;
  }
  if (!in_hand) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Skipped, not failed: a fast disk says nothing about how the program takes an interrupt.
    GTEST_SKIP() << "the copies were made before one could be seen in progress";
  }
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The program must end by an exit of its own. Death by the signal would mean that it had no
  // chance to tidy up or close its log.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Whole copies or none: no partial file, no temporary name.
  const auto names = NamesIn(out_);
  // All four would mean that the interrupt came to nothing. None at all is fine, if the first file
  // was still in hand.
  EXPECT_LT(names.size(), 4u);
  for (const std::string& name : names) {
    EXPECT_FALSE(name.starts_with(".")) << name;
    // 200 shifted left by 20 is 209715200 bytes, the full size of each source.
    EXPECT_EQ(fs::file_size(out_ / name), std::uintmax_t{200} << 20) << name;
  }
  const Ran runs = Run({"--runs", "--json"}, true);
  ASSERT_EQ(runs.lines.size(), 1u);
  EXPECT_EQ(runs.lines[0]["end"], "stopped");
  // The log must count exactly the files found, so that a later undo knows every copy and no file
  // that was dropped.
  EXPECT_EQ(runs.lines[0]["copies"], names.size());
}

TEST_F(SorvelCopyTest, HelpVersionAndNoQt) {
  const Ran help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--dry-run"), std::string::npos);
  const Ran version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("sorvel-copy ")) << version.out;
  // The command needs no display and no Qt at all.
  const std::string ldd = "ldd " + Program() + " > " + (tmp_ / "ldd").string();
  // Checked first: if ldd failed, its output could be empty, and the search below would find no Qt
  // for the wrong reason.
  ASSERT_EQ(std::system(ldd.c_str()), 0);
  EXPECT_EQ(ReadFile(tmp_ / "ldd").find("Qt"), std::string::npos);
}

}  // namespace
}  // namespace sorvel::testing
