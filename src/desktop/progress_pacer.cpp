#include "progress_pacer.h"

#include <algorithm>
#include <utility>

namespace sorvel::platform {
namespace {

// The taskbar entry is redrawn at most this often: a few times a second moves smoothly enough.
constexpr qint64 kProgressEveryMs = 250;

}  // namespace

ProgressPacer::ProgressPacer(std::function<void(double, bool)> send) : send_(std::move(send)) {
  pending_timer_.setSingleShot(true);
  connect(&pending_timer_, &QTimer::timeout, this, [this] { SendPending(); });
}

void ProgressPacer::Show(double part) {
  pending_ = std::clamp(part, 0.0, 1.0);
  shown_ = true;
  if (!sent_.isValid() || sent_.elapsed() >= kProgressEveryMs) {
    pending_timer_.stop();
    SendPending();
  } else if (!pending_timer_.isActive()) {
    pending_timer_.start(static_cast<int>(kProgressEveryMs - sent_.elapsed()));
  }
}

void ProgressPacer::End() {
  if (!shown_) return;
  shown_ = false;
  pending_timer_.stop();
  sent_.invalidate();
  send_(0.0, false);
}

void ProgressPacer::SendPending() {
  sent_.start();
  send_(pending_, true);
}

}  // namespace sorvel::platform
