#pragma once

#include <QEvent>
#include <QListView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/file_listing.h"

namespace sorvel::platform {
class Browsing;
}

namespace sorvel::ui {

class FileListModel;

/// The file list: the current folder's files that match the pattern, hidden and special files
/// included, in the user's name order, with extended multiple selection. Which files it shows
/// and in which order is platform/file_listing.h's; the list reads them in steps and shows them.
class FileList : public QListView {
  Q_OBJECT

 public:
  explicit FileList(const platform::Browsing& browsing, QWidget* parent = nullptr);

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
  /// The name of a row without a copy; `row` must be in range. Valid until the next reload.
  std::u16string_view NameRef(int row) const;
  bool isSelected(int row) const;
  /// Names of the selected items, in list order.
  QStringList selectedNames() const;
  /// Number of selected items and the length of the longest selected name (UTF-16 units).
  std::pair<int, int> SelectionCounts() const;
  /// Name of the current item, or empty.
  QString currentName() const;
  /// Selects exactly the items whose names are in `names`, as one selection change.
  void SelectNames(const QStringList& names);
  /// Selects every item, as one selection change; the current item stays.
  void SelectAllItems();
  /// The selected rows as sorted, disjoint, inclusive runs [first, last].
  std::vector<std::pair<int, int>> SelectedRuns() const;
  /// Counts reloads, so a loop that yields can tell that the rows it walks are gone.
  quint64 generation() const { return generation_; }
  /// Accepts files dropped from a file manager.
  void SetDropEnabled(bool enabled);
  /// Lets pending events run between the steps of reading a large folder, so that the window
  /// does not freeze; a read that a newer read overtakes meanwhile is dropped.
  void SetYield(std::function<void()> yield) { yield_ = std::move(yield); }
  /// Folders with more entries than this are read in steps of this many, with events in between.
  static constexpr std::size_t kReadInStepsAbove = 20000;
  /// Lists the files of every folder under the folder too, each named by its path below it
  /// ("2003/a.jpg"), and reloads; off, as the list has always been, unless asked for. The
  /// folders below "/" are never listed: the root shows its own files. A tree asked for before
  /// the list is shown is read once it is, with the folder's own files listed meanwhile.
  void setIncludeSubFolders(bool on);
  bool includeSubFolders() const { return include_sub_folders_; }
  /// The folders below that the last listing of the tree could not read (paths below the folder, as
  /// shown).
  const QStringList& unreadFolders() const { return unread_folders_; }
  /// A tree is read in steps of this many entries, with events in between.
  static constexpr std::size_t kTreeStep = 4096;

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
  /// The list was read again; its selection is empty.
  void reloaded();
  /// The tree that waited for the list to be shown has been listed (after reloaded()).
  void waitingTreeListed();

 protected:
  /// Select-all (Ctrl+A) belongs to the keyDown handler, so the list does not select all itself.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  /// A right press shows the pop-up and leaves the current item and the selection alone.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  /// Reads the tree that waited for the list to be shown.
  void showEvent(QShowEvent* event) override;

 private:
  void Load(const QString& folder);
  /// While a read yields, the user's keys and clicks wait for it to end: they act on the list
  /// that the read leaves, not on the one it replaces. True when `event` was kept for later.
  bool DeferDuringRead(const QEvent& event);
  void ReplayDeferred();
  /// Yields; false when another read started meanwhile.
  bool Pause(quint64 load);
  /// True when `names`, the folder's files read again, are those its rows were shown from, in
  /// the same order, under the same pattern.
  bool ListedAsShown(const QString& folder, const platform::PackedNames& names) const;
  /// The rows no longer come from a listing of the folder's own files.
  void ForgetListing();

  const platform::Browsing& browsing_;
  FileListModel* model_;
  QString folder_;
  QString pattern_ = QStringLiteral("*.*");
  quint64 generation_ = 0;
  quint64 load_serial_ = 0;
  int reads_running_ = 0;
  std::vector<std::unique_ptr<QEvent>> deferred_;
  std::function<void()> yield_;
  bool include_sub_folders_ = false;
  /// A tree was asked for while the list was not shown; its folder's own files are listed.
  bool tree_waits_ = false;
  /// The walk of that tree was overtaken before it ended.
  bool waited_tree_overtaken_ = false;
  QStringList unread_folders_;
  // How the rows were made from the last listing of the folder's own files: the folder, the
  // pattern, the row of each name listed (in the listing's order, platform::kNotShown for a name
  // the pattern leaves out) and the names left out, in that order.
  QString listed_folder_;
  QString listed_pattern_;
  std::vector<std::uint32_t> listed_rows_;
  platform::PackedNames unshown_;
};

}  // namespace sorvel::ui
