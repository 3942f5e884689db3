#pragma once
// The clock: the local time of day, and counts of seconds for measuring how long something has
// run. Called on the UI thread only.

class Clock {
  public:
    virtual ~Clock() = default;
    // The local time of day as a fraction of a day: 0 at midnight, 0.5 at noon.
    virtual double TimeOfDay() = 0;
    // Seconds from an arbitrary origin on a clock that never jumps: not at midnight, not when
    // the system clock is set. It stands still while the machine is suspended, as timers do.
    // Only differences mean anything.
    virtual double SteadySeconds() = 0;
    // Seconds from an arbitrary origin that go on counting while the machine is suspended: the
    // time that really passed, for stamps and durations. Only differences mean anything.
    virtual double ElapsedSeconds() = 0;
};
