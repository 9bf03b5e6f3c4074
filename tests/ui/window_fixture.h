#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/program_state.h"
#include "ui/app_context.h"
#include "ui/main_window.h"

namespace sorvel::ui::test {

/// Common set-up of every window test program.
inline void InitWindowTests() {
  QStandardPaths::setTestModeEnabled(true);
  InstallFontSubstitutions();
}

/// A real window started as the program starts it, without the single-instance lock, with its
/// settings file and help page in a temporary folder.
class WindowFixture {
 public:
  /// `fill` stands for what the settings file holds.
  explicit WindowFixture(const std::function<void(ProgramState&)>& fill = {}) {
    AppOptions options;
    options.single_instance = false;
    options.settings_path = dir_.filePath(QStringLiteral("Sorvel.ini"));
    options.help_path = dir_.filePath(QStringLiteral("Sorvel.html"));
    context_ = std::make_unique<AppContext>(options);
    state_.help_file_path = context_->HelpFilePath();
    context_->LoadIni(state_);
    if (fill) fill(state_);
    InitValues(state_);
    context_->ShowMainWindow(state_);
  }

  ProgramState& state() { return state_; }
  AppContext& context() { return *context_; }
  MainWindow& window() { return *context_->window(); }
  QString folder() const { return dir_.path(); }

  template <class W>
  W* Find(const QString& name) {
    return window().findChild<W*>(name);
  }

 private:
  QTemporaryDir dir_;
  ProgramState state_;
  std::unique_ptr<AppContext> context_;
};

/// What a message box showed before a test closed it.
struct SeenBox {
  bool shown = false;
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString default_button;
};

/// Closes the next message box with `button` (Escape: the Esc key) once it is open, recording
/// what it showed.
inline void AnswerNextBox(QMessageBox::StandardButton button, SeenBox* seen) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, button, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->objectName() != QStringLiteral("msg_Box")) return;
    timer->stop();
    timer->deleteLater();
    if (seen != nullptr) {
      seen->shown = true;
      seen->text = box->text();
      seen->title = box->windowTitle();
      seen->icon = box->icon();
      for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
      if (box->defaultButton() != nullptr) seen->default_button = box->defaultButton()->text();
    }
    if (button == QMessageBox::Escape) {
      QTest::keyClick(box, Qt::Key_Escape);
    } else if (QAbstractButton* b = box->button(button)) {
      b->click();
    }
  });
  timer->start();
}

/// Types one character as a key press, as the keyboard or an input method would.
inline void TypeChar(QWidget* target, QChar ch) {
  QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

inline void TypeText(QWidget* target, const QString& text) {
  for (QChar ch : text) TypeChar(target, ch);
}

/// Saves a screenshot when the test run asks for them.
inline void SaveScreenshot(QWidget* w, const QString& name) {
  const QString folder = qEnvironmentVariable("SORVEL_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  w->grab().save(folder + QLatin1Char('/') + name);
}

}  // namespace sorvel::ui::test
