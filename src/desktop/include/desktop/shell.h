#pragma once

#include <QString>

class QWidget;

namespace sorvel::platform {

/// The desktop's opener and folder browser. Tests put a recording shell in its place.
class Shell {
 public:
  virtual ~Shell() = default;
  /// Opens a file or folder with the program the desktop associates with it; false when no
  /// program could be started for it.
  virtual bool Open(const QString& path);
  /// The folder the user picks (folders only), or empty when cancelled. The dialog opens at
  /// `start` (empty: the desktop's choice). Never shows a message.
  virtual QString BrowseFolder(QWidget* owner, const QString& start);
};

}  // namespace sorvel::platform
