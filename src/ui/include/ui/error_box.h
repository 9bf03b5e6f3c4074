#pragma once

#include <QString>

#include "core/error_report.h"

class QWidget;

namespace sorvel::platform {
class Shell;
}

namespace sorvel::ui {

/// The error report as a message box: "Sorvel Error", the error icon, OK and Help.
class ErrorBox : public ErrorReporter {
 public:
  /// Nested reports stop at this depth, so a box that keeps failing cannot recurse without end.
  static constexpr int kMaxNesting = 4;

  /// `shell` opens the help page from the box's Help button.
  ErrorBox(const QString& help_path, platform::Shell& shell, QWidget* parent = nullptr)
      : help_path_(help_path), shell_(shell), parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void SetHelpPath(const QString& path) { help_path_ = path; }

  using ErrorReporter::ShowErrMsg;
  void ShowErrMsg(std::int32_t number, const std::u16string& source,
                  const std::u16string& description, const std::u16string& last_error) override;

  /// How many reports were shown; tests read it.
  int shown() const { return shown_; }

 private:
  QString help_path_;
  platform::Shell& shell_;
  QWidget* parent_;
  int depth_ = 0;
  int shown_ = 0;
};

}  // namespace sorvel::ui
