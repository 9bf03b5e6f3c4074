/*
 * Checks how the Windows side judges files: by the owner written into a temporary file's name, and
 * by attributes on disk. The first test edits one real name field by field and asks IsLeftTempFile
 * whether its maker is gone. The second builds a small folder with one file for each kind and
 * compares the answers of ExamineFile, including the error it reports and names outside ASCII.
 */
#include "system/files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// The name with one of its dash-separated owner fields (1 pid, 2 creation time) replaced.
std::string WithField(const std::string& name, int field, const std::string& value) {
  // With ".sorvel-ab-12-99-x.tmp" and field 1, begin moves from "ab" to "12", and the text up to
  // the next dash is exchanged. A field without a dash after it makes the last substr throw.
  std::size_t begin = name.find('-') + 1;
  for (int i = 0; i < field; ++i) begin = name.find('-', begin) + 1;
  return name.substr(0, begin) + value + name.substr(name.find('-', begin));
}

// A pid that ran on this machine and has ended.
DWORD EndedPid() {
  // CreateProcessW may write into its command line, so it gets a modifiable buffer and not a
  // literal.
  std::wstring command = L"cmd.exe /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // ADD_FAILURE records the failure but does not stop the test, so the caller goes on with pid 0.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &child)) {
    ADD_FAILURE() << "cmd.exe did not start: " << ::GetLastError();
    return 0;
  }
  ::WaitForSingleObject(child.hProcess, INFINITE);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  // With its handles closed, the ended process no longer holds on to its pid.
  return child.dwProcessId;
}

TEST(TempFileNameTest, TellsTemporaryFilesLeftByEndedProcessesFromLiveOnes) {
  const std::string mine = TempFileName("sorvel");
  ASSERT_TRUE(mine.starts_with(".sorvel-") && mine.ends_with(".tmp")) << mine;
  EXPECT_NE(mine, TempFileName("sorvel")) << "every name is fresh";
  std::string other_machine = mine;
  const std::size_t machine = std::string(".sorvel-").size();
  // The machine's part comes first after the stem; changing its first digit is enough to make it
  // foreign.
  other_machine[machine] = other_machine[machine] == '0' ? '1' : '0';
  const struct {
    const char* name;
    std::string file;
    bool left;
  } cases[] = {
      {"this process", mine, false},
      {"an ended process", WithField(mine, 1, std::to_string(EndedPid())), true},
      {"this pid with another start: reused, or from an earlier boot", WithField(mine, 2, "1"), true},
      {"another machine", other_machine, false},
      {"another stem", TempFileName("Sorvel.ini"), false},
      {"a POSIX name", ".sorvel-0123456789abcdef-4026531836-12-345-0123456789abcdef.tmp", false},
      {"a user's file", "sorvel-notes.tmp", false},
  };
  // A pid counts only together with its creation time: the same pid with the time 1 names a
  // process that is gone. On another machine neither can be checked, so that file is kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsLeftTempFile(c.file, "sorvel"), c.left) << c.file;
  }
}

TEST(ExamineFileTest, HiddenByItsAttributeNotByItsName) {
  TempFolder folder;
  WriteFile(folder / "a.txt", "a");
  WriteFile(folder / ".profile", "b");
  WriteFile(folder / "hidden.txt", "c");
  WriteFile(folder / "system.txt", "d");
  std::filesystem::create_directory(folder / "sub");
  // SetFileAttributesW replaces the whole set of attributes, so each file carries just the one
  // under test.
  ASSERT_TRUE(::SetFileAttributesW((folder / "hidden.txt").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesW((folder / "system.txt").wstring().c_str(), FILE_ATTRIBUTE_SYSTEM));
  const struct {
    const char* name;
    FileKind kind;
  } cases[] = {
      {"a.txt", FileKind::kNormal},
      {".profile", FileKind::kNormal},
      {"hidden.txt", FileKind::kHidden},
      {"system.txt", FileKind::kNormal},
      {"sub", FileKind::kNotRegular},
      {"missing.txt", FileKind::kMissing},
  };
  // A leading dot and the system attribute alone both leave a file normal; only the hidden
  // attribute hides it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExamineFile(testing::Utf8(folder / c.name)), c.kind);
  }
  int error = 0;
  EXPECT_EQ(ExamineFile(testing::Utf8(folder / "missing.txt"), &error), FileKind::kMissing);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  // Asked before and after the file is made, so the second answer must come from the file itself.
  EXPECT_EQ(ExamineFile(testing::Utf8(folder / "写真.jpg")), FileKind::kMissing);
  WriteFile(folder / "写真.jpg", "e");
  EXPECT_EQ(ExamineFile(testing::Utf8(folder / "写真.jpg")), FileKind::kNormal) << "UTF-8 names reach the wide calls";
}

}  // namespace
}  // namespace sorvel::platform
