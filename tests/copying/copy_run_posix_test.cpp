/*
 * Checks the copy run on real POSIX file systems: which names it picks, how it copes with files,
 * folders and links that change under it, how it ends, and how it holds names to the length limit
 * of the destination. Most tests prepare the folders, script the host, run, and then compare the
 * destination's content with the result or the host's records. The fixture lives through a whole
 * table of cases, so loops rebuild whatever folders, state and records the next case depends on.
 * One parameterized suite mounts file system images over the output folder and skips itself where
 * it cannot. Two tests do without a run and check the mount lookup and the building of a request.
 */
#include "engine/copy_run.h"

#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "copying/name_rule.h"
#include "copying/posix_file_system.h"
#include "core/failure.h"
#include "core/program_state.h"
#include "engine/run_messages.h"
#include "listing/file_lookup.h"
#include "copying/copy_run_fixture.h"
#include "support/temp_folder.h"
#include "support/temp_folder_posix.h"
#include "system/system_path.h"

namespace sorvel {
namespace {

using namespace copy_run_testing;

// One source file, what already occupies the destination, and the name the copy must get.
// add_before puts the added string in front of the name; otherwise it goes between the body and
// the extension, as in "IMG01_Data-Photos.jpg".
struct NamingCase {
  const char* name;
  std::string source;
  Names existing;  ///< in the destination; "dir:" makes a folder, "link:" a dangling link
  bool add_before;
  std::u16string add;
  std::string expected;
};

TEST_F(CopyRunTest, TargetAndNumberedNames) {
  // The number goes before the last dot, so a taken "p_a.b.c" leads to "p_a.b[001].c"; without an
  // extension it goes at the end. A folder or a dangling link takes a name just as a file does.
  // For the source "a." the copy is expected without the final dot.
  const NamingCase cases[] = {
      {"worked_example", "IMG01.jpg", {}, true, u"Data-Photos_", "Data-Photos_IMG01.jpg"},
      {"taken_once", "IMG01.jpg", {"Data-Photos_IMG01.jpg"}, true, u"Data-Photos_",
       "Data-Photos_IMG01[001].jpg"},
      {"taken_twice", "IMG01.jpg", {"Data-Photos_IMG01.jpg", "Data-Photos_IMG01[001].jpg"}, true,
       u"Data-Photos_", "Data-Photos_IMG01[002].jpg"},
      {"after_position", "IMG01.jpg", {}, false, u"_Data-Photos", "IMG01_Data-Photos.jpg"},
      {"no_extension", "README", {}, true, u"Data-Photos_", "Data-Photos_README"},
      {"no_extension_taken", "README", {"Data-Photos_README"}, true, u"Data-Photos_",
       "Data-Photos_README[001]"},
      {"several_dots_taken", "a.b.c", {"p_a.b.c"}, true, u"p_", "p_a.b[001].c"},
      {"trailing_dot", "a.", {}, true, u"p_", "p_a"},
      {"japanese", "写真.jpg", {"写真_x.jpg"}, false, u"_x", "写真_x[001].jpg"},
      {"taken_by_folder", "a.txt", {"dir:p_a.txt"}, true, u"p_", "p_a[001].txt"},
      {"taken_by_dangling_link", "a.txt", {"link:p_a.txt"}, true, u"p_", "p_a[001].txt"},
      {"taken_by_hidden_file", "a.txt", {".a.txt", ".a[001].txt"}, true, u".", ".a[002].txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(src_);
    fs::remove_all(out_);
    fs::create_directory(src_);
    fs::create_directory(out_);
    for (const auto& e : c.existing) {
      // The substr offsets are the prefix lengths, four for "dir:" and five for "link:".
      if (e.starts_with("dir:")) {
        fs::create_directory(out_ / e.substr(4));
      } else if (e.starts_with("link:")) {
        fs::create_symlink(tmp_ / "nowhere", out_ / e.substr(5));
      } else {
        WriteFile(out_ / e, "existing " + e);
      }
    }
    // Capture appends to the list, so without this the names of earlier cases would be copied
    // again.
    state_.va_ary_Files = {u""};
    Capture({c.source});
    state_.va_str_AddDirStr = c.add;
    add_before_ = c.add_before;
    host_.Reset();

    Run();

    EXPECT_TRUE(host_.errors.empty());
    Names expected;
    // For a plain name find returns npos, and npos + 1 wraps to 0, so the whole name is kept. For
    // "dir:p_a.txt" the colon is at 3 and the name starts at 4.
    for (const auto& e : c.existing) expected.push_back(e.substr(e.find(':') + 1));
    expected.push_back(c.expected);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(out_), expected);
    EXPECT_EQ(ReadFile(out_ / c.expected), "content of " + c.source);
    for (const auto& e : c.existing) {
      if (e.find(':') == std::string::npos) {
        EXPECT_EQ(ReadFile(out_ / e), "existing " + e);
      }
    }
    // Had the copy been written through the dangling link, the link's target would exist now.
    EXPECT_FALSE(fs::exists(tmp_ / "nowhere"));
  }
}

// A name from an old archive that is not UTF-8 is listed, and its copy's name keeps its bytes, also
// when the added string holds such bytes (a source folder named in Shift-JIS); so does its number.
TEST_F(CopyRunTest, NamesThatAreNotUtf8AreCopiedUnderTheirBytes) {
  // The bytes are given as std::string because they are no valid UTF-8. Each case has its own
  // target names, so the output folder need not be emptied between cases.
  const struct {
    const char* name;
    std::string source, added, target, numbered;
  } cases[] = {
      {"Latin-1", "caf\xE9.txt", "Data-Photos_", "Data-Photos_caf\xE9.txt", "Data-Photos_caf\xE9[001].txt"},
      {"Shift-JIS, in the added string too", "\x83\x65\x83\x58\x83\x67.txt", "\x8E\xCA\x90\x5E_",
       "\x8E\xCA\x90\x5E_\x83\x65\x83\x58\x83\x67.txt", "\x8E\xCA\x90\x5E_\x83\x65\x83\x58\x83\x67[001].txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(src_);
    fs::create_directory(src_);
    WriteFile(src_ / c.source, "content of " + std::string(c.name));
    // The name is taken from the real listing rather than from Capture, which would put it through
    // FromUtf8. SystemBytes must then give back exactly the bytes the file was created with.
    const std::vector<std::u16string> listed = platform::ListFolder(U16(src_), platform::EntryKind::kFiles);
    ASSERT_EQ(listed.size(), 1u) << "the name is listed";
    EXPECT_EQ(platform::SystemBytes(listed[0]), c.source);
    state_.va_ary_Files = {u"", listed[0]};
    state_.va_str_AddDirStr = platform::TextOfSystemBytes(c.added);
    Run();
    // The first run takes the plain target; the second finds it taken and must make the [001]
    // name, again with the original bytes.
    Run();
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(ReadFile(out_ / c.target), "content of " + std::string(c.name));
    EXPECT_EQ(ReadFile(out_ / c.numbered), "content of " + std::string(c.name));
  }
}

TEST_F(CopyRunTest, MissingParentTakesTheFailurePath) {
  // Neither "no" nor "deeper" exists, so even after the answer Yes the folder cannot be created,
  // as its parent is missing: ENOENT.
  state_.va_str_DirTo = U16(tmp_ / "no" / "deeper");
  host_.answers = {Answer::kYes};
  Capture({"a.txt"});
  Run();
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0].number, ENOENT);
  EXPECT_NE(host_.errors[0].description.find(U16(tmp_ / "no" / "deeper")), std::u16string::npos);
  // "end" follows "ask" directly, so the run reported neither a beginning nor any progress after
  // the question.
  EXPECT_TRUE(EndsWith(host_.log, {"ask", "end"}));
  EXPECT_EQ(NamesIn(src_), Names{"a.txt"});
  EXPECT_FALSE(fs::exists(tmp_ / "no"));
}

// The destination is swapped for a link to another folder in the middle of the run: the run
// goes on in the folder it began with, its lookups, commits, checks and flush included.
TEST_F(CopyRunTest, DestinationSwappedForALinkMidRunKeepsEveryCopyInTheFolderItBeganWith) {
  struct Case {
    const char* name;
    bool verify;
    // The hook compares this with the number of copies begun before the current one, so 1 swaps
    // the folder just before the second copy.
    std::size_t swap_before;  ///< the copy before which the folder is swapped
  };
  const Case cases[] = {
      {"early", false, 1},
      {"past_the_copies_made_ahead", false, 40},
      {"with_the_check", true, 3},
  };
  Names sources;
  // Starting at 100 keeps the numbers at three digits, f100 to f159. The sorted order then equals
  // the order of the sources, and the expected names need no sorting.
  for (int i = 0; i < 60; ++i) sources.push_back("f" + std::to_string(100 + i) + ".txt");
  Capture(sources);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Reset();
    // After a case this path is a link and "Began" is the real folder. remove_all deletes a link
    // itself and not what it points to, so both are cleared before they are made anew.
    fs::remove_all(out_);
    fs::remove_all(tmp_ / "Other");
    fs::remove_all(tmp_ / "Began");
    fs::create_directory(out_);
    fs::create_directory(tmp_ / "Other");
    // A name free in the folder of the run but taken in the other one must still be free.
    WriteFile(tmp_ / "Other" / ("Data-Photos_" + sources.back()), "other's");
    // The exchange needs both names to exist. "Began" starts as the link to "Other", and after the
    // swap it names the folder the run started in while the output path has become the link.
    fs::create_directory_symlink(tmp_ / "Other", tmp_ / "Began");
    HookedFileSystem hooked;
    std::size_t copies = 0;
    hooked.before_copy = [&](const std::u16string&, const std::u16string&) {
      // The counter goes up on every call, so the swap happens once per case. The assertion below
      // returns from the hook only, which is why the swap is checked again after the run.
      if (copies++ != c.swap_before) return;
      ASSERT_EQ(::renameat2(AT_FDCWD, out_.c_str(), AT_FDCWD, (tmp_ / "Began").c_str(), RENAME_EXCHANGE), 0);
    };
    // The fixture's Request leaves verify at its default, so the option is set here and CopyRun is
    // called directly.
    CopyRequest request = Request();
    request.verify = c.verify;
    const CopyRunResult result = CopyRun(request, state_.va_int_Stop, host_, host_, hooked);
    EXPECT_TRUE(host_.errors.empty());
    ASSERT_TRUE(fs::is_symlink(out_)) << "the swap took place";
    // Only the file planted above may be here. A copy committed through the swapped path would
    // show up as a further name.
    EXPECT_EQ(NamesIn(tmp_ / "Other"), Names{"Data-Photos_" + sources.back()});
    Names expected;
    for (const auto& name : sources) expected.push_back("Data-Photos_" + name);
    EXPECT_EQ(NamesIn(tmp_ / "Began"), expected);
    // The last source is the one whose target name is taken in "Other". Had its lookup followed
    // the swapped path, the copy would have been numbered.
    EXPECT_EQ(ReadFile(tmp_ / "Began" / expected.back()), "content of " + sources.back());
  }
}

