/*
 * Main is run with one scripted object that acts as both host and error reporter and logs each
 * step it is asked for. The expected order is instance check, help path, settings, start values,
 * main window. The start values leave no step in the log, so the fake plants a wrong value while
 * loading and looks for the corrected one when the window opens.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include "core/failure.h"

namespace sorvel {
namespace {

class ScriptedStartup : public StartupHost, public ErrorReporter {
 public:
  bool another = false;
  bool fail_load = false;
  std::vector<std::string> steps;
  std::vector<FailureInfo> reports;

  bool AnotherInstanceRuns() override { steps.push_back("instance"); return another; }
  std::u16string HelpFilePath() override { steps.push_back("help"); return u"/opt/sorvel/Sorvel.html"; }
  void LoadIni(ProgramState& state) override {
    steps.push_back("load");
    // A wrong value that InitValues has to overwrite with "*.*" before ShowMainWindow runs. Were
    // the settings loaded after InitValues, it would survive and the check there would fail.
    state.va_ary_FilePattern(0) = u"garbage";
    EXPECT_TRUE(state.va_ary_Files.empty());  // InitValues comes after the settings
  }
  void ShowMainWindow(ProgramState& state) override {
    steps.push_back("window");
    EXPECT_EQ(state.va_ary_FilePattern(0), u"*.*");
    // The exception leaves from the window step, not from LoadIni, so the load has already
    // finished by then.
    if (fail_load) throw SorvelError(5, u"boom");
  }
  ErrorReporter& Reporter() override { return *this; }
  using ErrorReporter::ShowErrMsg;
  void ShowErrMsg(std::int32_t n, const std::u16string& s, const std::u16string& d,
                  const std::u16string& l) override {
    reports.push_back({n, s, d, l});
  }
};

TEST(Main, RunsItsStepsInOrder) {
  ProgramState state;
  ScriptedStartup host;
  EXPECT_EQ(Main(state, host), StartResult::kWindowShown);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"instance", "help", "load", "window"}));
  EXPECT_EQ(state.help_file_path, u"/opt/sorvel/Sorvel.html");
  EXPECT_EQ(state.va_ary_FilePattern(0), u"*.*");
  // One empty element, not an empty list.
  EXPECT_EQ(state.va_ary_Files, std::vector<std::u16string>{u""});
  EXPECT_EQ(state.va_str_NgChar, u"\\/:*?\"<>|");
  EXPECT_EQ(state.va_int_Stop, 0);
}

TEST(Main, SecondInstanceEndsBeforeAnything) {
  ProgramState state;
  ScriptedStartup host;
  host.another = true;
  EXPECT_EQ(Main(state, host), StartResult::kAnotherInstance);
  // Not even the help path is asked for once another instance is found.
  EXPECT_EQ(host.steps, std::vector<std::string>{"instance"});
  EXPECT_TRUE(host.reports.empty());
}

TEST(Main, AFailureIsReportedAndEndsMain) {
  ProgramState state;
  ScriptedStartup host;
  host.fail_load = true;
  EXPECT_EQ(Main(state, host), StartResult::kFailed);
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].number, 5);
  EXPECT_EQ(host.reports[0].source, u"Sorvel.Main");
}

// The arrays carry their own bounds, and an index outside them throws instead of reaching a
// neighbour: DirSep starts at 1, so 0 is refused, and FileChg refuses 33.
TEST(ProgramState, StartValuesMatchTheDesign) {
  ProgramState state;
  EXPECT_EQ(state.va_ary_DirTo.kLo, 1);
  EXPECT_EQ(state.va_ary_DirTo.kHi, 256);
  EXPECT_EQ(state.va_ary_FilePattern.kLo, 0);
  EXPECT_EQ(state.va_ary_DirSep.kHi, 32);
  EXPECT_THROW(state.va_ary_DirSep(0), std::out_of_range);
  EXPECT_THROW(state.va_ary_FileChg(33), std::out_of_range);
  EXPECT_TRUE(state.va_ary_DirTo(256).empty());
}

}  // namespace
}  // namespace sorvel
