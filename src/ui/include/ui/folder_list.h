#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>

namespace sorvel::platform {
class Browsing;
}

namespace sorvel::ui {

/// The folder list: the chain of folders from the root to the current folder, then its subfolders.
class FolderList : public QListWidget {
  Q_OBJECT

 public:
  explicit FolderList(const platform::Browsing& browsing, QWidget* parent = nullptr);

  /// The current folder; a root ends in "/", other folders do not.
  QString path() const;
  /// Makes `path` current and emits pathChanged. Throws std::system_error, changing nothing, when
  /// `path` is not a folder. A folder whose contents cannot be read still becomes current, with
  /// no subfolders shown, so that the change handling meets the failure and moves back.
  void setPath(const QString& path);
  /// Lists the current folder again, without a change notification, so that the list shows
  /// the folder it is on (after a move that failed). A current folder that has gone meanwhile
  /// keeps its items; its row is made current again.
  void ShowCurrent();
  /// Accepts files dropped from a file manager.
  void SetDropEnabled(bool enabled);
  /// Lets pending events run while a large folder is read, so that the window does not freeze;
  /// a move that a newer one overtakes meanwhile is dropped.
  void SetYield(std::function<void()> yield) { yield_ = std::move(yield); }
  /// Folders are read in steps of this many entries, with events in between.
  static constexpr std::size_t kReadStep = 20000;

  /// The full path an item stands for.
  static constexpr int kPathRole = Qt::UserRole + 1;
  /// How deep an item is indented: the root 0, each folder below one more. The indent is drawn,
  /// so that an item's text is the folder's name alone and type-ahead finds it.
  static constexpr int kDepthRole = Qt::UserRole + 2;

 signals:
  /// The current folder changed (a double-click or setPath).
  void pathChanged();
  /// Files or folders dropped from a file manager, as local paths.
  void filesDropped(const QStringList& paths);
  /// The user opened a folder of the list (double-click or Enter); the handler moves there.
  void folderOpened(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  /// Fills the list with the chain down to `target` and its subfolders; throws when `target` is
  /// not a folder. False, the list left to it, when a newer move overtook this one.
  bool Fill(const QString& target);

  const platform::Browsing& browsing_;
  QString path_;
  quint64 move_serial_ = 0;
  std::function<void()> yield_;
};

}  // namespace sorvel::ui
