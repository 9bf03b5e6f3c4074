#include "ui/file_list.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <unordered_set>
#include <utility>

#include "desktop/qt_text.h"
#include "engine/wildcard.h"
#include "listing/browsing.h"
#include "ui/file_drop.h"

namespace sorvel::ui {

using platform::PackedNames;

/// The names of the file list, sorted and packed into one buffer, so that a folder of a million
/// files loads in one reset, costs no allocation per name and every row is an index into it.
class FileListModel : public QAbstractListModel {
 public:
  FileListModel(QIcon icon, QObject* parent) : QAbstractListModel(parent), icon_(std::move(icon)) {}

  void Reset(PackedNames names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
  }
  /// A reset that keeps the names: the folder was read again and holds what it held.
  void ResetSame() {
    beginResetModel();
    endResetModel();
  }
  std::u16string_view Name(int row) const { return names_.Name(static_cast<std::size_t>(row)); }
  int Count() const { return static_cast<int>(names_.size()); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : Count();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role == Qt::DisplayRole) return platform::ToQ(platform::DisplayText(Name(index.row())));
    if (role == Qt::DecorationRole) return icon_;
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  }

 private:
  PackedNames names_;
  QIcon icon_;
};

namespace {

// How long a wait for the sorting thread lasts before the event loop turns again.
constexpr auto kSortPoll = std::chrono::milliseconds(2);

// A folder's files as the list shows them, and where each of them went.
struct ShownListing {
  PackedNames shown;
  std::vector<std::uint32_t> rows;  ///< of each listed name, in listed order (kNotShown: left out)
  PackedNames unshown;              ///< the names left out, in listed order
};

ShownListing ShowListing(const platform::Browsing& browsing, const std::u16string& pattern, const PackedNames& listed) {
  ShownListing listing;
  listing.shown = browsing.ShownFileNames(pattern, listed, &listing.rows);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listing.rows[i] == platform::kNotShown) listing.unshown.Append(listed.Name(i));
  }
  return listing;
}

}  // namespace

FileList::FileList(const platform::Browsing& browsing, QWidget* parent)
    : QListView(parent),
      browsing_(browsing),
      model_(new FileListModel(style()->standardIcon(QStyle::SP_FileIcon), this)) {
  setModel(model_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every row has the same height: the view lays out 100,000 rows without asking each one.
  setUniformItemSizes(true);
  // Laying out a million rows at once holds the window for a tenth of a second: larger lists
  // are laid out in batches, with the event loop turning in between.
  setLayoutMode(QListView::Batched);
  setBatchSize(static_cast<int>(kReadInStepsAbove));
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { emit selectionChangedByAnyone(); });
  connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit itemDoubleClicked(); });
}

QString FileList::folder() const { return folder_; }

void FileList::setFolder(const QString& folder) { Load(folder); }

QString FileList::pattern() const { return pattern_; }

void FileList::setPattern(const QString& pattern) {
  pattern_ = pattern;
  if (!folder_.isEmpty()) Load(folder_);
}

void FileList::Refresh() {
  if (!folder_.isEmpty()) Load(folder_);
}

void FileList::setIncludeSubFolders(bool on) {
  include_sub_folders_ = on;
  if (!folder_.isEmpty()) Load(folder_);
}

