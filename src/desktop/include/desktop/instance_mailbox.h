#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

namespace sorvel::platform {

/// Hands the paths of a second start to the instance that runs, which holds the mailbox; the
/// mailbox lies beside the single-instance lock, in a folder only the user can enter
/// (PrivateInstanceFolder).
class InstanceMailbox {
 public:
  /// Opens the mailbox of this instance; `deliver` gets each start's paths, in their order.
  explicit InstanceMailbox(std::function<void(const QStringList&)> deliver);
  ~InstanceMailbox();

  /// Sends the paths to the running instance's mailbox; false when none took them in time.
  static bool Send(const QStringList& paths);

 private:
  std::unique_ptr<QLocalServer> server_;
  std::function<void(const QStringList&)> deliver_;
};

}  // namespace sorvel::platform
