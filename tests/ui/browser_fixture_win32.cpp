#include "browser_fixture.h"

#include <windows.h>

#include <QDir>

namespace sorvel::test {
namespace {

// Wine looks a new name up against every name of its folder unless it is given as its Unix path
// (\\?\unix\...): a folder of 20,000 files then takes seconds to make, not minutes. Empty when
// this is not wine.
std::wstring WineUnixPath(const QString& folder) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return {};
  char* path = unix_name(QDir::toNativeSeparators(folder).toStdWString().c_str());
  if (path == nullptr) return {};
  const QString unix_path = QString::fromUtf8(path);
  HeapFree(GetProcessHeap(), 0, path);
  return QStringLiteral("\\\\?\\unix").append(QDir::toNativeSeparators(unix_path)).toStdWString();
}

}  // namespace

// Windows keeps no mode bits: a folder is closed by its access list, which these tests leave be.
void RunWithoutDacOverride(int, char**) {}

void Hide(const QString& path) {
  const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN)) {
    qFatal("cannot hide %s", qPrintable(path));
  }
}

NewFileAttributes NewFileAttributeLines() {
  return {QStringLiteral(" Archive   "), QStringLiteral(" ReadOnly  Archive   ")};
}

void MakeEmptyFiles(const QString& folder, const QStringList& names) {
  std::wstring base = WineUnixPath(folder);
  if (base.empty()) base = QDir::toNativeSeparators(folder).toStdWString();
  for (const QString& name : names) {
    const std::wstring path = base + L'\\' + name.toStdWString();
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) qFatal("cannot create %s in %s", qPrintable(name), qPrintable(folder));
    CloseHandle(file);
  }
}

// Explorer's order (CompareStringEx, measured under wine 8) puts the half-width spelling first.
QStringList KanaOfBothWidths() { return {QStringLiteral("ｱｲｳ"), QStringLiteral("アイウ")}; }

bool PermissionBitsCount(const QString&) { return false; }

}  // namespace sorvel::test
