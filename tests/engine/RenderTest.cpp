/*
 * Checks the drawing stage against a RecordingSurface that keeps each segment, operation and
 * background link. Update builds the timebase caption, ComputeAcOffsets sets the per-channel AC
 * shifts that DrawTraces then subtracts, DrawTraces lays out traces, XY figures and the slope
 * marker inside the sweep window, and PrepareScreen draws the grid and hands the last image to the
 * persistence or cursor background. The fixture's helpers set a free-running window and mirror
 * traces into scans, so each case changes only the fields it tests.
 */
#include "engine/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/TextForms.h"
#include "engine/SweepTestState.h"
#include "support/RecordingSurface.h"

namespace {

class RenderTest : public ::testing::Test {
  protected:
    std::unique_ptr<ScopeState> state = MakeSweepTestState();
    // Declared after state, so it binds to an object that already exists; swapping the two members
    // would bind to a null pointer.
    ScopeState& s = *state;
    RecordingSurface screen;

    // The window of a free-running sweep at zoom 5: frames 1 to 1639.
    void FreeRunningWindow() {
        // A trace is drawn only while no missing trigger is flagged, as the empty-screen test
        // shows.
        s.triggerOn = 0;
        s.trigNotFound = 0;
        s.sweepStart = 1;
        s.sweepEnd = 1639;
        s.mainTraceColor = kGreen;  // as the screen preparation leaves it
    }
    // Keeps the scans equal to the traces for cases whose drawing may read either array.
    void CopyTracesToScans() {
        for (int i = 0; i < kSampleArraySize; ++i) {
            s.leftScan[i] = static_cast<float>(s.leftTrace[i]);
            s.rightScan[i] = static_cast<float>(s.rightTrace[i]);
        }
    }
};

TEST(Timebase, CaptionCutsTheTextAndShowsTheScreenSeparator) {
    struct Case {
        float zoom;
        const char* text;
    };
    const Case cases[] = {{1, "18.3"},  {2.5f, "7.32"}, {5, "3.66"},   {10, "1.83"},
                          {25, "0.73"}, {50, "0.36"},   {100, "0.18"}, {250, "0.07"}};
    auto s = MakeSweepTestState();
    PanelView panel;
    for (Case c : cases) {
        s->zoom = c.zoom;
        Update(*s, panel);
        EXPECT_EQ(s->msPerDivText, c.text);
        EXPECT_EQ(panel.Label8.text, std::string(c.text) + " ms/div");
    }
    SetScreenDecimalSeparator(',');
    s->zoom = 5;
    Update(*s, panel);
    // The separator is a process-wide setting, so it is restored before the checks to keep it out
    // of later tests.
    SetScreenDecimalSeparator('.');
    EXPECT_EQ(s->msPerDivText, "3.66");  // parsed by the cursor read-out
    EXPECT_EQ(panel.Label8.text, "3,66 ms/div");
}

// One segment per frame of the window, each starting at the previous frame's point; hPosition adds
// straight to x, so 904 becomes 1404.
TEST_F(RenderTest, FreeRunningXFollowsTheFrameNumber) {
    FreeRunningWindow();
    DrawTraces(s, screen);
    ASSERT_EQ(screen.segments.size(), 1639u);
    EXPECT_EQ(screen.segments[0].x1, 904);      // frame 1
    EXPECT_EQ(screen.segments[1637].x1, 7846);  // frame 1638
    EXPECT_EQ(screen.segments[1637].x2, 7850);  // frame 1639
    EXPECT_EQ(screen.segments[0].color, kGreen);

    s.hPosition = 500;
    screen.segments.clear();
    DrawTraces(s, screen);
    EXPECT_EQ(screen.segments[0].x1, 1404);
}

// Zero lies at y 2578 and y falls by gain × sample / 3: 1500 at gain 1 gives 2078, at gain 2 gives
// 1578, and −3000 on the right at gain 0.5 gives 3078. 500 units is one division of the grid.
TEST_F(RenderTest, TimeTraceHeightFollowsGainPositionAndMode) {
    FreeRunningWindow();
    s.leftTrace[10] = 1500;
    s.rightTrace[10] = -3000;
    CopyTracesToScans();
    struct Case {
        const char* name;
        int32_t channelCode;
        float gainLeft, gainRight;
        double y9, y10;  // the element from frame 9 to frame 10
    };
    const Case cases[] = {
        {"left, one division up", 1, 1, 1, 2578, 2078},
        {"left, gain 2", 1, 2, 1, 2578, 1578},
        {"right, two divisions down at gain 0.5", 0, 1, 0.5f, 2578, 3078},
    };
    for (const Case& c : cases) {
        s.channelCode = c.channelCode;
        s.gainLeft = c.gainLeft;
        s.gainRight = c.gainRight;
        screen.segments.clear();
        DrawTraces(s, screen);
        // Segment k runs from frame k + 1 to k + 2, because the window starts at frame 1.
        const Segment& e = screen.segments[9 - 1];
        EXPECT_EQ(e.y1, c.y9) << c.name;
        EXPECT_EQ(e.y2, c.y10) << c.name;
    }
}

// Channel code 2 draws the scan: 1500 gives 2078, where the trace value 900 would have given 2278.
TEST_F(RenderTest, LeftPlusRightDrawsTheSummedScan) {
    FreeRunningWindow();
    s.channelCode = 2;
    s.leftTrace[10] = 900;
    s.leftScan[10] = 1500;  // the sum the trigger stage left there
    DrawTraces(s, screen);
    EXPECT_EQ(screen.segments[9].y1, 2078);
}

// The offset holds the scaled mean, and drawn y is 2578 − 3000 / 3 − offset = 1578 + 1024.475… =
// 2602.475…. The right offset is exactly twice the left one, although only the left has −30000 at
// frame 0, so frame 0 plays no part in the mean.
TEST_F(RenderTest, AcCouplingLiftsAConstantInputByItsScaledMean) {
    s.dcTrigger = 0;
    s.leftTrace.fill(3000);
    s.rightTrace.fill(3000);
    s.leftTrace[0] = -30000;  // frame 0 is left out of the mean
    s.gainRight = 2;
    CopyTracesToScans();
    ComputeAcOffsets(s);
    EXPECT_NEAR(s.acOffsetLeft, -1024.4751810486, 1e-9);
    EXPECT_NEAR(s.acOffsetRight, 2 * -1024.4751810486, 1e-9);

    FreeRunningWindow();
    DrawTraces(s, screen);
    EXPECT_NEAR(screen.segments[5].y1, 2602.4751810486, 1e-9);

    s.dcTrigger = 1;
    ComputeAcOffsets(s);
    EXPECT_EQ(s.acOffsetLeft, 0.0);
    EXPECT_EQ(s.acOffsetRight, 0.0);
}

// In XY with silence every segment collapses onto one point, 50 units higher free-running than
// triggered; the ASSERT keeps the loop from passing on an empty list.
TEST_F(RenderTest, XyCentreOnSilenceDependsOnTriggering) {
    s.dualMode = 1;
    s.xyMode = 1;
    s.hPosition = 300;  // positions and offsets do not act in XY
    s.acOffsetLeft = 100;
    struct Case {
        int16_t triggerOn;
        double y;
    };
    for (Case c : {Case{0, 2547}, Case{1, 2597}}) {
        FreeRunningWindow();
        s.triggerOn = c.triggerOn;
        screen.segments.clear();
        DrawTraces(s, screen);
        ASSERT_FALSE(screen.segments.empty());
        for (const Segment& e : screen.segments) {
            EXPECT_EQ(e.x1, 4407);
            EXPECT_EQ(e.x2, 4407);
            EXPECT_EQ(e.y1, c.y);
            EXPECT_EQ(e.y2, c.y);
        }
    }
}

TEST_F(RenderTest, XyMovesRightwardsWithLeftAndDownWithRight) {
    FreeRunningWindow();
    s.dualMode = 1;
    s.xyMode = 1;
    s.leftTrace[1] = -600;  // 1.5 x 600 / 3 = 300 units right
    s.rightTrace[1] = 300;  // 100 units down
    DrawTraces(s, screen);
    EXPECT_EQ(screen.segments[0].x1, 4707);
    EXPECT_EQ(screen.segments[0].y1, 2647);
}

// alt 0 keeps green and light blue, alt 1 makes both green, any redraw source makes both yellow,
// and monochrome with redraw source 2 makes them white. The right trace's 3000 at frame 5 lifts it
// 1000 units above 2578.
TEST_F(RenderTest, TraceColoursByAlternateColourRedrawAndPrintout) {
    FreeRunningWindow();
    s.dualMode = 1;
    s.rightTrace[5] = 3000;  // tells the right trace from the left one
    struct Case {
        int16_t alt, redrawSource, mono;
        Color left, right;
    };
    const Case cases[] = {
        {0, 0, 0, kGreen, kLightBlue}, {1, 0, 0, kGreen, kGreen}, {0, 1, 0, kYellow, kYellow},
        {0, 2, 0, kYellow, kYellow},   {0, 2, 1, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        // Reset per case so no case starts from the colour the previous one left.
        s.mainTraceColor = kGreen;  // as the screen preparation leaves it
        s.altTraceColor = c.alt;
        s.redrawSource = c.redrawSource;
        s.monoTraces = c.mono;
        screen.segments.clear();
        DrawTraces(s, screen);
        ASSERT_EQ(screen.segments.size(), 2u * 1639);
        // Elements alternate left, right; the right trace is the one that leaves the zero line.
        // The element from frame 4 to frame 5 (the window starts at frame 1).
        const Segment& left = screen.segments[2 * (4 - 1)];
        const Segment& right = screen.segments[2 * (4 - 1) + 1];
        EXPECT_EQ(left.color, c.left);
        EXPECT_EQ(right.color, c.right);
        EXPECT_EQ(left.y2, 2578);
        EXPECT_EQ(right.y2, 2578 - 1000);
    }
}

// The window 300 to 1938 holds 1639 frames; x is counted from the window start, so it again begins
// at 904.
TEST_F(RenderTest, TriggeredWindowStartsAtGridEdgeAndStopsAtTheGate) {
    s.triggerOn = 1;
    s.trigNotFound = 0;
    s.sweepStart = 300;
    s.sweepEnd = 1938;
    DrawTraces(s, screen);
    // The first element of the window fails the gate with hPosition 0.
    ASSERT_EQ(screen.segments.size(), 1638u);
    EXPECT_EQ(screen.segments[0].x1, 904);
    EXPECT_EQ(screen.segments.back().x2, 7850);

    // Shifted right, the gate floor(4.66 x (p - 300) + 2000) passes from p - 300 = 0 to 1328.
    s.hPosition = 2000;
    screen.segments.clear();
    DrawTraces(s, screen);
    ASSERT_EQ(screen.segments.size(), 1329u);
    EXPECT_EQ(screen.segments[0].x1, 2000 + 900);
}

// Both free-running and triggered windows draw nothing while trigNotFound is set.
TEST_F(RenderTest, NoTraceWhileNoTriggerWasFound) {
    s.leftTrace.fill(1000);
    CopyTracesToScans();
    for (int16_t triggerOn : {0, 1}) {
        s.triggerOn = triggerOn;
        s.trigNotFound = 1;
        s.sweepStart = triggerOn ? 0 : 1;
        s.sweepEnd = 1639;
        screen.segments.clear();
        DrawTraces(s, screen);
        EXPECT_TRUE(screen.segments.empty()) << triggerOn;
    }
}

// One red marker from x 900 to 950 per frame, 0 to 1638, drawn even with no trace. Its height
// takes 3000 × 2 / 3 = 2000 from the right gain; with the left gain 8 that term would be 8000.
TEST_F(RenderTest, SlopeMarkerOncePerFrameAtTheThresholdOfTheSource) {
    s.slopeTrigger = 1;
    s.trigSourceRight = 1;
    s.trigThreshold = 3000;
    s.gainRight = 2;
    s.gainLeft = 8;  // the left gain must not move the marker of the right source
    s.triggerOn = 1;
    s.trigNotFound = 1;  // no trace, the marker stays
    s.sweepStart = 0;
    s.sweepEnd = 1638;
    DrawTraces(s, screen);
    ASSERT_EQ(screen.segments.size(), 1639u);
    for (const Segment& e : screen.segments) {
        EXPECT_EQ(e.color, kRed);
        EXPECT_EQ(e.x1, 900);
        EXPECT_EQ(e.x2, 950);
        EXPECT_EQ(e.y1, 580);
        EXPECT_EQ(e.y2, 580);
    }
}

// 3000 × 2 / 3 = 2000 up from 2800, then 500 down for vPosLeft, giving y 1300; frames 0 to 10 give
// 11 markers.
TEST_F(RenderTest, SlopeMarkerOfTheLeftSourceUsesTheLeftGainAndPosition) {
    s.slopeTrigger = 1;
    s.trigSourceRight = 0;
    s.trigThreshold = 3000;
    s.gainLeft = 2;
    s.vPosLeft = 500;
    s.gainRight = 8;  // the right channel's values must not move it
    s.vPosRight = -1500;
    s.triggerOn = 1;
    s.trigNotFound = 1;
    s.sweepStart = 0;
    s.sweepEnd = 10;
    DrawTraces(s, screen);
    ASSERT_EQ(screen.segments.size(), 11u);
    EXPECT_EQ(screen.segments[0].color, kRed);
    EXPECT_EQ(screen.segments[0].y1, 2800 - 2000 + 500);
    EXPECT_EQ(screen.segments[0].y2, 2800 - 2000 + 500);
}

TEST_F(RenderTest, DualModeShiftsEachTraceByItsOwnAcOffset) {
    s.dcTrigger = 0;
    s.dualMode = 1;
    s.leftTrace.fill(3000);
    s.rightTrace.fill(-1500);
    s.gainRight = 2;
    ComputeAcOffsets(s);
    FreeRunningWindow();
    DrawTraces(s, screen);
    ASSERT_EQ(screen.segments.size(), 2u * 1639);
    // Segments alternate left then right, so 10 and 11 share a frame; the colour check confirms
    // which is which.
    const Segment& left = screen.segments[10];
    const Segment& right = screen.segments[11];
    ASSERT_EQ(right.color, kLightBlue);
    EXPECT_EQ(left.y1, std::floor(2798 - 3000 / 3.0) - 220 - s.acOffsetLeft);
    EXPECT_EQ(right.y1, std::floor(2798 + 2 * 1500 / 3.0) - 220 - s.acOffsetRight);
    // Each trace sits about on the zero line, each by its own mean and gain.
    EXPECT_NEAR(left.y1, 2578, 25);
    EXPECT_NEAR(right.y1, 2578, 25);
}

// Rows run 600 to 4600 every 500 (9), columns 900 to 7900 every 700 (11), horizontal ticks 1040 to
// 7900 every 140 on the centre band (50, none at 900), and vertical ticks 602 to 4602 every 100
// (41): 111 grey segments and nothing else.
TEST_F(RenderTest, GridLinesAndTicks) {
    s.gridOn = 1;
    RecordingSurface picture3;
    PrepareScreen(s, screen, picture3);
    const auto grid = screen.inColor(kGrey);
    ASSERT_EQ(grid.size(), 9u + 11u + 50u + 41u);
    EXPECT_EQ(screen.segments.size(), grid.size());

    std::set<double> rows, columns, hTicks, vTicks;
    for (const Segment& e : grid) {
        if (e.y1 == e.y2 && e.x1 == 900 && e.x2 == 7910) rows.insert(e.y1);
        if (e.x1 == e.x2 && e.y1 == 600 && e.y2 == 4595) columns.insert(e.x1);
        if (e.x1 == e.x2 && e.y1 == 2660 && e.y2 == 2540) hTicks.insert(e.x1);
        if (e.y1 == e.y2 && e.x1 == 4350 && e.x2 == 4450) vTicks.insert(e.y1);
    }
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(*rows.begin(), 600);
    EXPECT_EQ(*rows.rbegin(), 4600);
    ASSERT_EQ(columns.size(), 11u);
    EXPECT_EQ(*columns.begin(), 900);
    EXPECT_EQ(*columns.rbegin(), 7900);
    ASSERT_EQ(hTicks.size(), 50u);
    EXPECT_EQ(*hTicks.begin(), 1040);
    EXPECT_EQ(*hTicks.rbegin(), 7900);
    ASSERT_EQ(vTicks.size(), 41u);
    EXPECT_EQ(*vTicks.begin(), 602);
    EXPECT_EQ(*vTicks.rbegin(), 4602);
    for (double y : rows) EXPECT_EQ(static_cast<int>(y - 100) % 500, 0);
    for (double x : hTicks) EXPECT_EQ(static_cast<int>(x - 900) % 140, 0);

    // The grid pass ends with draw colour black and width 1.
    EXPECT_EQ(screen.drawColor, kBlack);
    EXPECT_EQ(screen.lineWidth, 1);

    s.gridOn = 0;
    PrepareScreen(s, screen, picture3);
    EXPECT_TRUE(screen.segments.empty());
}

// With persistence the screen keeps its own image as background and picture3 is untouched; the
// main trace colour is reset to green either way.
TEST_F(RenderTest, PreparationKeepsTheScreenUnderPersistenceElseHandsItToTheCursorBackground) {
    RecordingSurface picture3;
    s.mainTraceColor = kYellow;

    s.persistence = 1;
    PrepareScreen(s, screen, picture3);
    EXPECT_EQ(screen.ops, (std::vector<SurfaceOp>{SurfaceOp::BackgroundFromSelf, SurfaceOp::Clear,
                                                  SurfaceOp::SetBackColor}));
    EXPECT_TRUE(picture3.ops.empty());
    EXPECT_EQ(screen.backColor, kBlack);
    EXPECT_EQ(s.mainTraceColor, kGreen);

    s.persistence = 0;
    screen.ops.clear();
    // Cleared so the second call's operations are checked on their own.
    screen.history.clear();
    PrepareScreen(s, screen, picture3);
    // The cursor lines are painted out in black before picture3 takes the image.
    EXPECT_EQ(screen.ops, (std::vector<SurfaceOp>{SurfaceOp::Line, SurfaceOp::Line,
                                                  SurfaceOp::BackgroundCleared, SurfaceOp::Clear,
                                                  SurfaceOp::SetBackColor}));
    ASSERT_EQ(screen.history.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const Segment& e = screen.history[i];
        EXPECT_EQ(e.color, kBlack);
        // Black lines at x 1000 and 3000 over the full height paint out the cursors before
        // picture3 takes the screen as its background, exactly once.
        EXPECT_EQ(e.x1, i == 0 ? 1000 : 3000);
        EXPECT_EQ(e.x2, e.x1);
        EXPECT_EQ(e.y1, 0);
        EXPECT_EQ(e.y2, 5595);
    }
    EXPECT_EQ(picture3.backgroundsFromOther, 1);
    EXPECT_EQ(picture3.backgroundSource, &screen);
}

}  // namespace
