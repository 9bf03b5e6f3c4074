#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace sorvel::test {

/// Has the C library read the zone of local time from TZ again, as it reads it at the start.
void ReadLocalZoneAgain();

/// Sets the time zone of the process's local time while it lives.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    ReadLocalZoneAgain();
  }
  ~LocalZone() {
    had_ ? qputenv("TZ", saved_) : qunsetenv("TZ");
    ReadLocalZoneAgain();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  QByteArray saved_;
  bool had_;
};

}  // namespace sorvel::test
