#pragma once
// Clock on the system's local time, a monotonic timer and, for elapsed time, the boot-time
// clock that counts suspended time too. UI thread only.

#include <QElapsedTimer>

#include "platform/Clock.h"

class QtClock : public Clock {
  public:
    QtClock() { steady_.start(); }
    double TimeOfDay() override;
    double SteadySeconds() override { return steady_.nsecsElapsed() / 1e9; }
    // CLOCK_BOOTTIME on Linux; elsewhere the wall clock, whose differences count suspended
    // time as well.
    double ElapsedSeconds() override;

  private:
    QElapsedTimer steady_;
};
