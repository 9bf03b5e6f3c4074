#pragma once

#include <QDir>
#include <QString>
#include <string>

#include "system/system_path.h"

namespace sorvel::platform {

/// The engine's UTF-16 text to and from Qt's, unit for unit: the lone surrogates that stand for the
/// bytes of a name that is not UTF-8 (TextOfSystemBytes) stay as they are, so the name keeps them.
inline QString ToQ(const std::u16string& s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline std::u16string FromQ(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}

/// A path as Qt holds it ("/" between names) in the system's own form, as the program keeps and
/// saves it: "C:\\Users\\..." on Windows.
inline std::u16string FromQPath(const QString& path) { return FromQ(QDir::toNativeSeparators(path)); }

/// A name or path for the eye only (a list's shown text): bytes that are not UTF-8 shown decoded.
inline QString ToDisplayQ(const std::u16string& s) { return ToQ(DisplayText(s)); }

}  // namespace sorvel::platform
