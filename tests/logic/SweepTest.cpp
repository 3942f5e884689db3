/*
 * Checks the sweep entry point doscope against recording surfaces. A fixture builds the sweep-test
 * state and fills the FFT window table before each test. It can also load an interleaved stereo
 * sine into the sample buffer. The tests then compare drawn segments, captions and state fields
 * after one or two sweeps.
 */
#include "engine/Sweep.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/AudioFFT.h"
#include "logic/SweepTestState.h"
#include "support/RecordingSurface.h"

namespace {

class SweepTest : public ::testing::Test {
  protected:
    std::unique_ptr<ScopeState> state = MakeSweepTestState();
    // s aliases the owned record, so the tests and doscope read and write the same state.
    ScopeState& s = *state;
    PanelView panel;
    RecordingSurface picture1;
    RecordingSurface picture3;
    Screen screen{picture1, picture3};

    void SetUp() override {
        InitFFT();
        FillFftWindow(s);
    }

    void FillSine() {
        for (int i = 0; i < 8192; ++i) {
            // The period is 97 samples and the amplitude 8000. The right sample is minus half the
            // left, e.g. v = 8000 gives -4000; left and right alternate in samples.
            const double v = 8000.0 * std::sin(i * 2.0 * M_PI / 97.0);
            s.samples[2 * i] = static_cast<int16_t>(v);
            s.samples[2 * i + 1] = static_cast<int16_t>(-v / 2);
        }
    }
};

TEST_F(SweepTest, StartUpSweepOnSilenceDrawsTheGridButNoTrace) {
    for (int16_t grid : {0, 1}) {
        s.gridOn = grid;
        doscope(s, panel, screen);
        // Silence draws no trace, so every segment is grid: 111 with the grid on, none with it
        // off.
        EXPECT_EQ(picture1.segments.size(), grid ? 111u : 0u);
        EXPECT_EQ(picture1.inColor(kGrey).size(), picture1.segments.size());
        EXPECT_EQ(panel.Label8.text, "3.66 ms/div");
        EXPECT_EQ(s.trigNotFound, 0);  // reset at the end of the sweep
    }
}

TEST_F(SweepTest, SweepDrawsTheHeldBufferAndLeavesNothingBehindForTheNext) {
    FillSine();
    s.triggerOn = 1;
    doscope(s, panel, screen);
    const std::vector<Segment> first = picture1.segments;
    ASSERT_GT(first.size(), 1000u);
    // Peak and trigger position are zero after the sweep, so the second sweep repeats the first
    // segment for segment.
    EXPECT_EQ(s.peakMaxLeft, 0);
    EXPECT_EQ(s.trigPosLeftPlus, 0);

    doscope(s, panel, screen);
    ASSERT_EQ(picture1.segments.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(picture1.segments[i].x1, first[i].x1) << i;
        EXPECT_EQ(picture1.segments[i].y1, first[i].y1) << i;
        EXPECT_EQ(picture1.segments[i].y2, first[i].y2) << i;
    }
    // One background copy per sweep, two sweeps.
    EXPECT_EQ(picture3.backgroundsFromOther, 2);
}

}  // namespace
