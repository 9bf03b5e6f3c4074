/*
 * Loads or parses settings, changes values with Set and checks the exact bytes that Serialize and
 * Save give back. The encoding tests work in memory, on text in code page 932 and on bytes that
 * fit no encoding. The file tests save under permissions, links and size limits, and check that a
 * failed save leaves the old file whole and no temporary file beside it. The last one checks which
 * leftover temporary files a save clears away.
 */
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
#include "ini_test_support.h"
#include "support/temp_folder.h"
#include "support/temp_folder_posix.h"
#include "system/posix.h"

namespace sorvel::platform {
namespace {

using sorvel::testing::NamesIn;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::WriteFile;

// Gives 0 when f throws nothing. Exceptions of other types pass through and fail the test.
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
  // iconv moves the pointers and counts down the room left, so what was written is the buffer size
  // minus o_left. The three UTF-8 bytes of 新 get a buffer of 14; two are written, 12 are left, and
  // the result is cut to 2.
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

TEST(IniFileEncoding, Cp932FileFromWindowsIsReadAndWrittenBackAsItWas) {
  const std::string utf8 =
      "[Sorvel]\r\nPath=C:\\写真\\ソルベル\r\n[AddHead]\r\nAddHead=ｶﾅ表\r\n; コメント\r\n";
  const std::string cp932 = Utf8ToCp932(utf8);
  // Were these bytes valid UTF-8 as well, the test would not show that the other encoding is
  // recognised.
  ASSERT_FALSE(IsValidUtf8(cp932));
  IniFile doc = IniFile::Parse(cp932);
  EXPECT_EQ(doc.Get(u"Sorvel", u"Path"), u"C:\\写真\\ソルベル");
  EXPECT_EQ(doc.Get(u"AddHead", u"AddHead"), u"ｶﾅ表");
  EXPECT_EQ(doc.Serialize(), cp932);
  // Setting a value as it reads changes nothing; a new value makes that one line UTF-8.
  doc.Set(u"Sorvel", u"Path", u"C:\\写真\\ソルベル");
  EXPECT_EQ(doc.Serialize(), cp932);
  doc.Set(u"AddHead", u"AddHead", u"新");
  // The expected text is put together from pieces because the file now mixes encodings: the
  // changed line is UTF-8 and its neighbours keep their old bytes.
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
  // The replacement characters appear only in the values read; the original bytes are kept and
  // written back.
  EXPECT_EQ(doc.Serialize(), bytes);
}

TEST(IniFileFile, SaveWritesOnceAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[Keep]\r\nk=v\r\n");
  ::chmod(path.c_str(), 0640);
  IniFile doc = IniFile::Load(path);
  doc.Set(u"Sorvel", u"Path", u"/写真");
  doc.Save(path);
  // The added section takes the CRLF line ends that the file already uses.
  EXPECT_EQ(ReadFile(path), "[Keep]\r\nk=v\r\n[Sorvel]\r\nPath=/写真\r\n");
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits. A save that puts a new file in the old one's place has to
  // carry the mode over, or 0640 would be lost.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(IniFileFile, SaveThroughALinkKeepsTheLink) {
  TempFolder folder;
  const std::string real = folder / "real.ini";
  const std::string link = folder / "Sorvel.ini";
  WriteFile(real, "[S]\nK=1\n");
  // The link's target is relative and is resolved from the link's own folder, not from the working
  // folder.
  std::filesystem::create_symlink("real.ini", link);
  IniFile doc = IniFile::Load(link);
  doc.Set(u"S", u"K", u"2");
  doc.Save(link);
  // Renaming a new file onto the link's name would replace the link itself and leave real.ini with
  // its old value.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), "[S]\nK=2\n");
}

TEST(IniFileFile, AFailedWriteKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  const std::string old = "[Sorvel]\nPath=/old\n";
  WriteFile(path, old);
  IniFile doc = IniFile::Load(path);
  // 20000 characters are far more than the limit of 4096 bytes set below, so the write starts and
  // then fails.
  doc.Set(u"DirTo", u"DirTo", std::u16string(20000, u'x'));
  // A file size limit makes the write fail part way (EFBIG), as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The exception is turned into a number here, so the limit and the signal handler are put back
  // before any check can end the test.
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
  // A process with the DAC override capability passes file permission checks, and the modes set
  // below would then refuse nothing.
  SORVEL_WITHOUT_DAC_OVERRIDE();
  struct Case {
    const char* name;
    // Measured against the old value of 100 characters. With a size of 1 the file shrinks from 119
    // bytes to 20, so a rewrite in place that did not cut the file would leave 99 old bytes at its
    // end.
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
    // When the limit stops the longer text, the old bytes must all be there, although no second
    // file could be made in this folder.
    EXPECT_EQ(ReadFile(path), c.saved ? doc.Serialize() : old);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The same inode shows that the file was written in place and not replaced by a new one.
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

// The folder is writable, so a rename over the file would succeed. The save has to respect the
// file's own mode.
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
  // Taken for an empty file instead, it could later be saved without the settings it holds.
  EXPECT_EQ(ErrnoOf([&] { IniFile::Load(path); }), EACCES);
}

// A temporary name of the settings file made by a process that has ended by the time it is used.
std::string TempNameOfAnEndedProcess() {
  // The name has to be made inside a child process, so that it belongs to that process; the pipe
  // brings it back to the test.
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string name = TempFileName("Sorvel.ini");
    // _Exit leaves without running exit handlers or flushing streams copied from the parent, so
    // the child repeats none of the test program's closing work.
    std::_Exit(::write(fds[1], name.data(), name.size()) == static_cast<ssize_t>(name.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  char buffer[256] = {};
  // The parent has closed its writing end, so if the child wrote nothing this returns 0 instead of
  // waiting for ever.
  const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  // A failed read gives -1, which becomes an empty name. The child has been waited for by now;
  // until then its process number would still be taken.
  return std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
}

TEST(IniFileFile, SaveRemovesOnlyTheTemporaryFilesOfEndedProcesses) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[S]\nK=old\n");
  const std::string ended = TempNameOfAnEndedProcess();
  // Makes sure the name counts as a leftover at all, since otherwise the save would have nothing
  // to remove.
  ASSERT_TRUE(IsLeftTempFile(ended, "Sorvel.ini")) << ended;
  struct Left {
    const char* name;
    std::string file;
    bool removed;
  };
  // Only the first is removed. In the third row insert runs before the "+", giving ".Other.ini"
  // followed by the ended name from its first "-": the process has ended, but the file belongs to
  // another base name.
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
