#include "settings/ini_file.h"

#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <system_error>

#include "core/utf.h"
#include "support/temp_folder.h"
#include "support/temp_folder_posix.h"
#include "system/posix.h"

namespace sorvel::platform {
namespace {

using sorvel::testing::NamesIn;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::WriteFile;

// A literal with its NUL bytes, without the final one.
template <std::size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

int ErrnoOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  return 0;
}

std::string Utf8ToCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* o = out.data();
  std::size_t o_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &o, &o_left), static_cast<std::size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - o_left);
  return out;
}

struct ReadCase {
  const char* name;
  std::string text;
  std::u16string section, key;
  std::optional<std::u16string> expected;
};

TEST(IniFileParse, ReadRules) {
  const ReadCase cases[] = {
      {"plain", "[Sorvel]\nPath=/home/u\n", u"Sorvel", u"Path", u"/home/u"},
      {"section_case", "[SORVEL]\nPath=a\n", u"sorvel", u"Path", u"a"},
      {"key_case", "[Sorvel]\npATH=a\n", u"Sorvel", u"Path", u"a"},
      {"blanks_trimmed", "  [ Sorvel ]  \n\t Path \t=  a b \t\n", u"Sorvel", u"Path", u"a b"},
      {"double_quotes_dropped", "[S]\nK=\"  a  \"\n", u"S", u"K", u"  a  "},
      {"single_quotes_dropped", "[S]\nK='a'\n", u"S", u"K", u"a"},
      {"one_pair_only", "[S]\nK=\"\"a\"\"\n", u"S", u"K", u"\"a\""},
      {"unmatched_quotes_kept", "[S]\nK=\"a'\n", u"S", u"K", u"\"a'"},
      {"lone_quote_kept", "[S]\nK=\"\n", u"S", u"K", u"\""},
      {"empty_value", "[S]\nK=\n", u"S", u"K", u""},
      {"equals_in_value", "[S]\nK=a=b\n", u"S", u"K", u"a=b"},
      {"first_duplicate_wins", "[S]\nK=1\nK=2\n", u"S", u"K", u"1"},
      {"duplicate_section_searched_in_order", "[S]\nA=1\n[T]\n[s]\nK=2\nA=3\n", u"S", u"K", u"2"},
      {"first_section_wins", "[S]\nA=1\n[T]\n[s]\nA=3\n", u"S", u"A", u"1"},
      {"crlf", "[S]\r\nK=v\r\n", u"S", u"K", u"v"},
      {"stray_cr_before_line_end", "[S]\r\r\nK=v\r\r\n", u"S", u"K", u"v"},
      {"no_final_line_ending", "[S]\nK=v", u"S", u"K", u"v"},
      {"japanese", "[S]\nK=写真\\出力\n", u"S", u"K", u"写真\\出力"},
      {"key_before_any_section", "K=v\n[S]\n", u"S", u"K", std::nullopt},
      {"comment_is_no_key", "[S]\n;K=v\n#K=w\n", u"S", u"K", std::nullopt},
      {"line_without_equals", "[S]\nK\n", u"S", u"K", std::nullopt},
      {"unclosed_header_is_no_section", "[S]\n[T\nK=v\n", u"S", u"K", u"v"},
      {"key_in_other_section", "[S]\n[T]\nK=v\n", u"S", u"K", std::nullopt},
      {"missing_section", "[T]\nK=v\n", u"S", u"K", std::nullopt},
      {"nul_in_line", Bytes("[S]\nK=a\0b\n"), u"S", u"K", std::u16string(u"a\0b", 3)},
      {"cp932_line_among_utf8", "[S]\nA=写\nK=" + Utf8ToCp932("写真") + "\n", u"S", u"K", u"写真"},
      {"utf8_line_among_cp932", "[S]\nA=" + Utf8ToCp932("写") + "\nK=写真\n", u"S", u"K", u"写真"},
      // 0x5D, "]", is the second byte of "ゾ" in code page 932: the line is no section header.
      {"cp932_trail_byte_is_no_bracket", "[S]\n[" + Utf8ToCp932("ゾ") + "=v\nK=w\n", u"S", u"K", u"w"},
      {"cr_only_endings", "[S]\rA=1\rK=v\r", u"S", u"K", u"v"},
      {"cr_inside_a_lf_file_ends_no_line", "[S]\nK=a\rb\n", u"S", u"K", u"a\rb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IniFile::Parse(c.text).Find(c.section, c.key), c.expected);
  }
}

TEST(IniFileParse, UnchangedDocumentWritesBackByteForByte) {
  const std::string texts[] = {
      "",
      "\xEF\xBB\xBF[Sorvel]\r\nPath=C:\\x\r\n\r\n; note\r\n[Other]\r\n  odd line\r\nk = \"v\" \r\n",
      "no section\n\n\n[a]\nb=c",
      Bytes("[S]\n\0\0\0\nK=\x01\x02\n\r\rjunk\r\n"),
      "[S]\rK=v\r\r; note\rL=w",
      "; caf\xE9\n[S]\nK=\x83\x5C\n\xFF\xFE\n",
      "\xEF\xBB\xBF[S]\nK=\xFF\n",
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(IniFile::Parse(t).Serialize(), t);
  }
}

TEST(IniFileEdit, KeepsEverythingElseAndPlacesNewKeysAndSections) {
  IniFile doc = IniFile::Parse(
      "\xEF\xBB\xBF; settings\r\n"
      "[Sorvel]\r\n"
      "  path = old  \r\n"
      "Extra=kept\r\n"
      "\r\n"
      "[Unknown]\r\n"
      "x=1\r\n"
      "[DirTo]\r\n"
      "DirTo1=a\r\n"
      "DirTo2=b\r\n"
      "DirTo2=shadowed\r\n");
  doc.Set(u"sorvel", u"Path", u"/new");
  doc.Set(u"Sorvel", u"Added", u"v");
  doc.Remove(u"DirTo", u"dirto2");
  doc.Set(u"DirTo", u"DirTo3", u"c");
  doc.Set(u"FileName", u"FileName-1-1", u"元");
  EXPECT_EQ(doc.Serialize(),
            "\xEF\xBB\xBF; settings\r\n"
            "[Sorvel]\r\n"
            "path=/new\r\n"
            "Extra=kept\r\n"
            "Added=v\r\n"
            "\r\n"
            "[Unknown]\r\n"
            "x=1\r\n"
            "[DirTo]\r\n"
            "DirTo1=a\r\n"
            "DirTo3=c\r\n"
            "[FileName]\r\n"
            "FileName-1-1=元\r\n");
  EXPECT_EQ(doc.Find(u"DirTo", u"DirTo2"), std::nullopt);
}

TEST(IniFileEdit, AppendsAfterALastLineWithoutEnding) {
  IniFile doc = IniFile::Parse("[S]\nK=v");
  doc.Set(u"T", u"K", u"w");
  EXPECT_EQ(doc.Serialize(), "[S]\nK=v\n[T]\nK=w\n");
  IniFile empty;
  empty.Set(u"S", u"K", u"");
  EXPECT_EQ(empty.Serialize(), "[S]\nK=\n");
}

TEST(IniFileEdit, ValuesComeBackExactly) {
  const std::u16string values[] = {
      u" - ", u"\t", u"\"quoted\"", u"'single'", u"\"", u"a\"b", u"", u"写真 ", u"\\\\server\\share",
      u";not a comment", u"[not a section]", u"=", std::u16string(300, u'x'), std::u16string(300, u'漢'),
  };
  IniFile doc;
  for (const auto& v : values) doc.Set(u"S", u"K" + DecimalText(&v - values), v);
  const IniFile back = IniFile::Parse(doc.Serialize());
  for (const auto& v : values) {
    SCOPED_TRACE(ToUtf8(v));
    EXPECT_EQ(back.Find(u"S", u"K" + DecimalText(&v - values)), v);
  }
}

TEST(IniFileEdit, RefusesWhatTheFileCannotHold) {
  IniFile doc;
  EXPECT_THROW(doc.Set(u"S", u"K", u"a\nb"), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S", u"K", u"a\rb"), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S", u"K", std::u16string(u"a\0b", 3)), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S]", u"K", u"v"), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S", u"K=", u"v"), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S", u"", u"v"), std::invalid_argument);
  EXPECT_EQ(doc.Serialize(), "");
}