void FileList::Load(const QString& folder) {
  const quint64 load = ++load_serial_;
  // Counts the reads on the stack; the last one to end hands the waiting input back.
  struct Running {
    FileList* list;
    explicit Running(FileList* l) : list(l) { ++list->reads_running_; }
    ~Running() {
      if (--list->reads_running_ == 0 && !list->deferred_.empty()) {
        QTimer::singleShot(0, list, [l = list] { l->ReplayDeferred(); });
      }
    }
  } running(this);
  const QString target = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(folder));
  // The whole system is never what a copy gathers: the root lists its own files, however the
  // list came to it.
  const bool walk = include_sub_folders_ && target != QStringLiteral("/");
  // A tree can take long: until the window shows and turns, the folder's own files stand in.
  if (!walk) {
    tree_waits_ = false;
  } else if (!isVisible()) {
    tree_waits_ = true;
  }
  if (walk && isVisible()) {
    // A walk that overtakes the one that waited owes its counts too.
    const bool waited = std::exchange(tree_waits_, false) || std::exchange(waited_tree_overtaken_, false);
    // The tree comes sorted, each folder's own files before its subfolders.
    platform::ShownTree tree = browsing_.ReadShownTree(platform::FromQ(target), platform::FromQ(pattern_),
                                                       [&] { return Pause(load); }, kTreeStep);
    if (!tree.complete) {
      waited_tree_overtaken_ = waited_tree_overtaken_ || waited;
      return;
    }
    unread_folders_.clear();
    for (const std::u16string& unread : tree.unread_folders) unread_folders_ << platform::ToDisplayQ(unread);
    ForgetListing();
    model_->Reset(std::move(tree.names));
    folder_ = target;
    ++generation_;
    emit reloaded();
    if (waited) emit waitingTreeListed();
    return;
  }
  PackedNames names = browsing_.ReadFolderFiles(platform::FromQ(target), yield_, kReadInStepsAbove);
  const bool in_steps = names.size() > kReadInStepsAbove;
  if (in_steps && !Pause(load)) return;
  if (ListedAsShown(target, names)) {
    // Read again, the folder holds what it held in the same order: so do the rows (the reads
    // after a copy run, which sorting a large folder again would make many times longer).
    unread_folders_.clear();
    model_->ResetSame();
    folder_ = target;
    ++generation_;
    emit reloaded();
    return;
  }
  const std::u16string pattern = platform::FromQ(pattern_);
  ShownListing listing;
  if (in_steps && yield_) {
    // Sorting a large folder takes longer than the window may stand still: a helper thread
    // sorts while the loop turns. The names are its own until it ends.
    auto sorted = std::async(std::launch::async, [&browsing = browsing_, pattern, names = std::move(names)] {
      return ShowListing(browsing, pattern, names);
    });
    while (sorted.wait_for(kSortPoll) != std::future_status::ready) yield_();
    listing = sorted.get();
    if (load_serial_ != load) return;
  } else {
    listing = ShowListing(browsing_, pattern, names);
  }
  unread_folders_.clear();
  model_->Reset(std::move(listing.shown));
  listed_folder_ = target;
  listed_pattern_ = pattern_;
  listed_rows_ = std::move(listing.rows);
  unshown_ = std::move(listing.unshown);
  folder_ = target;
  ++generation_;
  emit reloaded();
}

bool FileList::ListedAsShown(const QString& folder, const PackedNames& names) const {
  if (listed_folder_.isEmpty() || folder != listed_folder_ || pattern_ != listed_pattern_ ||
      names.size() != listed_rows_.size()) {
    return false;
  }
  std::size_t unshown = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::uint32_t row = listed_rows_[i];
    if (row == platform::kNotShown) {
      if (unshown == unshown_.size() || unshown_.Name(unshown++) != names.Name(i)) return false;
    } else if (model_->Name(static_cast<int>(row)) != names.Name(i)) {
      return false;
    }
  }
  return unshown == unshown_.size();
}

void FileList::ForgetListing() {
  listed_folder_.clear();
  listed_rows_.clear();
  listed_rows_.shrink_to_fit();
  unshown_ = PackedNames();
}

void FileList::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  if (!tree_waits_) return;
  // After the show, so that the window is on screen before the walk begins.
  QTimer::singleShot(0, this, [this] {
    if (!tree_waits_ || folder_.isEmpty()) return;
    try {
      Load(folder_);
    } catch (...) {
      // The root went unreadable since its own files were listed: those stay shown.
      tree_waits_ = false;
    }
  });
}

bool FileList::Pause(quint64 load) {
  if (yield_) yield_();
  return load_serial_ == load;
}

int FileList::count() const { return model_->Count(); }

QString FileList::name(int row) const {
  if (row < 0 || row >= count()) return {};
  const std::u16string_view n = model_->Name(row);
  return QString(reinterpret_cast<const QChar*>(n.data()), static_cast<qsizetype>(n.size()));
}

bool FileList::isSelected(int row) const {
  return row >= 0 && row < count() && selectionModel()->isSelected(model_->index(row));
}

