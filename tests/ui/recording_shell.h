#pragma once

#include <QString>
#include <QStringList>

#include "platform/qt/shell.h"

namespace sorvel::test {

/// Records what would have been opened and where the folder dialog would start; BrowseFolder
/// gives a scripted answer.
class RecordingShell : public platform::Shell {
 public:
  void Open(const QString& path) override { opened << path; }
  QString BrowseFolder(QWidget*, const QString& start) override {
    ++browsed;
    browse_start = start;
    return browse_answer;
  }
  QStringList opened;  ///< paths, in the order they were opened
  QString browse_answer;
  QString browse_start;  ///< where the last dialog started
  int browsed = 0;
};

}  // namespace sorvel::test
