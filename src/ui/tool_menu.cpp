#include "ui/tool_menu.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/failure.h"
#include "core/utf.h"
#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "platform/run_log.h"
#include "platform/undo.h"
#include "ui/message_box.h"
#include "ui/off_thread.h"
#include "ui/preview_window.h"

namespace sorvel::ui {
namespace {

using platform::ToQ;

constexpr char16_t kCrLf[] = u"\r\n";
// Names listed in the undo's closing message; the rest are counted.
constexpr std::size_t kMaxListedNames = 20;

QString EndText(const platform::LoggedRun& run) {
  if (run.undos > 0) return QStringLiteral("元に戻し済み");
  if (!run.end) return QStringLiteral("途中で終了");
  switch (*run.end) {
    case RunEnd::kCompleted: return QStringLiteral("完了");
    case RunEnd::kStopped: return QStringLiteral("中止");
    case RunEnd::kFailed: return QStringLiteral("エラー");
    case RunEnd::kCancelled:
    case RunEnd::kCreationFailed:
    case RunEnd::kNoDestination: break;
  }
  return QStringLiteral("取り消し");
}

std::size_t Committed(const platform::LoggedRun& run) { return run.copies; }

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
  message.icon = done.failure || done.mark_failure ? QMessageBox::Warning : QMessageBox::Information;
  message.buttons = QMessageBox::Ok;
  message.default_button = QMessageBox::NoButton;
  message.text = ToQ(text);
  return message;
}

// frm_Undo: the logged runs, newest first, the last one chosen.
class UndoDialog : public QDialog {
 public:
  UndoDialog(const std::vector<platform::LoggedRun>& runs, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Undo"));
    setWindowTitle(QStringLiteral("元に戻す"));
    auto* list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("lvw_Undo"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("開始時刻"), QStringLiteral("コピー元"), QStringLiteral("コピー先"),
                           QStringLiteral("コピー"), QStringLiteral("状態")});
    for (std::size_t i = runs.size(); i-- > 0;) {
      const platform::LoggedRun& run = runs[i];
      auto* item = new QTreeWidgetItem(list, {ToQ(run.time), platform::ToDisplayQ(run.source),
                                              platform::ToDisplayQ(run.destination),
                                              QString::number(Committed(run)), EndText(run)});
      item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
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
    resize(720, 320);
  }

  /// The index of the chosen run in the list given.
  std::optional<std::size_t> chosen() const {
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item) return std::nullopt;
    return static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong());
  }

 private:
  QTreeWidget* list_ = nullptr;
};

}  // namespace

ToolMenu::ToolMenu(ProgramState& state, const ToolMenuWidgets& widgets, std::function<CopyRequest()> request,
                   ErrorReporter& reporter, platform::Shell& shell, FileSystem& fs, QString help_path,
                   QObject* parent)
    : QObject(parent), state_(state), w_(widgets), request_(std::move(request)), reporter_(reporter), shell_(shell), fs_(fs),
      help_path_(std::move(help_path)) {
  connect(w_.preview, &QAction::triggered, this, [this] { PreviewClick(); });
  connect(w_.undo, &QAction::triggered, this, [this] { UndoClick(); });
  w_.summary->setChecked(state_.run_record.summary);
  w_.log->setChecked(state_.run_record.log);
  connect(w_.summary, &QAction::toggled, this, [this](bool on) {
    state_.run_record.summary = on;
    // Turned off, the panel is empty again, as the window has it without the option.
    if (!on) w_.panel1->clear();
  });
  connect(w_.log, &QAction::toggled, this, [this](bool on) { state_.run_record.log = on; });
}

void ToolMenu::RunEnded() {
  if (preview_) preview_->Replan();
}

void ToolMenu::PreviewClick() {
  Trap(reporter_, u"frm_Main.mnu_Tool_Preview_Click", [&] {
    if (!preview_) preview_ = new PreviewWindow(fs_, request_, w_.window);
    preview_->ShowBeside();
  });
}

void ToolMenu::UndoClick() {
  Trap(reporter_, u"frm_Main.mnu_Tool_Undo_Click", [&] {
    const std::string folder = platform::RunLogFolder();
    const auto runs = OffThread<std::vector<platform::LoggedRun>>([&] { return platform::ListRunLogs(folder); });
    // Nothing logged: nothing to act on, and nothing is said.
    if (runs.empty()) return;
    UndoDialog dialog(runs, w_.window);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen()) return;
    // Only the chosen run is read whole.
    const std::string path = runs[*dialog.chosen()].path;
    const auto run = OffThread<platform::LoggedRun>([&] { return platform::ReadRunLog(path); });
    const auto plan = OffThread<platform::UndoPlan>([&] { return platform::PlanUndo(run); });
    MessageBoxText message;
    message.title = platform::ApplicationInfo().title;
    message.help_path = help_path_;
    message.help_shell = &shell_;
    if (plan.remove.empty() && plan.folders.empty()) {
      message.icon = QMessageBox::Information;
      std::u16string text = std::u16string(u"  元に戻すコピーはありません  ") + kCrLf;
      if (!plan.changed.empty()) {
        text += kCrLf + Listed(u"  次のファイルはコピーの後に変更されたか置き換えられたため、残します  ", plan.changed);
      }
      if (!plan.refused.empty()) {
        text += kCrLf + Listed(u"  次のファイルはこの実行のコピー先の外にあるため、触れません  ", plan.refused);
      }
      message.text = ToQ(text);
      ShowMessage(w_.window, message);
      return;
    }
    message.icon = QMessageBox::Question;
    message.buttons = QMessageBox::Yes | QMessageBox::No;
    message.default_button = QMessageBox::No;
    std::u16string question;
    if (plan.incomplete) {
      question += std::u16string(u"  この実行の記録は途中で終わっています (記録にあるコピーだけを削除します)  ") + kCrLf + kCrLf;
    }
    question += u"  コピー " + DecimalText(static_cast<long long>(plan.remove.size())) +
                u" 件を削除して、この実行を元に戻しますか？  " + kCrLf;
    message.text = ToQ(question);
    if (ShowMessage(w_.window, message) != QMessageBox::Yes) return;
    const auto done = OffThread<platform::UndoResult>([&] { return platform::Undo(run, plan); });
    ShowMessage(w_.window, UndoReport(done, message));
  });
}

}  // namespace sorvel::ui
