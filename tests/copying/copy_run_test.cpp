/*
 * Runs the copy engine over real files and checks what is left on disk, what the host was told and
 * how the shared state ends. A test sets the destination and name prefix in state_, lets Capture
 * add the source names behind slot 0, and Run then walks the slots in order. Scripted answers and
 * stop points go into host_ and faults into a HookedFileSystem, both before Run. Expected names
 * climb one ladder: the plain name, then [001], [002] and on to [999], while a file already there
 * keeps its content.
 */
#include "engine/copy_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "copying/copy_run_fixture.h"
#include "copying/system_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "system/path.h"

namespace sorvel {
namespace {

using namespace copy_run_testing;

struct StopCase {
  const char* name;
  YieldPoint point;
  // Counted from 1 for its own yield point, slot 0 included: kSlotStart with 3 is the start of
  // slot 2, which holds b.txt.
  int occurrence;
  Names copied;  ///< new names in the destination
};


// Source and destination are one folder, so the source file itself takes the plain name. The first
// run therefore writes a[001].txt, and the second finds that taken too and writes a[002].txt.
TEST_F(CopyRunTest, IntoTheSourceFolderWithAnEmptyString) {
  state_.va_str_DirTo = state_.va_str_Path;
  state_.va_str_AddDirStr = u"";
  Capture({"a.txt"});
  Run();
  Run();
  EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "a[001].txt", "a[002].txt"}));
  EXPECT_EQ(ReadFile(src_ / "a.txt"), "content of a.txt");
  EXPECT_EQ(ReadFile(src_ / "a[002].txt"), "content of a.txt");
}


// The log must hold "end" and nothing else: the run gives up before it locks anything, so there is
// nothing to undo.
TEST_F(CopyRunTest, EmptyDestinationOnlyTellsAndFocusesSelect) {
  state_.va_str_DirTo = u"";
  Capture({"a.txt"});
  Run();
  EXPECT_EQ(host_.log, (Names{"end"})) << "nothing is locked and the bar is not touched";
  EXPECT_EQ(host_.infos, std::vector<std::u16string>{u"  コピー先フォルダが指定されていません  "});
}


// One question serves both files, because after Yes the folder exists and b.txt simply finds it.
// The destination already ends in a separator, which the question must show once and not doubled.
TEST_F(CopyRunTest, MissingDestinationYesCreatesItOnce) {
  const fs::path made = tmp_ / "Made";
  state_.va_str_DirTo = U16(made) + platform::PathSeparator();
  host_.answers = {Answer::kYes};
  Capture({"a.txt", "b.txt"});
  Run();
  ASSERT_EQ(host_.questions.size(), 1u);
  EXPECT_EQ(host_.questions[0],
            u"  コピー先フォルダが存在しません  \r\n"
            u"    [ " + U16(made) + platform::PathSeparator() + u" ]  \r\n"
            u"\r\n"
            u"  フォルダを新たに作成しますか？  \r\n"
            u"\r\n"
            u"    Yes : 作成する\r\n"
            u"    No : コピー元にファイルをコピーする  \r\n"
            u"    Cancel : やめる\r\n");
  EXPECT_EQ(NamesIn(made), (Names{"Data-Photos_a.txt", "Data-Photos_b.txt"}));
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}


TEST_F(CopyRunTest, MissingDestinationNoAsksForEveryFile) {
  state_.va_str_DirTo = U16(tmp_ / "Missing");
  host_.answers = {Answer::kNo};
  Capture({"a.txt", "b.txt"});
  Run();
  EXPECT_EQ(host_.questions.size(), 2u);
  EXPECT_EQ(NamesIn(src_), (Names{"Data-Photos_a.txt", "Data-Photos_b.txt", "a.txt", "b.txt"}));
  EXPECT_FALSE(fs::exists(tmp_ / "Missing"));
}


// Cancel ends the whole run at the first file, so b.txt is not asked about. The end sequence is
// still expected, as after a full run.
TEST_F(CopyRunTest, MissingDestinationCancelCopiesNothing) {
  state_.va_str_DirTo = U16(tmp_ / "Missing");
  host_.answers = {Answer::kCancel};
  Capture({"a.txt", "b.txt"});
  Run();
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "b.txt"}));
  EXPECT_FALSE(fs::exists(tmp_ / "Missing"));
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}


// The hooked creation returns without an error and without a folder, so only a second look at the
// destination can notice. The run then ends as a whole: one question, one message and no falling
// back to the source folder.
TEST_F(CopyRunTest, FolderStillMissingAfterCreationIsTold) {
  state_.va_str_DirTo = U16(tmp_ / "Missing");
  host_.answers = {Answer::kYes};
  Capture({"a.txt", "b.txt"});
  HookedFileSystem hooked;
  hooked.create_does_nothing = true;
  Run(hooked);
  EXPECT_EQ(host_.infos, std::vector<std::u16string>{u"  フォルダの作成に失敗しました  \r\n"});
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
  EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "b.txt"}));
}


