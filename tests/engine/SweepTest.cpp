/*
 * Runs whole sweeps through doscope on the shared fixture record and reads back picture1's
 * recorded segments, the panel texts and state fields. The cases are start-up silence with and
 * without the grid, a held sine swept twice onto identical pictures, and a table of damaged
 * settings that must still let two sweeps finish. Trigger candidates and extremes gathered by one
 * sweep are expected to be zero when it ends, so each sweep starts from the same state.
 */
#include "engine/Sweep.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/AudioFFT.h"
#include "engine/SweepTestState.h"
#include "support/RecordingSurface.h"

namespace {

class SweepTest : public SweepFixture {
  protected:
    // Left is an 8000-peak sine with a period of 97 frames, and right is the same wave inverted at
    // half amplitude; both are truncated toward zero by the casts, over 8192 frames.
    void FillSine() {
        for (int i = 0; i < 8192; ++i) {
            const double v = 8000.0 * std::sin(i * 2.0 * M_PI / 97.0);
            s.samples[2 * i] = static_cast<int16_t>(v);
            s.samples[2 * i + 1] = static_cast<int16_t>(-v / 2);
        }
    }
};

TEST_F(SweepTest, StartUpSweepOnSilenceDrawsTheGridButNoTrace) {
    // Both grid settings run on one record, so the second sweep also shows that the first left
    // nothing behind that draws a trace.
    for (int16_t grid : {0, 1}) {
        s.gridOn = grid;
        doscope(s, panel, screen);
        // Silence draws no trace, so with the grid on all 111 segments are grid lines, which is
        // why every segment must be grey.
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
    // Copied because picture1 holds only the latest sweep's segments; the equal size after the
    // second sweep depends on that.
    const std::vector<Segment> first = picture1.segments;
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(s.peakMaxLeft, 0);
    EXPECT_EQ(s.trigPosLeftPlus, 0);

    doscope(s, panel, screen);
    ASSERT_EQ(picture1.segments.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(picture1.segments[i].x1, first[i].x1) << i;
        EXPECT_EQ(picture1.segments[i].y1, first[i].y1) << i;
        EXPECT_EQ(picture1.segments[i].y2, first[i].y2) << i;
    }
    EXPECT_EQ(picture3.backgroundsFromOther, 2);
}

// Values a damaged settings file or display file can leave behind: the sweep must finish
// without reading outside its arrays (the sanitizer build checks that) and keep its window on
// the screen's frames.
TEST_F(SweepTest, DamagedSettingsStillSweepToTheEnd) {
    struct Case {
        const char* name;
        void (*damage)(ScopeState&);
    };
    const Case cases[] = {
        {"gains 0", [](ScopeState& t) { t.gainLeft = t.gainRight = 0; }},
        {"gains huge", [](ScopeState& t) { t.gainLeft = t.gainRight = 3e38f; }},
        {"gains tiny", [](ScopeState& t) { t.gainLeft = t.gainRight = 1e-30f; }},
        {"zoom 0", [](ScopeState& t) { t.zoom = t.zoomScaled = 0; }},
        {"zoom negative", [](ScopeState& t) { t.zoom = t.zoomScaled = -5; }},
        {"zoom huge", [](ScopeState& t) { t.zoom = t.zoomScaled = 3e38f; }},
        {"bufferBytes odd", [](ScopeState& t) { t.bufferBytes = 16385; }},
        {"bufferBytes huge", [](ScopeState& t) { t.bufferBytes = 2147483647; }},
        {"bufferBytes negative", [](ScopeState& t) { t.bufferBytes = -2147483647 - 1; }},
        {"references tiny", [](ScopeState& t) { t.refLeft = t.refRight = 1e-30f; }},
        {"load 0", [](ScopeState& t) { t.loadOhms = 0; }},
        {"positions and delay extreme",
         [](ScopeState& t) {
             t.hPosition = t.vPosLeft = t.vPosRight = 2147483647;
             t.trigDelay = -2147483647 - 1;
             t.cursor1X = 2147483647;
             t.cursor2X = -2147483647 - 1;
         }},
        {"threshold and tolerance extreme",
         [](ScopeState& t) {
             t.slopeTrigger = 1;
             t.trigThreshold = 2147483647;
             t.trigTolerance = -2147483647 - 1;
         }},
    };
    // Each case damages a fresh record, so no case inherits values that another left behind.
    for (const Case& c : cases) {
        auto fresh = MakeSweepTestState();
        ScopeState& t = *fresh;
        FillFftWindow(t);
        // The samples cycle from -27000 to +27000 in steps of 9000 over 7 values, so both
        // interleaved channels carry a large, non-silent signal.
        for (int i = 0; i < kSampleArraySize; ++i) t.samples[i] = (i % 7 - 3) * 9000;
        t.triggerOn = 1;
        // Every optional stage is switched on so that each damaged value reaches the filter,
        // reference, cursor and autorange code.
        t.dcTrigger = 0;
        t.dualMode = 1;
        t.filterOn = 1;
        t.filterBP2 = 1;
        t.refSet = 1;
        t.cursorsOn = 1;
        t.autorange = 1;
        c.damage(t);
        // Two sweeps are run because the zoom and gain that autorange chooses in one sweep act
        // from the next.
        for (int sweep = 0; sweep < 2; ++sweep) {
            // Cleared so the check sees only text written by this sweep.
            panel.Text15.text.clear();
            doscope(t, panel, screen);
            EXPECT_GE(t.sweepStart, 0) << c.name;
            EXPECT_LE(t.sweepEnd, 8190) << c.name;
            EXPECT_FALSE(panel.Text15.text.empty()) << c.name;
        }
    }
}

}  // namespace
