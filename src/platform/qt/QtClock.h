#pragma once
// Clock on the system's local time and a monotonic timer. UI thread only.

#include <QElapsedTimer>

#include "platform/Clock.h"

class QtClock : public Clock {
  public:
    QtClock() { steady_.start(); }
    double TimeOfDay() override;
    double SteadySeconds() override { return steady_.nsecsElapsed() / 1e9; }

  private:
    QElapsedTimer steady_;
};
