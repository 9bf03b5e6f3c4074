/*
 * Tries the Windows side of RecordFiles against the real system: where the logs lie, which folders
 * are accepted for them, how a log file is created, shared and locked, and how a run's folder is
 * held while copies are removed from it. The object comes from SystemRecordFiles, and files are
 * made in a temporary folder. Only the first test changes something outside that folder, an
 * environment variable of the process, and puts it back at its end.
 */
#include "records/record_files.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "copying/copy_stamp_win32.h"
#include "core/utf.h"
#include "support/temp_folder.h"

namespace sorvel::platform {
namespace {

namespace fs = std::filesystem;
using sorvel::testing::NamesIn;
using sorvel::testing::TempFolder;
using sorvel::testing::WriteFile;
using Names = std::vector<std::string>;

std::string Utf8(const fs::path& path) { return ToUtf8(path.u16string()); }

class RecordFilesWin32Test : public ::testing::Test {
 protected:
  RecordFiles& files_ = SystemRecordFiles();
  TempFolder tmp_;
};

// %LOCALAPPDATA% names the folder, as the system sets it or as a test points it elsewhere; a
// value that is not a whole path leaves the system's known folder.
TEST_F(RecordFilesWin32Test, TheLogsLieInTheUsersLocalApplicationData) {
  wchar_t local[MAX_PATH] = {};
  ASSERT_GT(::GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
  // Kept as a copy, both as the first row's value and to restore the variable after the loop.
  const std::wstring system_set = local;
  wchar_t* known_folder = nullptr;
  // KF_FLAG_DONT_VERIFY asks for the path without checking that the folder exists. The system
  // allocates the string, so it is copied into known before it is freed.
  ASSERT_EQ(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &known_folder), S_OK);
  const fs::path known = known_folder;
  ::CoTaskMemFree(known_folder);
  // A name outside ASCII shows that the path comes back as UTF-8 and not in the system's code
  // page.
  const fs::path own = tmp_.path() / L"状態";
  const struct {
    const char* name;
    // No value means the variable is removed, which is what a null pointer does in
    // SetEnvironmentVariableW; that differs from setting it to an empty text.
    std::optional<std::wstring> value;
    fs::path folder;
  } cases[] = {
      {"as_the_system_sets_it", system_set, system_set},
      {"pointed_elsewhere", own.wstring(), own},
      {"relative", L"state", known},
      {"unset", std::nullopt, known},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", c.value ? c.value->c_str() : nullptr);
    // An EXPECT and not an ASSERT: a failed row must not leave the test before the variable is
    // restored.
    EXPECT_EQ(files_.LogFolder(), Utf8(c.folder / "Sorvel" / "logs"));
  }
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", system_set.c_str());
}

TEST_F(RecordFilesWin32Test, AFolderMadeForTheLogsIsTheUsersOwnAndALinkIsRefused) {
  const fs::path logs = tmp_.path() / "Sorvel" / "logs";
  // Neither Sorvel nor logs exists yet, so the call has to make the parent as well.
  ASSERT_NO_THROW(files_.MakeOwnFolder(Utf8(logs)));
  EXPECT_TRUE(fs::is_directory(logs));
  EXPECT_NO_THROW(files_.CheckOwnFolder(Utf8(logs)));
  WriteFile(tmp_.path() / "file", "");
  // Something other than a folder under that name is refused with an exception, not taken as
  // usable.
  EXPECT_THROW(files_.CheckOwnFolder(Utf8(tmp_.path() / "file")), std::system_error);
  // A link in the folder's place could lead the logs anywhere.
  const fs::path linked = tmp_.path() / "linked";
  // Wine answers that it made the link and makes none.
  if (!::CreateSymbolicLinkW(linked.c_str(), logs.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      ::GetFileAttributesW(linked.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // Making links can need a right the user lacks. The checks above have already run, so only the
    // one for the link is passed over.
    GTEST_SKIP() << "this system makes no folder links";
  }
  EXPECT_THROW(files_.CheckOwnFolder(Utf8(linked)), std::system_error);
}

TEST_F(RecordFilesWin32Test, ALogIsCreatedOnceAppendedAndLockedByOneOpenFileAtATime) {
  const std::string path = Utf8(tmp_.path() / "run.jsonl");
  // Stays open to the end of the test, and with it the lock taken below.
  const std::unique_ptr<LogFile> writer = files_.CreateNew(path);
  ASSERT_TRUE(writer);
  // An existing name gives null and no exception, so a caller can go on to another name.
  EXPECT_EQ(files_.CreateNew(path), nullptr) << "the name is taken";
  writer->Append("{\"a\":1}\n");
  writer->Append("{\"b\":2}\n");
  ASSERT_TRUE(writer->TryLock());

  const std::unique_ptr<LogFile> reader = files_.OpenOwn(path, false);
  // Each line is 8 bytes, seven characters and the line feed, so two lines make 16 and the second
  // starts at offset 8.
  EXPECT_EQ(reader->Size(), 16u);
  // Asks for 100 bytes where 8 are left: a read past the end returns what there is.
  EXPECT_EQ(reader->ReadAt(8, 100), "{\"b\":2}\n");
  EXPECT_TRUE(reader->InUse());
  // The lock belongs to one open file, not to the process: a second open file is refused even
  // here, where both are in the same process.
  EXPECT_FALSE(files_.OpenOwn(path, true)->TryLock());
  // Appending from another open file lands at the end as well.
  files_.OpenOwn(path, true)->Append("{\"c\":3}\n");
  EXPECT_EQ(reader->ReadAt(0, 100), "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n");
}

TEST_F(RecordFilesWin32Test, RunFolderRemovesOnlyFromTheFolderItHolds) {
  const fs::path out = tmp_.path() / "Out";
  fs::create_directories(out / "made");
  WriteFile(out / "copy.txt", "copy");
  // Windows refuses to delete a file with this attribute, so RemoveFile has to get past it.
  ASSERT_TRUE(::SetFileAttributesW((out / "copy.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  bool missing = false;
  const std::unique_ptr<RunFolder> folder = files_.OpenFolder(out.u16string(), missing);
  ASSERT_TRUE(folder);
  // The id read through the held folder and the one looked up by path must agree, as an id is what
  // tells a folder from another of the same name.
  EXPECT_EQ(folder->Id(), files_.FolderIdOf(out.u16string()));

  // Held, the folder cannot be renamed away and another put in its place.
  EXPECT_FALSE(::MoveFileW(out.c_str(), (tmp_.path() / "Moved").c_str()));

  const std::optional<StampAt> stamp = folder->StampOf(u"copy.txt");
  ASSERT_TRUE(stamp.has_value());
  EXPECT_TRUE(stamp->regular);
  // The four bytes of "copy".
  EXPECT_EQ(stamp->stamp.size, 4u);
  // An absent name gives no stamp, while a folder gives one that is not regular, so a caller can
  // tell the two apart.
  EXPECT_FALSE(folder->StampOf(u"gone.txt").has_value());
  EXPECT_FALSE(folder->StampOf(u"made")->regular);

  folder->RemoveFile(u"copy.txt");  // read-only, as the copy of a read-only source is
  EXPECT_NO_THROW(folder->RemoveFile(u"copy.txt")) << "a name already gone is no failure";

  WriteFile(out / "made" / "kept.txt", "");
  // The file inside must survive: a folder is removed only when nothing is left in it.
  EXPECT_EQ(folder->RemoveEmptyFolder(u"made", std::nullopt), RunFolder::FolderRemoval::kNotEmpty);
  fs::remove(out / "made" / "kept.txt");
  // The folder is empty by now, so the id that does not match is the only reason to refuse.
  // Passing nullopt, as the next call does, asks for no such check.
  EXPECT_EQ(folder->RemoveEmptyFolder(u"made", FolderId{1, 2}), RunFolder::FolderRemoval::kNotTheSame);
  EXPECT_EQ(folder->RemoveEmptyFolder(u"made", std::nullopt), RunFolder::FolderRemoval::kRemoved);
  // A second removal reports that the folder is gone instead of failing.
  EXPECT_EQ(folder->RemoveEmptyFolder(u"made", std::nullopt), RunFolder::FolderRemoval::kGone);
  EXPECT_EQ(NamesIn(out), Names{});

  EXPECT_FALSE(files_.OpenFolder((tmp_.path() / "none").u16string(), missing));
  // Together with the null pointer this tells a folder that does not exist from one that could not
  // be opened.
  EXPECT_TRUE(missing);
}

TEST_F(RecordFilesWin32Test, WholePathsAreToldByTheSystemsRule) {
  const struct {
    const char16_t* path;
    bool absolute;
  } cases[] = {{u"C:\\Out", true}, {u"C:/Out", true}, {u"\\\\server\\share\\Out", true},
               {u"Out", false},    {u"C:Out", false}, {u"\\Out", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(files_.IsAbsolute(c.path), c.absolute);
  }
}

}  // namespace
}  // namespace sorvel::platform
