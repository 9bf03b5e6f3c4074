#include "ui/off_thread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <thread>

namespace sorvel::ui {

void RunOffThread(const std::function<void()>& work) {
  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Clicks and keys wait until the work is done; the window is painted meanwhile.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace sorvel::ui
