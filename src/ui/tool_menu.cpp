/*
 * Runs the tool menu's two commands, the preview of a copy run and the undo of a logged one, each
 * inside Trap under the name of its handler. An undo goes from the list of logged runs through
 * UndoRows to UndoDialog, whose answer is an index into that list; the log found there is read,
 * planned, confirmed by the user and undone. Reading and deleting go through OffThread or
 * RunOffThread, while dialogs and message boxes stay in the calling code. UndoRun skips the list
 * and starts from a log path.
 */
#include "ui/tool_menu.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/failure.h"
#include "core/messages.h"
#include "core/utf.h"
#include "desktop/app_info.h"
#include "desktop/qt_text.h"
#include "records/run_records.h"
#include "ui/message_box.h"
#include "ui/off_thread.h"
#include "ui/preview_window.h"
#include "ui/undo_rows.h"

namespace sorvel::ui {
namespace {

using platform::ToQ;

// The handler an undo's failure is reported under, from the menu or from a notification.
constexpr char16_t kUndoClick[] = u"frm_Main.mnu_Tool_Undo_Click";
constexpr char16_t kNothingToUndo[] = u"  元に戻すコピーはありません  ";
constexpr char16_t kNotRecorded[] = u"  実行は記録されていません  ";
constexpr char16_t kHowToRecord[] = u"  ツール → 「実行を記録する (元に戻す用)」 をオンにすると、次の実行から元に戻せます  ";
// Names listed in the undo's closing message; the rest are counted.
constexpr std::size_t kMaxListedNames = 20;

// Builds one paragraph of a message: the reason, an empty line, then one indented name a line.
// With 23 names the first 20 are listed and a last line counts the other 3; with exactly 20 that
// line is left out. An empty list would still give the reason, so callers test for it first.
std::u16string Listed(const std::u16string& why, const std::vector<std::u16string>& names) {
  std::u16string text = why + kCrLf + kCrLf;
  for (std::size_t i = 0; i < names.size() && i < kMaxListedNames; ++i) {
    text += u"    " + platform::DisplayText(names[i]) + kCrLf;
  }
  if (names.size() > kMaxListedNames) {
    text += u"    ほか " + DecimalText(static_cast<long long>(names.size() - kMaxListedNames)) + u" 件" + kCrLf;
  }
  return text;
}

// The closing message of an undo: what was removed, what was kept and why, and any failure.
MessageBoxText UndoReport(const platform::UndoResult& done, MessageBoxText message) {
  std::u16string text = u"  コピー " + DecimalText(static_cast<long long>(done.removed.size())) +
                        u" 件を削除しました  " + kCrLf;
  if (done.failure) {
    text += std::u16string(kCrLf) + u"  次のエラーのため、途中でやめました  " + kCrLf + u"    " + *done.failure + kCrLf;
  }
  if (done.mark_failure) {
    text += std::u16string(kCrLf) + u"  元に戻したことを実行の記録に書き込めませんでした  " + kCrLf + u"    " + *done.mark_failure + kCrLf;
  }
  // The removed names are listed only if something failed; after a full success the count above is
  // enough.
  if (!done.removed.empty() && (done.failure || done.mark_failure)) {
    text += kCrLf + Listed(u"  削除したコピー  ", done.removed);
  }
  if (!done.kept.empty()) {
    text += kCrLf + Listed(u"  次のファイルはコピーの後に変更されたか置き換えられたため、残しました  ", done.kept);
  }
  if (!done.refused.empty()) {
    text += kCrLf + Listed(u"  次のファイルはこの実行のコピー先の外にあるため、触れませんでした  ", done.refused);
  }
  if (!done.folders_kept.empty()) {
    text += kCrLf + Listed(u"  次のフォルダは空でないため、残しました  ", done.folders_kept);
  }
  // The message comes in as the Yes/No question, so icon, buttons and default are set anew, while
  // title and help stay. Files or folders that were kept don't make it a warning by themselves.
  message.icon = done.failure || done.mark_failure ? QMessageBox::Warning : QMessageBox::Information;
  message.buttons = QMessageBox::Ok;
  message.default_button = QMessageBox::NoButton;
  message.text = ToQ(text);
  return message;
}

// frm_Undo: the runs that can be undone, newest first, the newest one chosen. Each column is as
// wide as its texts as far as the screen allows; a path too long for its column is shortened in
// the middle and shown whole as its tip.
class UndoDialog : public QDialog {
 public:
  // The rows must not be empty, as the first one is made current; UndoClick answers an empty list
  // itself. FitColumns comes last because it measures the filled columns through list_ and needs
  // the layout's margins.
  UndoDialog(const std::vector<UndoRow>& rows, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Undo"));
    setWindowTitle(QStringLiteral("元に戻す"));
    auto* list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("lvw_Undo"));
    list->setRootIsDecorated(false);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setHeaderLabels({QStringLiteral("開始時刻"), QStringLiteral("コピー元"), QStringLiteral("コピー先"),
                           QStringLiteral("コピー"), QStringLiteral("状態")});
    for (const UndoRow& row : rows) {
      const QString source = platform::ToDisplayQ(row.source);
      const QString destination = platform::ToDisplayQ(row.destination);
      auto* item = new QTreeWidgetItem(
          list, {ToQ(row.time), source, destination, QString::number(row.copies), ToQ(row.state)});
      item->setToolTip(kSourceColumn, source);
      item->setToolTip(kDestinationColumn, destination);
      item->setTextAlignment(kCopiesColumn, Qt::AlignRight | Qt::AlignVCenter);
      // The row carries its run's index, since its own position differs: rows run backwards and
      // leave some runs out. For four runs with the third already undone, the rows hold 3, 1 and
      // 0.
      item->setData(0, Qt::UserRole, static_cast<qulonglong>(row.run));
    }
    list->setCurrentItem(list->topLevelItem(0));
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("元に戻す"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmd_Undo_OK"));
    auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmd_Undo_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    list_ = list;
    FitColumns();
  }

