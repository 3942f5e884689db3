#pragma once
// A repeating timer that ticks on the UI thread. A tick never interrupts other work of that
// thread (a sweep, a command); it waits until the thread is free. Called on the UI thread only.

#include <functional>

class Timer {
  public:
    // The periods the timer can keep, in milliseconds.
    static constexpr int kMinPeriod = 1;
    static constexpr int kMaxPeriod = 65535;

    virtual ~Timer() = default;
    virtual void setTickHandler(std::function<void()> tick) = 0;
    // The period in milliseconds, kMinPeriod to kMaxPeriod. A running timer given another
    // period counts it from now; the same period again changes nothing.
    virtual void setPeriod(int milliseconds) = 0;
    virtual int period() const = 0;
    // Switches the timer on, the first tick one period from now (also when it was on already).
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};
