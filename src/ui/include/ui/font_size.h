#pragma once

#include <QObject>
#include <map>

class QAction;
class QWidget;

namespace sorvel::ui {

/// The controls of the FontSize menu; the window owns them.
struct FontSizeWidgets {
  QWidget* window = nullptr;            ///< frm_Main, whose controls take the size
  std::map<int, QAction*> items;        ///< mnu_FontSize_Size(n) by n
};

/// The FontSize menu: one size for the font of every control until the window closes.
class FontSize : public QObject {
  Q_OBJECT

 public:
  explicit FontSize(const FontSizeWidgets& widgets, QObject* parent = nullptr);

  /// Checks the item of `size` alone; sizes without an item check none.
  void CheckItem(int size);

 private:
  void ConnectSignals();
  void Click(int size);

  FontSizeWidgets w_;
};

}  // namespace sorvel::ui