  /// The index of the chosen run in the runs that the rows were made from.
  std::optional<std::size_t> chosen() const {
    const QTreeWidgetItem* item = list_->currentItem();
    // Without a current row there is no choice, which UndoClick treats like a cancel.
    if (!item) return std::nullopt;
    return static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong());
  }

 private:
  static constexpr int kSourceColumn = 1;
  static constexpr int kDestinationColumn = 2;
  static constexpr int kCopiesColumn = 3;
  static constexpr int kHeight = 320;

  // Fits the columns to their contents, then shortens the two path columns if the window would
  // pass nine tenths of the screen's available width, such as 1728 of 1920 pixels. The other
  // columns keep their full width.
  void FitColumns() {
    QHeaderView* header = list_->header();
    // A stretched last section would take up spare width, and that would be counted in others.
    header->setStretchLastSection(false);
    int others = 0;
    for (int column = 0; column < list_->columnCount(); ++column) {
      list_->resizeColumnToContents(column);
      if (column != kSourceColumn && column != kDestinationColumn) others += header->sectionSize(column);
    }
    const QMargins margins = layout()->contentsMargins();
    // The scroll bar's width is set aside whether or not it shows, so that it covers no column
    // when it does.
    const int chrome = margins.left() + margins.right() + 2 * list_->frameWidth() +
                       list_->verticalScrollBar()->sizeHint().width();
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int widest = screen != nullptr ? screen->availableGeometry().width() * 9 / 10 : 1200;
    // The two paths share what the other columns leave; the longer one gives way first.
    const int room = std::max(widest - chrome - others, 2 * header->minimumSectionSize());
    int source = header->sectionSize(kSourceColumn);
    int destination = header->sectionSize(kDestinationColumn);
    // With a room of 600, paths of 200 and 700 become 200 and 400, and paths of 500 and 700 become
    // 300 each. Taking room - half for the second keeps the sum exact when room is odd.
    if (source + destination > room) {
      const int half = room / 2;
      if (source <= half) {
        destination = room - source;
      } else if (destination <= half) {
        source = room - destination;
      } else {
        source = half;
        destination = room - half;
      }
      header->resizeSection(kSourceColumn, source);
      header->resizeSection(kDestinationColumn, destination);
    }
    // The size hint is the lower bound, so short texts don't make the window too narrow for its
    // buttons.
    resize(std::max(others + source + destination + chrome, sizeHint().width()), kHeight);
  }

  QTreeWidget* list_ = nullptr;
};

}  // namespace

// The request is kept as a function, not as a finished CopyRequest, and handed on to the preview
// window. Both connections have this object as their context, so Qt drops them when it is
// destroyed.
ToolMenu::ToolMenu(ProgramState& state, const ToolMenuWidgets& widgets, std::function<CopyRequest()> request,
                   ErrorReporter& reporter, platform::Shell& shell, FileSystem& fs,
                   const platform::RunRecords& records, QString help_path, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), request_(std::move(request)), reporter_(reporter), shell_(shell), fs_(fs),
      records_(records),
      help_path_(std::move(help_path)) {
  connect(w_.preview, &QAction::triggered, this, [this] { PreviewClick(); });
  connect(w_.undo, &QAction::triggered, this, [this] { UndoClick(); });
}