TEST(IniFileEncoding, Cp932FileFromWindowsIsReadAndWrittenBackAsItWas) {
  const std::string utf8 =
      "[Sorvel]\r\nPath=C:\\写真\\ソルベル\r\n[AddHead]\r\nAddHead=ｶﾅ表\r\n; コメント\r\n";
  const std::string cp932 = Utf8ToCp932(utf8);
  ASSERT_FALSE(IsValidUtf8(cp932));
  IniFile doc = IniFile::Parse(cp932);
  EXPECT_EQ(doc.Get(u"Sorvel", u"Path"), u"C:\\写真\\ソルベル");
  EXPECT_EQ(doc.Get(u"AddHead", u"AddHead"), u"ｶﾅ表");
  EXPECT_EQ(doc.Serialize(), cp932);
  // Setting a value as it reads changes nothing; a new value makes that one line UTF-8.
  doc.Set(u"Sorvel", u"Path", u"C:\\写真\\ソルベル");
  EXPECT_EQ(doc.Serialize(), cp932);
  doc.Set(u"AddHead", u"AddHead", u"新");
  EXPECT_EQ(doc.Serialize(), Utf8ToCp932("[Sorvel]\r\nPath=C:\\写真\\ソルベル\r\n[AddHead]\r\n") +
                                 "AddHead=新\r\n" + Utf8ToCp932("; コメント\r\n"));
}

