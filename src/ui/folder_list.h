#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

namespace sorvel::ui {

/// The folder list: the chain of folders from the root to the current folder, then its subfolders.
class FolderList : public QListWidget {
  Q_OBJECT

 public:
  explicit FolderList(QWidget* parent = nullptr);

  /// The current folder; a root ends in "/", other folders do not.
  QString path() const;
  /// Makes `path` current and emits pathChanged. Throws std::system_error when it cannot be read.
  void setPath(const QString& path);

 signals:
  /// The current folder changed (a double-click or setPath).
  void pathChanged();
  /// Files or folders dropped from a file manager, as local paths.
  void filesDropped(const QStringList& paths);

 private:
  QString path_;
};

}  // namespace sorvel::ui