// Does nothing as long as no preview window has been made.
void ToolMenu::RunEnded() {
  if (preview_) preview_->Replan();
}

void ToolMenu::PreviewClick() {
  Trap(reporter_, u"frm_Main.mnu_Tool_Preview_Click", [&] {
    // Made at the first click; later clicks show the same window again.
    if (!preview_) preview_ = new PreviewWindow(fs_, request_, w_.window);
    preview_->ShowBeside();
  });
}

MessageBoxText ToolMenu::UndoMessage() const {
  MessageBoxText message;
  message.title = platform::ApplicationInfo().title;
  message.help_path = help_path_;
  message.help_shell = &shell_;
  return message;
}

void ToolMenu::UndoClick() {
  Trap(reporter_, kUndoClick, [&] {
    const std::string folder = records_.RunLogFolder();
    // The list is kept until the end of the handler, because the dialog's answer is an index into
    // it.
    const auto runs = OffThread<std::vector<platform::LoggedRun>>([&] { return records_.ListRunLogs(folder); });
    const std::vector<UndoRow> rows = UndoRows(runs);
    if (rows.empty()) {
      // Without the log nothing could be kept: say how to keep the next runs.
      MessageBoxText message = UndoMessage();
      message.icon = QMessageBox::Information;
      message.text = ToQ(state_.run_record.log ? std::u16string(kNothingToUndo) + kCrLf
                                               : std::u16string(kNotRecorded) + kCrLf + kHowToRecord + kCrLf);
      ShowMessage(w_.window, message);
      return;
    }
    UndoDialog dialog(rows, w_.window);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen()) return;
    UndoLoggedRun(runs[*dialog.chosen()].path);
  });
}

// The way in for a caller that already knows the log. UndoLoggedRun sets no Trap of its own, so
// both ways into it bring one.
void ToolMenu::UndoRun(const std::string& log_path) {
  Trap(reporter_, kUndoClick, [&] { UndoLoggedRun(log_path); });
}

void ToolMenu::UndoLoggedRun(const std::string& path) {
  MessageBoxText message = UndoMessage();
  const auto inform = [&](const std::u16string& text) {
    message.icon = QMessageBox::Information;
    message.text = ToQ(text);
    ShowMessage(w_.window, message);
  };
  // Only the chosen run is read whole.
  platform::LoggedRun run;
  platform::UndoPlan plan;
  RunOffThread([&] {
    run = records_.ReadRunLog(path);
    plan = records_.PlanUndo(run);
  });
  // Folders alone are enough to go on. If neither copies nor folders can go, the user is told why
  // files stay, and no question is asked.
  if (plan.remove.empty() && plan.folders.empty()) {
    std::u16string text = std::u16string(kNothingToUndo) + kCrLf;
    if (!plan.changed.empty()) {
      text += kCrLf + Listed(u"  次のファイルはコピーの後に変更されたか置き換えられたため、残します  ", plan.changed);
    }
    if (!plan.refused.empty()) {
      text += kCrLf + Listed(u"  次のファイルはこの実行のコピー先の外にあるため、触れません  ", plan.refused);
    }
    inform(text);
    return;
  }
  message.icon = QMessageBox::Question;
  message.buttons = QMessageBox::Yes | QMessageBox::No;
  // No is the default, so Enter alone deletes nothing.
  message.default_button = QMessageBox::No;
  std::u16string question;
  if (plan.incomplete) {
    question += std::u16string(u"  この実行の記録は途中で終わっています (記録にあるコピーだけを削除します)  ") + kCrLf + kCrLf;
  }
  question += u"  コピー " + DecimalText(static_cast<long long>(plan.remove.size())) +
              u" 件を削除して、この実行を元に戻しますか？  " + kCrLf;
  message.text = ToQ(question);
  if (ShowMessage(w_.window, message) != QMessageBox::Yes) return;
  // Undo gets the very run and plan the question was about; they are not read again after the
  // answer.
  const auto done = OffThread<platform::UndoResult>([&] { return records_.Undo(run, plan); });
  ShowMessage(w_.window, UndoReport(done, message));
}

}  // namespace sorvel::ui
