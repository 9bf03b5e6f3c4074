#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/app_context.h"
#include "core/program_state.h"
#include "core/startup.h"
#include "desktop/qt_text.h"
#include "desktop/settings_location.h"
#include "recording_shell.h"
#include "run_logs_fixture.h"
#include "settings/ini_file.h"
#include "ui/main_window.h"
#include "window_fonts.h"

namespace sorvel::ui::test {

using app::AppContext;
using app::AppOptions;
using app::InstallFontSubstitutions;

/// Common set-up of every window test program.
inline void InitWindowTests() {
  QStandardPaths::setTestModeEnabled(true);
  ProvideJapaneseFonts();
  InstallFontSubstitutions();
}

/// A real window started as the program starts it (`Main`), without the single-instance lock,
/// from a settings file, a help page and a folder for the run logs in a temporary folder, and with
/// a shell that records what it is asked to open.
class WindowFixture {
 public:
  /// `ini` is what the settings file holds at the start; empty: there is no settings file.
  explicit WindowFixture(const QString& ini = {}) {
    if (!ini.isEmpty()) WriteSettings(ini);
    Start();
  }

  /// The settings file is what the program writes for the state that `fill` makes.
  explicit WindowFixture(const std::function<void(ProgramState&)>& fill) {
    ProgramState saved;
    fill(saved);
    AppContext writer(Options());
    writer.SaveIni(saved);
    Start();
  }

  ProgramState& state() { return state_; }
  AppContext& context() { return *context_; }
  MainWindow& window() { return *context_->window(); }
  QString folder() const { return dir_.path(); }
  QString settings_path() const { return dir_.filePath(QStringLiteral("Sorvel.ini")); }
  /// The folder the run logs go below while the window runs ($XDG_STATE_HOME, %LOCALAPPDATA%).
  QString state_folder() const { return dir_.filePath(QStringLiteral("state")); }
  /// What the desktop was asked to open (help pages, files, folders).
  const QStringList& opened() const { return shell_->opened; }
  /// The shell the window was given, to script its answers.
  sorvel::test::RecordingShell& shell() { return *shell_; }

  /// The settings file as it stands on disk now.
  platform::IniFile Settings() const {
    return platform::IniFile::Load(platform::LocalPath(settings_path()));
  }
  /// What Setting() gives for a key that the file does not hold.
  static QString Missing() { return QStringLiteral("(missing)"); }
  /// A value of the settings file on disk, or Missing().
  QString Setting(const char16_t* section, const char16_t* key) const {
    const auto value = Settings().Find(section, key);
    return value ? platform::ToQ(*value) : Missing();
  }

  template <class W>
  W* Find(const QString& name) {
    return window().findChild<W*>(name);
  }

 private:
  AppOptions Options() const {
    AppOptions options;
    options.single_instance = false;
    options.settings_path = settings_path();
    options.help_path = dir_.filePath(QStringLiteral("Sorvel.html"));
    options.shell = shell_;
    return options;
  }

  void Start() {
    // Every run is logged unless turned off: the logs of a test stay in its own folder.
    sorvel::test::PointRunLogsAt(state_folder());
    context_ = std::make_unique<AppContext>(Options());
    if (Main(state_, *context_) != StartResult::kWindowShown) qFatal("the window did not start");
  }

  void WriteSettings(const QString& ini) const {
    QFile file(settings_path());
    if (!file.open(QIODevice::WriteOnly) || file.write(ini.toUtf8()) < 0) {
      qFatal("cannot write the settings file");
    }
  }

  QTemporaryDir dir_;
  std::shared_ptr<sorvel::test::RecordingShell> shell_ = std::make_shared<sorvel::test::RecordingShell>();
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
  bool open_after_help = false;  ///< with `press_help_first`: the box stayed open after Help
};

/// Closes the next message box with `button` (Escape: the Esc key) once it is open, recording
/// what it showed; with `press_help_first`, its Help button is pressed before.
inline void AnswerNextBox(QMessageBox::StandardButton button, SeenBox* seen,
                          bool press_help_first = false) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, button, seen, press_help_first] {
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
    if (press_help_first) {
      if (QAbstractButton* help = box->button(QMessageBox::Help)) help->click();
      QApplication::processEvents();
      if (seen != nullptr) seen->open_after_help = box->isVisible();
    }
    if (button == QMessageBox::Escape) {
      QTest::keyClick(box, Qt::Key_Escape);
    } else if (QAbstractButton* b = box->button(button)) {
      b->click();
    }
  });
  timer->start();
}

/// Writes a file of these bytes, failing the test where it cannot.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

/// Types one character as a key press, as the keyboard or an input method would.
inline void TypeChar(QWidget* target, QChar ch) {
  QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

/// Types `text` into `field` as the keyboard does: to the widget that holds the focus once
/// `field` takes it (for an editable combo box, the box itself rather than its edit field).
inline void TypeText(QWidget* field, const QString& text) {
  field->setFocus();
  QWidget* target = field->window()->focusWidget();
  for (QChar ch : text) TypeChar(target != nullptr ? target : field, ch);
}

/// Commits `text` through the input method, as a Japanese input method does.
inline void CommitText(QWidget* field, const QString& text) {
  field->setFocus();
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(field->window()->focusWidget(), &commit);
}

/// Saves a screenshot when the test run asks for them.
inline void SaveScreenshot(QWidget* w, const QString& name) {
  const QString folder = qEnvironmentVariable("SORVEL_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  w->grab().save(folder + QLatin1Char('/') + name);
}

}  // namespace sorvel::ui::test
