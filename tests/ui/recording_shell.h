#pragma once

#include <QString>
#include <QStringList>

#include "platform/qt/shell.h"

namespace sorvel::test {

/// Records what would have been opened; BrowseFolder gives a scripted answer.
class RecordingShell : public platform::Shell {
 public:
  void Open(const QString& path) override { opened << path; }
  QString BrowseFolder(QWidget*) override {
    ++browsed;
    return browse_answer;
  }
  QStringList opened;  ///< paths, in the order they were opened
  QString browse_answer;
  int browsed = 0;
};

}  // namespace sorvel::test
