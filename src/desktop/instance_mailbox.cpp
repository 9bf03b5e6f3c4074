#include "desktop/instance_mailbox.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include "desktop/single_instance.h"

namespace sorvel::platform {

namespace {

// The same folder as the lock of SingleInstance, which is opened or asked only once the lock
// showed the folder to be the user's own.
QString MailboxPath() { return PrivateInstanceFolder().path + QStringLiteral("/Sorvel.socket"); }

}  // namespace

InstanceMailbox::InstanceMailbox(std::function<void(const QStringList&)> deliver)
    : server_(std::make_unique<QLocalServer>()), deliver_(std::move(deliver)) {
  const QString path = MailboxPath();
  // Only the holder of the lock opens a mailbox, so a socket file left here is a dead one's.
  QLocalServer::removeServer(path);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->listen(path);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        QDataStream in(socket);
        in.startTransaction();
        QStringList paths;
        in >> paths;
        if (!in.commitTransaction()) return;  // the rest is still on its way
        socket->write("1");
        socket->flush();
        // After this handler, so that what the paths set off never runs inside it.
        QTimer::singleShot(0, server_.get(), [this, paths] { deliver_(paths); });
      });
    }
  });
}

InstanceMailbox::~InstanceMailbox() = default;

bool InstanceMailbox::Send(const QStringList& paths) {
  // The running instance may be starting still and not yet have opened its mailbox.
  const QDeadlineTimer deadline(3000);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(MailboxPath());
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      QThread::msleep(50);
      continue;
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << paths;
    socket.write(message);
    // The receipt tells that the paths were read whole, not only written.
    return socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) &&
           socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
           socket.read(1) == "1";
  }
  return false;
}

}  // namespace sorvel::platform