TEST_F(CopyRunTest, DestinationEndingInTheSeparatorTakesNoSecondOne) {
  struct Case {
    const char* name;
    std::u16string dir_to;
    bool taken;  ///< the plain target exists, so the numbered name is joined
    std::u16string expected;
  };
  const std::u16string out = U16(out_);
  // With "/" as destination the joined path must be "/Data-Photos_a.txt" and not start with two
  // separators. The second case does the same for the numbered name, which is joined after the
  // plain one is found taken.
  const Case cases[] = {
      {"root", u"/", false, u"/Data-Photos_a.txt"},
      {"trailing_separator", out + u"/", true, out + u"/Data-Photos_a[001].txt"},
  };
  Capture({"a.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.taken) WriteFile(out_ / "Data-Photos_a.txt", "existing");
    state_.va_str_DirTo = c.dir_to;
    host_.Reset();
    HookedFileSystem hooked;
    hooked.copy_does_nothing = true;  // nothing is written into the root
    Run(hooked);
    EXPECT_TRUE(host_.questions.empty()) << "an existing folder is not questioned";
    EXPECT_TRUE(host_.errors.empty());
    // The strings given to the copy call are compared, not the files on disk: a doubled separator
    // leads to the same file, so the disk could not show the difference.
    EXPECT_EQ(hooked.copied_to, std::vector<std::u16string>{c.expected});
  }
}

TEST_F(CopyRunTest, CopyFailureStopsTheRunAndKeepsEarlierCopies) {
  Capture({"a.txt", "b.txt", "c.txt"});
  HookedFileSystem hooked;
  // A pipe swapped in for the file between the test and the copy must be refused, not read.
  hooked.before_copy = [&](const std::u16string& from, const std::u16string&) {
    // The hook is called for a.txt as well, which must be copied normally. Comparing the whole
    // source path limits the swap to the second file.
    if (from == U16(src_ / "b.txt")) {
      fs::remove(src_ / "b.txt");
      ASSERT_EQ(::mkfifo((src_ / "b.txt").c_str(), 0600), 0);
      state_.va_int_Stop = kTrue;  // Stop pressed while the failing file is under way
    }
  };
  Run(hooked);
  // The failure path runs no end sequence and leaves the stop request as it stands.
  for (const char* step : {"refresh", "count", "history"}) {
    EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), step), 0) << step;
  }
  // The list has four slots, the empty first entry and three files, and b.txt is in the third.
  EXPECT_EQ(host_.progress.back(), (Progress{0, 4, 3})) << "the bar keeps the failing slot's step";
  EXPECT_EQ(state_.va_int_Stop, kTrue);
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0].number, EINVAL);
  EXPECT_TRUE(host_.errors[0].source.empty()) << "the caller gives the source";
  // EINVAL is 22 on Linux; number carries it as an integer and last_error as decimal text.
  EXPECT_EQ(host_.errors[0].last_error, u"22");
  EXPECT_NE(host_.errors[0].description.find(U16(src_ / "b.txt")), std::u16string::npos);
  // c.txt is missing because the run ended at b.txt, and b.txt has left no partial copy behind.
  EXPECT_EQ(NamesIn(out_), Names{"Data-Photos_a.txt"});
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_a.txt"), "content of a.txt");
  EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
}

