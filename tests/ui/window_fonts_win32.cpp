#include "window_fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace sorvel::ui::test {

// Qt's offscreen platform on Windows reads fonts from Qt's own fonts folder alone, which holds
// none: the tests register the IPA font files the build found on the machine wine runs on.
void ProvideJapaneseFonts() {
  for (const QString& file : QStringLiteral(SORVEL_TEST_FONT_FILES).split(u'|', Qt::SkipEmptyParts)) {
    if (QFontDatabase::addApplicationFont(file) < 0) qFatal("cannot load the font %s", qPrintable(file));
  }
}

}  // namespace sorvel::ui::test
