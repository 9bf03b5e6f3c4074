#pragma once

#include <QListView>
#include <QString>
#include <QStringList>

namespace sorvel::ui {

/// The file list: the current folder's files that match the pattern, hidden and special files
/// included, in natural name order, with extended multiple selection.
class FileList : public QListView {
  Q_OBJECT

 public:
  explicit FileList(QWidget* parent = nullptr);

  QString folder() const;
  /// Lists `folder` (reloads). Throws std::system_error when it cannot be read.
  void setFolder(const QString& folder);
  QString pattern() const;
  /// Sets the pattern ("*" and "?", several separated by ";") and reloads.
  void setPattern(const QString& pattern);
  /// Reads the folder again.
  void Refresh();

  int count() const;
  QString name(int row) const;
  bool isSelected(int row) const;
  /// Names of the selected items, in list order.
  QStringList selectedNames() const;
  /// Number of selected items and the length of the longest selected name (UTF-16 units).
  std::pair<int, int> SelectionCounts() const;
  /// Name of the current item, or empty.
  QString currentName() const;
  /// Selects exactly the items whose names are in `names`.
  void SelectNames(const QStringList& names);

 signals:
  /// Every change of the selection (the list's Click).
  void selectionChangedByAnyone();
  /// A double-click on an item.
  void itemDoubleClicked();
  /// A key press, before the list itself handles the key.
  void keyDown(int key, Qt::KeyboardModifiers modifiers);
  /// A mouse press over the list, position in the list's pixels.
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);
  /// A mouse button released over the list.
  void mouseUp();
  /// Files or folders dropped from a file manager, as local paths.
  void filesDropped(const QStringList& paths);

 private:
  QString folder_;
  QString pattern_ = QStringLiteral("*.*");
};

}  // namespace sorvel::ui