// Small files are copied ahead of the run; one changed since is copied as it stands when the run
// comes to it.
TEST_F(CopyRunTest, SourceChangedAfterItWasCopiedAheadIsCopiedAsItStands) {
  // The three changes differ in what gives them away. A rewrite with size and times put back keeps
  // the inode and shows only in the change time, which a program cannot set; a replacement brings
  // another inode; a grown file has another size.
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"rewritten in place, same size and time",
       [](const fs::path& file) {
         struct stat before {};
         ASSERT_EQ(::stat(file.c_str(), &before), 0);
         // Both texts are 16 bytes long, so the size stays as it was. The access and modification
         // times saved above are then restored.
         WriteFile(file, "CONTENT OF c.txt");
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       }},
      {"replaced by another file",
       [](const fs::path& file) {
         WriteFile(file.string() + ".new", "CONTENT OF c.txt");
         fs::rename(file.string() + ".new", file);
       }},
      {"grown", [](const fs::path& file) { WriteFile(file, "CONTENT OF c.txt, grown"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    fs::remove_all(src_);
    fs::create_directory(src_);
    state_.va_ary_Files = {u""};
    host_.Reset();
    Capture({"a.txt", "b.txt", "c.txt"});
    // The name is compared as a std::string, since == on two char pointers would compare addresses
    // and not text.
    const std::string expected = c.name == std::string("grown") ? "CONTENT OF c.txt, grown" : "CONTENT OF c.txt";
    host_.during_yield = [&](YieldPoint where, int count) {
      // At the start of b.txt's slot: a.txt is copied, b.txt and c.txt are made ahead.
      if (where != YieldPoint::kSlotStart || count != 3) return;
      // Without this wait the change could come before c.txt was copied ahead, and the run would
      // read the new content anyway, without ever having to notice an outdated copy.
      ASSERT_TRUE(sorvel::testing::WaitForUnnamedFiles(out_, 2)) << "the copies made ahead";
      c.change(src_ / "c.txt");
    };
    Run();
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(NamesIn(out_), (Names{"Data-Photos_a.txt", "Data-Photos_b.txt", "Data-Photos_c.txt"}));
    EXPECT_EQ(ReadFile(out_ / "Data-Photos_b.txt"), "content of b.txt");
    // The copy made ahead holds "content of c.txt", so the changed text here shows that it was not
    // used.
    EXPECT_EQ(ReadFile(out_ / "Data-Photos_c.txt"), expected);
  }
}

TEST_F(CopyRunTest, SpecialSourcesArePassedOverSilently) {
  WriteFile(tmp_ / "real.txt", "linked");
  // A link to a regular file is followed: its copy gets the link's name and the content of the
  // file it points to.
  fs::create_symlink(tmp_ / "real.txt", src_ / "link.txt");
  WriteFile(src_ / ".hidden", "hidden");
  ASSERT_EQ(::mkfifo((src_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(src_ / "sub");
  fs::create_symlink(tmp_ / "nowhere", src_ / "dangling");
  // These names are put into the list directly, because Capture would create "gone.txt", which
  // must stay missing. Capture then adds ok.txt at the end, to show that the run gets past all of
  // them.
  state_.va_ary_Files = {u"", u".hidden", u"fifo", u"sub", u"gone.txt", u"dangling", u"link.txt"};
  Capture({"ok.txt"});
  Run();
  EXPECT_TRUE(host_.errors.empty());
  // Silently means that neither a failure nor a message for the user arises from the five names
  // passed over.
  EXPECT_TRUE(host_.infos.empty());
  EXPECT_EQ(NamesIn(out_), (Names{"Data-Photos_link.txt", "Data-Photos_ok.txt"}));
  EXPECT_EQ(ReadFile(out_ / "Data-Photos_link.txt"), "linked");
}

// The taken names are body + tail and body + [001] to [150] + tail, except for the numbers in
// left_free. The expected copy gets the lowest free number.
struct LongSearchCase {
  const char* name;
  std::string source;
  std::u16string add;
  std::string body, tail;  ///< of the names taken from [001] to [150]
  std::set<int> left_free;
  Names lookalikes;  ///< names that must not count as taken numbers
  std::string expected;
};

TEST_F(CopyRunTest, LongSearchesFindTheFirstFreeNumber) {
  // Searches this long list the folder once and pass over the numbers it shows taken.
  const LongSearchCase cases[] = {
      {"all_taken_up_to_150", "a.txt", u"p_", "p_a", ".txt", {}, {}, "p_a[151].txt"},
      {"gap_after_the_listing", "a.txt", u"p_", "p_a", ".txt", {120}, {}, "p_a[120].txt"},
      {"gap_before_the_listing", "a.txt", u"p_", "p_a", ".txt", {3}, {}, "p_a[003].txt"},
      {"no_extension", "README", u"p_", "p_README", "", {}, {}, "p_README[151]"},
      {"dot_in_the_body_no_extension", "README", u"v1.2_", "v1.2_README", "", {}, {}, "v1.2_README[151]"},
      {"brackets_in_the_body", "x[002].txt", u"", "x[002]", ".txt", {}, {}, "x[002][151].txt"},
      {"hidden_names", "a.txt", u".", ".a", ".txt", {}, {}, ".a[151].txt"},
      {"japanese", "写真.jpg", u"旅_", "旅_写真", ".jpg", {}, {}, "旅_写真[151].jpg"},
      {"lookalikes_do_not_count", "a.txt", u"p_", "p_a", ".txt", {},
       {"p_a[151].txt.bak", "p_a[151]x.txt", "xp_a[151].txt", "p_a[151].TXT", "p_a[151].t.txt", "p_a[151]",
        "p_[151]a.txt", "p_a[0151].txt", "p_a[15].txt"},
       "p_a[151].txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    // This makes 151 files, the plain name and 150 numbered ones, less the gaps.
    MakeTaken(out_, c.body, c.tail, 1, 150, c.left_free);
    for (const auto& name : c.lookalikes) WriteFile(out_ / name, "existing");
    state_.va_ary_Files = {u""};
    Capture({c.source});
    state_.va_str_AddDirStr = c.add;
    host_.Reset();
    HookedFileSystem hooked;

    Run(hooked);

    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(ReadFile(out_ / c.expected), "content of " + c.source);
    // With the nine lookalikes and no gap, 151 - 0 + 9 + 1 = 161 names; with one gap and no
    // lookalikes, 151 - 1 + 0 + 1 = 151.
    EXPECT_EQ(NamesIn(out_).size(), 151 - c.left_free.size() + c.lookalikes.size() + 1);
    // rfind picks the last bracket, so "x[002][151].txt" yields 151 and not the 2 that belongs to
    // the body.
    const int number = std::stoi(c.expected.substr(c.expected.rfind('[') + 1, 3));
    // Numbers known from the listing yield as well as those looked up one by one: 150 yields for
    // [151], 119 for [120] and 2 for [003].
    EXPECT_EQ(host_.yields[YieldPoint::kNumberTaken], number - 1) << "one yield per number taken";
    // The folder is listed only once a search goes past 64 numbers. The gap at [003] is found by
    // single lookups without a listing, while [120] and [151] take one.
    EXPECT_EQ(hooked.listings, number > 64 ? 1 : 0);
  }
}

TEST_F(CopyRunTest, LongSearchStaysRightWhenTheListingFailsOrIsOutdated) {
  struct Case {
    const char* name;
    bool listing_fails;
    Names taken_after_listing;
    std::string expected;
  };
  // With [001] to [100] taken, a failed listing leaves the run to find [101] by single lookups. In
  // the second case the listing shows [101] and [102] free though they have just been taken, so
  // the run must still notice that and end at [103].
  const Case cases[] = {
      {"listing_fails", true, {}, "p_a[101].txt"},
      {"names_taken_after_the_listing", false, {"p_a[101].txt", "p_a[102].txt"}, "p_a[103].txt"},
  };
  state_.va_str_AddDirStr = u"p_";
  Capture({"a.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    MakeTaken(out_, "p_a", ".txt", 1, 100);
    host_.Reset();
    HookedFileSystem hooked;
    hooked.listing_fails = c.listing_fails;
    // HookedFileSystem calls this after a listing that worked, so the intruders appear too late to
    // be in it.
    hooked.after_listing = [&] {
      for (const auto& name : c.taken_after_listing) WriteFile(out_ / name, "intruder");
    };

    Run(hooked);

    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(hooked.listings, 1) << "a failed listing is not tried again for every number";
    EXPECT_EQ(ReadFile(out_ / c.expected), "content of a.txt");
    // The run must not have written over the files that appeared in its way.
    for (const auto& name : c.taken_after_listing) EXPECT_EQ(ReadFile(out_ / name), "intruder");
  }
}

TEST_F(CopyRunTest, ResultSaysWhatBecameOfEachFile) {
  WriteFile(out_ / "p_taken.txt", "existing");
  // The plain name and all numbers from [001] to [999] are taken, so full.txt has nowhere to go.
  MakeTaken(out_, "p_full", ".txt", 1, 999);
  WriteFile(src_ / ".hidden", "hidden");
  fs::create_directory(src_ / "sub");
  state_.va_str_AddDirStr = u"p_";
  state_.va_ary_Files = {u"", u".hidden", u"sub", u"gone.txt"};
  Capture({"new.txt", "taken.txt", "full.txt"});
  const std::u16string out = U16(out_) + u"/";
  const std::u16string src = U16(src_) + u"/";

  CopyRunResult result = Run();

  EXPECT_EQ(result.end, RunEnd::kCompleted);
  EXPECT_FALSE(result.failure);
  // The numbering starts at 1 because the empty entry in slot 0 gives no result. Files that were
  // passed over still carry their source and plain target; only a numbered copy has another target
  // and a number above 0.
  const std::vector<FileResult> expected = {
      {1, u".hidden", src + u".hidden", out + u"p_.hidden", FileOutcome::kHidden, 0, {}, {}},
      {2, u"sub", src + u"sub", out + u"p_sub", FileOutcome::kNotNormal, 0, {}, {}},
      {3, u"gone.txt", src + u"gone.txt", out + u"p_gone.txt", FileOutcome::kNotNormal, 0, {}, {}},
      {4, u"new.txt", src + u"new.txt", out + u"p_new.txt", FileOutcome::kCopied, 0, {}, {}},
      {5, u"taken.txt", src + u"taken.txt", out + u"p_taken[001].txt", FileOutcome::kNumbered, 1, {}, {}},
      {6, u"full.txt", src + u"full.txt", out + u"p_full.txt", FileOutcome::kNoFreeNumber, 0, {}, {}},
  };
  // Every committed copy, and only those, carries the stamp read from the copy itself.
  for (FileResult& file : result.files) {
    SCOPED_TRACE(ToUtf8(file.name));
    const bool committed = IsCommitted(file.outcome);
    ASSERT_EQ(file.stamp.has_value(), committed);
    if (committed) {
      struct stat st {};
      // lstat examines the target itself and would not follow a link standing in its place.
      ASSERT_EQ(::lstat(ToUtf8(file.target).c_str(), &st), 0);
      EXPECT_EQ(file.stamp->inode, st.st_ino);
      // The change time is one number of nanoseconds: seconds times 1,000,000,000 plus the
      // nanosecond part.
      EXPECT_EQ(file.stamp->ctime_ns, st.st_ctim.tv_sec * 1'000'000'000 + st.st_ctim.tv_nsec);
    }
    file.stamp.reset();
  }
  EXPECT_EQ(result.files, expected);
  EXPECT_EQ(result.Count(FileOutcome::kNotNormal), 2u);
  EXPECT_EQ(result.Count(FileOutcome::kFailed), 0u);
}

TEST_F(CopyRunTest, ResultSaysHowTheRunEnded) {
  struct Case {
    const char* name;
    std::u16string dir_to;
    std::deque<Answer> answers;
    std::optional<std::pair<YieldPoint, int>> stop_at;
    RunEnd end;
    std::size_t files;  ///< entries in the result
  };
  const std::u16string missing = U16(tmp_ / "Missing");
  // The empty first entry ends slot 1, so a stop at the second kSlotEnd comes right after a.txt
  // and leaves one result. The failed case also has one entry, for the file under way when the
  // folder could not be created. Runs that end without a destination or by Cancel have none.
  const Case cases[] = {
      {"completed", U16(out_), {}, {}, RunEnd::kCompleted, 2},
      {"no_destination", u"", {}, {}, RunEnd::kNoDestination, 0},
      {"stopped_after_a", U16(out_), {}, std::pair{YieldPoint::kSlotEnd, 2}, RunEnd::kStopped, 1},
      {"cancelled", missing, {Answer::kCancel}, {}, RunEnd::kCancelled, 0},
      {"failed", U16(tmp_ / "no" / "deeper"), {Answer::kYes}, {}, RunEnd::kFailed, 1},
  };
  Capture({"a.txt", "b.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    state_.va_str_DirTo = c.dir_to;
    host_.Reset();
    // The script is set after Reset, which would otherwise clear it.
    host_.answers = c.answers;
    host_.stop_at = c.stop_at;

    const CopyRunResult result = Run();

    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.files.size(), c.files);
    // A failure is present exactly when the run ended as kFailed; a stop or a cancelled question
    // is no failure.
    EXPECT_EQ(result.failure.has_value(), c.end == RunEnd::kFailed);
    if (c.end == RunEnd::kFailed) {
      EXPECT_EQ(result.files.back().outcome, FileOutcome::kFailed);
      EXPECT_EQ(result.failure->number, ENOENT);
      EXPECT_TRUE(result.failure->source.empty());
    }
  }
}

// Text of `bytes` UTF-8 bytes: Japanese characters of three bytes each, then "_" for the rest.
std::u16string TextOfBytes(long bytes) {
  // For 8 bytes this gives two Japanese characters (6 bytes) and two underscores. The count must
  // not be negative, since it is cast to an unsigned size.
  std::u16string text(static_cast<std::size_t>(bytes / 3), u'写');
  text.append(static_cast<std::size_t>(bytes % 3), u'_');
  return text;
}

TEST_F(CopyRunTest, NamesTooLongForTheDestinationAreToldAtTheEnd) {
  struct Case {
    const char* name;
    long over;   ///< bytes of the long file's plain name beyond the destination's limit
    bool taken;  ///< its plain name exists, so it needs a numbered one, five bytes longer
    FileOutcome expected;
  };
  // With a limit of 255, a plain name of 251 bytes (-4) grows to 256 with its five-byte number and
  // is refused, while one of 250 bytes (-5) grows to 255 and just fits.
  const Case cases[] = {
      {"plain_name_one_byte_too_long", 1, false, FileOutcome::kNameTooLong},
      {"plain_name_at_the_limit", 0, false, FileOutcome::kCopied},
      {"numbered_name_one_byte_too_long", -4, true, FileOutcome::kNameTooLong},
      {"numbered_name_at_the_limit", -5, true, FileOutcome::kNumbered},
  };
  const long limit = ::pathconf(out_.c_str(), _PC_NAME_MAX);
  // The limit must leave room for the 14-byte source name and the five bytes taken off in the last
  // case, or the length of the added string would turn negative.
  ASSERT_GT(limit, 20);
  // The long file's name is nine bytes longer than the short one's, which always fits.
  const std::string long_source = "xxxxxxxxxx.txt";
  Capture({long_source, "y.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directory(out_);
    // For a limit of 255 and over = 1 the added string gets 255 + 1 - 14 = 242 bytes, which makes
    // the plain name 256 bytes long.
    state_.va_str_AddDirStr = TextOfBytes(limit + c.over - static_cast<long>(long_source.size()));
    const std::string add = ToUtf8(state_.va_str_AddDirStr);
    if (c.taken) WriteFile(out_ / (add + long_source), "existing");
    host_.Reset();

    const CopyRunResult result = Run();

    EXPECT_TRUE(host_.errors.empty());
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].outcome, c.expected);
    EXPECT_EQ(result.files[1].outcome, FileOutcome::kCopied) << "the run goes on after the long name";
    EXPECT_EQ(ReadFile(out_ / (add + "y.txt")), "content of y.txt");
    const bool told = c.expected == FileOutcome::kNameTooLong;
    // y.txt is always there, the existing file only when taken, and the long file's copy only when
    // it was made: the numbered name at the limit gives 2 + 1 = 3. A shortened name would raise
    // the count.
    EXPECT_EQ(NamesIn(out_).size(), (c.taken ? 2u : 1u) + (told ? 0u : 1u)) << "no name is cut short";
    ASSERT_EQ(host_.infos.size(), told ? 1u : 0u);
    if (told) {
      EXPECT_EQ(host_.infos[0],
                u"  コピー先の名前がファイルシステムの許す長さを超えるため、\r\n"
                u"  次のファイルはコピーされませんでした  \r\n"
                u"\r\n"
                u"    xxxxxxxxxx.txt\r\n");
    }
  }
}

// A file system image mounted on the destination, as root in a mount namespace of the test's own.
struct MountedImage {
  const char* name;
  const char* needs;  ///< the commands it takes
  const char* make;   ///< makes $IMG and mounts it on $OUT, $LOOP naming a loop device if one is made
  bool counts_utf16;
  bool ascii_only;  ///< the driver refuses other names whatever their length
};

// GoogleTest finds this overload by argument-dependent lookup and prints the image's name for the
// parameter; without it the struct's raw bytes would be shown.
void PrintTo(const MountedImage& image, std::ostream* out) { *out << image.name; }

class NameLengthOnMountsTest : public CopyRunTest, public ::testing::WithParamInterface<MountedImage> {
 protected:
  void SetUp() override {
    // The base class comes first, as it creates the output folder that serves as mount point.
    CopyRunTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    // A new mount namespace still passes mounts on to its origin where propagation is shared.
    // Making the whole tree private keeps this test's mounts out of the rest of the system, while
    // the shells started below inherit the namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      GTEST_SKIP() << "no private mount namespace";
    }
    if (Shell(std::string("for c in ") + GetParam().needs + "; do command -v $c; done >/dev/null") != 0) {
      GTEST_SKIP() << "needs " << GetParam().needs;
    }
    // set -e makes the first failing step end the shell with an error, so a later command cannot
    // hide it. An image that cannot be mounted skips the test and does not fail it.
    if (Shell(std::string("{ set -e; ") + GetParam().make + "; } >/dev/null 2>&1") != 0) GTEST_SKIP() << "cannot mount";
  }
  void TearDown() override {
    // This also runs after a skipped SetUp, so errors are discarded and the loop file is tested
    // for content. The unmount comes before the detach, as the device is in use until then, and
    // before the fixture's temporary folder is destroyed.
    Shell("umount $OUT 2>/dev/null; [ ! -s $LOOPFILE ] || losetup -d $(cat $LOOPFILE) 2>/dev/null");
    CopyRunTest::TearDown();
  }

  int Shell(const std::string& command) const {
    // The command is wrapped in single quotes, so it must not contain any itself. The inner bash
    // expands $IMG, $OUT and $LOOPFILE. Callers only test the returned status for zero.
    const std::string vars = "IMG=" + (tmp_ / "image").string() + " OUT=" + out_.string() +
                             " LOOPFILE=" + (tmp_ / "loop").string() + "; ";
    return std::system(("bash -c '" + vars + command + "'").c_str());
  }
};

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Names are held to the limit in the units the file system stores them in: on exFAT and NTFS a
// 299-byte name of 121 UTF-16 units fits, as characters beyond the BMP take two units each.
TEST_P(NameLengthOnMountsTest, NamesAreCountedInTheUnitsTheFileSystemStores) {
  struct Case {
    const char* name;
    std::string add;     ///< the added directory string
    std::string source;  ///< the file's name
    std::size_t units;   ///< of the copy's name
    bool ascii;
    bool missing_destination;  ///< the run creates it, below the mount
  };
  // The first name has 30 + 59 + 28 + 4 = 121 units but 90 + 177 + 28 + 4 = 299 bytes. Its source
  // alone has 209 bytes and can be created in the ordinary source folder. The emoji take two units
  // each: 125 pairs are 250 units, and "a.txt" brings them to 255.
  const Case cases[] = {
      {"299_bytes_of_121_units", Repeat("写", 30), Repeat("真", 59) + Repeat("x", 28) + ".txt", 121, false, false},
      {"299_bytes_in_a_folder_to_be_created", Repeat("写", 30), Repeat("真", 59) + Repeat("x", 28) + ".txt", 121,
       false, true},
      {"one_unit_over", Repeat("写", 200), Repeat("x", 52) + ".txt", 256, false, false},
      {"pairs_at_the_limit", Repeat("😀", 125), "a.txt", 255, false, false},
      {"pairs_one_unit_over", Repeat("😀", 125), "ab.txt", 256, false, false},
      {"ascii_at_the_limit", Repeat("d", 200), Repeat("x", 51) + ".txt", 255, true, false},
      {"ascii_one_over", Repeat("d", 200), Repeat("x", 52) + ".txt", 256, true, false},
  };
  const MountedImage& mount = GetParam();
  for (const auto& c : cases) {
    if (mount.ascii_only && !c.ascii) continue;
    SCOPED_TRACE(c.name);
    const std::string target = c.add + c.source;
    // The same case can expect opposite outcomes: the name of 299 bytes and 121 units is too long
    // where bytes are counted and fits where UTF-16 units are.
    const std::size_t length = mount.counts_utf16 ? c.units : target.size();
    const bool fits = length <= 255;
    const fs::path folder = c.missing_destination ? out_ / "new" : out_;
    fs::remove_all(src_);
    fs::create_directory(src_);
    state_.va_ary_Files = {u""};
    Capture({c.source});
    state_.va_str_AddDirStr = FromUtf8(c.add);
    state_.va_str_DirTo = U16(folder);
    host_.Reset();
    // Only the destination still to be created raises a question; for the mounted folder itself
    // this answer stays unused.
    host_.answers = {Answer::kYes};
    // The variable shares its name with the namespace alias, but a name before :: is looked up
    // among namespaces and types only, so fs:: below still means std::filesystem.
    platform::PosixFileSystem fs;

    const CopyRunResult result = Run(fs);

    EXPECT_TRUE(host_.errors.empty()) << (host_.errors.empty() ? "" : ToUtf8(host_.errors[0].description));
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].outcome, fits ? FileOutcome::kCopied : FileOutcome::kNameTooLong);
    if (fits) {
      EXPECT_EQ(ReadFile(folder / target), "content of " + c.source);
    }
    // The mount point itself cannot be removed while mounted, so only its entries are. Iterating
    // throws on a missing folder, so the folder "new" must have been created even where the name
    // was too long for it.
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    if (c.missing_destination) fs::remove_all(folder);
  }
}

// Images attached with losetup write the device's name to $LOOPFILE, from which TearDown detaches
// it. The image's name also becomes part of the test's name, so it may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Images, NameLengthOnMountsTest,
    ::testing::Values(
        MountedImage{"ext4", "mkfs.ext4", "truncate -s 32M $IMG; mkfs.ext4 -q $IMG; mount -o loop $IMG $OUT", false,
                     false},
        MountedImage{"exfat_fuse", "mkfs.exfat mount.exfat-fuse losetup",
                     "truncate -s 32M $IMG; mkfs.exfat $IMG; losetup -f --show $IMG >$LOOPFILE; "
                     "mount.exfat-fuse $(cat $LOOPFILE) $OUT",
                     true, false},
        MountedImage{"ntfs_3g_on_a_loop_device", "mkntfs ntfs-3g losetup",
                     "truncate -s 32M $IMG; mkntfs -F -q -f $IMG; losetup -f --show $IMG >$LOOPFILE; "
                     "ntfs-3g $(cat $LOOPFILE) $OUT",
                     true, false},
        MountedImage{"ntfs_3g_on_an_image_file", "mkntfs ntfs-3g",
                     "truncate -s 32M $IMG; mkntfs -F -q -f $IMG; ntfs-3g $IMG $OUT", true, false},
        MountedImage{"fusefat", "mkfs.fat fusefat", "truncate -s 32M $IMG; mkfs.fat $IMG; fusefat -o rw+ $IMG $OUT",
                     true, true}),
    [](const ::testing::TestParamInfo<MountedImage>& image) { return std::string(image.param.name); });

TEST(MountInfoTest, FindsTheMountOfADeviceAndTellsFileSystemsBySector) {
  // The device stands as major:minor in the third field, while type and source follow the lone
  // "-". Before that dash come two, one or no optional fields in these lines, so it has to be
  // searched for and not expected at a fixed column.
  const std::string mountinfo =
      "29 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
      "67 29 7:0 / /media/a\\040b rw,relatime shared:5 master:2 - fuseblk /dev/loop0 rw,user_id=0\n"
      "68 29 0:42 / /mnt/fat rw,relatime - fuse.fusefat fusefat rw\n";
  const std::optional<platform::MountEntry> loop = platform::MountOfDevice(mountinfo, 7, 0);
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->type, "fuseblk");
  EXPECT_EQ(loop->source, "/dev/loop0");
  EXPECT_EQ(platform::MountOfDevice(mountinfo, 0, 42)->type, "fuse.fusefat");
  // Device 7:0 is listed but 7:1 is not: a matching major number alone is not enough.
  EXPECT_FALSE(platform::MountOfDevice(mountinfo, 7, 1));
  std::string sector(512, '\0');
  EXPECT_EQ(platform::BootSectorType(sector), "");
  // replace changes the sector in place and keeps its length, so each check starts from the bytes
  // the one before left, with the eight at offset 3 overwritten.
  EXPECT_EQ(platform::BootSectorType(sector.replace(3, 8, "EXFAT   ")), "exfat");
  EXPECT_EQ(platform::BootSectorType(sector.replace(3, 8, "NTFS    ")), "ntfs");
  // For FAT the eight bytes at offset 3 only name the tool that made the file system, so the type
  // label at offset 82 is filled in too.
  EXPECT_EQ(platform::BootSectorType(sector.replace(3, 8, "mkfs.fat").replace(82, 8, "FAT32   ")), "vfat");
}

TEST_F(CopyRunTest, NoFreeNumberAndTooLongAreToldInOneMessage) {
  // With a limit of 255 the added string has 242 bytes. "full.txt" then makes 250, or 255 with a
  // number, which still fits; "xxxxxxxxxx.txt" makes 256, one too many.
  const long limit = ::pathconf(out_.c_str(), _PC_NAME_MAX);
  // "full.txt" and its numbered names fit; "xxxxxxxxxx.txt" does not.
  state_.va_str_AddDirStr = TextOfBytes(limit - 13);
  MakeTaken(out_, ToUtf8(state_.va_str_AddDirStr) + "full", ".txt", 1, 999);
  Capture({"xxxxxxxxxx.txt", "full.txt"});
  Run();
  EXPECT_TRUE(host_.errors.empty());
  ASSERT_EQ(host_.infos.size(), 1u);
  // The message is grouped by cause and not by the order of the files: full.txt comes first
  // although it is second in the list.
  EXPECT_EQ(host_.infos[0],
            u"  空いている番号付きの名前 [001]～[999] がないため、\r\n"
            u"  次のファイルはコピーされませんでした  \r\n"
            u"\r\n"
            u"    full.txt\r\n"
            u"\r\n"
            u"  コピー先の名前がファイルシステムの許す長さを超えるため、\r\n"
            u"  次のファイルはコピーされませんでした  \r\n"
            u"\r\n"
            u"    xxxxxxxxxx.txt\r\n");
  // The plain name and the 999 numbered ones were there before the run, which added nothing.
  EXPECT_EQ(NamesIn(out_).size(), 1000u);
}

TEST_F(CopyRunTest, SourceThatCannotBeExaminedTakesTheFailurePath) {
  // A process with the DAC override capability, as root usually has, passes permission checks, and
  // the case expecting EACCES would not fail for it.
  SORVEL_WITHOUT_DAC_OVERRIDE();
  struct Case {
    const char* name;
    std::function<void(const fs::path& src)> make;
    int error;
  };
  const Case cases[] = {
      // The folder lists its names, so they could be selected, but none can be looked up.
      {"folder_read_but_not_searched", [](const fs::path& src) { fs::permissions(src, fs::perms::owner_read); },
       EACCES},
      {"link_loop",
       [](const fs::path& src) {
         // The link points to its own name, so resolving it never ends and the system reports
         // ELOOP.
         fs::remove(src / "b.txt");
         fs::create_symlink("b.txt", src / "b.txt");
       },
       ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have taken away the right to search or change the folder, without which
    // its content could not be removed.
    fs::permissions(src_, fs::perms::owner_all);
    fs::remove_all(src_);
    fs::create_directory(src_);
    fs::remove_all(out_);
    fs::create_directory(out_);
    state_.va_ary_Files = {u""};
    Capture({"b.txt", "c.txt"});
    // Runs after Capture, since it breaks the lookup of files that must first exist.
    c.make(src_);
    host_.Reset();

    const CopyRunResult result = Run();

    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0].number, c.error);
    EXPECT_NE(host_.errors[0].description.find(U16(src_ / "b.txt")), std::u16string::npos);
    EXPECT_TRUE(EndsWith(host_.log, kEndSequence));
    EXPECT_EQ(result.end, RunEnd::kFailed);
    // The run ended at b.txt, so c.txt was not copied either.
    EXPECT_EQ(NamesIn(out_), Names{});
  }
  // Gives the folder its rights back whatever the last case did, so that the temporary folder can
  // be deleted.
  fs::permissions(src_, fs::perms::owner_all);
}

