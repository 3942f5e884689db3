// The Qt timer and clock behind the data logger.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <time.h>
#endif

#include <QTest>

#include "platform/qt/QtClock.h"
#include "platform/qt/QtTimer.h"

namespace {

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    timer.stop();
    EXPECT_FALSE(timer.active());
    const int stopped = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, stopped);
}

TEST(QtClock, SteadySecondsRiseAndTheTimeOfDayIsAFractionOfADay) {
    QtClock clock;
    const double t0 = clock.SteadySeconds();
    QTest::qWait(20);
    EXPECT_GE(clock.SteadySeconds() - t0, 0.015);
    const double day = clock.TimeOfDay();
    EXPECT_GE(day, 0.0);
    EXPECT_LT(day, 1.0);
}

#if defined(__linux__)
// Elapsed time is the boot-time clock, the one that counts the time the machine was suspended;
// the monotonic clock that timers use stands still then.
TEST(QtClock, ElapsedSecondsFollowTheClockThatCountsSuspendedTime) {
    QtClock clock;
    timespec boot{};
    ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &boot), 0);
    const double elapsed = clock.ElapsedSeconds();
    EXPECT_NEAR(elapsed, boot.tv_sec + boot.tv_nsec / 1e9, 0.05);
    QTest::qWait(20);
    EXPECT_GE(clock.ElapsedSeconds() - elapsed, 0.015);
}
#endif

}  // namespace