// A name can be free when it is chosen and taken when the copy is made. The hook writes a foreign
// file in that gap, once on a plain name and once on a numbered one: a.txt moves on to [001], and
// b.txt, whose plain name was taken from the start, goes from [001] to [002].
TEST_F(CopyRunTest, NameTakenAtTheCommitGoesOnToTheNextNumber) {
  Capture({"a.txt", "b.txt"});
  WriteFile(out_ / "Data-Photos_b.txt", "existing");
  std::set<std::u16string> intruded;
  HookedFileSystem hooked;
  hooked.before_copy = [&](const std::u16string&, const std::u16string& to) {
    const bool first_for_a = to == U16(out_ / "Data-Photos_a.txt");
    const bool first_numbered_for_b = to == U16(out_ / "Data-Photos_b[001].txt");
    // The insert succeeds only the first time a name is seen, so the foreign file is written once
    // per name.
    if ((first_for_a || first_numbered_for_b) && intruded.insert(to).second) {
      WriteFile(fs::path(to), "intruder");
    }
  };
  Run(hooked);
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(NamesIn(out_), (Names{"Data-Photos_a.txt", "Data-Photos_a[001].txt", "Data-Photos_b.txt",
                                    "Data-Photos_b[001].txt", "Data-Photos_b[002].txt"}));
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_a.txt"), "intruder");
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_a[001].txt"), "content of a.txt");
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_b[001].txt"), "intruder");
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_b[002].txt"), "content of b.txt");
}


// The copies are made durable once, before the run gives the window back, also on the failure path.
TEST_F(CopyRunTest, CopiesAreFlushedOnceBeforeTheRunEnds) {
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failure path" : "end sequence");
    host_.log.clear();
    fs::remove_all(out_);
    fs::create_directory(out_);
    // Capture adds to the list, so the names of the pass before must go first; slot 0 stays.
    state_.va_ary_Files = {u""};
    Capture({"a.txt", "b.txt"});
    HookedFileSystem hooked;
    hooked.on_flush = [&] { host_.log.push_back("flush"); };
    hooked.before_copy = [&](const std::u16string& from, const std::u16string&) {
      // The source vanishes just before its own copy, when a.txt is already done, so the failure
      // path has a finished copy to flush.
      if (failing && from == U16(src_ / "b.txt")) fs::remove(src_ / "b.txt");
    };
    Run(hooked);
    EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), "flush"), 1);
    const auto flush = std::find(host_.log.begin(), host_.log.end(), "flush");
    // Searching from the flush onwards proves the order. Without a flush both searches stop at the
    // end of the log, and the check fails as well.
    const auto end = std::find(flush, host_.log.end(), "end");
    EXPECT_NE(end, host_.log.end()) << "the run's end is told after the flush";
    EXPECT_EQ(host_.errors.size(), failing ? 1u : 0u);
    host_.errors.clear();
  }
}


// The run must clear the old request before its first checkpoint. A stop seen at the start of slot
// 0 would end it with nothing copied.
TEST_F(CopyRunTest, StopLeftByAFailedRunDoesNotEndTheNextOne) {
  Capture({"a.txt"});
  state_.va_int_Stop = kTrue;  // as the failure path leaves it when Stop came during the failing file
  Run();
  EXPECT_EQ(NamesIn(out_), Names{"Data-Photos_a.txt"});
  EXPECT_EQ(state_.va_int_Stop, kFalse);
}


// A run that read va_ary_Files afresh would find slots 1 and 2 gone from the shortened list.
TEST_F(CopyRunTest, CaptureChangedDuringAYieldDoesNotReachTheRun) {
  Capture({"a.txt", "b.txt"});
  // A new capture during the yield at the start of slot 1 leaves only slot 0; the run keeps the
  // names it took when Start was pressed.
  host_.during_yield = [&](YieldPoint where, int count) {
    if (where == YieldPoint::kSlotStart && count == 2) state_.va_ary_Files.assign(1, {});
  };
  Run();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(NamesIn(out_), (Names{"Data-Photos_a.txt", "Data-Photos_b.txt"}));
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}


// The plain name and 999 numbers make 1000 files, so the search for full.txt runs out and only
// ok.txt is added, giving 1001. The yield comes for a taken number but not for the taken plain
// name, hence 999. Running out is no error: the run goes on and names the file in one message.
TEST_F(CopyRunTest, AllNumbersTakenIsToldOnceAtTheEnd) {
  WriteFile(out_ / "Data-Photos_full.txt", "existing");
  for (int n = 1; n <= 999; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "Data-Photos_full[%03d].txt", n);
    WriteFile(out_ / name, "existing");
  }
  Capture({"full.txt", "ok.txt"});
  Run();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.yields[YieldPoint::kNumberTaken], 999);
  EXPECT_EQ(NamesIn(out_).size(), 1001u);
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_ok.txt"), "content of ok.txt");
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_full[999].txt"), "existing");
  ASSERT_EQ(host_.infos.size(), 1u);
  EXPECT_NE(host_.infos[0].find(u"\r\n    full.txt\r\n"), std::u16string::npos);
  EXPECT_EQ(host_.infos[0].find(u"ok.txt"), std::u16string::npos);
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}


