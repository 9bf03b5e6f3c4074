/*
 * Takes the whole program state through a real settings file, as a start followed by a close
 * would. Helpers load a state, save it, fill one with distinct values and reduce a file to its
 * headers and keys, so that tests can compare values, key order or raw bytes. Further tests cover
 * hand-made and damaged files, stored files in several encodings, a save that breaks off part way
 * and a file above the size limit. Each case has its own temporary folder, often checked for
 * leftovers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/program_state.h"
#include "core/settings.h"
#include "core/utf.h"
#include "settings/ini_file.h"
#include "settings/ini_settings_store.h"
#include "support/temp_folder.h"
#include "system/text_encoding.h"

namespace sorvel {
namespace {

using platform::IniFile;
using sorvel::testing::NamesIn;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::WriteFile;

// What the program does at start and at close, on a real file.
ProgramState LoadFrom(const std::string& path) {
  // InitValues runs after the load, so it has to leave loaded values alone; the round trip below
  // would fail if it reset them.
  ProgramState state;
  platform::IniSettingsStore(path).Load(state, {});
  InitValues(state);
  return state;
}

void SaveTo(const ProgramState& state, const std::string& path) {
  platform::IniSettingsStore(path).Save(state, {});
}

// N(u"区", 3) gives u"区3".
std::u16string N(const char16_t* prefix, int i) { return prefix + DecimalText(i); }

// Fills the numbered slots from 1 up, 32 in most tables and 256 destinations, and leaves slot 0 as
// InitValues set it. The numbered values differ from each other, so a swapped or shifted slot
// shows. The blanks in ` - ` and the quotes around `尾` would be lost in a file that wrote them
// bare.
ProgramState FullState() {
  ProgramState s;
  InitValues(s);
  s.va_str_Path = u"/home/u/写真/2024年";
  s.va_str_DirSep = u" - ";
  s.va_str_AddHead = u"【頭】";
  s.va_str_AddFoot = u"\"尾\"";
  s.va_str_DirTo = u"/mnt/出力";
  for (int i = 1; i <= 32; ++i) {
    s.va_ary_DirSep(i) = N(u"区", i);
    s.va_ary_AddHead(i) = N(u"頭", i);
    s.va_ary_AddFoot(i) = N(u"尾", i);
    s.va_ary_FilePattern(i) = N(u"*.拡張", i);
    s.va_ary_FileChg(i) = {N(u"元", i), N(u"後", i)};
  }
  for (int i = 1; i <= 256; ++i) s.va_ary_DirTo(i) = N(u"/出力/", i);
  return s;
}

// The "[section]" and "key" lines of a file, in order, without their values.
std::vector<std::string> Layout(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    // A last line without an ending runs to the end of the bytes; `pos` then passes the size and
    // the loop stops.
    if (nl == std::string::npos) nl = bytes.size();
    std::string line = bytes.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A header is kept whole. For other lines the text before `=` is taken, and a line without one
    // comes out complete, because substr accepts npos as a length.
    out.push_back(line.front() == '[' ? line : line.substr(0, line.find('=')));
    pos = nl + 1;
  }
  return out;
}

TEST(SettingsFile, FullStateRoundTrips) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  const ProgramState saved = FullState();
  SaveTo(saved, path);
  const ProgramState loaded = LoadFrom(path);
  EXPECT_EQ(loaded.va_str_Path, saved.va_str_Path);
  EXPECT_EQ(loaded.va_str_DirSep, saved.va_str_DirSep);
  EXPECT_EQ(loaded.va_str_AddHead, saved.va_str_AddHead);
  EXPECT_EQ(loaded.va_str_AddFoot, saved.va_str_AddFoot);
  EXPECT_EQ(loaded.va_str_DirTo, saved.va_str_DirTo);
  EXPECT_EQ(loaded.va_ary_DirSep, saved.va_ary_DirSep);
  EXPECT_EQ(loaded.va_ary_AddHead, saved.va_ary_AddHead);
  EXPECT_EQ(loaded.va_ary_AddFoot, saved.va_ary_AddFoot);
  EXPECT_EQ(loaded.va_ary_FilePattern, saved.va_ary_FilePattern);
  EXPECT_EQ(loaded.va_ary_FileChg, saved.va_ary_FileChg);
  EXPECT_EQ(loaded.va_ary_DirTo, saved.va_ary_DirTo);
  // Every line is written as this system writes settings lines (UTF-8 on POSIX).
  const platform::SettingsLineEncoding encoding;
  // Looks at the bytes themselves, since loading and saving with the same wrong encoding would
  // still round trip.
  EXPECT_NE(ReadFile(path).find(encoding.LineBytes("Path=/home/u/写真/2024年")), std::string::npos);
}

TEST(SettingsFile, SaveWritesTheKeysInTableOrder) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  SaveTo(FullState(), path);
  // The list comes to 460 entries: 2 for Sorvel, 34 for each of the three sections in the loop, 65
  // for FileName, 33 for FilePattern and 258 for DirTo. FileName and FilePattern have no key
  // without a number.
  std::vector<std::string> expected{"[Sorvel]", "Path"};
  for (const std::string s : {"DirectlySeparater", "AddHead", "AddFoot"}) {
    expected.push_back("[" + s + "]");
    expected.push_back(s);
    for (int i = 1; i <= 32; ++i) expected.push_back(s + std::to_string(i));
  }
  expected.push_back("[FileName]");
  for (int r = 1; r <= 32; ++r) {
    // The first number is the pair's row; the second is 1 for the text before and 2 for the text
    // after the change.
    for (int c = 1; c <= 2; ++c) expected.push_back("FileName-" + std::to_string(r) + "-" + std::to_string(c));
  }
  expected.push_back("[FilePattern]");
  for (int i = 1; i <= 32; ++i) expected.push_back("FilePattern" + std::to_string(i));
  expected.push_back("[DirTo]");
  expected.push_back("DirTo");
  for (int i = 1; i <= 256; ++i) expected.push_back("DirTo" + std::to_string(i));
  EXPECT_EQ(Layout(ReadFile(path)), expected);
}

TEST(SettingsFile, SaveAfterEmptyingSlotsLeavesNoStaleKeys) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  // The full file comes first so that a key stands for each slot emptied below; a save that merely
  // skipped empty slots would leave the old values to be read again.
  SaveTo(FullState(), path);
  ProgramState state = LoadFrom(path);
  for (int i = 1; i <= 32; ++i) {
    state.va_ary_DirSep(i).clear();
    state.va_ary_AddHead(i).clear();
    state.va_ary_AddFoot(i).clear();
    state.va_ary_FilePattern(i).clear();
  }
  for (int i = 2; i <= 256; ++i) state.va_ary_DirTo(i).clear();
  // A pair taken out and the pairs below moved up, and an after text cleared.
  state.va_ary_FileChg(31) = state.va_ary_FileChg(32);
  // Row 32 is now empty, so both of its keys have to go, while row 31 takes over the values row 32
  // had.
  state.va_ary_FileChg(32) = {};
  // Just one half of the pair is cleared: FileName-1-2 must go and FileName-1-1 must stay.
  state.va_ary_FileChg(1).after.clear();
  state.va_str_AddHead.clear();
  SaveTo(state, path);
  const std::string bytes = ReadFile(path);
  // The `=` keeps the search to this one key; without it DirTo20 or DirTo200 would match as well.
  EXPECT_EQ(bytes.find("DirTo2="), std::string::npos);
  EXPECT_EQ(bytes.find("FileName-32-"), std::string::npos);
  EXPECT_EQ(bytes.find("FileName-1-2"), std::string::npos);
  EXPECT_EQ(bytes.find("DirectlySeparater1="), std::string::npos);
  EXPECT_NE(bytes.find("\nAddHead=\n"), std::string::npos);  // always written, also when empty
  const ProgramState again = LoadFrom(path);
  EXPECT_EQ(again.va_ary_FileChg, state.va_ary_FileChg);
  EXPECT_EQ(again.va_ary_DirTo, state.va_ary_DirTo);
  EXPECT_EQ(again.va_ary_AddHead, state.va_ary_AddHead);
}

TEST(SettingsFile, NoFileGivesEmptySettingsAndCreatesNothing) {
  TempFolder folder;
  const ProgramState state = LoadFrom(folder / "Sorvel.ini");
  ProgramState fresh;
  InitValues(fresh);
  EXPECT_EQ(state.va_str_Path, u"");
  // A load without a file must give the same destinations as a state that was only initialised.
  EXPECT_EQ(state.va_ary_DirTo, fresh.va_ary_DirTo);
  EXPECT_EQ(state.va_ary_FileChg, FileChgTable{});
  // Slot 0 holds the fixed pattern `*.*`; patterns from the file start at slot 1.
  EXPECT_EQ(state.va_ary_FilePattern(0), u"*.*");
  EXPECT_TRUE(state.va_ary_FilePattern(1).empty());
  EXPECT_TRUE(NamesIn(folder.path()).empty());
}

struct EdgeCase {
  const char* name;
  std::string file;
  // A plain function pointer is enough because the checks capture nothing.
  void (*check)(const ProgramState&);
};

// The text holds NUL bytes ahead of the Path line, so its length has to come from sizeof; made
// into a string from the pointer alone, it would end before that line.
constexpr char kGarbage[] = "\x01\xFF\xFE garbage\n[Sorvel]\nno equals\n\0\0\nPath=/p\n";

TEST(SettingsFile, EdgeCasesOfTheFile) {
  const EdgeCase cases[] = {
      {"empty_add_head", "[AddHead]\nAddHead=\nAddHead1=h\n",
       [](const ProgramState& s) {
         EXPECT_EQ(s.va_str_AddHead, u"");
         EXPECT_EQ(s.va_ary_AddHead(1), u"h");
       }},
      {"only_dirto5_and_dirto9", "[DirTo]\nDirTo5=/five\nDirTo9=/nine\n",
       [](const ProgramState& s) {
         // Goes through all 256 slots, so the gaps between 5 and 9 must stay empty and not be
         // closed up.
         for (int i = 1; i <= 256; ++i) {
           EXPECT_EQ(s.va_ary_DirTo(i), i == 5 ? u"/five" : i == 9 ? u"/nine" : u"") << i;
         }
       }},
      {"after_text_without_before_text", "[FileName]\nFileName-7-2=後\n",
       [](const ProgramState& s) {
         // Row 7, column 2 is an after text; it is loaded even though its before text is missing.
         EXPECT_EQ(s.va_ary_FileChg(7), (FileChgPair{u"", u"後"}));
       }},
      {"file_pattern_0_ignored", "[FilePattern]\nFilePattern0=*.txt\nFilePattern=*.doc\n",
       [](const ProgramState& s) {
         // Neither FilePattern0 nor the unnumbered FilePattern is a key the program reads, so slot
         // 0 keeps its fixed pattern and slot 1 stays empty.
         EXPECT_EQ(s.va_ary_FilePattern(0), u"*.*");
         EXPECT_TRUE(s.va_ary_FilePattern(1).empty());
       }},
      {"dirto_key_is_the_destination", "[DirTo]\nDirTo=/dest\nDirTo1=/first\n",
       [](const ProgramState& s) { EXPECT_EQ(s.va_str_DirTo, u"/dest"); }},
      {"unpadded_numbers_only", "[DirTo]\nDirTo07=/padded\nDirTo256=/last\n[FileName]\nFileName-12-2=x\n",
       [](const ProgramState& s) {
         // Keys are matched as text: DirTo07 is not DirTo7, though the numbers are equal.
         EXPECT_TRUE(s.va_ary_DirTo(7).empty());
         EXPECT_EQ(s.va_ary_DirTo(256), u"/last");
         EXPECT_EQ(s.va_ary_FileChg(12).after, u"x");
       }},
      {"value_of_300_bytes_whole", "[Sorvel]\nPath=/" + std::string(299, 'p') + "\n",
       [](const ProgramState& s) { EXPECT_EQ(s.va_str_Path, u"/" + std::u16string(299, u'p')); }},
      {"value_of_300_japanese_characters_whole", "[Sorvel]\nPath=" + ToUtf8(std::u16string(300, u'写')) + "\n",
       [](const ProgramState& s) { EXPECT_EQ(s.va_str_Path, std::u16string(300, u'写')); }},
      {"garbage_lines_around_keys", std::string(kGarbage, sizeof kGarbage - 1),
       [](const ProgramState& s) { EXPECT_EQ(s.va_str_Path, u"/p"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteFile(folder / "Sorvel.ini", c.file);
    c.check(LoadFrom(folder / "Sorvel.ini"));
  }
}

TEST(SettingsFile, SaveOfAStateWithTwoDestinationsWritesExactlyThose) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[DirTo]\nDirTo5=/five\nDirTo9=/nine\n");
  SaveTo(LoadFrom(path), path);
  const std::vector<std::string> layout = Layout(ReadFile(path));
  // The section keeps its place in the file; the sections the file lacked follow it.
  const std::vector<std::string> dirto(layout.begin(), layout.begin() + 4);
  // The two numbered keys keep their lines. The DirTo key was missing and is written even when
  // empty, so it is added at the section's end, after keys it would precede in a new file.
  EXPECT_EQ(dirto, (std::vector<std::string>{"[DirTo]", "DirTo5", "DirTo9", "DirTo"}));
  EXPECT_EQ(std::count(layout.begin(), layout.end(), "[DirTo]"), 1);
}

TEST(SettingsFile, UnknownContentSurvivesAStartAndAClose) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  const std::string before =
      "; written by hand\r\n[Sorvel]\r\nPath=/old\r\nWindowX=100\r\n\r\n[Plugin]\r\nkey=value\r\n";
  WriteFile(path, before);
  ProgramState state = LoadFrom(path);
  state.va_str_Path = u"/new";
  SaveTo(state, path);
  const std::string after = ReadFile(path);
  // rfind with position 0 can match only at the start, so this asks whether the file begins with
  // the text. WindowX, a key the program does not know, must still follow Path.
  EXPECT_EQ(after.rfind("; written by hand\r\n[Sorvel]\r\nPath=/new\r\nWindowX=100\r\n", 0), 0u);
  // The blank line before [Plugin] is kept, and the first section the file lacked comes after it,
  // with the file's own CRLF endings.
  EXPECT_NE(after.find("\r\n\r\n[Plugin]\r\nkey=value\r\n[DirectlySeparater]\r\n"), std::string::npos);
}

TEST(SettingsFile, ASaveFailingPartWayKeepsTheKeysWrittenBeforeIt) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[Sorvel]\nPath=/old\n[AddHead]\nAddHead=old\n[Other]\nk=v\n");
  ProgramState state;
  InitValues(state);
  state.va_str_Path = u"/new";
  state.va_ary_DirSep(32) = u"sep";
  state.va_str_AddHead = u"new";
  // Counts the calls of the callback that Save makes while it writes, which is the test's means of
  // stopping it at a known place.
  int yields = 0;
  // The 32nd yield follows the last separator slot; AddHead comes after it.
  const auto failing = [&] {
    if (++yields == 32) throw std::runtime_error("failure part way");
  };
  // The exception has to reach the caller, yet the keys set up to then must already be in the
  // file: Path and separator 32 are new, AddHead still has its old value.
  EXPECT_THROW(platform::IniSettingsStore(path).Save(state, failing), std::runtime_error);
  const IniFile written = IniFile::Load(path);
  EXPECT_EQ(written.Get(u"Sorvel", u"Path"), u"/new");
  EXPECT_EQ(written.Get(u"DirectlySeparater", u"DirectlySeparater32"), u"sep");
  EXPECT_EQ(written.Get(u"AddHead", u"AddHead"), u"old");
  EXPECT_EQ(written.Get(u"Other", u"k"), u"v");
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
}

// Settings files as other programs and other times left them, each holding every single value the
// program writes, so that a save of the state read writes the file back as it was.
struct FixtureCase {
  const char* file;
  std::u16string dirto1;  // the one value that differs between the files
};

std::string Fixture(const char* name) { return ReadFile(std::string(SORVEL_SETTINGS_FIXTURES) + "/" + name); }

// The bytes with the line of the key `key=` given the new text `line`, whatever the encoding.
std::string ReplaceLine(const std::string& bytes, const std::string& key, const std::string& line) {
  // Takes a match only at the start of the bytes or right after a line ending, so the key's text
  // inside another line is passed over.
  std::size_t at = bytes.find(key);
  while (at != std::string::npos && at != 0 && bytes[at - 1] != '\n' && bytes[at - 1] != '\r') {
    at = bytes.find(key, at + 1);
  }
  // A missing key throws, so a fixture without the line cannot be mistaken for a save that went
  // wrong.
  if (at == std::string::npos) throw std::runtime_error("no line " + key);
  // Stops at the first CR or LF, so the old ending is kept whichever kind it is; a last line
  // without one has nothing after it to keep.
  const std::size_t end = bytes.find_first_of("\r\n", at);
  return bytes.substr(0, at) + line + (end == std::string::npos ? "" : bytes.substr(end));
}

// Each file is saved twice. The first save, of the state just read, must change no byte, even
// where the encodings are mixed. The second changes one value, and that line alone may differ, now
// in the encoding this system uses for settings lines.
TEST(SettingsFile, FixtureFilesLoadAndSaveLineByLine) {
  const FixtureCase cases[] = {
      {"utf8.ini", u"/mnt/ソース"},
      {"cp932.ini", u"/mnt/ソース"},
      {"mixed.ini", u"/mnt/ソース"},
      // The cut last line alone is not UTF-8, so it alone is read as code page 932.
      {"cut.ini", u"/mnt/繧ｽ繝ｼ繧"},
      {"cr_only.ini", u"/mnt/ソース"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempFolder folder;
    const std::string path = folder / "Sorvel.ini";
    const std::string original = Fixture(c.file);
    WriteFile(path, original);
    ProgramState state = LoadFrom(path);
    EXPECT_EQ(state.va_str_Path, u"/home/u/写真/2024年");
    EXPECT_EQ(state.va_str_DirSep, u"－");
    EXPECT_EQ(state.va_ary_DirSep(1), u"－");
    EXPECT_EQ(state.va_str_AddHead, u"【頭】");
    EXPECT_EQ(state.va_ary_AddHead(1), u"【頭】");
    EXPECT_EQ(state.va_str_AddFoot, u"ｶﾅ尾");
    EXPECT_EQ(state.va_str_DirTo, u"/mnt/出力");
    EXPECT_EQ(state.va_ary_DirTo(1), c.dirto1);

    SaveTo(state, path);
    EXPECT_EQ(ReadFile(path), original);

    state.va_str_DirTo = u"/新しい";
    SaveTo(state, path);
    // In a file of another encoding the new line differs from its neighbours in encoding too, so
    // the expected bytes come from SettingsLineEncoding and not from the literal.
    const std::string line = platform::SettingsLineEncoding().LineBytes("DirTo=/新しい");
    EXPECT_EQ(ReadFile(path), ReplaceLine(original, "DirTo=", line));
    EXPECT_EQ(LoadFrom(path).va_str_DirTo, u"/新しい");
    // The cut last line must still give the same text after two saves; adding an ending or
    // re-encoding it could change how it is read.
    EXPECT_EQ(LoadFrom(path).va_ary_DirTo(1), c.dirto1);
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
  }
}

// A settings file of exactly `size` bytes whose first key is Path=/big.
std::string LargeFile(std::size_t size) {
  // These first lines take 19 bytes, so `size` must be at least that, or the subtraction below
  // would wrap around.
  std::string bytes = "[Sorvel]\nPath=/big\n";
  const std::string comment = "; " + std::string(60, 'x') + "\n";
  while (bytes.size() + comment.size() <= size) bytes += comment;
  // Whole comment lines take 63 bytes each, so up to 62 bytes remain and are filled with
  // semicolons, which make one more comment line without an ending. For 64 MiB that is 48 of them.
  bytes += std::string(size - bytes.size(), ';');
  return bytes;
}

TEST(SettingsFile, AFileAbove64MiBIsNeitherReadNorOverwritten) {
  struct Case {
    const char* name;
    std::size_t size;
    bool refused;
  };
  // The limit itself is still accepted; a single byte more is refused.
  const Case cases[] = {
      {"exactly_64_mib", std::size_t{64} << 20, false},
      {"64_mib_and_1_byte", (std::size_t{64} << 20) + 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "Sorvel.ini";
    const std::string original = LargeFile(c.size);
    ASSERT_EQ(original.size(), c.size);
    WriteFile(path, original);
    // One store serves both the load and the save, so the save comes after that same store has
    // refused the file.
    platform::IniSettingsStore store(path);
    ProgramState state;
    InitValues(state);
    if (c.refused) {
      try {
        store.Load(state, {});
        // Without this line a load that throws nothing would pass unnoticed, as the checks in the
        // handler would never run.
        ADD_FAILURE() << "a file above the limit was read";
      } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EFBIG);
        EXPECT_NE(std::string(e.what()).find("読み込みません"), std::string::npos) << e.what();
      }
      // The refused load must not have filled in part of the state: Path would otherwise be /big.
      EXPECT_EQ(state.va_str_Path, u"");
    } else {
      store.Load(state, {});
      EXPECT_EQ(state.va_str_Path, u"/big");
    }
    state.va_str_DirTo = u"/dest";
    // After a refused load the save must return without throwing and leave the file as it is;
    // writing would replace content that was never read with this nearly empty state.
    store.Save(state, {});
    const std::string after = ReadFile(path);
    // Works in both directions: a refused file must be unchanged, and an accepted one must differ,
    // since it gains the new destination.
    EXPECT_EQ(after == original, c.refused);
    EXPECT_EQ(after.find("\nDirTo=/dest\n") != std::string::npos, !c.refused);
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
  }
}

}  // namespace
}  // namespace sorvel
