/*
 * Tests DataLogger: turning the set-up boxes into settings and a timer period, the timed run on
 * the fake clock, restarts, channel boxes, Exit and Stop, the 20000-sample limit and how the panel
 * opens. Each case starts from a LoggerRig with start-up defaults, edits LoggerView texts, calls
 * the logger, then checks ScopeState, the timer period and the texts written back to the boxes.
 */
#include "logger/DataLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TextForms.h"
#include "logger/LogGraph.h"
#include "logic/LoggerRig.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Set-up

struct SetupCase {
    const char* name;
    // Each case gives the boxes to apply, then the expected state values and box texts after
    // ApplyLoggerSetup.
    LoggerView boxes;  // edits of the design texts
    double interval;
    int period;
    int32_t width;
    int32_t start;
    double top, bottom;
    std::string text31, text32, text33, text34, text36;
};

// Only the five set-up boxes are overwritten; the other view texts stay at their design values.
LoggerView Boxes(const char* interval, const char* width = "60", const char* start = "2",
                 const char* top = "10", const char* bottom = "0") {
    LoggerView v;
    v.Text31 = interval;
    v.Text34 = width;
    v.Text36 = start;
    v.Text32 = top;
    v.Text33 = bottom;
    return v;
}

// The period is 750 ms per second of interval up to 1.49 s (1.4 gives 1050) and 1000 ms per second
// from 1.5 s. It is clamped to 1 ms at least and 65535 ms at most. Text that is not a number keeps
// the previous 60 s, and zero becomes 1 s. The typed interval and width texts are left as they
// are, while start and scale boxes are rewritten to the accepted values.
TEST(LoggerSetup, BoxesBecomeSettingsAndTimerPeriod) {
    const SetupCase cases[] = {
        // Up to 1.49 s the timer runs at 750 ms per second; "1.49" as a float lies just above.
        {"one second", Boxes("1"), 1.0, 750, 60, 2, 10, 0, "1", "10", "0", "60", "2"},
        {"1.49", Boxes("1.49"), double(1.49f), 1490, 60, 2, 10, 0, "1.49", "10", "0", "60", "2"},
        {"1.4", Boxes("1.4"), double(1.4f), 1050, 60, 2, 10, 0, "1.4", "10", "0", "60", "2"},
        {"1.5", Boxes("1.5"), 1.5, 1500, 60, 2, 10, 0, "1.5", "10", "0", "60", "2"},
        {"zero interval", Boxes("0"), 1.0, 750, 60, 2, 10, 0, "0", "10", "0", "60", "2"},
        {"not a number", Boxes("1x"), 60.0, 60000, 60, 2, 10, 0, "1x", "10", "0", "60", "2"},
        {"100 s clamps", Boxes("100"), 100.0, 65535, 60, 2, 10, 0, "100", "10", "0", "60", "2"},
        {"negative clamps", Boxes("-1"), -1.0, 1, 60, 2, 10, 0, "-1", "10", "0", "60", "2"},
        {"width 0", Boxes("1", "0"), 1.0, 750, 60, 2, 10, 0, "1", "10", "0", "60", "2"},
        {"width -5 stays", Boxes("1", "-5"), 1.0, 750, -5, 2, 10, 0, "1", "10", "0", "-5", "2"},
        {"width 12.5 to even", Boxes("1", "12.5"), 1.0, 750, 12, 2, 10, 0, "1", "10", "0", "12.5",
         "2"},
        {"start 1", Boxes("1", "60", "1"), 1.0, 750, 60, 2, 10, 0, "1", "10", "0", "60", "2"},
        {"start 20001", Boxes("1", "60", "20001"), 1.0, 750, 60, 2, 10, 0, "1", "10", "0", "60",
         "2"},
        {"start 20000", Boxes("1", "60", "20000"), 1.0, 750, 60, 20000, 10, 0, "1", "10", "0", "60",
         "20000"},
        {"equal scales", Boxes("1", "60", "2", "5", "5"), 1.0, 750, 60, 2, 10, 0, "1", "10", "0",
         "60", "2"},
        {"upside-down scales", Boxes("1", "60", "2", "0", "10"), 1.0, 750, 60, 2, 0, 10, "1", "0",
         "10", "60", "2"},
        {"dBr scales", Boxes("1", "60", "2", "0", "-60"), 1.0, 750, 60, 2, 0, -60, "1", "0", "-60",
         "60", "2"},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerRig rig;  // start-up leaves the interval at 60 s
        rig.view = c.boxes;
        rig.logger.ApplyLoggerSetup();
        // Comparison is exact because the interval is held as the float the text parses to, so 1.4
        // matches double(1.4f).
        EXPECT_EQ(rig.s->logInterval, c.interval);
        EXPECT_EQ(rig.time.period(), c.period);
        EXPECT_EQ(rig.s->graphWidth, c.width);
        EXPECT_EQ(rig.s->graphStart, c.start);
        EXPECT_EQ(rig.s->graphTop, c.top);
        EXPECT_EQ(rig.s->graphBottom, c.bottom);
        EXPECT_EQ(rig.s->graphRange, std::abs(c.top - c.bottom));
        EXPECT_EQ(rig.view.Text31, c.text31);
        EXPECT_EQ(rig.view.Text32, c.text32);
        EXPECT_EQ(rig.view.Text33, c.text33);
        EXPECT_EQ(rig.view.Text34, c.text34);
        EXPECT_EQ(rig.view.Text36, c.text36);
    }
}

