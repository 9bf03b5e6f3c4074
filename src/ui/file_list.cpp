#include "ui/file_list.h"

namespace sorvel::ui {

FileList::FileList(QWidget* parent) : QListView(parent) {}

QString FileList::folder() const { return folder_; }
void FileList::setFolder(const QString& folder) { folder_ = folder; }
QString FileList::pattern() const { return pattern_; }
void FileList::setPattern(const QString& pattern) { pattern_ = pattern; }
void FileList::Refresh() {}
int FileList::count() const { return 0; }
QString FileList::name(int) const { return QString(); }
bool FileList::isSelected(int) const { return false; }
QStringList FileList::selectedNames() const { return {}; }
std::pair<int, int> FileList::SelectionCounts() const { return {0, 0}; }
QString FileList::currentName() const { return QString(); }
void FileList::SelectNames(const QStringList&) {}

}  // namespace sorvel::ui
