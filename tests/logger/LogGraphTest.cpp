/*
 * Tests the logger graph: how a level maps to a height, when the grid is drawn, how the live view
 * fills and then scrolls, redraws from a chosen start sample, navigation limits and the pointer
 * read-out. Each test builds a fresh LoggerRig and edits the view's text boxes. The logger then
 * applies them to the shared ScopeState and draws on picture4, whose recorded clears and coloured
 * segments are checked. Samples exist only after Start and a tick, so the graph tests always start
 * a run before drawing.
 */
#include "logger/LogGraph.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "logger/LoggerRig.h"

namespace {

// The expected heights describe a 3500-unit-tall graph with the top value at 0 and the bottom
// value at 3500. For example, 5000 mV divided by 1000 is 5, which on a 10-to-0 scale lands at 3500
// * (10 - 5) / 10 = 1750.
TEST(LogGraph, ValueToHeight) {
    struct Case {
        const char* name;
        double top, bottom, divisor, value, y;
    } cases[] = {
        {"mV defaults, 5 V", 10, 0, 1000, 5000, 1750},
        {"mV defaults, 10 V", 10, 0, 1000, 10000, 0},
        {"mV defaults, 0", 10, 0, 1000, 0, 3500},
        {"dBr -60..0", 0, -60, 1, -30, 1750},
        {"dBr -60..0, bottom", 0, -60, 1, -60, 3500},
        // Top below bottom does not turn the graph over: the top edge stands for 20.
        {"top 0 bottom 10, 20", 0, 10, 1, 20, 0},
        {"top 0 bottom 10, 10", 0, 10, 1, 10, 3500},
    };
    for (const Case& c : cases) {
        LoggerRig rig;
        rig.view.Text32 = std::to_string(c.top);
        rig.view.Text33 = std::to_string(c.bottom);
        // The scale boxes reach the state only through ApplyLoggerSetup, so the texts are set
        // first.
        rig.logger.ApplyLoggerSetup();
        // The divisor scales the raw value before it is placed on the scale, so with 1000 a value
        // of 5000 counts as 5.
        rig.s->levelUnitDivisor = c.divisor;
        EXPECT_DOUBLE_EQ(LogValueToY(*rig.s, c.value), c.y) << c.name;
    }
}

TEST(LogGraph, GridIsDrawnOnlyWhileTheDisplayGridIsOn) {
    LoggerRig rig;
    // Start-up leaves gridOn at zero, so this call only clears the surface.
    DrawLogGrid(*rig.s, rig.picture4);
    EXPECT_EQ(rig.picture4.clears, 1);
    EXPECT_TRUE(rig.picture4.segments.empty());

    rig.s->gridOn = 1;
    DrawLogGrid(*rig.s, rig.picture4);
    // The grid is 20 segments. The first is horizontal at y 330 running to x 5655, and the last is
    // vertical at x 5650 running down to 3615.
    ASSERT_EQ(rig.picture4.segments.size(), 20u);
    const Segment& h = rig.picture4.segments[0];
    const Segment& v = rig.picture4.segments[19];
    EXPECT_EQ(h.y1, 330);
    EXPECT_EQ(h.x2, 5655);
    EXPECT_EQ(h.color, kLogGridColor);
    EXPECT_EQ(v.x1, 5650);
    EXPECT_EQ(v.y2, 3615);
    // After the grid the pen is left in the left channel's colour.
    EXPECT_EQ(rig.picture4.drawColor, kLogLeftColor);
}

// Runs `samples` ticks with left value = sample number x 100 mV and right = half of it.
void LogSamples(LoggerRig& rig, int samples) {
    // Start begins a new log, so each call restarts at sample one rather than appending to an
    // earlier run.
    rig.logger.Start();
    for (int i = 1; i <= samples; ++i) rig.TickWith(i * 100, i * 50);
}

TEST(LogGraph, LiveViewFillsFromTheLeftThenScrolls) {
    LoggerRig rig;
    // A one-hour duration keeps the timed run from ending during the test.
    rig.view.Text35 = "01:00:00";
    LogSamples(rig, 1);
    EXPECT_TRUE(rig.picture4.segments.empty());  // one sample draws nothing

    LogSamples(rig, 60);
    auto left = rig.picture4.inColor(kLogLeftColor);
    // Sixty samples give 59 joining segments. While filling, sample n sits at n * 5655 / 60, so
    // the last one reaches the right edge.
    ASSERT_EQ(left.size(), 59u);
    EXPECT_DOUBLE_EQ(left.front().x1, 5655.0 / 60);  // sample 1 is not at the left edge
    EXPECT_DOUBLE_EQ(left.back().x2, 5655);
    // During the fill the start box keeps its set-up value of 2.
    EXPECT_EQ(rig.view.Text36, "2");

    // Sample 61 starts the scrolling: sample 1 at the left edge, 61 at the right.
    rig.TickWith(6100, 3050);
    // The start follows the newest sample minus the width: 61 - 60 = 1, so samples 1 to 61 span 60
    // segments.
    EXPECT_EQ(rig.s->graphStart, 1);
    EXPECT_EQ(rig.view.Text36, "1");
    left = rig.picture4.inColor(kLogLeftColor);
    const auto right = rig.picture4.inColor(kLogRightColor);
    ASSERT_EQ(left.size(), 60u);
    ASSERT_EQ(right.size(), 60u);
    EXPECT_EQ(left.front().x1, 0);
    EXPECT_DOUBLE_EQ(left.front().y1, LogValueToY(*rig.s, 100));
    EXPECT_DOUBLE_EQ(left.back().x2, 5655);
    EXPECT_DOUBLE_EQ(left.back().y2, LogValueToY(*rig.s, 6100));
    EXPECT_DOUBLE_EQ(right.back().y2, LogValueToY(*rig.s, 3050));

    // Sample 62 moves the start to 2, so the first segment now begins at sample 2's value of 200.
    rig.TickWith(6200, 3100);
    EXPECT_EQ(rig.view.Text36, "2");
    EXPECT_DOUBLE_EQ(rig.picture4.inColor(kLogLeftColor).front().y1, LogValueToY(*rig.s, 200));
}

// With width -5 nothing is drawn, but the start still follows count minus width: 3 - (-5) = 8.
TEST(LogGraph, NegativeWidthDrawsNothingAndStartRunsAhead) {
    LoggerRig rig;
    rig.view.Text34 = "-5";
    LogSamples(rig, 3);
    EXPECT_TRUE(rig.picture4.segments.empty());
    EXPECT_EQ(rig.view.Text36, "8");
}

TEST(LogGraph, RedrawShowsTheWindowFromGraphStart) {
    LoggerRig rig;
    LogSamples(rig, 30);
    rig.logger.Stop();
    rig.view.Text34 = "10";
    rig.view.Text36 = "5";
    // After Stop, Enter in a set-up box applies width 10 and start 5. The redraw shows samples 5
    // to 15 from the left edge and puts the count and last stamp in the read-out.
    rig.logger.EnterInSetupBox();
    auto left = rig.picture4.inColor(kLogLeftColor);
    ASSERT_EQ(left.size(), 10u);
    EXPECT_EQ(left.front().x1, 0);
    EXPECT_DOUBLE_EQ(left.front().y1, LogValueToY(*rig.s, 500));
    EXPECT_DOUBLE_EQ(left.back().y2, LogValueToY(*rig.s, 1500));
    EXPECT_EQ(rig.view.Text37, "30");
    EXPECT_EQ(rig.view.Text38, rig.s->logTimes[30]);

    // The window ends at the last sample: the zeros Start left past it are not drawn, so the
    // lines do not drop to the bottom (a scale of 100 to 60 puts 0 far below it).
    rig.view.Text32 = "100";
    rig.view.Text33 = "60";
    rig.view.Text36 = "25";
    rig.logger.EnterInSetupBox();
    left = rig.picture4.inColor(kLogLeftColor);
    ASSERT_EQ(left.size(), 5u);  // samples 25 to 30
    EXPECT_DOUBLE_EQ(left.back().x2, 5 * 5655.0 / 10);
    EXPECT_DOUBLE_EQ(left.back().y2, LogValueToY(*rig.s, 3000));
    EXPECT_EQ(rig.picture4.inColor(kLogRightColor).size(), 5u);
}

TEST(LogGraph, RedrawDoesNothingWhileLogging) {
    LoggerRig rig;
    LogSamples(rig, 3);
    const int clears = rig.picture4.clears;
    // While logging, RedrawLogGraph returns without clearing or drawing.
    rig.logger.RedrawLogGraph();
    EXPECT_EQ(rig.picture4.clears, clears);
}

TEST(LogGraph, RedrawNeverReadsPastTheLastEntry) {
    LoggerRig rig;
    // The count is set straight to 20000, the last entry the arrays hold.
    rig.s->sampleCount = 20000;
    rig.s->logLeftValues[20000] = 9000;
    rig.view.Text36 = "19990";
    rig.view.Text34 = "60";
    rig.logger.EnterInSetupBox();
    const auto left = rig.picture4.inColor(kLogLeftColor);
    ASSERT_EQ(left.size(), 10u);  // samples 19990 to 20000
    // A 60-wide window starting at 19990 stops after 10 segments, ending at x 10 * 5655 / 60.
    EXPECT_DOUBLE_EQ(left.back().x2, 10 * 5655.0 / 60);
    EXPECT_DOUBLE_EQ(left.back().y2, LogValueToY(*rig.s, 9000));
    EXPECT_EQ(rig.picture4.inColor(kLogRightColor).size(), 10u);
}

// Steps add to graphStart, and anything below 2 becomes 2. A result past 10000 lands one step
// below 10000: 9990 + 20 gives 9980, and 10000 + 2 gives 9998. Every call shows the result in the
// start box and redraws once.
TEST(LogGraph, NavigationStepsAndLimits) {
    struct Case {
        int32_t start;
        int step;
        int32_t result;
    } cases[] = {
        {100, 2, 102},    {100, 20, 120}, {100, -2, 98}, {100, -20, 80},   {9999, 2, 9998},
        {9990, 20, 9980}, {15, -20, 2},   {3, -2, 2},    {10000, 2, 9998}, {9980, 20, 10000},
    };
    for (const Case& c : cases) {
        LoggerRig rig;
        rig.s->graphStart = c.start;
        rig.logger.Navigate(c.step);
        EXPECT_EQ(rig.s->graphStart, c.result) << c.start << " " << c.step;
        EXPECT_EQ(rig.view.Text36, std::to_string(c.result));
        EXPECT_EQ(rig.picture4.clears, 1);  // redrawn
    }
}

TEST(LogGraph, PointerReadsTheSampleUnderIt) {
    LoggerRig rig;
    rig.view.Text35 = "01:00:00";
    LogSamples(rig, 40);
    rig.logger.Stop();
    rig.logger.ApplyLoggerSetup();  // graphStart 2, width 60

    // x 120 reads sample 2, whose left value is 200 and right value is 100.
    rig.logger.PointerOverGraph(120);
    EXPECT_EQ(rig.s->cursorSample, 2);
    EXPECT_EQ(rig.view.Text42, "2");
    EXPECT_EQ(rig.view.Text40, "200.");
    EXPECT_EQ(rig.view.Text41, "100.");
    EXPECT_EQ(rig.view.Text39, rig.s->logTimes[2]);

    rig.logger.PointerOverGraph(2945);
    EXPECT_EQ(rig.s->cursorSample, 32);
    EXPECT_EQ(rig.view.Text42, "32");
    EXPECT_EQ(rig.view.Text40, "3200.");

    // Beyond the last sample the read-out keeps its text.
    rig.logger.PointerOverGraph(5000);
    EXPECT_EQ(rig.s->cursorSample, 54);
    EXPECT_EQ(rig.view.Text42, "32");

    // Leaving the graph resets the time and sample texts but keeps the last levels shown.
    rig.logger.PointerOverPanel();
    EXPECT_EQ(rig.view.Text39, "00:00:00");
    EXPECT_EQ(rig.view.Text42, "0");
    EXPECT_EQ(rig.view.Text40, "3200.");
}

}  // namespace