TEST(LoggerSetup, DurationChannelsAndFileName) {
    LoggerRig rig;
    rig.view.Text35 = "01:02:03";
    rig.view.Check1 = false;
    rig.view.Text30 = "/tmp/run.log";
    rig.logger.ApplyLoggerSetup();
    // 01:02:03 is 3723 s, kept as a fraction of a day. A cleared Check1 turns logLeft off.
    EXPECT_DOUBLE_EQ(rig.s->logDuration, 3723.0 / 86400);
    EXPECT_EQ(rig.s->logLeft, 0);
    EXPECT_EQ(rig.s->logRight, 1);
    EXPECT_EQ(rig.s->logFileName, "/tmp/run.log");

    // A duration that is not a time of day leaves the last one.
    for (const char* bad : {"24:00:00", "1:60", "soon", "5", ""}) {
        rig.view.Text35 = bad;
        rig.logger.ApplyLoggerSetup();
        EXPECT_DOUBLE_EQ(rig.s->logDuration, 3723.0 / 86400) << bad;
    }
}

TEST(LoggerSetup, EnterIsIgnoredWhileTheBoxesAreFilled) {
    LoggerRig rig;
    rig.view.Text34 = "30";
    // While setupBusy is nonzero, Enter neither applies nor redraws.
    rig.s->setupBusy = 1;
    rig.logger.EnterInSetupBox();
    EXPECT_EQ(rig.s->graphWidth, 60);
    EXPECT_EQ(rig.picture4.clears, 0);
    rig.s->setupBusy = 0;
    rig.logger.EnterInSetupBox();
    EXPECT_EQ(rig.s->graphWidth, 30);
    EXPECT_EQ(rig.picture4.clears, 1);  // and the graph is redrawn
}

TEST(LoggerSetup, DecimalCommaIsReadInTheBoxes) {
    SetScreenDecimalSeparator(',');
    LoggerRig rig;
    rig.view = Boxes("1,5", "60", "2", "2,5", "0");
    rig.logger.ApplyLoggerSetup();
    // The separator is global, so it is restored before the checks and a failure cannot leave a
    // comma for later tests.
    SetScreenDecimalSeparator('.');
    EXPECT_EQ(rig.s->logInterval, 1.5);
    EXPECT_EQ(rig.s->graphTop, 2.5);
}

// ---------------------------------------------------------------------------------------------
// The run

TEST(LoggerRun, TimedRunStopsAtTheFirstTickPastTheDurationAndRecordsIt) {
    LoggerRig rig;
    rig.view.Text31 = "1";
    rig.view.Text35 = "00:00:05";
    rig.s->levelLeft = -6.0206;
    rig.s->levelRight = 1000;
    rig.logger.Start();
    EXPECT_EQ(rig.s->sampleCount, 0);  // no sample at Start
    // 0.7 s is before the first 750 ms tick.
    rig.time.Advance(0.7);
    EXPECT_EQ(rig.s->sampleCount, 0);
    rig.time.RunUntilStopped(60);

    // Ticks at 0.75 s steps: the seventh, at 5.25 s, is the first past 5 s.
    EXPECT_FALSE(rig.logger.Logging());
    EXPECT_EQ(rig.time.ticks, 7);
    EXPECT_EQ(rig.s->sampleCount, 7);
    EXPECT_EQ(rig.s->logLeftValues[7], -6.0206);
    EXPECT_EQ(rig.s->logRightValues[7], 1000);
    // Sample 7 is taken at 5.25 s and stamped by rounding to 5 s.
    EXPECT_EQ(rig.s->logTimes[7], "00:00:05");
    EXPECT_EQ(rig.s->logTimes[1], "00:00:01");  // 0.75 s to the nearest second
    EXPECT_EQ(rig.view.Text37, "7");
    EXPECT_EQ(rig.view.Text38, "00:00:05");
    // Levels show two decimals, and a whole number shows a trailing point.
    EXPECT_EQ(rig.view.Text40, "-6.02");
    EXPECT_EQ(rig.view.Text41, "1000.");
    // Elapsed time is kept as a float fraction of a day.
    EXPECT_FLOAT_EQ(rig.s->logElapsed, float(5.25 / 86400));
}

