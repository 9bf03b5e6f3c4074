#include "ui/destination_row.h"

namespace sorvel::ui {

DestinationRow::DestinationRow(ProgramState& state, const DestinationRowWidgets& widgets,
                               SourceBrowser& browser, ErrorReporter& reporter,
                               platform::Shell& shell, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), browser_(browser), reporter_(reporter),
      shell_(shell) {}

void DestinationRow::LostFocus() {}

}  // namespace sorvel::ui
