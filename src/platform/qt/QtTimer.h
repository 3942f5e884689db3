#pragma once
// Timer on a QTimer of the UI thread: its ticks are events of that thread, so a tick waits for
// a sweep or a command (and its dialogs) that is running. UI thread only.

#include <QTimer>
#include <functional>

#include "platform/Timer.h"

class QtTimer : public Timer {
  public:
    QtTimer();
    void setTickHandler(std::function<void()> tick) override { tick_ = std::move(tick); }
    void setPeriod(int milliseconds) override;
    int period() const override { return timer_.interval(); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool active() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
    std::function<void()> tick_;
};