std::vector<std::pair<int, int>> FileList::SelectedRuns() const {
  std::vector<std::pair<int, int>> runs;
  for (const QItemSelectionRange& r : selectionModel()->selection()) {
    if (r.isValid()) runs.emplace_back(r.top(), r.bottom());
  }
  std::sort(runs.begin(), runs.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& r : runs) {
    if (!merged.empty() && r.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

QStringList FileList::selectedNames() const {
  QStringList names;
  for (const auto& [first, last] : SelectedRuns()) {
    for (int row = first; row <= last; ++row) names << name(row);
  }
  return names;
}

std::pair<int, int> FileList::SelectionCounts() const {
  int selected = 0;
  int longest = 0;
  for (const auto& [first, last] : SelectedRuns()) {
    selected += last - first + 1;
    for (int row = first; row <= last; ++row) {
      longest = std::max(longest, static_cast<int>(model_->Name(row).size()));
    }
  }
  return {selected, longest};
}

std::u16string_view FileList::NameRef(int row) const { return model_->Name(row); }

QString FileList::currentName() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? name(current.row()) : QString();
}

void FileList::SelectNames(const QStringList& names) {
  std::unordered_set<std::u16string_view> wanted;
  std::vector<std::u16string> kept;
  kept.reserve(static_cast<std::size_t>(names.size()));
  for (const QString& n : names) wanted.insert(kept.emplace_back(platform::FromQ(n)));
  QItemSelection selection;
  const int n = count();
  for (int row = 0; row < n;) {
    if (!wanted.contains(model_->Name(row))) {
      ++row;
      continue;
    }
    const int first = row;
    while (row < n && wanted.contains(model_->Name(row))) ++row;
    selection.select(model_->index(first), model_->index(row - 1));
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void FileList::SelectAllItems() {
  if (count() == 0) return;
  selectionModel()->select(QItemSelection(model_->index(0), model_->index(count() - 1)),
                           QItemSelectionModel::ClearAndSelect);
}

void FileList::SetDropEnabled(bool enabled) { EnableFileDrops(this, enabled); }

bool FileList::DeferDuringRead(const QEvent& event) {
  if (reads_running_ == 0) return false;
  deferred_.emplace_back(event.clone());
  return true;
}

void FileList::ReplayDeferred() {
  std::vector<std::unique_ptr<QEvent>> events = std::move(deferred_);
  deferred_.clear();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (reads_running_ > 0) {
      // A replayed event started another read: the rest wait for that one.
      for (std::size_t j = i; j < events.size(); ++j) deferred_.push_back(std::move(events[j]));
      return;
    }
    QEvent* event = events[i].get();
    QWidget* target = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
                          ? static_cast<QWidget*>(this)
                          : viewport();
    QCoreApplication::sendEvent(target, event);
  }
}

void FileList::keyPressEvent(QKeyEvent* event) {
  if (DeferDuringRead(*event)) return event->accept();
  emit keyDown(event->key(), event->modifiers());
  if (event->matches(QKeySequence::SelectAll)) return event->accept();
  QListView::keyPressEvent(event);
}

void FileList::keyReleaseEvent(QKeyEvent* event) {
  if (DeferDuringRead(*event)) return event->accept();
  QListView::keyReleaseEvent(event);
}

void FileList::mousePressEvent(QMouseEvent* event) {
  if (DeferDuringRead(*event)) return event->accept();
  emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
  if (event->button() == Qt::RightButton) return event->accept();
  QListView::mousePressEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event) {
  if (DeferDuringRead(*event)) return event->accept();
  emit mouseUp();
  if (event->button() == Qt::RightButton) return event->accept();
  QListView::mouseReleaseEvent(event);
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event) {
  if (DeferDuringRead(*event)) return event->accept();
  if (event->button() == Qt::RightButton) return event->accept();
  QListView::mouseDoubleClickEvent(event);
}

void FileList::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton && DeferDuringRead(*event)) return event->accept();
  // Dragging with the right button held must not select rows either.
  if (event->buttons() & Qt::RightButton) return event->accept();
  QListView::mouseMoveEvent(event);
}

void FileList::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void FileList::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrag(event); }

void FileList::dropEvent(QDropEvent* event) {
  if (const QStringList paths = TakeFileDrop(event); !paths.isEmpty()) emit filesDropped(paths);
}

}  // namespace sorvel::ui
