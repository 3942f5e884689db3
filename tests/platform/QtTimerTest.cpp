// The Qt timer and clock behind the data logger.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/qt/QtClock.h"
#include "platform/qt/QtTimer.h"

namespace {

// setPeriod clamps to Timer::kMinPeriod and Timer::kMaxPeriod; 0 and 100000 test each end.
TEST(QtTimer, TicksOnTheEventLoopUntilStoppedWithThePeriodInRange) {
    QtTimer timer;
    int ticks = 0;
    timer.setTickHandler([&] { ++ticks; });
    timer.setPeriod(0);
    EXPECT_EQ(timer.period(), Timer::kMinPeriod);
    timer.setPeriod(100000);
    EXPECT_EQ(timer.period(), Timer::kMaxPeriod);

    timer.setPeriod(5);
    timer.start();
    EXPECT_TRUE(timer.active());
    EXPECT_EQ(ticks, 0);  // never at once, only from the event loop
    // qWaitFor runs the event loop for up to 5000 ms; at a 5 ms period, three ticks come long
    // before that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    timer.stop();
    EXPECT_FALSE(timer.active());
    // After stop, 50 ms more of event loop must bring no further tick.
    const int stopped = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, stopped);
}

TEST(QtClock, SteadySecondsRiseAndTheTimeOfDayIsAFractionOfADay) {
    QtClock clock;
    const double t0 = clock.SteadySeconds();
    QTest::qWait(20);
    // After a 20 ms wait, at least 0.015 s must have passed, which leaves room for the wait ending
    // a little early.
    EXPECT_GE(clock.SteadySeconds() - t0, 0.015);
    const double day = clock.TimeOfDay();
    EXPECT_GE(day, 0.0);
    EXPECT_LT(day, 1.0);
}

}  // namespace
