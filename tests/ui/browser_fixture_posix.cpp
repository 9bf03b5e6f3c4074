/*
 * Supplies the POSIX side of the test helpers: restarting a root process without its power to
 * bypass permission bits, creating files, and telling whether those bits take effect.
 */
#include <unistd.h>

#include <QFile>
#include <vector>

#include "browser_fixture.h"

namespace sorvel::test {

void RunWithoutDacOverride(int argc, char** argv) {
  // The variable survives execv, so the restarted process, still root, returns here instead of
  // restarting forever.
  if (geteuid() != 0 || qEnvironmentVariableIsSet("SORVEL_NO_DAC")) return;
  if (access("/usr/bin/setpriv", X_OK) != 0) return;
  char self[4096] = {};
  // readlink writes no terminating zero; the spare byte of the zeroed buffer supplies it.
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return;
  qputenv("SORVEL_NO_DAC", "1");
  std::vector<char*> args = {const_cast<char*>("/usr/bin/setpriv"),
                             const_cast<char*>("--bounding-set=-dac_override,-dac_read_search"),
                             const_cast<char*>("--inh-caps=-all"), self};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  // Returns only on failure, and the caller then goes on with its privileges unchanged.
  execv(args[0], args.data());
}

void Hide(const QString&) {}

NewFileAttributes NewFileAttributeLines() {
  return {QStringLiteral(" Normal   "), QStringLiteral(" ReadOnly   ")};
}

void MakeEmptyFiles(const QString& folder, const QStringList& names) {
  for (const QString& name : names) {
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(file.fileName()));
  }
}

// Glibc's collation for Japanese puts the full-width spelling first.
QStringList KanaOfBothWidths() { return {QStringLiteral("アイウ"), QStringLiteral("ｱｲｳ")}; }

bool PermissionBitsCount(const QString& closed_folder) {
  // A folder that can still be read means the bits are bypassed.
  return access(QFile::encodeName(closed_folder).constData(), R_OK) != 0;
}

}  // namespace sorvel::test
