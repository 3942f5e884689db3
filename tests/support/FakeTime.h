#pragma once
// A clock and a timer that run on simulated time, so that a log of hours runs in milliseconds:
// Advance() moves the time on and fires every tick that falls due on the way, each at its due
// time. The time of day wraps at midnight; the steady time never does. Suspend() stands for the
// machine asleep: the wall and elapsed clocks jump on, the steady clock and the timer do not.

#include <cmath>
#include <functional>

#include "platform/Clock.h"
#include "platform/Timer.h"

class FakeTime : public Clock, public Timer {
  public:
    // Simulated time starts at the given time of day, in seconds after midnight.
    explicit FakeTime(double startOfDaySeconds = 12 * 3600.0) : dayOffset_(startOfDaySeconds) {}

    double TimeOfDay() override { return std::fmod(dayOffset_ + now_, 86400.0) / 86400.0; }
    double SteadySeconds() override { return 1000.0 + now_ - suspended_; }
    double ElapsedSeconds() override { return 5000.0 + now_; }

    void setTickHandler(std::function<void()> tick) override { tick_ = std::move(tick); }
    void setPeriod(int milliseconds) override {
        if (milliseconds == period_) return;
        period_ = milliseconds;
        ++periodChanges;
        if (active_) due_ = now_ + period_ / 1000.0;
    }
    int period() const override { return period_; }
    void start() override {
        active_ = true;
        due_ = now_ + period_ / 1000.0;
    }
    void stop() override { active_ = false; }
    bool active() const override { return active_; }

    // Moves the time on by `seconds`, firing the ticks that fall due.
    void Advance(double seconds) {
        const double end = now_ + seconds;
        while (active_ && due_ <= end + 1e-9) {
            now_ = due_;
            due_ += period_ / 1000.0;
            ++ticks;
            if (tick_) tick_();
        }
        now_ = end;
    }
    // The machine sleeps for `seconds`: no tick fires, and the next one comes a period after
    // the last in running time, as a timer on the monotonic clock does.
    void Suspend(double seconds) {
        now_ += seconds;
        due_ += seconds;
        suspended_ += seconds;
    }
    // Runs until the timer stops, at most `limit` seconds.
    void RunUntilStopped(double limit) {
        while (active_ && limit > 0) {
            const double step = period_ / 1000.0;
            Advance(step);
            limit -= step;
        }
    }

    double now() const { return now_; }
    int ticks = 0;
    int periodChanges = 0;

  private:
    double dayOffset_;
    double now_ = 0;
    double suspended_ = 0;
    double due_ = 0;
    int period_ = 1000;
    bool active_ = false;
    std::function<void()> tick_;
};