TEST(LoggerRun, RunAcrossMidnightStopsOnTimeWithRisingStamps) {
    LoggerRig rig(23 * 3600 + 59 * 60 + 58);  // 23:59:58
    rig.view.Text31 = "1";
    rig.view.Text35 = "00:00:05";
    rig.logger.Start();
    // The start time is the clock's fraction of a day, 86398 / 86400. The stamps are elapsed time,
    // so they keep rising past midnight.
    EXPECT_FLOAT_EQ(rig.s->logStartTime, float(86398.0 / 86400));
    rig.time.RunUntilStopped(60);
    EXPECT_EQ(rig.s->sampleCount, 7);
    const std::vector<std::string> stamps(rig.s->logTimes.begin() + 1, rig.s->logTimes.begin() + 8);
    // Ticks fall at 0.75 s steps. As these values show, 1.5 s reads 00:00:02 and 4.5 s reads
    // 00:00:04.
    EXPECT_EQ(stamps, (std::vector<std::string>{"00:00:01", "00:00:02", "00:00:02", "00:00:03",
                                                "00:00:04", "00:00:04", "00:00:05"}));
}

TEST(LoggerRun, ElapsedStampsGoOnPastADay) {
    // ElapsedText takes seconds and rounds to whole ones.
    EXPECT_EQ(ElapsedText(0.4), "00:00:00");
    EXPECT_EQ(ElapsedText(59.5), "00:01:00");
    EXPECT_EQ(ElapsedText(86399), "23:59:59");
    // Hours are not wrapped: 90001 s is 25 h 0 min 1 s.
    EXPECT_EQ(ElapsedText(90001), "25:00:01");
}

TEST(LoggerRun, StartAgainBeginsANewLogFromSampleOne) {
    LoggerRig rig;
    rig.view.Text31 = "1";
    rig.logger.Start();
    for (int i = 1; i <= 5; ++i) rig.TickWith(i, -i);
    EXPECT_EQ(rig.s->sampleCount, 5);

    // Start during a run zeroes the count and both value arrays and resets the timer.
    rig.logger.Start();  // while running
    EXPECT_EQ(rig.s->sampleCount, 0);
    EXPECT_EQ(rig.s->logLeftValues[3], 0);
    EXPECT_EQ(rig.s->logRightValues[5], 0);
    EXPECT_EQ(rig.s->logTimes[5], "00:00:04");  // old stamps stay until overwritten
    rig.time.Advance(0.7);
    EXPECT_EQ(rig.s->sampleCount, 0);  // the first tick is one period after the new Start
    rig.TickWith(42, 43);
    EXPECT_EQ(rig.s->sampleCount, 1);
    EXPECT_EQ(rig.s->logLeftValues[1], 42);
    // The first tick after the restart is at 0.75 s, stamped 00:00:01.
    EXPECT_EQ(rig.s->logTimes[1], "00:00:01");
}

TEST(LoggerRun, ClearedCheckBoxesStillSampleButDrawNothing) {
    LoggerRig rig;
    rig.view.Check1 = false;
    rig.view.Check2 = false;
    rig.logger.Start();
    for (int i = 1; i <= 4; ++i) rig.TickWith(i * 10, i * 100);
    EXPECT_EQ(rig.s->sampleCount, 4);
    EXPECT_EQ(rig.s->logLeftValues[4], 40);
    // Cleared boxes still store both channels and set logLeft to 0.
    EXPECT_EQ(rig.s->logRightValues[4], 400);
    EXPECT_TRUE(rig.picture4.segments.empty());
    EXPECT_EQ(rig.s->logLeft, 0);

    // Ticking a box during the run draws that channel from the next tick on.
    rig.view.Check2 = true;
    rig.TickWith(50, 500);
    // Five stored samples give the right channel 4 segments once its box is ticked.
    EXPECT_EQ(rig.picture4.inColor(kLogRightColor).size(), 4u);
    EXPECT_TRUE(rig.picture4.inColor(kLogLeftColor).empty());
}

