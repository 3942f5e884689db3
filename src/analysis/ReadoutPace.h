#pragma once
// The pace of an instrument window's numeric read-outs: new figures may come with every sweep or
// spectrum, twenty times a second, but a text that changes faster than five times a second
// cannot be read and costs a repaint each time. Offer() says figures changed; the window is told
// to show them at once when it has shown none for an interval, else at the end of the interval,
// the latest figures then. The timer runs only while figures keep coming. UI thread only.

#include <functional>

#include "platform/Timer.h"

class ReadoutPace {
  public:
    static constexpr int kIntervalMilliseconds = 200;

    // `show` puts the latest figures in the read-outs; `timer` is the pace's own.
    ReadoutPace(Timer& timer, std::function<void()> show);
    ReadoutPace(const ReadoutPace&) = delete;
    ReadoutPace& operator=(const ReadoutPace&) = delete;

    // New figures: shown now, or when the interval since the last showing ends.
    void Offer();
    // Shows what waits at once (a window just shown, a settings change the user made).
    void ShowNow();
    bool waiting() const { return waiting_; }

  private:
    void Tick();

    Timer& timer_;
    std::function<void()> show_;
    bool waiting_ = false;
};