TEST(IniFileEncoding, BytesOfNeitherEncodingBecomeReplacementCharacters) {
  // 0x80 and 0xA0 are no characters in code page 932; 0x81 at the end is a cut double-byte one.
  const std::string bytes = "[S]\nK=a\x80z\nL=\xA0\nM=\x81";
  const IniFile doc = IniFile::Parse(bytes);
  EXPECT_EQ(doc.Get(u"S", u"K"), u"a\uFFFDz");
  EXPECT_EQ(doc.Get(u"S", u"L"), u"\uFFFD");
  EXPECT_EQ(doc.Get(u"S", u"M"), u"\uFFFD");
  EXPECT_EQ(doc.Serialize(), bytes);
}

TEST(IniFileParse, BinaryGarbageNeitherCrashesNorHidesLaterKeys) {
  std::mt19937 rng(20240611);
  std::string bytes;
  for (int i = 0; i < 1 << 20; ++i) bytes.push_back(static_cast<char>(rng() & 0xFF));
  bytes += "\n[Sorvel]\nPath=after garbage\n";
  IniFile doc = IniFile::Parse(bytes);
  EXPECT_EQ(doc.Get(u"Sorvel", u"Path"), u"after garbage");
  doc.Set(u"Sorvel", u"Path", u"x");
  EXPECT_EQ(IniFile::Parse(doc.Serialize()).Get(u"Sorvel", u"Path"), u"x");
}

TEST(IniFileFile, MissingFileReadsEmptyAndIsNotCreated) {
  TempFolder folder;
  const IniFile doc = IniFile::Load(folder / "Sorvel.ini");
  EXPECT_EQ(doc.Get(u"Sorvel", u"Path"), u"");
  EXPECT_EQ(doc.Serialize(), "");
  EXPECT_TRUE(NamesIn(folder.path()).empty());
}

