#include "analysis/ReadoutPace.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/FakeTime.h"

namespace {

// A window's read-out: the figure offered last, and what the label showed over time.
struct Readout {
    FakeTime time;
    int latest = 0;
    std::vector<std::pair<double, int>> shown;  // (time, figure)
    ReadoutPace pace{time, [this] { shown.push_back({time.now(), latest}); }};

    void Offer(int figure) {
        latest = figure;
        pace.Offer();
    }
};

TEST(ReadoutPaceTest, SweepsFasterThanTheIntervalChangeTheTextAtMostOncePerInterval) {
    Readout r;
    // Twenty sweeps a second for two seconds, then none.
    for (int i = 1; i <= 40; ++i) {
        r.Offer(i);
        r.time.Advance(0.05);
    }
    r.time.Advance(1.0);
    ASSERT_FALSE(r.shown.empty());
    EXPECT_EQ(r.shown.front(), (std::pair<double, int>{0.0, 1}));  // the first at once
    for (size_t i = 1; i < r.shown.size(); ++i)
        EXPECT_GE(r.shown[i].first - r.shown[i - 1].first, 0.2 - 1e-9) << "showing " << i;
    // Each showing has the latest figure, and the last one comes after the interval.
    EXPECT_EQ(r.shown.back().second, 40);
    EXPECT_LE(r.shown.back().first, 1.95 + 0.2 + 1e-9);
    EXPECT_LE(r.shown.size(), 11u);
    EXPECT_FALSE(r.time.active());  // no ticks while nothing comes
}

TEST(ReadoutPaceTest, FiguresAfterAQuietIntervalShowAtOnce) {
    Readout r;
    r.Offer(1);
    r.time.Advance(0.5);  // one tick finds nothing waiting and stops the timer
    EXPECT_FALSE(r.time.active());
    r.Offer(2);
    ASSERT_EQ(r.shown.size(), 2u);
    EXPECT_EQ(r.shown[1], (std::pair<double, int>{0.5, 2}));
}

TEST(ReadoutPaceTest, ShowNowShowsWhatWaitsAndRestartsTheInterval) {
    Readout r;
    r.Offer(1);
    r.time.Advance(0.05);
    r.Offer(2);  // waits
    r.time.Advance(0.05);
    r.latest = 3;
    r.pace.ShowNow();
    EXPECT_FALSE(r.pace.waiting());
    r.time.Advance(0.19);
    r.Offer(4);
    ASSERT_EQ(r.shown.size(), 2u);  // 4 waits for the interval begun at 0.1
    r.time.Advance(0.02);
    ASSERT_EQ(r.shown.size(), 3u);
    EXPECT_EQ(r.shown[2].second, 4);
}

}  // namespace
