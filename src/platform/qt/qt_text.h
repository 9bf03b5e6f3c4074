#pragma once

#include <QString>
#include <string>

namespace sorvel::platform {

/// The engine's UTF-16 text to and from Qt's, unit for unit.
inline QString ToQ(const std::u16string& s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline std::u16string FromQ(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}

}  // namespace sorvel::platform
