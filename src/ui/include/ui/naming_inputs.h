#pragma once

#include <QObject>

#include "core/error_report.h"
#include "core/program_state.h"
#include "engine/add_dir_str.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace sorvel::ui {

/// The controls of the naming inputs; the window owns them.
struct NamingInputsWidgets {
  QPlainTextEdit* org_dir_str = nullptr;  ///< txt_OrgDirStr, the source folder shown
  QPlainTextEdit* add_dir_str = nullptr;  ///< txt_AddDirStr, the added directory string shown
  QComboBox* dir_sep = nullptr;           ///< cmb_DirSep
  QComboBox* add_head = nullptr;          ///< cmb_AddHead
  QComboBox* add_foot = nullptr;          ///< cmb_AddFoot
  QLineEdit* head_count = nullptr;        ///< txt_DirName_Head
  QLineEdit* foot_count = nullptr;        ///< txt_DirName_Foot
  QLineEdit* max_length = nullptr;        ///< txt_FileNameLength
};

/// The naming inputs' handlers: the three history boxes with their history insert, the three
/// number boxes, and the added directory string built from them.
class NamingInputs : public QObject {
  Q_OBJECT

 public:
  NamingInputs(ProgramState& state, const NamingInputsWidgets& widgets, ErrorReporter& reporter,
               QObject* parent = nullptr);

  /// Builds the added directory string from the controls and the state, and shows it.
  void MakeAddDirStr();
  /// The inputs of the added directory string as the controls and the state hold them now.
  AddDirInputs Inputs() const;

 private:
  enum class Box { kDirSep, kAddHead, kAddFoot };

  void ConnectSignals();
  void BoxChange(Box which);
  void BoxLostFocus(Box which);
  void NumberBoxChange();
  QComboBox* Widget(Box which) const;

  ProgramState& state_;
  NamingInputsWidgets w_;
  ErrorReporter& reporter_;
};

}  // namespace sorvel::ui
