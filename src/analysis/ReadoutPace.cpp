#include "analysis/ReadoutPace.h"

ReadoutPace::ReadoutPace(Timer& timer, std::function<void()> show)
    : timer_(timer), show_(std::move(show)) {
    timer_.setPeriod(kIntervalMilliseconds);
    timer_.setTickHandler([this] { Tick(); });
}

void ReadoutPace::Offer() {
    if (timer_.active()) {
        waiting_ = true;
        return;
    }
    ShowNow();
}

void ReadoutPace::ShowNow() {
    waiting_ = false;
    show_();
    // The interval counts from this showing.
    timer_.start();
}

void ReadoutPace::Tick() {
    if (waiting_) {
        waiting_ = false;
        show_();
        return;
    }
    // An interval without new figures: the next ones are shown as they come.
    timer_.stop();
}
