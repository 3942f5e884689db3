#include "platform/qt/QtTimer.h"

#include <algorithm>

QtTimer::QtTimer() {
    timer_.setInterval(1000);
    // The period is the logger's interval (0.2 s at the shortest), so a precise timer costs
    // few wake-ups, and it keeps the ticks, and the stamps, one interval apart.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (tick_) tick_();
    });
}

void QtTimer::setPeriod(int milliseconds) {
    milliseconds = std::clamp(milliseconds, kMinPeriod, kMaxPeriod);
    // QTimer restarts an active timer on every new interval; the same one must change nothing.
    if (milliseconds != timer_.interval()) timer_.setInterval(milliseconds);
}
