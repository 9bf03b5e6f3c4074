#pragma once

#include <QString>
#include <QStringList>

#include "desktop/shell.h"

namespace sorvel::test {

/// Records what would have been opened and where the folder dialog would start; Open and
/// BrowseFolder give scripted answers.
class RecordingShell : public platform::Shell {
 public:
  bool Open(const QString& path) override {
    opened << path;
    return open_succeeds;
  }
  QString BrowseFolder(QWidget*, const QString& start) override {
    ++browsed;
    browse_start = start;
    return browse_answer;
  }
  QStringList opened;  ///< paths, in the order they were opened
  bool open_succeeds = true;  ///< false: as on a desktop that has no program to open them
  QString browse_answer;
  QString browse_start;  ///< where the last dialog started
  int browsed = 0;
};

}  // namespace sorvel::test