TEST_F(CopyRunTest, OneListingServesEveryFileOfTheRun) {
  for (const char* body : {"p_a", "p_b", "p_c"}) MakeTaken(out_, body, ".txt", 1, 100);
  state_.va_str_AddDirStr = u"p_";
  Capture({"a.txt", "b.txt", "c.txt", "a.txt"});
  HookedFileSystem hooked;
  Run(hooked);
  EXPECT_TRUE(host_.errors.empty());
  for (const char* name : {"p_a[101].txt", "p_b[101].txt", "p_c[101].txt", "p_a[102].txt"}) {
    EXPECT_EQ(ReadFile(out_ / name).substr(0, 10), "content of") << name;
  }
  EXPECT_EQ(hooked.listings, 1);
  EXPECT_LT(hooked.lookups, 100) << "numbers shown taken by the listing were looked up one by one";
}


// A stop takes effect between files. One that comes while b.txt searches for a name still lets it
// be written as p_b[002].txt; one at the start of its slot does not. No case reaches c.txt.
TEST_F(CopyRunTest, StopAtEachCheckpoint) {
  // Slot 0 is empty; b.txt finds its name and [001] taken, so it searches and yields twice more.
  const StopCase cases[] = {
      {"slot_start_of_empty_slot", YieldPoint::kSlotStart, 1, {}},
      {"slot_end_of_empty_slot", YieldPoint::kSlotEnd, 1, {}},
      {"slot_start_of_b", YieldPoint::kSlotStart, 3, {"p_a.txt"}},
      {"slot_end_of_a", YieldPoint::kSlotEnd, 2, {"p_a.txt"}},
      {"second_slot_end_of_a", YieldPoint::kSlotEndAgain, 2, {"p_a.txt"}},
      {"number_taken_in_b", YieldPoint::kNumberTaken, 1, {"p_a.txt", "p_b[002].txt"}},
      {"after_search_of_b", YieldPoint::kAfterSearch, 1, {"p_a.txt", "p_b[002].txt"}},
      {"slot_end_of_b", YieldPoint::kSlotEnd, 3, {"p_a.txt", "p_b[002].txt"}},
  };
  Capture({"a.txt", "b.txt", "c.txt"});
  state_.va_str_AddDirStr = u"p_";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A p_b[002].txt left by one case would push the next one to [003], so the folder is rebuilt
    // each time.
    fs::remove_all(out_);
    fs::create_directory(out_);
    WriteFile(out_ / "p_b.txt", "existing");
    WriteFile(out_ / "p_b[001].txt", "existing");
    host_.Reset();
    host_.stop_at = {c.point, c.occurrence};

    Run();

    Names expected = c.copied;
    expected.push_back("p_b.txt");
    expected.push_back("p_b[001].txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(out_), expected);
    EXPECT_EQ(state_.va_int_Stop, kFalse);
    EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
    EXPECT_TRUE(host_.errors.empty());
  }
}


// The stop is asked for at the first yield inside the file, and at least one more yield must
// follow: the copy carries on to its last byte, and only after.txt is dropped.
TEST_F(CopyRunTest, StopInsideAFileFinishesThatFile) {
  const std::string big = PatternBytes(9 * 1024 * 1024);
  WriteFile(src_ / "big.bin", big);
  Capture({"big.bin", "after.txt"});
  host_.stop_at = {YieldPoint::kInsideFile, 1};
  Run();
  EXPECT_EQ(NamesIn(out_), Names{"Data-Photos_big.bin"});
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_big.bin"), big);
  EXPECT_EQ(state_.va_int_Stop, kFalse);
  EXPECT_GE(host_.yields[YieldPoint::kInsideFile], 2);
  ASSERT_EQ(host_.file_progress.size(), static_cast<std::size_t>(host_.yields[YieldPoint::kInsideFile]));
  EXPECT_EQ(host_.file_progress.front().second, big.size());
}


// The range counts slots, slot 0 included: two files give 3 and positions 0 to 3. With nothing
// selected one slot remains, so the position still goes from 0 to 1.
TEST_F(CopyRunTest, ProgressValues) {
  struct ProgressCase {
    const char* name;
    Names files;
    std::vector<Progress> expected;
  };
  const ProgressCase cases[] = {
      {"two_files",
       {"a.txt", "b.txt"},
       {{0, 3, 0}, {0, 3, 1}, {0, 3, 2}, {0, 3, 3}}},
      {"nothing_selected", {}, {{0, 1, 0}, {0, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_.va_ary_Files = {u""};
    Capture(c.files);
    // Reset comes after Capture and right before Run, so that the records compared below are those
    // of this run.
    host_.Reset();
    Run();
    EXPECT_EQ(host_.progress, c.expected);
    EXPECT_EQ(host_.log.front(), "lock");
    EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
  }
}


}  // namespace
}  // namespace sorvel
