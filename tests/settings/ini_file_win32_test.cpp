/*
 * Checks the INI document on Windows, where lines that are not UTF-8 are read and written in the
 * ANSI code page, which these tests expect to be 932. The encoding tests build their expected
 * bytes by converting UTF-8 literals, then compare them with the output of Serialize or Save. The
 * remaining tests save over real files and look at attributes, at refused saves, and at which
 * temporary files remain in the folder afterwards.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "core/utf.h"
#include "ini_test_support.h"
#include "support/temp_folder.h"
#include "system/files.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

using sorvel::testing::NamesIn;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::WriteFile;

// Converts in two calls: the first, without a buffer, gives the size, the second fills a string of
// that size. The length is passed explicitly, so no terminating NUL is counted or written.
std::string Utf8ToCp932(const std::string& utf8) {
  const std::wstring wide = Wide(FromUtf8(utf8));
  const int size = ::WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// For a missing file this gives INVALID_FILE_ATTRIBUTES, which has every bit set, so a check that
// a bit is clear fails for a missing file as well.
DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(LongPathOfUtf8(path).c_str()); }

TEST(IniFileAnsi, TheTestsRunUnderTheJapaneseAnsiCodePage) {
  ASSERT_EQ(::GetACP(), 932u) << "run wine with LC_ALL=ja_JP.UTF-8 (ctest sets it)";
}

TEST(IniFileAnsi, Cp932FileIsReadAndItsUnchangedLinesKeptByteForByte) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  const std::string utf8 = "[Sorvel]\r\nPath=C:\\写真\\ソルベル\r\n[AddHead]\r\nAddHead=ｶﾅ表\r\n; コメント\r\n";
  const std::string cp932 = Utf8ToCp932(utf8);
  // If these bytes happened to be valid UTF-8, the file would be read as UTF-8 and the test would
  // say nothing about the code page.
  ASSERT_FALSE(IsValidUtf8(cp932));
  WriteFile(path, cp932);
  IniFile doc = IniFile::Load(path);
  EXPECT_EQ(doc.Get(u"Sorvel", u"Path"), u"C:\\写真\\ソルベル");
  EXPECT_EQ(doc.Get(u"AddHead", u"AddHead"), u"ｶﾅ表");
  // Saving before any edit shows that the decoded text is not what gets written: the original
  // bytes are.
  doc.Save(path);
  EXPECT_EQ(ReadFile(path), cp932);
  // A changed and a new line are written in the ANSI code page too, as the profile functions do.
  doc.Set(u"AddHead", u"AddHead", u"新");
  doc.Set(u"DirTo", u"DirTo", u"D:\\出力");
  doc.Save(path);
  EXPECT_EQ(ReadFile(path), Utf8ToCp932("[Sorvel]\r\nPath=C:\\写真\\ソルベル\r\n[AddHead]\r\nAddHead=新\r\n; コメント\r\n"
                                         "[DirTo]\r\nDirTo=D:\\出力\r\n"));
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
}

TEST(IniFileAnsi, BytesThatAreNoCharacterBecomeReplacementCharactersAndStayInTheFile) {
  // 0x81 begins a double-byte character: at a line's end, or before a byte no character ends in,
  // it is cut.
  const std::string bytes = "[S]\r\nK=a\x81\r\nL=\x81\x7F\r\nM=" + Utf8ToCp932("写") + "\x81";
  const IniFile doc = IniFile::Parse(bytes);
  // The cut lead byte turns into one U+FFFD and swallows nothing: in L the 0x7F after it is kept
  // as a character of its own.
  EXPECT_EQ(doc.Get(u"S", u"K"), u"a\uFFFD");
  EXPECT_EQ(doc.Get(u"S", u"L"), u"\uFFFD\x7F");
  EXPECT_EQ(doc.Get(u"S", u"M"), u"写\uFFFD");
  EXPECT_EQ(doc.Serialize(), bytes);
}

// The encoding is chosen for a line as a whole: one emoji makes `写真` beside it UTF-8 too. Windows
// would by default turn `é` into a plain `e` for this code page, and the value would read back
// changed, so such a line also has to go out as UTF-8.
TEST(IniFileAnsi, ALineTheAnsiCodePageCannotHoldIsWrittenAsUtf8) {
  const struct {
    const char* name;
    std::u16string value;
    std::string line;
  } cases[] = {
      {"code page 932", u"写真", "K=" + Utf8ToCp932("写真")},
      {"outside it", u"写真\U0001F600", "K=写真\U0001F600"},
      {"no best fit: \"\u00E9\" is not \"e\"", u"caf\u00E9", "K=caf\u00E9"},
      {"ASCII", u"plain", "K=plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile doc = IniFile::Parse("[S]\r\n");
    doc.Set(u"S", u"K", c.value);
    EXPECT_EQ(doc.Serialize(), "[S]\r\n" + c.line + "\r\n");
    EXPECT_EQ(IniFile::Parse(doc.Serialize()).Get(u"S", u"K"), c.value);
  }
  IniFile marked = IniFile::Parse("\xEF\xBB\xBF[S]\r\n");
  marked.Set(u"S", u"K", u"写真");
  EXPECT_EQ(marked.Serialize(), "\xEF\xBB\xBF[S]\r\nK=写真\r\n") << "a byte-order mark keeps the file UTF-8";
}

TEST(IniFileAnsi, SaveKeepsTheFilesAttributesAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[S]\r\nK=old\r\n");
  // Both attributes differ from what a newly made file is sure to have, so Save must carry them
  // over from the file it replaces.
  ASSERT_TRUE(::SetFileAttributesW(LongPathOfUtf8(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  IniFile doc = IniFile::Load(path);
  doc.Set(u"S", u"K", u"new");
  doc.Save(path);
  EXPECT_EQ(ReadFile(path), "[S]\r\nK=new\r\n");
  EXPECT_EQ(Attributes(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});

  const std::string fresh = folder / "New.ini";
  // No file stands at this path, so there are no attributes to take over.
  doc.Save(fresh);
  EXPECT_EQ(Attributes(fresh) & FILE_ATTRIBUTE_HIDDEN, 0u) << "the temporary file's hidden mark is not kept";
}

TEST(IniFileAnsi, AReadOnlyOrHeldFileRefusesTheSaveAndStaysAsItWas) {
  const struct {
    const char* name;
    bool read_only;
    // FILE_SHARE_READ lets Load open the file beside this handle but denies opening it for writing
    // or deleting, which is what makes Save fail.
    DWORD share;  // of another program's handle; 0 for none open
    std::errc error;
  } cases[] = {
      {"read-only attribute", true, 0, std::errc::permission_denied},
      {"held without sharing writes", false, FILE_SHARE_READ, std::errc::device_or_resource_busy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "Sorvel.ini";
    WriteFile(path, "[S]\r\nK=old\r\n");
    if (c.read_only) {
      ASSERT_TRUE(::SetFileAttributesW(LongPathOfUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    // Declared outside the `if` so that the handle stays open until after the Save.
    Handle held;
    if (c.share != 0) {
      held.Reset(::CreateFileW(LongPathOfUtf8(path).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(held.Valid());
    }
    IniFile doc = IniFile::Load(path);
    EXPECT_EQ(doc.Get(u"S", u"K"), u"old");
    doc.Set(u"S", u"K", u"new");
    EXPECT_EQ(ErrorOf([&] { doc.Save(path); }), c.error);
    held.Reset();
    EXPECT_EQ(ReadFile(path), "[S]\r\nK=old\r\n");
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
  }
}

// A temporary name of the settings file owned by a process that has ended.
std::string TempNameOfAnEndedProcess() {
  // CreateProcessW may write into the command line, so it needs a modifiable buffer and not a
  // literal.
  std::wstring command = L"cmd.exe /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &child));
  ::WaitForSingleObject(child.hProcess, INFINITE);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  // The owner fields of this process's name, with the child's pid in place of this one's.
  const std::string mine = TempFileName("Sorvel.ini");
  // The pid is the field after the second dash. In a name shaped `a-b-123-c` it starts at 4 and
  // ends at 7, so the result is `a-b-`, the child's pid, then `-c`.
  const std::size_t pid_at = mine.find('-', mine.find('-') + 1) + 1;
  const std::size_t pid_end = mine.find('-', pid_at);
  return mine.substr(0, pid_at) + std::to_string(child.dwProcessId) + mine.substr(pid_end);
}

TEST(IniFileAnsi, SaveRemovesOnlyTheTemporaryFilesOfEndedProcesses) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  WriteFile(path, "[S]\r\nK=old\r\n");
  const std::string ended = TempNameOfAnEndedProcess();
  // Makes sure the built name is recognised as a leftover; otherwise a wrongly shaped name would
  // look like a Save that fails to clean up.
  ASSERT_TRUE(IsLeftTempFile(ended, "Sorvel.ini")) << ended;
  // The third name keeps the ended process's fields and changes just the file name before the
  // first dash, so it must survive on account of the name alone. The second carries this test's
  // own pid, which is still running.
  const struct {
    const char* name;
    std::string file;
    bool removed;
  } left[] = {
      {"ended process", ended, true},
      {"running process", TempFileName("Sorvel.ini"), false},
      {"another file's", "." + ended.substr(ended.find('-')).insert(0, "Other.ini"), false},
  };
  for (const auto& l : left) WriteFile(folder / l.file, "partial");
  IniFile doc = IniFile::Load(path);
  doc.Set(u"S", u"K", u"new");
  doc.Save(path);
  EXPECT_EQ(ReadFile(path), "[S]\r\nK=new\r\n");
  for (const auto& l : left) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(std::filesystem::exists(folder / l.file), !l.removed);
  }
}

}  // namespace
}  // namespace sorvel::platform
