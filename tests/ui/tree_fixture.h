#pragma once

// A source tree for the tests of the options that walk the folders below.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/browser_fixture.h"
#include "ui/window_fixture.h"

namespace sorvel::ui::test {


inline QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  names.sort();
  return names;
}

inline void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A tree with the same name in its folders, a hidden folder and a link to a folder.
class TreeFixture {
  QTemporaryDir dir_;  // first: the folders below lie in it

 public:
  TreeFixture() : src(dir_.filePath(QStringLiteral("src"))), dst(dir_.filePath(QStringLiteral("dst"))) {
    QDir().mkpath(dst);
    for (const char* name : {"a.jpg", "2003/a.jpg", "2003/summer/a.jpg", ".hidden/a.jpg", "note.txt"}) {
      Write(src + u'/' + QLatin1String(name), QByteArray("bytes of ") + name);
    }
    sorvel::test::Hide(src + QStringLiteral("/.hidden"));
    QFile::link(src + QStringLiteral("/2003"), src + QStringLiteral("/link"));
  }

  /// The settings of a start in the tree, with "-" between folders and "_" after them.
  QString Ini(const QString& options = {}) const {
    return QStringLiteral("[Sorvel]\nPath=%1\n[DirTo]\nDirTo=%2\n[DirectlySeparater]\nDirectlySeparater=-\n"
                          "[AddFoot]\nAddFoot=_\n%3")
        .arg(src, dst, options);
  }

  /// Lists the pictures only, and leaves out the components of the source folder itself.
  void Narrow(WindowFixture& f) const {
    f.Find<QComboBox>(QStringLiteral("cmb_File_01"))->setEditText(QStringLiteral("*.jpg"));
    f.Find<QLineEdit>(QStringLiteral("txt_DirName_Head"))->setText(QString::number(src.split(u'/').size()));
  }

  const QString src;
  const QString dst;
};

}  // namespace sorvel::ui::test