// A caller without a user overrides nothing: its question gets Cancel, so nothing is created.
TEST_F(CopyRunTest, CallerWithoutAUserCreatesAndCopiesNothing) {
  const fs::path missing = tmp_ / "Missing";
  state_.va_str_DirTo = U16(missing);
  Capture({"a.txt", "b.txt"});
  // The base classes are used as they are, without overrides, so this checks the default answer a
  // caller gets when it handles no questions.
  RunEvents events;
  RunQuestions questions;
  const CopyRunResult result = CopyRun(Request(), state_.va_int_Stop, events, questions, *fs_);
  EXPECT_EQ(result.end, RunEnd::kCancelled);
  EXPECT_TRUE(result.files.empty());
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(NamesIn(src_), (Names{"a.txt", "b.txt"}));
}

TEST(MakeCopyRequestTest, TakesTheStateThePositionAndTheOptions) {
  ProgramState state;
  state.va_str_Path = u"/src";
  state.va_ary_Files = {u"", u"a.txt"};
  state.va_str_DirTo = u"/out";
  state.va_str_AddDirStr = u"src_";
  NamingSettings naming;
  naming.separator = u"-";
  naming.head_count = u"1";
  naming.foot_count = u"0";
  naming.max_length = u"200";
  naming.add_foot = u"_";
  naming.table(1) = FileChgPair{u"src", u"s"};
  struct Case {
    const char* name;
    bool add_before;
    Options options;
  };
  // The naming settings are shared by the cases and only add_before changes between them.
  // file_progress has no counterpart among the fields checked, so that case must give the same
  // request as no options at all.
  const Case cases[] = {
      {"before_without_options", true, {}},
      {"after", false, {}},
      {"subfolders", true, {.sub_folders = true}},
      {"verify_and_skip_same", true, {.verify = true, .skip_same = true}},
      {"progress_only_shows", true, {.file_progress = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    naming.add_before = c.add_before;
    const CopyRequest request = MakeCopyRequest(state, naming, c.options, u"/");
    EXPECT_EQ(request.source_folder, u"/src");
    EXPECT_EQ(request.files, state.va_ary_Files);
    EXPECT_EQ(request.destination, u"/out");
    EXPECT_EQ(request.add_dir_str, u"src_");
    EXPECT_EQ(request.add_before, c.add_before);
    EXPECT_EQ(request.delimiter, u"/");
    EXPECT_EQ(request.verify, c.options.verify);
    EXPECT_EQ(request.skip_same, c.options.skip_same);
    // The settings for naming by folder are present exactly when subfolders are copied. The next
    // line then skips the cases without them, as the optional must not be dereferenced while
    // empty.
    ASSERT_EQ(request.naming_by_folder.has_value(), c.options.sub_folders);
    if (!request.naming_by_folder) continue;
    // The cast limits the comparison to the NamingSettings part; the path and delimiter that the
    // request adds to it are checked separately below.
    EXPECT_EQ(static_cast<const NamingSettings&>(*request.naming_by_folder), naming);
    EXPECT_EQ(request.naming_by_folder->path, u"/src");
    EXPECT_EQ(request.naming_by_folder->delimiter, u"/");
  }
}

}  // namespace
}  // namespace sorvel
