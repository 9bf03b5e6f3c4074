#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "system/win32.h"

namespace sorvel::platform {
namespace {

std::u16string Long(std::u16string_view path) { return FromWide(LongPath(path)); }

std::u16string WorkingFolder() {
  // On success the call returns the length without the closing null, so resize cuts the buffer to
  // the text.
  std::wstring folder(MAX_PATH * 4, L'\0');
  folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return FromWide(folder);
}

TEST(LongPath, AbsoluteSharedRelativeAndDriveRelativePaths) {
  const struct {
    const char* name;
    std::u16string path;
    std::u16string long_form;
  } cases[] = {
      {"drive path", u"C:\\Data\\a.jpg", u"\\\\?\\C:\\Data\\a.jpg"},
      {"forward slashes", u"C:/Data/a.jpg", u"\\\\?\\C:\\Data\\a.jpg"},
      {"dots taken out", u"C:\\Data\\.\\x\\..\\a.jpg", u"\\\\?\\C:\\Data\\a.jpg"},
      {"no climbing above the root", u"C:\\..\\..\\a", u"\\\\?\\C:\\a"},
      {"drive root", u"C:\\", u"\\\\?\\C:\\"},
      {"share", u"\\\\server\\share\\a\\b", u"\\\\?\\UNC\\server\\share\\a\\b"},
      {"already long", u"\\\\?\\C:\\a. ", u"\\\\?\\C:\\a. "},
      {"trailing dot and space kept", u"C:\\a.\\b ", u"\\\\?\\C:\\a.\\b "},
      {"Japanese", u"C:\\写真\\夏.jpg", u"\\\\?\\C:\\写真\\夏.jpg"},
  };
  // Windows takes a prefixed path literally, so slashes and dots must be resolved before the
  // prefix goes on: "x\.." cancels out, and ".." at the root is dropped. For the same reason a
  // trailing dot or space survives, and a path that already has the prefix stays as it is.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Long(c.path), c.long_form);
  }
  const std::u16string here = WorkingFolder();
  EXPECT_EQ(Long(u"a\\b"), Long(here + u"\\a\\b")) << "relative to the working folder";
  // The first two characters are the drive, as in "C:", so the working folder must be on a
  // lettered drive.
  EXPECT_EQ(Long(here.substr(0, 2)), Long(here)) << "a bare drive is its working folder";
  EXPECT_EQ(Long(here.substr(0, 2) + u"a"), Long(here + u"\\a"));
  // The length 6 keeps the null inside the string; a path cut there would name another file,
  // "C:\a".
  EXPECT_THROW(LongPath(std::u16string(u"C:\\a\0b", 6)), std::system_error);
}

TEST(Win32Error, CodesMeetTheirConditionsAndTheirOwnTexts) {
  const struct {
    DWORD code;
    std::errc condition;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
      {ERROR_ACCESS_DENIED, std::errc::permission_denied},
      {ERROR_SHARING_VIOLATION, std::errc::device_or_resource_busy},
      {ERROR_FILE_EXISTS, std::errc::file_exists},
      {ERROR_DISK_FULL, std::errc::no_space_on_device},
      {kErrorIsFolder, std::errc::is_a_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The comparison goes through the error's category, so the code matches a portable condition
    // while its value stays the Windows number.
    EXPECT_EQ(Win32Error(c.code), c.condition);
    EXPECT_EQ(Win32Error(c.code).value(), static_cast<int>(c.code)) << "the number reported is the system's";
    EXPECT_FALSE(Win32Error(c.code).message().empty());
  }
  try {
    // FAIL is reached only if the call returns instead of throwing.
    FailOnWin32(ERROR_ACCESS_DENIED, msg::kCannotOpen, "C:\\a");
    FAIL();
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("C:\\a"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace sorvel::platform
