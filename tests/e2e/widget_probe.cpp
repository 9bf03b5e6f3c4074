// A Qt generic plugin that the end-to-end test loads into the real program with
// QT_QPA_GENERIC_PLUGINS=sorvel_probe. It writes where every named widget of the visible windows
// lies and what it shows, so that the test points real input events at the controls themselves
// instead of at positions worked out from the layout. The program is not changed by it.

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGenericPlugin>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

QString ShownText(const QWidget* w) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    text = label->text();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
    text = button->text();
  } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
    text = combo->currentText();
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
    text = edit->text();
  }
  // One line per widget, fields separated by tabs.
  text.replace(u'\t', u' ');
  text.replace(u'\n', QStringLiteral("\\n"));
  return text;
}

QString Line(const QString& name, const QWidget* w, const QRect& in_window) {
  return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
      .arg(name)
      .arg(in_window.x())
      .arg(in_window.y())
      .arg(in_window.width())
      .arg(in_window.height())
      .arg(w->isVisible() ? 1 : 0)
      .arg(w->isEnabled() ? 1 : 0)
      .arg(ShownText(w));
}

// A line that tells a state rather than a place: "name#what" with the text in the text field.
QString StateLine(const QString& name, const char* what, const QString& text) {
  return QStringLiteral("%1#%2\t0\t0\t0\t0\t1\t1\t%3\n").arg(name, QLatin1String(what), text);
}

/// Writes "name x y width height visible enabled text" lines, positions in the window's own
/// pixels, to the file named by SORVEL_PROBE_OUT, replaced whole every 50 ms. When
/// SORVEL_PROBE_TRIGGER names a menu command (`mnu_Help_Help`), it is chosen once, as soon as a
/// window holds it, for a test that has no input device (the offscreen platform).
class WidgetProbe : public QObject {
 public:
  explicit WidgetProbe(QString out)
      : out_(std::move(out)), trigger_(qEnvironmentVariable("SORVEL_PROBE_TRIGGER")) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Dump(); });
    timer->start(50);
  }

 private:
  void Dump() {
    if (!trigger_.isEmpty()) Trigger();
    QString text;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || top->objectName().isEmpty()) continue;
      text += Line(top->objectName(), top, QRect(QPoint(0, 0), top->size()));
      // The sizes the window's icon comes in, "16,32,..."; empty when it has none.
      QStringList sizes;
      for (const QSize& size : top->windowIcon().availableSizes()) {
        sizes << QString::number(size.width());
      }
      text += StateLine(top->objectName(), "icon", sizes.join(u','));
      // Where the window's own pixels begin on the screen, "x,y", for input sent to the screen.
      const QPoint origin = top->mapToGlobal(QPoint(0, 0));
      text += StateLine(top->objectName(), "origin", QStringLiteral("%1,%2").arg(origin.x()).arg(origin.y()));
      for (QWidget* w : top->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty()) continue;
        text += Line(w->objectName(), w, QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
        // The first row of a list, for a click on an item.
        const auto* view = qobject_cast<const QAbstractItemView*>(w);
        if (view != nullptr && view->model() != nullptr && view->model()->rowCount() > 0) {
          const QRect row = view->visualRect(view->model()->index(0, 0));
          text += Line(w->objectName() + QStringLiteral("#0"), w,
                       QRect(view->viewport()->mapTo(top, row.topLeft()), row.size()));
        }
        // The rows shown and the rows selected, in list order, separated by "/" (which no file
        // name holds).
        if (view != nullptr && view->model() != nullptr) {
          QStringList rows;
          QStringList selected;
          for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QModelIndex index = view->model()->index(r, 0);
            rows << index.data().toString();
            if (view->selectionModel() != nullptr && view->selectionModel()->isSelected(index)) {
              selected << index.data().toString();
            }
          }
          text += StateLine(w->objectName(), "rows", rows.join(u'/'));
          text += StateLine(w->objectName(), "selected", selected.join(u'/'));
        }
      }
    }
    QSaveFile file(out_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(text.toUtf8());
    file.commit();
  }

  void Trigger() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* action = top->findChild<QAction*>(trigger_)) {
        trigger_.clear();
        // Later, so that a command that opens a modal box does not hold up this dump.
        QTimer::singleShot(0, action, &QAction::trigger);
        return;
      }
    }
  }

  QString out_;
  QString trigger_;
};

class WidgetProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "widget_probe.json")

 public:
  QObject* create(const QString& key, const QString&) override {
    const QString out = qEnvironmentVariable("SORVEL_PROBE_OUT");
    if (key != QStringLiteral("sorvel_probe") || out.isEmpty()) return nullptr;
    return new WidgetProbe(out);
  }
};

}  // namespace

#include "widget_probe.moc"
