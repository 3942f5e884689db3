/*
 * Tests TriggerSearch and SetSweepWindow, which are called in that order. TriggerSearch walks
 * leftTrace and rightTrace over a scan window whose length follows zoom. It copies them into
 * leftScan and rightScan, gathers peakMax and peakMin, and leaves peak or slope candidates in the
 * trigPos fields, setting trigNotFound when there are none. SetSweepWindow then turns the
 * candidate chosen by trigSourceRight and peakPolarity, together with trigDelay and zoom, into
 * sweepStart and sweepEnd, which are held at or below 8190.
 */
#include "engine/Trigger.h"

#include <gtest/gtest.h>

#include "engine/SweepTestState.h"

namespace {

// No surfaces or FFT tables are needed here, only a fresh record for each test.
class TriggerTest : public ::testing::Test {
  protected:
    std::unique_ptr<ScopeState> state = MakeSweepTestState();
    ScopeState& s = *state;
};

// Worked through: the first of the two 12000 maxima, at 300, wins; 900 lies past frame 818; and
// the minimum is at 400. With a delay of 500 the window starts at 300 + 500 = 800 and ends 1638
// frames later, plus the delay again.
TEST_F(TriggerTest, PeakPlusTakesFirstFrameOfRepeatedMaximumInsideScanWindow) {
    s.triggerOn = 1;
    s.trigDelay = 500;
    s.leftTrace[300] = 12000;
    s.leftTrace[700] = 12000;
    s.leftTrace[900] = 20000;  // beyond the scan window of zoom 5 (frames 0..818)
    s.leftTrace[400] = -5000;

    TriggerSearch(s);
    EXPECT_EQ(s.trigNotFound, 0);
    EXPECT_EQ(s.trigPosLeftPlus, 300);
    EXPECT_EQ(s.trigPosLeftMinus, 400);
    EXPECT_EQ(s.peakMaxLeft, 12000);
    EXPECT_EQ(s.peakMinLeft, -5000);

    SetSweepWindow(s);
    EXPECT_EQ(s.sweepStart, 800);
    EXPECT_EQ(s.sweepEnd, 1638 + 800 + 500);
}

// peakPolarity 1 picks the minus candidate. Left stays at or above 100 in the window, so its
// candidate stays 0, yet the right minimum at 50 clears trigNotFound, and the sweep starts at 0 +
// 1000.
TEST_F(TriggerTest, OtherChannelClearsNotFoundWhileChosenCandidateStaysZero) {
    s.triggerOn = 1;
    s.peakPolarity = 1;
    s.trigDelay = 1000;
    for (int i = 0; i < 819; ++i) s.leftTrace[i] = 100 + i;  // never below 0
    s.rightTrace[50] = -300;

    TriggerSearch(s);
    EXPECT_EQ(s.trigNotFound, 0);
    EXPECT_EQ(s.trigPosLeftMinus, 0);
    EXPECT_EQ(s.trigPosRightMinus, 50);
    SetSweepWindow(s);
    EXPECT_EQ(s.sweepStart, 1000);
}

// Silence has no extreme to choose, so trigNotFound is set and the candidates checked stay 0.
TEST_F(TriggerTest, SilentInputFindsNoCandidate) {
    TriggerSearch(s);
    EXPECT_EQ(s.trigNotFound, 1);
    EXPECT_EQ(s.trigPosLeftPlus, 0);
    EXPECT_EQ(s.trigPosRightMinus, 0);
}

// Band crossings of both directions, each followed by a frame outside the band: the last
// rising one in the window is 500, the last falling one 600; the crossings on the band edges
// (+-200) and the one at 819, beyond the window of zoom 5, must not count.
void FillSlopeFixture(SampleArray<int32_t>& t) {
    // The 5000 baseline lies outside the band, so only frames written by pair can start a
    // crossing; each pair puts frame i inside or on the band and frame i + 1 outside it.
    t.fill(5000);
    auto pair = [&](int i, int v, int w) {
        t[i] = v;
        t[i + 1] = w;
    };
    pair(100, 0, 250);      // rising
    pair(500, 150, 250);    // rising
    pair(600, -199, -300);  // falling
    pair(650, -200, -300);  // falling, on the band edge
    pair(700, 200, 300);    // rising, on the band edge
    pair(819, 0, 300);      // rising, outside the window
}

TEST_F(TriggerTest, SlopeModeTakesLastMatchingFrameForBothPolarityFields) {
    struct Case {
        int32_t polarity;
        int32_t expected;
    };
    // Polarity 1 takes the last rising crossing (500) and polarity 0 the last falling one (600);
    // either way the value is written to both the plus and minus fields.
    for (Case c : {Case{1, 500}, Case{0, 600}}) {
        auto fresh = MakeSweepTestState();
        ScopeState& t = *fresh;
        t.slopeTrigger = 1;
        t.peakPolarity = c.polarity;
        t.trigThreshold = 0;
        t.trigTolerance = 100;
        FillSlopeFixture(t.leftTrace);

        TriggerSearch(t);
        EXPECT_EQ(t.trigNotFound, 0) << c.polarity;
        EXPECT_EQ(t.trigPosLeftPlus, c.expected) << c.polarity;
        EXPECT_EQ(t.trigPosLeftMinus, c.expected) << c.polarity;
        // No peak candidate in slope mode, yet the extremes are still gathered.
        EXPECT_EQ(t.peakMaxLeft, 5000);
        // The -300 comes from frames 601 and 651; the 0 and 300 at frames 819 and 820 lie past the
        // window.
        EXPECT_EQ(t.peakMinLeft, -300);
    }
}

TEST_F(TriggerTest, SlopeBandOutsideSignalFindsNothing) {
    s.slopeTrigger = 1;
    s.peakPolarity = 1;
    // A threshold of 20000 puts the band far above the ramp's range of -2500 to 2400 on both
    // channels, so neither channel can clear trigNotFound.
    s.trigThreshold = 20000;
    for (int i = 0; i < 8192; ++i) s.leftTrace[i] = s.rightTrace[i] = (i % 50) * 100 - 2500;
    TriggerSearch(s);
    EXPECT_EQ(s.trigNotFound, 1);
}

TEST_F(TriggerTest, ScanWindowLengthFollowsZoom) {
    struct Case {
        float zoom;
        int32_t frames;
    };
    // The frame counts fit 4095 / zoom rounded up: 4095 / 10 = 409.5 gives 410, and 4095 / 250 =
    // 16.38 gives 17.
    const Case cases[] = {{1, 4095}, {2.5f, 1638}, {5, 819}, {10, 410}, {25, 164}, {250, 17}};
    for (Case c : cases) {
        auto fresh = MakeSweepTestState();
        ScopeState& t = *fresh;
        t.zoom = c.zoom;
        // A rising ramp: the maximum is reached at the window's last frame.
        for (int i = 0; i <= 8191; ++i) t.leftTrace[i] = i + 1;
        TriggerSearch(t);
        EXPECT_EQ(t.peakMaxLeft, c.frames) << c.zoom;
        // Each ramp value is its index plus one, so a maximum of n sits at frame n - 1, the last
        // frame of the window.
        EXPECT_EQ(t.trigPosLeftPlus, c.frames - 1) << c.zoom;
    }
}

TEST_F(TriggerTest, WalkCopiesTracesUpToRoundedHalfBufferAndStaysInsideArrays) {
    struct Case {
        int32_t bufferBytes;
        int32_t lastFrame;
    };
    // The copy runs to frame bufferBytes / 2 inclusive, so 32800 bytes reach frame 16400, while
    // 1000000 bytes are held to frame 32799.
    const Case cases[] = {{16384, 8192}, {32768, 16384}, {32800, 16400}, {1000000, 32799}};
    for (Case c : cases) {
        auto fresh = MakeSweepTestState();
        ScopeState& t = *fresh;
        t.bufferBytes = c.bufferBytes;
        t.leftTrace.fill(7);
        t.rightTrace.fill(-7);
        // The value 99 marks frames the walk did not write, so the frame after the last copied one
        // must still hold it.
        t.leftScan.fill(99.0f);
        t.rightScan.fill(99.0f);
        TriggerSearch(t);
        EXPECT_EQ(t.leftScan[c.lastFrame], 7.0f) << c.bufferBytes;
        EXPECT_EQ(t.rightScan[c.lastFrame], -7.0f) << c.bufferBytes;
        EXPECT_EQ(t.leftScan[c.lastFrame + 1], 99.0f) << c.bufferBytes;
    }
}

TEST_F(TriggerTest, LeftPlusRightSumsIntoLeftScanAndRaisesOnlyTheLeftMaximum) {
    // channelCode 2 sums the channels into leftScan everywhere, even at frame 5000 beyond the
    // window. Only the maximum reads the sum (1000 + 2000 = 3000); the minimum stays at left's own
    // -400, not -4400.
    s.channelCode = 2;
    s.leftTrace[10] = 1000;
    s.rightTrace[10] = 2000;
    s.leftTrace[20] = -400;
    s.rightTrace[20] = -4000;
    s.rightTrace[5000] = 9000;  // beyond the window: summed, but no effect on the maximum

    TriggerSearch(s);
    EXPECT_EQ(s.leftScan[10], 3000.0f);
    EXPECT_EQ(s.leftScan[20], -4400.0f);
    EXPECT_EQ(s.leftScan[5000], 9000.0f);
    EXPECT_EQ(s.peakMaxLeft, 3000);
    EXPECT_EQ(s.peakMinLeft, -400);
    // The candidates come from the left channel alone.
    EXPECT_EQ(s.trigPosLeftPlus, 10);
    EXPECT_EQ(s.trigPosLeftMinus, 20);
}

// The span fits 8190 / zoom: 1638 at zoom 5, 819 at zoom 10, and capped at 8190 at zoom 1.
// Free-running, the window runs from 1 to 1 + 1638 + delay. Triggered, it starts at the candidate
// plus the delay and ends at start + span + delay: 310 + 500 = 810, then 810 + 1638 + 500 = 2948.
// Right minus gives 8000 + 500, which passes 8190, so both ends are held there.
TEST(SweepWindow, StartAndEndFromTriggerDelayAndZoom) {
    struct Case {
        const char* name;
        int16_t triggerOn;
        int16_t sourceRight;
        int32_t polarity;
        float zoom;
        int32_t delay;
        int32_t start;
        int32_t end;
    };
    // Candidates: left + 300, left - 310, right + 320, right - 8000.
    const Case cases[] = {
        {"free-running default", 0, 0, 0, 5, 0, 1, 1639},
        {"delay lengthens the free-running window", 0, 0, 0, 5, 2000, 1, 3639},
        {"free-running window capped", 0, 0, 0, 1, 2000, 1, 8190},
        {"left plus", 1, 0, 0, 5, 0, 300, 1938},
        {"left minus", 1, 0, 1, 5, 500, 810, 2948},
        {"right plus", 1, 1, 0, 10, 1000, 1320, 3139},
        {"right minus held at 8190", 1, 1, 1, 5, 500, 8190, 8190},
        {"zoom 1 capped", 1, 0, 0, 1, 0, 300, 8190},
    };
    for (const Case& c : cases) {
        auto fresh = MakeSweepTestState();
        ScopeState& t = *fresh;
        // The candidates are set directly, without TriggerSearch, so only SetSweepWindow's choice
        // among them is under test.
        t.trigPosLeftPlus = 300;
        t.trigPosLeftMinus = 310;
        t.trigPosRightPlus = 320;
        t.trigPosRightMinus = 8000;
        t.triggerOn = c.triggerOn;
        t.trigSourceRight = c.sourceRight;
        t.peakPolarity = c.polarity;
        t.zoom = c.zoom;
        t.trigDelay = c.delay;
        SetSweepWindow(t);
        EXPECT_EQ(t.sweepStart, c.start) << c.name;
        EXPECT_EQ(t.sweepEnd, c.end) << c.name;
    }
}

}  // namespace
