#include "logger/DataLogger.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/TextForms.h"
#include "logger/LogGraph.h"
#include "logger/LoggerRig.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Set-up

struct SetupCase {
    const char* name;
    LoggerView boxes;  // edits of the design texts
    double interval;
    int period;
    int32_t width;
    int32_t start;
    double top, bottom;
    std::string text31, text32, text33, text34, text36;
};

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

TEST(LoggerSetup, BoxesBecomeSettingsAndTimerPeriod) {
    const SetupCase cases[] = {
        // The period is the interval itself, so samples come one interval apart.
        {"one second", Boxes("1"), 1.0, 1000, 60, 2, 10, 0, "1", "10", "0", "60", "2"},
        {"1.49", Boxes("1.49"), double(1.49f), 1490, 60, 2, 10, 0, "1.49", "10", "0", "60", "2"},
        {"1.4", Boxes("1.4"), double(1.4f), 1400, 60, 2, 10, 0, "1.4", "10", "0", "60", "2"},
        {"shortest allowed", Boxes("0.2"), double(0.2f), 200, 60, 2, 10, 0, "0.2", "10", "0", "60",
         "2"},
        {"zero interval", Boxes("0"), 1.0, 1000, 60, 2, 10, 0, "0", "10", "0", "60", "2"},
        {"not a number", Boxes("1x"), 60.0, 60000, 60, 2, 10, 0, "1x", "10", "0", "60", "2"},
        // Longer than the timer keeps: two ticks of 50 s.
        {"100 s", Boxes("100"), 100.0, 50000, 60, 2, 10, 0, "100", "10", "0", "60", "2"},
        {"width 0", Boxes("1", "0"), 1.0, 1000, 60, 2, 10, 0, "1", "10", "0", "60", "2"},
        {"width -5 stays", Boxes("1", "-5"), 1.0, 1000, -5, 2, 10, 0, "1", "10", "0", "-5", "2"},
        {"width 12.5 to even", Boxes("1", "12.5"), 1.0, 1000, 12, 2, 10, 0, "1", "10", "0", "12.5",
         "2"},
        {"start 1", Boxes("1", "60", "1"), 1.0, 1000, 60, 2, 10, 0, "1", "10", "0", "60", "2"},
        {"start 20001", Boxes("1", "60", "20001"), 1.0, 1000, 60, 2, 10, 0, "1", "10", "0", "60",
         "2"},
        {"start 20000", Boxes("1", "60", "20000"), 1.0, 1000, 60, 20000, 10, 0, "1", "10", "0",
         "60", "20000"},
        {"equal scales", Boxes("1", "60", "2", "5", "5"), 1.0, 1000, 60, 2, 10, 0, "1", "10", "0",
         "60", "2"},
        {"upside-down scales", Boxes("1", "60", "2", "0", "10"), 1.0, 1000, 60, 2, 0, 10, "1", "0",
         "10", "60", "2"},
        {"dBr scales", Boxes("1", "60", "2", "0", "-60"), 1.0, 1000, 60, 2, 0, -60, "1", "0", "-60",
         "60", "2"},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerRig rig;  // start-up leaves the interval at 60 s
        rig.view = c.boxes;
        rig.logger.ApplyLoggerSetup();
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

TEST(LoggerSetup, AnIntervalBelowTheShortestIsRefusedAndTheBoxKeepsTheLastOne) {
    for (const char* typed : {"0.19", "0.1", "0.001", "-1", "-0.5"}) {
        SCOPED_TRACE(typed);
        LoggerRig rig;
        rig.view.Text31 = "2.5";
        rig.logger.ApplyLoggerSetup();
        ASSERT_TRUE(rig.messages.shown.empty());
        rig.view.Text31 = typed;
        rig.logger.ApplyLoggerSetup();
        EXPECT_EQ(rig.s->logInterval, 2.5);
        EXPECT_EQ(rig.time.period(), 2500);
        EXPECT_EQ(rig.view.Text31, "2.5");
        ASSERT_EQ(rig.messages.shown.size(), 1u);
        EXPECT_EQ(rig.messages.shown[0].text,
                  "The measurement interval must be at least 0.2 seconds: the levels change only "
                  "once per captured buffer. The interval stays at 2.5 seconds.");
        EXPECT_EQ(rig.messages.shown[0].icon, MessageIcon::Warning);
    }
}

// Every source of the interval gives the box the shortest text that reads back as the same
// float: a settings file keeps it with a double's 15 digits.
TEST(LoggerSetup, TheIntervalBoxShowsTheShortestTextOfTheFloat) {
    const struct {
        double stored;
        const char* text;
    } cases[] = {
        {0.300000011920929, "0.3"},           // 0.3 typed, saved and read back
        {double(0.30000004f), "0.30000004"},  // the next float up needs eight digits
        {double(1.49f), "1.49"},
        {100, "100"},
        {86400, "86400"},
    };
    for (const auto& c : cases) {
        LoggerRig rig;
        rig.s->logInterval = c.stored;
        rig.logger.ShowLoadedSettings();
        EXPECT_EQ(rig.view.Text31, c.text) << c.stored;
        // What the box shows reads back as the same interval.
        rig.logger.ApplyLoggerSetup();
        EXPECT_EQ(float(rig.s->logInterval), float(c.stored)) << c.stored;
    }
    SetScreenDecimalSeparator(',');
    LoggerRig rig;
    rig.s->logInterval = 0.300000011920929;
    rig.logger.ShowLoadedSettings();
    SetScreenDecimalSeparator('.');
    EXPECT_EQ(rig.view.Text31, "0,3");

    // A settings file with an interval no box would take starts with the design 1 s.
    rig.s->logInterval = 0.05;
    rig.logger.ShowLoadedSettings();
    EXPECT_EQ(rig.view.Text31, "1");
    EXPECT_EQ(rig.s->logInterval, 1);
}

TEST(LoggerSetup, DurationChannelsAndFileName) {
    LoggerRig rig;
    rig.view.Text35 = "01:02:03";
    rig.view.Check1 = false;
    rig.view.Text30 = "/tmp/run.log";
    rig.logger.ApplyLoggerSetup();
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
    rig.time.Advance(0.9);
    EXPECT_EQ(rig.s->sampleCount, 0);
    rig.time.RunUntilStopped(60);

    // Ticks a second apart: the sixth, at 6 s, is the first past 5 s.
    EXPECT_FALSE(rig.logger.Logging());
    EXPECT_EQ(rig.time.ticks, 6);
    EXPECT_EQ(rig.s->sampleCount, 6);
    EXPECT_EQ(rig.s->logLeftValues[6], -6.0206);
    EXPECT_EQ(rig.s->logRightValues[6], 1000);
    // One stamp per second, none repeated.
    const std::vector<std::string> stamps(rig.s->logTimes.begin() + 1, rig.s->logTimes.begin() + 7);
    EXPECT_EQ(stamps, (std::vector<std::string>{"00:00:01", "00:00:02", "00:00:03", "00:00:04",
                                                "00:00:05", "00:00:06"}));
    EXPECT_EQ(rig.view.Text37, "6");
    EXPECT_EQ(rig.view.Text38, "00:00:06");
    EXPECT_EQ(rig.view.Text40, "-6.02");
    EXPECT_EQ(rig.view.Text41, "1000.");
    EXPECT_FLOAT_EQ(rig.s->logElapsed, float(6.0 / 86400));
}

TEST(LoggerRun, RunAcrossMidnightStopsOnTimeWithRisingStamps) {
    LoggerRig rig(23 * 3600 + 59 * 60 + 58);  // 23:59:58
    rig.view.Text31 = "1";
    rig.view.Text35 = "00:00:05";
    rig.logger.Start();
    EXPECT_FLOAT_EQ(rig.s->logStartTime, float(86398.0 / 86400));
    rig.time.RunUntilStopped(60);
    EXPECT_EQ(rig.s->sampleCount, 6);
    EXPECT_EQ(rig.s->logTimes[3], "00:00:03");
    EXPECT_EQ(rig.s->logTimes[6], "00:00:06");
}

TEST(LoggerRun, IntervalsLongerThanTheTimerKeepsAreCountedInTicks) {
    LoggerRig rig;
    rig.view.Text31 = "100";
    rig.view.Text35 = "01:00:00";
    rig.logger.Start();
    rig.time.Advance(99.9);
    EXPECT_EQ(rig.s->sampleCount, 0);
    rig.time.Advance(0.2);
    EXPECT_EQ(rig.s->sampleCount, 1);
    EXPECT_EQ(rig.s->logTimes[1], "00:01:40");
    rig.time.Advance(100);
    EXPECT_EQ(rig.s->sampleCount, 2);
    EXPECT_EQ(rig.s->logTimes[2], "00:03:20");

    // A new Start counts its ticks afresh: a tick left over from the last run does not count.
    rig.time.Advance(50);
    rig.logger.Start();
    rig.time.Advance(99.9);
    EXPECT_EQ(rig.s->sampleCount, 0);
    rig.time.Advance(0.2);
    EXPECT_EQ(rig.s->sampleCount, 1);
}

// Stamps and the duration count the time the machine slept: the run that should have ended
// during the sleep ends at the first tick after it.
TEST(LoggerRun, ElapsedTimeCountsTheTimeTheMachineWasSuspended) {
    LoggerRig rig;
    rig.view.Text31 = "1";
    rig.view.Text35 = "00:01:00";
    rig.logger.Start();
    for (int i = 1; i <= 10; ++i) rig.TickWith(i, i);
    EXPECT_EQ(rig.s->logTimes[10], "00:00:10");
    rig.time.Suspend(3600);
    EXPECT_EQ(rig.s->sampleCount, 10);  // no tick while asleep
    rig.TickWith(11, 11);
    EXPECT_EQ(rig.s->sampleCount, 11);
    EXPECT_EQ(rig.s->logTimes[11], "01:00:11");
    EXPECT_EQ(rig.view.Text38, "01:00:11");
    EXPECT_FALSE(rig.logger.Logging());
}

TEST(LoggerRun, ElapsedStampsGoOnPastADay) {
    EXPECT_EQ(ElapsedText(0.4), "00:00:00");
    EXPECT_EQ(ElapsedText(59.5), "00:01:00");
    EXPECT_EQ(ElapsedText(86399), "23:59:59");
    EXPECT_EQ(ElapsedText(90001), "25:00:01");
}

TEST(LoggerRun, StartAgainBeginsANewLogFromSampleOne) {
    LoggerRig rig;
    rig.view.Text31 = "1";
    rig.logger.Start();
    for (int i = 1; i <= 5; ++i) rig.TickWith(i, -i);
    EXPECT_EQ(rig.s->sampleCount, 5);

    rig.logger.Start();  // while running
    EXPECT_EQ(rig.s->sampleCount, 0);
    EXPECT_EQ(rig.s->logLeftValues[3], 0);
    EXPECT_EQ(rig.s->logRightValues[5], 0);
    EXPECT_EQ(rig.s->logTimes[5], "00:00:05");  // old stamps stay until overwritten
    rig.time.Advance(0.7);
    EXPECT_EQ(rig.s->sampleCount, 0);  // the first tick is one period after the new Start
    rig.TickWith(42, 43);
    EXPECT_EQ(rig.s->sampleCount, 1);
    EXPECT_EQ(rig.s->logLeftValues[1], 42);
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
    EXPECT_EQ(rig.s->logRightValues[4], 400);
    EXPECT_TRUE(rig.picture4.segments.empty());
    EXPECT_EQ(rig.s->logLeft, 0);

    // Ticking a box during the run draws that channel from the next tick on.
    rig.view.Check2 = true;
    rig.TickWith(50, 500);
    EXPECT_EQ(rig.picture4.inColor(kLogRightColor).size(), 4u);
    EXPECT_TRUE(rig.picture4.inColor(kLogLeftColor).empty());
}

TEST(LoggerRun, StopKeepsTheLogAndExitLeavesItRunning) {
    LoggerRig rig;
    rig.view.Frame2Visible = true;
    rig.logger.Start();
    rig.TickWith(1, 1);
    rig.view.Text34 = "30";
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
    rig.time.Advance(10);
    EXPECT_EQ(rig.s->sampleCount, 3);
    EXPECT_EQ(rig.s->logLeftValues[3], 3);
}

TEST(LoggerRun, TheRunEndsAtTheLastSampleItCanHold) {
    LoggerRig rig;
    rig.view.Text31 = "0.2";
    rig.view.Text35 = "02:00:00";
    rig.view.Text34 = "1";
    rig.logger.Start();
    EXPECT_EQ(rig.time.period(), 200);
    rig.s->levelLeft = 7;
    rig.time.RunUntilStopped(5000);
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
    rig.logger.OpenFromLoad();
    EXPECT_TRUE(rig.view.Frame2Visible);
    EXPECT_EQ(rig.view.Label94, "mV");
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
    rig.logger.ShowLoadedSettings();
    rig.logger.DrawStartupGrid();
    EXPECT_TRUE(rig.view.Check1);
    EXPECT_FALSE(rig.view.Check2);
    EXPECT_EQ(rig.view.Text31, "2.5");
    EXPECT_EQ(rig.view.Text35, "01:02:03");
    EXPECT_EQ(rig.view.Text34, "60");
    EXPECT_EQ(rig.view.Text32, "-10");
    EXPECT_EQ(rig.view.Text33, "-70");
    EXPECT_EQ(rig.picture4.inColor(kLogGridColor).size(), 20u);
}

// A first start has no scale (top and bottom 0): the first sample sets one that shows the log,
// here levels of 70 to 90 dBr, which the 10 to 0 that the set-up makes of 0 and 0 would hide.
TEST(LoggerOpen, AFirstStartTakesItsScaleFromTheFirstSample) {
    LoggerRig rig;
    ASSERT_EQ(rig.s->graphTop, 0);
    ASSERT_EQ(rig.s->graphBottom, 0);
    rig.s->levelUnitDivisor = 1;
    rig.logger.ShowLoadedSettings();
    EXPECT_EQ(rig.view.Text32, "0");
    // A first start leaves both channels unticked, the interval at 60 s and no duration.
    rig.view.Check1 = true;
    rig.view.Check2 = true;
    rig.view.Text31 = "1";
    rig.view.Text35 = "00:01:00";
    rig.logger.Start();
    EXPECT_EQ(rig.view.Text32, "10");  // the set-up's rule for equal scales, until a sample
    rig.TickWith(90.3, 70.2);
    EXPECT_EQ(rig.s->graphTop, 100);
    EXPECT_EQ(rig.s->graphBottom, 60);
    EXPECT_EQ(rig.s->graphRange, 40);
    EXPECT_EQ(rig.view.Text32, "100");
    EXPECT_EQ(rig.view.Text33, "60");
    rig.TickWith(89, 71);
    auto inside = [&](const ::Segment& seg) {
        return seg.y1 > 0 && seg.y1 < kLogPlotHeight && seg.y2 > 0 && seg.y2 < kLogPlotHeight;
    };
    const auto left = rig.picture4.inColor(kLogLeftColor);
    const auto right = rig.picture4.inColor(kLogRightColor);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_TRUE(inside(left[0]));
    EXPECT_TRUE(inside(right[0]));

    // Only the first sample of the first log does it: the next log keeps the scale.
    rig.logger.Start();
    rig.TickWith(20, 10);
    EXPECT_EQ(rig.s->graphTop, 100);
}

TEST(LoggerOpen, AScaleSetBeforeTheFirstSampleStays) {
    LoggerRig rig;
    rig.logger.ShowLoadedSettings();
    rig.view.Text32 = "0";
    rig.view.Text33 = "-60";
    rig.logger.Start();
    rig.TickWith(-20, -30);
    EXPECT_EQ(rig.s->graphTop, 0);
    EXPECT_EQ(rig.s->graphBottom, -60);

    // A scale from the settings file stays too.
    LoggerRig saved;
    saved.s->graphTop = 10;
    saved.s->graphBottom = 0;
    saved.logger.ShowLoadedSettings();
    saved.logger.Start();
    saved.TickWith(90, 80);
    EXPECT_EQ(saved.s->graphTop, 10);
}

TEST(LoggerOpen, ScaleAroundTheFirstValues) {
    const struct {
        double low, high, bottom, top;
    } cases[] = {
        {70.2, 90.3, 60, 100},      // dBr
        {-32, -21, -40, -10},       // dBr below a reference
        {0.05, 0.052, 0.04, 0.06},  // volts
        {3.2, 3.2, 2, 4},           // one value
        {0, 0, -1, 1},              // nothing to go by
    };
    for (const auto& c : cases) {
        const auto scale = ScaleAround(c.low, c.high);
        ASSERT_TRUE(scale) << c.low;
        EXPECT_NEAR(scale->first, c.bottom, 1e-12) << c.low;
        EXPECT_NEAR(scale->second, c.top, 1e-12) << c.low;
    }
    EXPECT_FALSE(ScaleAround(std::numeric_limits<double>::infinity(), 1));
}

TEST(LoggerOpen, HelpRunsWhatItIsGiven) {
    LoggerRig rig;
    rig.logger.Help();  // nothing set: nothing happens
    int opened = 0;
    rig.logger.SetHelpHandler([&] { ++opened; });
    rig.logger.Help();
    EXPECT_EQ(opened, 1);
}

}  // namespace
