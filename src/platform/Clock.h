#pragma once
// The clock: the local time of day, and a steady count of seconds for measuring how long
// something has run. Called on the UI thread only.

class Clock {
  public:
    virtual ~Clock() = default;
    // The local time of day as a fraction of a day: 0 at midnight, 0.5 at noon.
    virtual double TimeOfDay() = 0;
    // Seconds from an arbitrary origin on a clock that never jumps: not at midnight, not when
    // the system clock is set. Only differences mean anything.
    virtual double SteadySeconds() = 0;
};