TEST(LoggerRun, StopKeepsTheLogAndExitLeavesItRunning) {
    LoggerRig rig;
    rig.view.Frame2Visible = true;
    rig.logger.Start();
    rig.TickWith(1, 1);
    rig.view.Text34 = "30";
    // Exit hides Frame2 and applies the boxes, but the timer keeps sampling.
    rig.logger.Exit();
    EXPECT_FALSE(rig.view.Frame2Visible);
    EXPECT_EQ(rig.s->graphWidth, 30);  // Exit applies the set-up
    EXPECT_TRUE(rig.logger.Logging());
    rig.TickWith(2, 2);
    rig.TickWith(3, 3);
    EXPECT_EQ(rig.s->sampleCount, 3);
    rig.logger.OpenFromLoad();
    EXPECT_EQ(rig.view.Text37, "3");

    rig.logger.Stop();
    // After Stop no tick fires, so 10 s of clock time adds nothing.
    rig.time.Advance(10);
    EXPECT_EQ(rig.s->sampleCount, 3);
    EXPECT_EQ(rig.s->logLeftValues[3], 3);
}

TEST(LoggerRun, TheRunEndsAtTheLastSampleItCanHold) {
    LoggerRig rig;
    rig.view.Text31 = "0.001";  // 0.75 ms rounds to a 1 ms period
    rig.view.Text35 = "01:00:00";
    rig.view.Text34 = "1";
    rig.logger.Start();
    // 0.001 s at 750 ms per second is 0.75 ms, which becomes a 1 ms period.
    EXPECT_EQ(rig.time.period(), 1);
    rig.s->levelLeft = 7;
    rig.time.RunUntilStopped(60);
    // An hour at 1 ms would allow far more ticks, but the run ends when the 20000th sample fills
    // the arrays.
    EXPECT_EQ(rig.time.ticks, 20000);
    EXPECT_EQ(rig.s->sampleCount, 20000);
    EXPECT_EQ(rig.s->logLeftValues[20000], 7);
    EXPECT_FALSE(rig.logger.Logging());
}

TEST(LoggerRun, ATickAfterTheLastSampleTakesNothing) {
    // A full log loaded while a run goes on: the next tick must not write past the arrays.
    LoggerRig rig;
    rig.logger.Start();
    rig.s->sampleCount = 20000;
    rig.TickWith(5, 5);
    EXPECT_EQ(rig.s->sampleCount, 20000);
    EXPECT_FALSE(rig.logger.Logging());
}

TEST(LoggerOpen, RightButtonOnSaveCopiesTheLevelUnit) {
    LoggerRig rig;
    rig.panel.Label3.text = "dBr";
    // Opening from Load shows Frame2 with Label94 left at mV.
    rig.logger.OpenFromLoad();
    EXPECT_TRUE(rig.view.Frame2Visible);
    EXPECT_EQ(rig.view.Label94, "mV");
    // Opening from Save copies the panel's Label3 unit into Label94.
    rig.logger.OpenFromSave();
    EXPECT_EQ(rig.view.Label94, "dBr");
}

TEST(LoggerOpen, StartupShowsTheLoadedSettings) {
    LoggerRig rig;
    rig.s->logLeft = 1;
    rig.s->logRight = 0;
    rig.s->logInterval = 2.5;
    rig.s->logDuration = 3723.0 / 86400;
    rig.s->graphTop = -10;
    rig.s->graphBottom = -70;
    rig.s->gridOn = 1;
    // ShowLoadedSettings writes the state back into the boxes: logLeft 1 ticks Check1, and the day
    // fraction returns as 01:02:03.
    rig.logger.ShowLoadedSettings();
    rig.logger.DrawStartupGrid();
    EXPECT_TRUE(rig.view.Check1);
    EXPECT_FALSE(rig.view.Check2);
    EXPECT_EQ(rig.view.Text31, "2.5");
    EXPECT_EQ(rig.view.Text35, "01:02:03");
    EXPECT_EQ(rig.view.Text34, "60");
    rig.s->logInterval = double(0.1f);  // as a typed 0.1 is kept and saved
    rig.logger.ShowLoadedSettings();
    // A float 0.1 is shown as 0.1, not as its longer double expansion.
    EXPECT_EQ(rig.view.Text31, "0.1");
    EXPECT_EQ(rig.view.Text32, "-10");
    EXPECT_EQ(rig.view.Text33, "-70");
    // With gridOn set, DrawStartupGrid draws the same 20 grid segments as DrawLogGrid.
    EXPECT_EQ(rig.picture4.inColor(kLogGridColor).size(), 20u);
}

TEST(LoggerOpen, HelpRunsWhatItIsGiven) {
    LoggerRig rig;
    // With no handler set, Help does nothing; once set, each call runs the handler once.
    rig.logger.Help();  // nothing set: nothing happens
    int opened = 0;
    rig.logger.SetHelpHandler([&] { ++opened; });
    rig.logger.Help();
    EXPECT_EQ(opened, 1);
}

}  // namespace