TEST(IniFileFile, APathThroughAFileIsAMissingFile) {
  TempFolder folder;
  WriteFile(folder / "Sorvel", "not a folder");
  const IniFile doc = IniFile::Load(folder / "Sorvel/Sorvel.ini");
  EXPECT_EQ(doc.Serialize(), "");
  EXPECT_EQ(ReadFile(folder / "Sorvel"), "not a folder");
}

TEST(IniFileFile, SaveWritesOnceAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[Keep]\r\nk=v\r\n");
  ::chmod(path.c_str(), 0640);
  IniFile doc = IniFile::Load(path);
  doc.Set(u"Sorvel", u"Path", u"/写真");
  doc.Save(path);
  EXPECT_EQ(ReadFile(path), "[Keep]\r\nk=v\r\n[Sorvel]\r\nPath=/写真\r\n");
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(IniFileFile, SaveThroughALinkKeepsTheLink) {
  TempFolder folder;
  const std::string real = folder / "real.ini";
  const std::string link = folder / "Sorvel.ini";
  WriteFile(real, "[S]\nK=1\n");
  std::filesystem::create_symlink("real.ini", link);
  IniFile doc = IniFile::Load(link);
  doc.Set(u"S", u"K", u"2");
  doc.Save(link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), "[S]\nK=2\n");
}

TEST(IniFileFile, AFolderWhereTheFileShouldBe) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  std::filesystem::create_directory(path);
  EXPECT_EQ(ErrnoOf([&] { IniFile::Load(path); }), EISDIR);
  IniFile doc;
  doc.Set(u"S", u"K", u"v");
  EXPECT_EQ(ErrnoOf([&] { doc.Save(path); }), EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
}

TEST(IniFileFile, AFailedWriteKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  const std::string old = "[Sorvel]\nPath=/old\n";
  WriteFile(path, old);
  IniFile doc = IniFile::Load(path);
  doc.Set(u"DirTo", u"DirTo", std::u16string(20000, u'x'));
  // A file size limit makes the write fail part way (EFBIG), as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int err = ErrnoOf([&] { doc.Save(path); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
}

// The file is read, the save is refused with EACCES, and the old file is all that stays.
void ExpectSaveRefusedKeepingTheFile(const TempFolder& folder, const std::string& path) {
  IniFile doc = IniFile::Load(path);
  EXPECT_EQ(doc.Get(u"S", u"K"), u"old");
  doc.Set(u"S", u"K", u"new");
  EXPECT_EQ(ErrnoOf([&] { doc.Save(path); }), EACCES);
  EXPECT_EQ(ReadFile(path), "[S]\nK=old\n");
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
}

