// The order of the sweep's stages: each case here gives a different screen or read-out when two
// stages swap.

#include <gtest/gtest.h>

#include <cmath>

#include "core/Colors.h"
#include "engine/AudioFFT.h"
#include "engine/Frequency.h"
#include "engine/Sweep.h"
#include "engine/SweepTestState.h"
#include "support/RecordingSurface.h"

namespace {

class SweepOrderTest : public SweepFixture {
  protected:
    // Left: a square of +-3000 in blocks of 100 frames (peak-to-peak 6000); right silent.
    void LeftSquare() {
        for (int i = 0; i < kSampleArraySize / 2; ++i) {
            s.samples[2 * i] = (i / 100) % 2 == 0 ? 3000 : -3000;
            s.samples[2 * i + 1] = 0;
        }
    }
};

TEST_F(SweepOrderTest, GainAutorangeActsBeforeTheTraceIsDrawn) {
    LeftSquare();
    s.autorange = 1;
    ASSERT_EQ(s.gainLeft, 1.0f);
    doscope(s, panel, screen);
    // 1 x 6000 is 5000 or more: the gain halves, and this sweep already draws with it.
    EXPECT_EQ(s.gainLeft, 0.5f);
    EXPECT_EQ(panel.Text20.text, "0.5");
    // Free-running from frame 1: element 9 runs from frame 10 (+3000) to frame 11.
    const Segment e = picture1.inColor(kGreen).at(9);
    EXPECT_EQ(e.y1, std::floor(2798 - 3000 / 3.0 * 0.5) - 220);  // 2078; gain 1 would give 1578
}

TEST_F(SweepOrderTest, ZoomChosenByTheFrequencyActsFromTheNextSweep) {
    for (int i = 0; i < kSampleArraySize / 2; ++i) {
        s.samples[2 * i] =
            static_cast<int16_t>(std::lround(3000 * std::sin(2 * M_PI * 150 * i / 44100)));
        s.samples[2 * i + 1] = 0;
    }
    s.autorange = 1;
    s.zoom = 25;
    s.zoomScaled = 25 * 0.932f;
    doscope(s, panel, screen);
    EXPECT_EQ(panel.Label8.text, "0.73 ms/div");
    EXPECT_EQ(s.zoom, 5.0f);
    doscope(s, panel, screen);
    EXPECT_EQ(panel.Label8.text, "3.66 ms/div");
}

TEST_F(SweepOrderTest, TriggeredSweepStartsAtTheCandidateBeforeItIsCleared) {
    s.samples.fill(0);
    s.samples[2 * 300] = 5000;  // the one maximum of the left channel
    s.triggerOn = 1;
    s.trigDelay = 500;
    doscope(s, panel, screen);
    EXPECT_EQ(s.sweepStart, 300 + 500);  // not 0 + 500
    EXPECT_EQ(s.trigPosLeftPlus, 0);
    EXPECT_FALSE(picture1.inColor(kGreen).empty());
}

TEST_F(SweepOrderTest, CursorLinesAreDrawnOverTheTraces) {
    LeftSquare();
    s.cursorsOn = 1;
    doscope(s, panel, screen);
    ASSERT_GT(picture1.segments.size(), 1000u);
    const Segment& first = picture1.segments[picture1.segments.size() - 2];
    const Segment& second = picture1.segments.back();
    EXPECT_EQ(first.color, kRed);
    EXPECT_EQ(first.x1, s.cursor1X);
    EXPECT_EQ(second.color, kRed);
    EXPECT_EQ(second.x1, s.cursor2X);
    EXPECT_EQ(picture1.inColor(kRed).size(), 2u);
}

TEST_F(SweepOrderTest, LevelReadoutsUseTheExtremesBeforeTheyAreReset) {
    LeftSquare();
    doscope(s, panel, screen);
    EXPECT_EQ(panel.Text9.text, "75.563");  // 20 log10(6000 / 1)
    EXPECT_EQ(s.levelLeft, 20 * std::log(6000.0) / std::log(10.0));
    EXPECT_EQ(s.peakMaxLeft, 0);
    EXPECT_EQ(s.peakMinLeft, 0);
}

}  // namespace
