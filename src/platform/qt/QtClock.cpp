/*
 * Reports the local time of day as a fraction of a day, and elapsed seconds from the boot-time
 * clock or, failing that, the wall clock.
 */
#include "platform/qt/QtClock.h"

#include <QTime>
#include <chrono>

#if defined(__linux__)
#include <time.h>
#endif

double QtClock::TimeOfDay() {
    // A day has 86400000 ms, so noon gives 0.5.
    return QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
}

double QtClock::ElapsedSeconds() {
#if defined(__linux__)
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}