// A shared install: the folder refuses new files, the settings file in it may be written.
TEST(IniFileFile, ReadOnlyFolderWithAWritableFileIsRewrittenInPlace) {
  SORVEL_WITHOUT_DAC_OVERRIDE();
  struct Case {
    const char* name;
    std::size_t value_size;
    rlim_t size_limit;  // RLIM_INFINITY: none
    bool saved;
  };
  const Case cases[] = {
      {"shorter", 1, RLIM_INFINITY, true},
      {"longer", 20000, RLIM_INFINITY, true},
      {"longer_than_the_size_limit", 20000, 4096, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "Sorvel.ini";
    const std::string old = "[S]\nK=" + std::string(100, 'o') + "\n[Other]\nk=v\n";
    WriteFile(path, old);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ::chmod(folder.path().c_str(), 0555);
    IniFile doc = IniFile::Load(path);
    doc.Set(u"S", u"K", std::u16string(c.value_size, u'n'));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    limit.rlim_cur = c.size_limit;
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int err = ErrnoOf([&] { doc.Save(path); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(err, c.saved ? 0 : EFBIG);
    EXPECT_EQ(ReadFile(path), c.saved ? doc.Serialize() : old);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
  }
}

TEST(IniFileFile, ReadOnlyFolderAndFileRefuseTheSaveAndKeepTheFile) {
  SORVEL_WITHOUT_DAC_OVERRIDE();
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[S]\nK=old\n");
  ::chmod(path.c_str(), 0444);
  ::chmod(folder.path().c_str(), 0555);
  ExpectSaveRefusedKeepingTheFile(folder, path);
}

TEST(IniFileFile, ReadOnlyFileIsReadButNotReplaced) {
  SORVEL_WITHOUT_DAC_OVERRIDE();
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[S]\nK=old\n");
  ::chmod(path.c_str(), 0444);
  ExpectSaveRefusedKeepingTheFile(folder, path);
}

TEST(IniFileFile, UnreadableFileIsAnError) {
  SORVEL_WITHOUT_DAC_OVERRIDE();
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[S]\nK=v\n");
  ::chmod(path.c_str(), 0000);
  EXPECT_EQ(ErrnoOf([&] { IniFile::Load(path); }), EACCES);
}

TEST(IniFileFile, FiftyMegabytesLoadAndSave) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  std::string bytes;
  bytes.reserve(52u << 20);
  for (int s = 0; bytes.size() < (25u << 20); ++s) {
    bytes += "[Junk" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 100; ++k) bytes += "Key" + std::to_string(k) + "=some value of a junk key\r\n";
  }
  bytes += "[DirTo]\r\n";
  for (int k = 0; bytes.size() < (50u << 20); ++k) bytes += "Other" + std::to_string(k) + "=x\r\n";
  bytes += "DirTo=/dest\r\n" + std::string(1u << 20, 'L') + "\r\n";
  WriteFile(path, bytes);
  IniFile doc = IniFile::Load(path);
  EXPECT_EQ(doc.Get(u"DirTo", u"DirTo"), u"/dest");
  EXPECT_EQ(doc.Get(u"Junk7", u"Key99"), u"some value of a junk key");
  for (int i = 1; i <= 256; ++i) doc.Remove(u"DirTo", u"DirTo" + DecimalText(i));
  doc.Set(u"DirTo", u"DirTo", u"/new");
  doc.Save(path);
  const std::string written = ReadFile(path);
  EXPECT_EQ(written.size(), bytes.size() - 1);  // "/dest" became "/new"
  EXPECT_EQ(IniFile::Parse(written).Get(u"DirTo", u"DirTo"), u"/new");
}

// A temporary name of the settings file made by a process that has ended by the time it is used.
std::string TempNameOfAnEndedProcess() {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string name = TempFileName("Sorvel.ini");
    std::_Exit(::write(fds[1], name.data(), name.size()) == static_cast<ssize_t>(name.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  char buffer[256] = {};
  const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
}

TEST(IniFileFile, SaveRemovesOnlyTheTemporaryFilesOfEndedProcesses) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[S]\nK=old\n");
  const std::string ended = TempNameOfAnEndedProcess();
  ASSERT_TRUE(IsLeftTempFile(ended, "Sorvel.ini")) << ended;
  struct Left {
    const char* name;
    std::string file;
    bool removed;
  };
  const Left left[] = {
      {"ended_process", ended, true},
      {"running_process", TempFileName("Sorvel.ini"), false},
      {"other_file", "." + ended.substr(ended.find('-')).insert(0, "Other.ini"), false},
      {"name_without_a_process", ".Sorvel.ini.123.0123456789abcdef.tmp", false},
  };
  for (const auto& l : left) WriteFile(folder / l.file, "partial");
  // A folder of a left name is no file of a save.
  const std::string folder_name = TempNameOfAnEndedProcess();
  std::filesystem::create_directory(folder / folder_name);
  IniFile doc = IniFile::Load(path);
  doc.Set(u"S", u"K", u"new");
  doc.Save(path);
  EXPECT_EQ(ReadFile(path), "[S]\nK=new\n");
  for (const auto& l : left) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(std::filesystem::exists(folder / l.file), !l.removed);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / folder_name));
}

}  // namespace
}  // namespace sorvel::platform
