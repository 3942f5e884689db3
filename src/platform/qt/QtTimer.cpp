#include "platform/qt/QtTimer.h"

#include <algorithm>

QtTimer::QtTimer() {
    timer_.setInterval(1000);
    // A late tick is not worth a precise one's cost in wake-ups; the stamps tell the true time.
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (tick_) tick_();
    });
}

void QtTimer::setPeriod(int milliseconds) {
    milliseconds = std::clamp(milliseconds, kMinPeriod, kMaxPeriod);
    // QTimer restarts an active timer on every new interval; the same one must change nothing.
    if (milliseconds != timer_.interval()) timer_.setInterval(milliseconds);
}
