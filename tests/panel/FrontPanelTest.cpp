/*
 * Drives FrontPanel through its entry points (Startup, Click, MouseDown, KeyDown, the screen
 * pointer, the title strip and ResetToFirstStart), then checks ScopeState fields, PanelView
 * captions and lamps, the recorded drawing and the fake hosts. The fixture points XDG_CONFIG_HOME
 * at a temporary folder for each test and restores it afterwards, so the settings file and the
 * conf beside it are written there only. Each sweep clears picture1 once, so its clears count
 * stands for the number of sweeps. Start() forgets the start-up sweep so a test sees only its own
 * commands. Most tests are case tables that set a field, click once and compare, naming the
 * control and start value in every failure message.
 */
#include "panel/FrontPanel.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/TextForms.h"
#include "panel/SettingsFile.h"
#include "platform/ConfFile.h"
#include "support/FakeCaptureCommands.h"
#include "support/FakeMessageBox.h"
#include "support/FakeWindowHost.h"
#include "support/RecordingSurface.h"
#include "support/SettingsLines.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Mode lamps Left, Right, Dual, XY, L+R as a string of 1 (red) and 0 (blue).
std::string ModeLamps(const PanelView& v) {
    std::string out;
    // The string is in the order Left, Right, Dual, XY, L+R, e.g. "00110" means the Dual and XY
    // lamps are lit.
    for (Color c : {v.Text2, v.Text4, v.Text5, v.Text14, v.Text3}) out += c == kLampOn ? '1' : '0';
    return out;
}

class FrontPanelTest : public ::testing::Test {
  protected:
    // The old value is kept so TearDown can put it back or unset it. A fatal failure on an empty
    // temporary path stops SetUp before setenv, so no test writes into the real config home.
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadConfigHome = old != nullptr;
        if (old) oldConfigHome = old;
        ASSERT_FALSE(configHome.path().empty());
        setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
    }

    // Restores the variable the process started with, or removes it if there was none, so later
    // tests see no trace of this one.
    void TearDown() override {
        if (hadConfigHome)
            setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Writes a settings file: the first-start lines with some replaced (line number -> text).
    void WriteSettings(const std::map<int, std::string>& changed) {
        std::vector<std::string> lines = FirstStartSettingsLines();
        for (const auto& [line, text] : changed) lines.at(line - 1) = text;
        fs::path path = DefaultSettingsPath();
        // The fresh config home has no settings folder yet, so it is made before the write.
        fs::create_directories(path.parent_path());
        TempFolder::WriteAll(path.string(), JoinSettingsLines(lines));
    }

    // Starts the panel and forgets what start-up drew, so that tests see their command only.
    void Start() {
        // Startup sweeps on its own; that count is kept in startupSweeps, and the segments and
        // clears are reset so that Sweeps() counts from zero for the test's commands.
        front.Startup();
        startupSweeps = Sweeps();
        picture1.segments.clear();
        picture1.clears = 0;
    }

    int Sweeps() const { return picture1.clears; }

    std::unique_ptr<ScopeState> owned = MakeScopeState();
    ScopeState& s = *owned;
    PanelView view;
    RecordingSurface picture1;
    RecordingSurface picture3;
    Screen screen{picture1, picture3};
    // Each fake records what FrontPanel asks of it (messages shown, window minimized or closed,
    // capture starts, stops and closed inputs), for the tests to count.
    FakeMessageBox messages;
    FakeWindowHost window;
    FakeCaptureCommands capture;
    // Declared after every member it is given, so those are constructed before it.
    FrontPanel front{s, view, screen, messages, window, capture};

    int startupSweeps = 0;
    // The folder XDG_CONFIG_HOME points at during each test.
    TempFolder configHome;
    std::string oldConfigHome;
    bool hadConfigHome = false;
};

// ---------------------------------------------------------------------------------------------
// Start-up

TEST_F(FrontPanelTest, FirstStartWithoutSettingsFile) {
    Start();
    // A first start sweeps exactly once.
    EXPECT_EQ(startupSweeps, 1);
    EXPECT_EQ(s.zoom, 5.0f);
    // Start-up leaves zoomScaled equal to zoom, not zoom × 0.932 as the zoom arrows do.
    EXPECT_EQ(s.zoomScaled, 5.0f);
    EXPECT_EQ(s.bufferBytes, 16384);
    EXPECT_EQ(s.vPosLeft, -220);
    EXPECT_EQ(s.vPosRight, -220);
    // No channel mode stored counts as Left: the left channel under the lit Left lamp.
    EXPECT_EQ(s.channelMode, "");
    EXPECT_EQ(s.channelCode, 1);
    EXPECT_EQ(s.setupBusy, 0);
    EXPECT_EQ(view.Text19.text, "5");
    EXPECT_EQ(view.Text20.text, "1");
    EXPECT_EQ(view.Label71.text, "Trigth 0");
    EXPECT_EQ(view.Label72.text, "Trigtol 100");
    EXPECT_EQ(view.Label67.text, "Trig dly = 0");
    EXPECT_EQ(view.Label68.text, "Plot Color");
    EXPECT_FALSE(view.Label69.visible);
    EXPECT_EQ(view.Label3.text, "dBr");
    // Only the Left lamp is lit.
    EXPECT_EQ(ModeLamps(view), "10000");
    EXPECT_EQ(view.Text17, kLampOn);
    EXPECT_EQ(view.Text8, kLampOn);
    EXPECT_EQ(view.Text7, kLampOff);
    // The FFT window table is filled.
    EXPECT_NEAR(s.fftWindow[8192], 1.08f, 1e-5);
}

TEST_F(FrontPanelTest, ResetToFirstStartKeepsTheBufferAndWritesNothing) {
    Start();
    const std::string firstSettings = FormatSettings(s);
    const PanelView first = view;
    // Left gain up, LP2 filter, grid, Dual, reference set and trigger on: each changes a field the
    // settings text holds.
    for (const char* control : {"Label5", "Label34", "Label55", "Label25", "Label41", "Label28"})
        front.Click(control);
    s.samples[10] = 1234;
    s.snapshot2[3] = 77;
    s.conf.SetString("spectrum.size", "4096");
    s.running = 1;
    view.Text1.text = "typed title";
    // Proves the clicks changed the settings text, so the comparison after the reset means
    // something.
    ASSERT_NE(FormatSettings(s), firstSettings);
    const int sweepsBefore = Sweeps();

    front.ResetToFirstStart();
    // The reset stops the running capture once.
    EXPECT_EQ(capture.stops, 1);
    // Every field FormatSettings writes is back at its first-start value, including those the
    // clicks changed.
    EXPECT_EQ(FormatSettings(s), firstSettings);
    EXPECT_EQ(ModeLamps(view), ModeLamps(first));
    for (Color PanelView::*lamp : {&PanelView::Text16, &PanelView::Text10, &PanelView::Text6,
                                   &PanelView::Text28, &PanelView::Text5})
        EXPECT_EQ(view.*lamp, first.*lamp);
    EXPECT_EQ(view.Text20.text, first.Text20.text);
    EXPECT_EQ(view.Text1.text, first.Text1.text);
    // The sample buffers and the conf entries lie outside the reset and keep their values.
    EXPECT_EQ(s.samples[10], 1234);
    EXPECT_EQ(s.snapshot2[3], 77);
    EXPECT_EQ(s.conf.GetString("spectrum.size", ""), "4096");
    EXPECT_EQ(s.settingsPath, DefaultSettingsPath());
    // The reset redraws once and writes no settings file.
    EXPECT_EQ(Sweeps(), sweepsBefore + 1);
    EXPECT_FALSE(fs::exists(DefaultSettingsPath()));
}

TEST_F(FrontPanelTest, StartupIndicatorsFollowTheFile) {
    WriteSettings({{1, "1"},         // zoom
                   {2, "0.015625"},  // gainLeft
                   {5, "\"R\""},     // channelMode
                   {7, "1"},         // triggerOn
                   {8, "1"},         // trigSourceRight
                   {9, "1500"},      // trigDelay
                   {11, "256"},      // gainRight
                   {12, "1"},        // refSet
                   {17, "2"},        // levelFormat
                   {21, "0"},        // vPosLeft
                   {22, "500"},      // vPosRight
                   {23, "1"},        // cursorsOn
                   {28, "1"},        // dcTrigger
                   {29, "1"},        // peakPolarity
                   {30, "1"},        // printBW
                   {31, "1"},        // printGrid
                   {35, "1"},        // filterHP2
                   {39, "1"},        // slopeTrigger
                   {40, "-250"},     // trigThreshold
                   {41, "700"}});    // trigTolerance
    Start();
    // Zoom 1 uses the 32768-byte buffer, as the zoom cases below show.
    EXPECT_EQ(s.bufferBytes, 32768);
    // The stored 0 for vPosLeft is not kept and it starts at -220, while the right channel's 500
    // is kept.
    EXPECT_EQ(s.vPosLeft, -220);
    EXPECT_EQ(s.vPosRight, 500);
    // The stored "R" selects the right channel, code 0.
    EXPECT_EQ(s.channelCode, 0);
    // Stored cursors-on is switched off at start-up; the next test shows why.
    EXPECT_EQ(s.cursorsOn, 0);
    EXPECT_EQ(view.Text19.text, "1");
    EXPECT_EQ(view.Text20.text, "0.015625");
    EXPECT_EQ(view.Text11.text, "256");
    EXPECT_EQ(view.Label71.text, "Trigth -250");
    EXPECT_EQ(view.Label72.text, "Trigtol 700");
    EXPECT_EQ(view.Label67.text, "Trig dly = 1500");
    EXPECT_EQ(view.Label68.text, "Plot BW");
    EXPECT_TRUE(view.Label69.visible);
    // peakPolarity 1 shows "-", and levelFormat 2 shows Watts in both unit captions.
    EXPECT_EQ(view.Label73.text, "-");
    EXPECT_EQ(view.Label3.text, "Watts");
    EXPECT_EQ(view.Label6.text, "Watts");
    EXPECT_EQ(ModeLamps(view), "01000");
    // Text22 is the HP2 filter lamp, Text27 the slope lamp, and Text18 lit with Text17 dark is DC
    // coupling. Text13 is autorange, Text10 the reference lamp and Text6 the trigger lamp, and
    // Text7 lit with Text8 dark marks the right trigger source.
    EXPECT_EQ(view.Text22, kLampOn);
    EXPECT_EQ(view.Text16, kLampOff);
    EXPECT_EQ(view.Text27, kLampOn);
    EXPECT_EQ(view.Text17, kLampOff);
    EXPECT_EQ(view.Text18, kLampOn);
    EXPECT_EQ(view.Text13, kLampOff);
    EXPECT_EQ(view.Text10, kLampOn);
    EXPECT_EQ(view.Text6, kLampOn);
    EXPECT_EQ(view.Text7, kLampOn);
    EXPECT_EQ(view.Text8, kLampOff);
}

// The loaded cursor mode is switched off before the start-up sweep: no cursor lines, and the
// box under the screen shows the measured frequency (0 Hz on the silent buffer).
TEST_F(FrontPanelTest, SettingsWithCursorsOnStartWithoutCursorLines) {
    WriteSettings({{23, "1"}});
    // Startup is called directly, so picture1 still holds the start-up sweep, its one clear and
    // any red cursor lines.
    front.Startup();
    EXPECT_EQ(s.cursorsOn, 0);
    EXPECT_EQ(picture1.clears, 1);
    EXPECT_TRUE(picture1.inColor(kRed).empty());
    EXPECT_EQ(view.Text15.text, "0 Hz");
}

TEST_F(FrontPanelTest, StartInXYModeLightsOnlyTheXYLamp) {
    // With autorange the first sweep already moves the gains; only the lamp is checked here.
    WriteSettings({{5, "\"L\""}, {6, "1"}, {16, "1"}, {38, "1"}});
    Start();
    EXPECT_EQ(view.Text13, kLampOn);
    // Only XY is lit, whereas clicking XY lights both XY and Dual (see the display mode sequence).
    EXPECT_EQ(ModeLamps(view), "00010");
    EXPECT_EQ(s.dualMode, 1);
    EXPECT_EQ(s.xyMode, 1);
    // With dualMode 1 the stored "L" does not select a channel.
    EXPECT_EQ(s.channelCode, 0);
}

// ---------------------------------------------------------------------------------------------
// Gain and zoom

TEST_F(FrontPanelTest, GainStepsStopAtTheirLimits) {
    struct Case {
        const char* control;
        // Member pointers let one table cover both channels' gain fields and boxes.
        float ScopeState::*gain;
        Caption PanelView::*box;
        float from;
        float to;
        const char* text;
    };
    // Label5 and Label7 double and halve the left gain, Label9 and Label10 the right, clamped to
    // 0.015625..256. So 200 goes to 256 rather than 400, 0.02 goes to 0.015625, and a gain already
    // at a limit stays.
    const Case cases[] = {
        {"Label5", &ScopeState::gainLeft, &PanelView::Text20, 1.0f, 2.0f, "2"},
        {"Label5", &ScopeState::gainLeft, &PanelView::Text20, 200.0f, 256.0f, "256"},
        {"Label5", &ScopeState::gainLeft, &PanelView::Text20, 256.0f, 256.0f, "256"},
        {"Label7", &ScopeState::gainLeft, &PanelView::Text20, 0.015625f, 0.015625f, "0.015625"},
        {"Label7", &ScopeState::gainLeft, &PanelView::Text20, 0.02f, 0.015625f, "0.015625"},
        {"Label9", &ScopeState::gainRight, &PanelView::Text11, 128.0f, 256.0f, "256"},
        {"Label10", &ScopeState::gainRight, &PanelView::Text11, 1.0f, 0.5f, "0.5"},
    };
    Start();
    for (const Case& c : cases) {
        s.*c.gain = c.from;
        int before = Sweeps();
        front.Click(c.control);
        EXPECT_EQ(s.*c.gain, c.to) << c.control << " from " << c.from;
        EXPECT_EQ((view.*c.box).text, c.text) << c.control << " from " << c.from;
        // A click sweeps once even when the gain is already at a limit.
        EXPECT_EQ(Sweeps() - before, 1) << c.control;
    }
}

TEST_F(FrontPanelTest, WhileStoppedTheZoomBoxAndTheMsPerDivLineAgreeUnderAutorange) {
    Start();
    // A held 1 kHz buffer: the zoom autorange picks its own timebase whatever the arrows set.
    for (int n = 0; n < 16384; ++n) {
        const auto v =
            static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 1000 * n / 44100.0)));
        s.samples[2 * n] = s.samples[2 * n + 1] = v;
    }
    // Autorange on, so each sweep may choose its own zoom after the arrow has moved it.
    front.Click("Label14");  // Auto
    // Up, down, down, up: after each arrow the zoom box and the ms/div line must both follow
    // whatever s.zoom the autorange left.
    for (const char* arrow : {"Label13", "Label11", "Label11", "Label13"}) {
        front.Click(arrow);
        const std::string line = view.Label8.text;
        EXPECT_EQ(view.Text19.text, ScreenText(s.zoom)) << arrow;
        // The line is 18.310546875 / zoom; at zoom 5 that is 3.662109375, which shows as "3.66" at
        // start-up.
        EXPECT_EQ(line, ScreenTextCut(18.310546875 / s.zoom, 4) + " ms/div")
            << arrow << " with the box at " << view.Text19.text;
    }
}

TEST_F(FrontPanelTest, ZoomMovesOneRungPerClick) {
    struct Case {
        const char* control;
        float from;
        int32_t bufferFrom;
        float to;
        float scaled;
        int32_t bufferTo;
        const char* text;
    };
    // Label13 zooms up and Label11 down over rungs including 1, 2.5, 5, 10, 50, 100 and 250. In
    // every case zoomScaled is zoom × 0.932 (10 gives 9.32, 250 gives 233). Zoom 1 takes the
    // 32768-byte buffer and the other rungs 16384. 250 and 1 are the ends, where a click stays.
    const Case cases[] = {
        // An off-ladder zoom goes to 5 and on to 10 in the same click when zooming up...
        {"Label13", 3.0f, 16384, 10.0f, 9.32f, 16384, "10"},
        // ...and stays when zooming down, with zoomScaled still recomputed.
        {"Label11", 3.0f, 16384, 3.0f, 2.796f, 16384, "3"},
        {"Label13", 250.0f, 16384, 250.0f, 233.0f, 16384, "250"},
        {"Label11", 1.0f, 32768, 1.0f, 0.932f, 32768, "1"},
        {"Label13", 1.0f, 32768, 2.5f, 2.33f, 16384, "2.5"},
        {"Label11", 2.5f, 16384, 1.0f, 0.932f, 32768, "1"},
        {"Label11", 5.0f, 32768, 2.5f, 2.33f, 16384, "2.5"},
        {"Label13", 5.0f, 16384, 10.0f, 9.32f, 16384, "10"},
        {"Label11", 100.0f, 16384, 50.0f, 46.6f, 16384, "50"},
    };
    Start();
    for (const Case& c : cases) {
        s.zoom = c.from;
        s.bufferBytes = c.bufferFrom;
        int before = Sweeps();
        front.Click(c.control);
        EXPECT_EQ(s.zoom, c.to) << c.control << " from " << c.from;
        EXPECT_EQ(s.zoomScaled, c.scaled) << c.control << " from " << c.from;
        EXPECT_EQ(s.bufferBytes, c.bufferTo) << c.control << " from " << c.from;
        // zoomStepArmed is 1 just when the click left zoom unchanged, at an end or at an
        // off-ladder value going down.
        EXPECT_EQ(s.zoomStepArmed, c.to == c.from ? 1 : 0) << c.control << " from " << c.from;
        EXPECT_EQ(view.Text19.text, c.text) << c.control << " from " << c.from;
        // Every zoom click sweeps once, changed or not.
        EXPECT_EQ(Sweeps() - before, 1) << c.control << " from " << c.from;
    }
}

// ---------------------------------------------------------------------------------------------
// Display modes

TEST_F(FrontPanelTest, DisplayModeSequence) {
    struct Step {
        const char* control;
        const char* lamps;
        int16_t dual;
        int32_t xy;
        int32_t code;
    };
    // Label23 Left, Label24 Right, Label25 Dual, Label26 XY, Label27 L+R. channelCode is 1 for
    // Left, 0 for Right and 2 for L+R; Dual and XY keep the code last chosen.
    const Step steps[] = {
        {"Label23", "10000", 0, 0, 1},  // Left
        {"Label26", "00110", 1, 1, 1},  // XY: both the XY and the Dual lamp
        {"Label25", "00100", 1, 0, 1},  // Dual in XY: dual mode
        {"Label25", "00000", 0, 0, 1},  // Dual again: off, no channel lamp relit
        {"Label26", "00110", 1, 1, 1},  // XY
        {"Label26", "00100", 1, 0, 1},  // XY in XY: back to dual, Dual lamp still red
        {"Label24", "01000", 0, 0, 0},  // Right
        {"Label27", "00001", 0, 0, 2},  // L+R
        {"Label25", "00100", 1, 0, 2},  // Dual
    };
    Start();
    for (const Step& step : steps) {
        int before = Sweeps();
        front.Click(step.control);
        EXPECT_EQ(ModeLamps(view), step.lamps) << step.control;
        EXPECT_EQ(s.dualMode, step.dual) << step.control;
        EXPECT_EQ(s.xyMode, step.xy) << step.control;
        EXPECT_EQ(s.channelCode, step.code) << step.control;
        EXPECT_EQ(Sweeps() - before, 1) << step.control;
    }
    // The L+R choice stays in channelMode as "M" though Dual was clicked last.
    EXPECT_EQ(s.channelMode, "M");
}

// ---------------------------------------------------------------------------------------------
// Toggles: field and what shows it, with or without a redraw

TEST_F(FrontPanelTest, TogglesAndWhatShowsThem) {
    // get and set go through int so 16- and 32-bit fields share one table. shownOn is empty for
    // toggles with no lamp or caption, and redraws says whether a click must sweep.
    struct Flag {
        const char* control;
        std::function<int(const ScopeState&)> get;
        std::function<void(ScopeState&, int)> set;
        std::function<bool(const PanelView&)> shownOn;
        bool redraws;
    };
    // Each returns a getter and setter pair for one field; the cast narrows the set value to
    // int16_t.
    auto flag16 = [](int16_t ScopeState::*f) {
        return std::make_pair(std::function<int(const ScopeState&)>(
                                  [f](const ScopeState& st) { return static_cast<int>(st.*f); }),
                              std::function<void(ScopeState&, int)>(
                                  [f](ScopeState& st, int v) { st.*f = static_cast<int16_t>(v); }));
    };
    auto flag32 = [](int32_t ScopeState::*f) {
        return std::make_pair(
            std::function<int(const ScopeState&)>([f](const ScopeState& st) { return st.*f; }),
            std::function<void(ScopeState&, int)>([f](ScopeState& st, int v) { st.*f = v; }));
    };
    auto lamp = [](Color PanelView::*l) {
        // A lamp counts as showing the flag only when it is kLampOn.
        return [l](const PanelView& v) { return v.*l == kLampOn; };
    };
    std::vector<Flag> flags;
    // accessors is either pair type, and both convert to the same std::function members in
    // push_back.
    auto add = [&](const char* control, auto accessors, std::function<bool(const PanelView&)> shown,
                   bool redraws) {
        flags.push_back({control, accessors.first, accessors.second, shown, redraws});
    };
    // These only repaint their indicator and do not sweep: trigger, source, polarity, slope,
    // autorange, persistence and the print options.
    add("Label28", flag16(&ScopeState::triggerOn), lamp(&PanelView::Text6), false);
    add("Label31", flag16(&ScopeState::trigSourceRight), lamp(&PanelView::Text7), false);
    add(
        "Label32", flag32(&ScopeState::peakPolarity),
        [](const PanelView& v) { return v.Label73.text == "-"; }, false);
    add("Label33", flag16(&ScopeState::slopeTrigger), lamp(&PanelView::Text27), false);
    add("Label14", flag16(&ScopeState::autorange), lamp(&PanelView::Text13), false);
    add("Label2", flag32(&ScopeState::persistence), lamp(&PanelView::Text26), false);
    add(
        "Label50", flag16(&ScopeState::printBW),
        [](const PanelView& v) { return v.Label68.text == "Plot BW"; }, false);
    add(
        "Label51", flag16(&ScopeState::printGrid),
        [](const PanelView& v) { return v.Label69.visible; }, false);
    // Cursors, grid and the alternate trace colour change the picture and sweep once per click.
    add("Label40", flag16(&ScopeState::cursorsOn), nullptr, true);
    add("Label55", flag16(&ScopeState::gridOn), nullptr, true);
    add("Label56", flag16(&ScopeState::altTraceColor), nullptr, true);

    Start();
    for (const Flag& f : flags) {
        // A stored value other than 0 or 1 toggles to 0 like 1 does.
        for (int from : {0, 1, 5}) {
            f.set(s, from);
            int before = Sweeps();
            front.Click(f.control);
            // 0 goes to 1, and both 1 and 5 go to 0.
            int expected = from == 0 ? 1 : 0;
            EXPECT_EQ(f.get(s), expected) << f.control << " from " << from;
            if (f.shownOn) {
                EXPECT_EQ(f.shownOn(view), expected == 1) << f.control << " from " << from;
            }
            EXPECT_EQ(Sweeps() - before, f.redraws ? 1 : 0) << f.control;
        }
    }
    // The trigger source shows on two lamps.
    s.trigSourceRight = 1;
    // 1 toggles to 0, the left source, so Text8 lights and Text7 goes dark.
    front.Click("Label31");
    EXPECT_EQ(view.Text8, kLampOn);
    EXPECT_EQ(view.Text7, kLampOff);
}

TEST_F(FrontPanelTest, CouplingSetsItsLampsWithoutRedraw) {
    Start();
    // Label30 sets DC and Label29 sets AC; they set rather than toggle, so a repeat click keeps
    // the value. Neither sweeps, which is why Sweeps() is still 0.
    front.Click("Label30");
    EXPECT_EQ(s.dcTrigger, 1);
    EXPECT_EQ(view.Text17, kLampOff);
    EXPECT_EQ(view.Text18, kLampOn);
    front.Click("Label30");
    EXPECT_EQ(s.dcTrigger, 1);
    front.Click("Label29");
    EXPECT_EQ(s.dcTrigger, 0);
    EXPECT_EQ(view.Text17, kLampOn);
    EXPECT_EQ(view.Text18, kLampOff);
    EXPECT_EQ(Sweeps(), 0);
}

// ---------------------------------------------------------------------------------------------
// Trigger ladders

TEST_F(FrontPanelTest, TriggerDelayLadder) {
    struct Case {
        const char* control;
        int32_t from;
        int32_t to;
    };
    // Label57 adds 500 up to 2000 and Label58 subtracts 500 down to 0. The off-grid 700 is left as
    // it is by Label57, and the ends stay.
    const Case cases[] = {
        {"Label57", 0, 500},   {"Label57", 1500, 2000}, {"Label57", 2000, 2000},
        {"Label57", 700, 700}, {"Label58", 500, 0},     {"Label58", 2000, 1500},
        {"Label58", 0, 0},
    };
    Start();
    for (const Case& c : cases) {
        s.trigDelay = c.from;
        // "stale" shows whether the click rewrote the caption.
        view.Label67.text = "stale";
        front.Click(c.control);
        EXPECT_EQ(s.trigDelay, c.to) << c.control << " from " << c.from;
        // The caption is rewritten also when the value stays.
        EXPECT_EQ(view.Label67.text, "Trig dly = " + std::to_string(c.to)) << c.control;
    }
    EXPECT_EQ(Sweeps(), 0);
}

TEST_F(FrontPanelTest, TriggerThresholdSteps) {
    struct Case {
        const char* control;
        int32_t from;
        int32_t code;
        float gainLeft;
        float gainRight;
        int32_t to;
        bool captionWritten;
    };
    // Up/down steps of 1000 / gain, rounded, where the gain is the right one for channelCode 0 and
    // the left for 1 and 2. The limit is tested on the current value, not the result: 29999 steps
    // to 30999, 30000 and 30999 stay, and 0 may jump to 64000 with gain 0.015625 because it starts
    // within the limit.
    const Case cases[] = {
        {"Label64", 29999, 0, 1.0f, 1.0f, 30999, true},
        {"Label64", 30999, 0, 1.0f, 1.0f, 30999, false},
        {"Label64", 30000, 0, 1.0f, 1.0f, 30000, false},
        {"Label63", -29999, 0, 1.0f, 1.0f, -30999, true},
        {"Label63", -30000, 0, 1.0f, 1.0f, -30000, false},
        // channelCode 0 steps by the right gain, 1 and 2 by the left.
        {"Label64", 0, 0, 1.0f, 0.015625f, 64000, true},
        {"Label64", 0, 1, 2.0f, 0.015625f, 500, true},
        {"Label63", 0, 2, 256.0f, 1.0f, -4, true},
        // 1000 / 400 = 2.5 rounds to the even 2.
        {"Label64", 0, 0, 1.0f, 400.0f, 2, true},
        // The sum is rounded, not the step: 1 + 62.5 = 63.5 gives 64, 1 - 62.5 = -61.5 gives -62.
        {"Label64", 1, 1, 16.0f, 1.0f, 64, true},
        {"Label63", 1, 1, 16.0f, 1.0f, -62, true},
        // A zero gain gives no threshold at all: the click is ignored.
        {"Label64", 10, 0, 1.0f, 0.0f, 10, false},
    };
    Start();
    for (const Case& c : cases) {
        s.trigThreshold = c.from;
        s.channelCode = c.code;
        s.gainLeft = c.gainLeft;
        s.gainRight = c.gainRight;
        view.Label71.text = "stale";
        front.Click(c.control);
        EXPECT_EQ(s.trigThreshold, c.to) << c.control << " from " << c.from;
        // A click that changes nothing, at a limit or with zero gain, leaves the caption as it
        // was.
        EXPECT_EQ(view.Label71.text, c.captionWritten ? "Trigth " + std::to_string(c.to) : "stale")
            << c.control << " from " << c.from;
    }
    // Threshold steps never sweep.
    EXPECT_EQ(Sweeps(), 0);
}

TEST_F(FrontPanelTest, TriggerToleranceLadderEnds) {
    Start();
    s.trigTolerance = 1900;
    front.Click("Label66");
    // Steps of 200, so 1900 goes to 2100, the top; at the top a click changes neither the value
    // nor the caption.
    EXPECT_EQ(s.trigTolerance, 2100);
    EXPECT_EQ(view.Label72.text, "Trigtol 2100");
    view.Label72.text = "stale";
    front.Click("Label66");
    EXPECT_EQ(s.trigTolerance, 2100);
    EXPECT_EQ(view.Label72.text, "stale");

    s.trigTolerance = 300;
    front.Click("Label65");
    // 300 steps down to 100, the bottom, where a further click keeps 100.
    EXPECT_EQ(s.trigTolerance, 100);
    EXPECT_EQ(view.Label72.text, "Trigtol 100");
    front.Click("Label65");
    EXPECT_EQ(s.trigTolerance, 100);
    EXPECT_EQ(Sweeps(), 0);
}

// ---------------------------------------------------------------------------------------------
// Filters

TEST_F(FrontPanelTest, FiltersAreMutuallyExclusive) {
    struct Filter {
        const char* control;
        int16_t ScopeState::*flag;
        Color PanelView::*lamp;
    };
    // Label34 to Label39 choose LP2, LP6, BP2, LP4, HP2 and Awt, each with its own lamp.
    const Filter filters[] = {
        {"Label34", &ScopeState::filterLP2, &PanelView::Text16},
        {"Label35", &ScopeState::filterLP6, &PanelView::Text23},
        {"Label36", &ScopeState::filterBP2, &PanelView::Text25},
        {"Label37", &ScopeState::filterLP4, &PanelView::Text21},
        {"Label38", &ScopeState::filterHP2, &PanelView::Text22},
        {"Label39", &ScopeState::filterAwt, &PanelView::Text24},
    };
    Start();
    // Choosing one filter clears the other five flags and lamps, sets filterOn and sweeps once.
    for (const Filter& chosen : filters) {
        int before = Sweeps();
        front.Click(chosen.control);
        EXPECT_EQ(Sweeps() - before, 1) << chosen.control;
        EXPECT_EQ(s.filterOn, 1);
        for (const Filter& f : filters) {
            bool on = &f == &chosen;
            EXPECT_EQ(s.*f.flag, on ? 1 : 0) << chosen.control << " then " << f.control;
            EXPECT_EQ(view.*f.lamp, on ? kLampOn : kLampOff)
                << chosen.control << " then " << f.control;
        }
    }
    // A second click on the active filter leaves none on, filterOn stays.
    front.Click("Label39");
    for (const Filter& f : filters) {
        EXPECT_EQ(s.*f.flag, 0) << f.control;
        EXPECT_EQ(view.*f.lamp, kLampOff) << f.control;
    }
    EXPECT_EQ(s.filterOn, 1);
}

// ---------------------------------------------------------------------------------------------
// Level read-outs

TEST_F(FrontPanelTest, LevelFormatButtons) {
    Start();
    // MouseDown takes a button number: 4 and 3 do nothing here, 1 cycles the unit and 2 opens the
    // load frame.
    front.MouseDown("Label53", 4);
    front.MouseDown("Label53", 3);
    front.Click("Label53");  // a MouseDown area: a click alone does nothing
    EXPECT_EQ(s.levelFormat, 0);
    EXPECT_EQ(view.Label3.text, "dBr");
    EXPECT_FALSE(view.Frame1Visible);
    EXPECT_EQ(Sweeps(), 0);

    struct Step {
        const char* unit;
        int16_t format;
        int sweeps;
    };
    // dBr -> mV redraws, mV -> Watts does not, Watts -> dBr redraws.
    const Step steps[] = {{"mV", 1, 1}, {"Watts", 2, 0}, {"dBr", 0, 1}};
    for (const Step& step : steps) {
        int before = Sweeps();
        front.MouseDown("Label53", 1);
        EXPECT_EQ(s.levelFormat, step.format);
        EXPECT_EQ(view.Label3.text, step.unit);
        EXPECT_EQ(view.Label6.text, step.unit);
        EXPECT_EQ(Sweeps() - before, step.sweeps) << step.unit;
    }
    // An out-of-range format cycles back to 0, dBr, like Watts does.
    s.levelFormat = 7;
    front.MouseDown("Label53", 1);
    EXPECT_EQ(s.levelFormat, 0);

    front.MouseDown("Label53", 2);
    EXPECT_TRUE(view.Frame1Visible);
    // Button 2 only shows Frame1 and leaves the format alone.
    EXPECT_EQ(s.levelFormat, 0);
}

TEST_F(FrontPanelTest, SetLoadOkParsesTheEntry) {
    struct Case {
        const char* entry;
        float ohms;
        const char* textAfter;
    };
    // Command1 takes the Text29 entry as ohms when it reads as a finite number of 0.01 or more,
    // keeping the typed text. So " 4.7k" gives 4.7, its trailing letter ignored. Anything else
    // (text, zero, negatives, 0.005) sets both the field and the text to 1. 1e39 fits a double but
    // not a float and is refused like 1e999.
    const Case cases[] = {
        {"abc", 1.0f, "1"},
        {"0", 1.0f, "1"},
        {"-5", 1.0f, "1"},
        {" 4.7k", 4.7f, " 4.7k"},
        {"0.005", 1.0f, "1"},
        {"0.01", 0.01f, "0.01"},
        {"1.5e3", 1500.0f, "1.5e3"},
        // Beyond the float or double range: no number, like text.
        {"1e39", 1.0f, "1"},
        {"1e999", 1.0f, "1"},
        {"-1e999", 1.0f, "1"},
        {"inf", 1.0f, "1"},
        {"nan", 1.0f, "1"},
    };
    Start();
    for (const Case& c : cases) {
        view.Frame1Visible = true;
        view.Text29.text = c.entry;
        front.Click("Command1");
        EXPECT_EQ(s.loadOhms, c.ohms) << c.entry;
        EXPECT_EQ(view.Text29.text, c.textAfter) << c.entry;
        // The frame closes after every entry, accepted or refused, and nothing sweeps.
        EXPECT_FALSE(view.Frame1Visible) << c.entry;
    }
    EXPECT_EQ(Sweeps(), 0);
}

TEST_F(FrontPanelTest, ReferenceSetAndClear) {
    Start();
    // refSet is optional and stays empty until the first set.
    ASSERT_FALSE(s.refSet.has_value());
    // Label41 sets refSet and arms refCapture; a second press arms it again. Label42 clears refSet
    // and puts both reference levels back to 1. Neither sweeps.
    front.Click("Label41");
    EXPECT_EQ(s.refSet, 1);
    EXPECT_EQ(s.refCapture, 1);
    EXPECT_EQ(view.Text10, kLampOn);
    s.refCapture = 0;  // as the next sweep does
    front.Click("Label41");
    EXPECT_EQ(s.refSet, 1);
    EXPECT_EQ(s.refCapture, 1);

    s.refLeft = 123.0f;
    s.refRight = 45.0f;
    front.Click("Label42");
    EXPECT_EQ(s.refSet, 0);
    EXPECT_EQ(s.refLeft, 1.0f);
    EXPECT_EQ(s.refRight, 1.0f);
    EXPECT_EQ(view.Text10, kLampOff);
    front.Click("Label41");
    EXPECT_EQ(s.refSet, 1);
    EXPECT_EQ(Sweeps(), 0);
}

TEST_F(FrontPanelTest, MsHzSwitchesTheCursorReadout) {
    Start();  // zoom 5: msPerDivText "3.66"
    ASSERT_EQ(s.msPerDivText, "3.66");
    s.cursor1X = 1000;
    s.cursor2X = 3000;
    front.Click("Label54");
    EXPECT_EQ(s.cursorFormat, 1);
    // 2000 units between the cursors read as 10.796 ms here. The Hz form is near its reciprocal: 1
    // / 10.796 ms ≈ 92.6 Hz.
    EXPECT_EQ(view.Text15.text, "10.796 ms");
    front.Click("Label54");
    EXPECT_EQ(s.cursorFormat, 0);
    EXPECT_EQ(view.Text15.text, "92.626 Hz");
    // Equal cursors give no frequency: the read-out keeps its text.
    s.cursor2X = 1000;
    front.Click("Label54");
    // Equal cursors read 0 us in time form; the Hz form has nothing to show and keeps that text.
    EXPECT_EQ(view.Text15.text, "0 us");
    front.Click("Label54");
    EXPECT_EQ(view.Text15.text, "0 us");
    EXPECT_EQ(Sweeps(), 0);
}

// ---------------------------------------------------------------------------------------------
// Display options and window commands

TEST_F(FrontPanelTest, VerticalPositionLadders) {
    struct Case {
        const char* control;
        int32_t ScopeState::*position;
        int32_t from;
        int32_t to;
    };
    // Label59 and Label60 move the left trace up and down, Label61 and Label62 the right. Up
    // lowers the value, over rungs including -2200, -1500, -500, -220, 500, 1500 and 2000. The
    // ends stay put, and so does the off-ladder 100.
    const Case cases[] = {
        {"Label59", &ScopeState::vPosLeft, 2000, 1500},  // up lifts the trace
        {"Label59", &ScopeState::vPosLeft, -220, -500},
        {"Label59", &ScopeState::vPosLeft, -2200, -2200},
        {"Label60", &ScopeState::vPosLeft, -220, 500},
        {"Label60", &ScopeState::vPosLeft, 2000, 2000},
        {"Label60", &ScopeState::vPosLeft, 100, 100},  // off the ladder
        {"Label61", &ScopeState::vPosRight, 500, -220},
        {"Label62", &ScopeState::vPosRight, -2200, -1500},
    };
    Start();
    for (const Case& c : cases) {
        // Zeroing both first lets the sum check catch a move of the wrong channel.
        s.vPosLeft = s.vPosRight = 0;
        s.*c.position = c.from;
        int before = Sweeps();
        front.Click(c.control);
        EXPECT_EQ(s.*c.position, c.to) << c.control << " from " << c.from;
        EXPECT_EQ(s.vPosLeft + s.vPosRight, c.to) << "the other channel moved: " << c.control;
        EXPECT_EQ(Sweeps() - before, 1) << c.control;
    }
    s.vPosLeft = 100;
    s.vPosRight = 2000;
    // Label43 puts both positions back at -220 from anywhere.
    front.Click("Label43");
    EXPECT_EQ(s.vPosLeft, -220);
    EXPECT_EQ(s.vPosRight, -220);
}

TEST_F(FrontPanelTest, StoreClearAndWindowCommands) {
    Start();
    int cleared = picture1.backgroundsCleared;
    // Label12 clears the stored background once.
    front.Click("Label12");
    EXPECT_EQ(picture1.backgroundsCleared, cleared + 1);
    // Label52 toggles the title box, and Label70 minimizes the window.
    front.Click("Label52");
    EXPECT_FALSE(view.Text1.visible);
    front.Click("Label52");
    EXPECT_TRUE(view.Text1.visible);
    front.Click("Label70");
    EXPECT_EQ(window.minimized, 1);
    // Label1 starts capture and Label4 stops it.
    front.Click("Label1");
    front.Click("Label4");
    EXPECT_EQ(capture.starts, 1);
    EXPECT_EQ(capture.stops, 1);
    // Unknown names do nothing. (S1-S4, R1-R4, Load, Save, Copy and Plot are display storage's:
    // DisplayStorageTest; without a storage set they do nothing either.)
    for (const char* control : {"Label15", "Label16", "Label48", "Label49", "Nope"})
        front.Click(control);
    // MouseDown on these areas, and on an unknown name, does nothing either.
    front.MouseDown("Label46", 1);
    front.MouseDown("Label47", 2);
    front.MouseDown("Nope", 1);
    EXPECT_EQ(Sweeps(), 0);
    EXPECT_EQ(window.closed, 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FrontPanelTest, HelpShowsThePanelGuideAndChangesNothing) {
    // Counts the two help requests, so the test can tell which one Label45 asks for.
    struct RecordingHelp : HelpHost {
        void ShowPanelGuide() override { ++guides; }
        void ShowTopics() override { ++topics; }
        int guides = 0;
        int topics = 0;
    } help;
    Start();
    front.Click("Label45");  // before a host is set: nothing to show, nothing breaks
    front.SetHelpHost(&help);
    // With capture running, the help click must still neither start nor stop it.
    s.running = 1;
    const PanelView before = view;
    front.Click("Label45");
    front.Click("Label45");
    EXPECT_EQ(help.guides, 2);
    EXPECT_EQ(help.topics, 0);
    EXPECT_EQ(Sweeps(), 0);
    EXPECT_EQ(view.Label8.text, before.Label8.text);
    EXPECT_EQ(capture.starts + capture.stops, 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FrontPanelTest, OffWhileRunningOnlyWarns) {
    Start();
    s.running = 1;
    // Label44 is off; while running it only warns, with nothing saved and the inputs and window
    // left open.
    front.Click("Label44");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Press STOP before exiting.");
    EXPECT_EQ(messages.shown[0].title, "QM-7104");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_FALSE(fs::exists(DefaultSettingsPath()));
    EXPECT_EQ(capture.inputsClosed, 0);
    EXPECT_EQ(window.closed, 0);
}

TEST_F(FrontPanelTest, OffWhenStoppedSavesAndCloses) {
    Start();
    s.zoom = 25.0f;
    // Stopped, off saves to the default path, then closes the inputs and the window without a
    // message.
    front.Click("Label44");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(s.settingsPath, DefaultSettingsPath());
    // The first-start file, with the zoom changed since.
    std::vector<std::string> lines = FirstStartSettingsLines();
    lines[0] = "25";
    EXPECT_EQ(TempFolder::ReadAll(DefaultSettingsPath()), JoinSettingsLines(lines));
    EXPECT_EQ(capture.inputsClosed, 1);
    EXPECT_EQ(window.closed, 1);
}

TEST_F(FrontPanelTest, ConfBesideTheSettingsIsReadAtStartupAndWrittenAtOff) {
    const std::string conf = ConfPathBeside(DefaultSettingsPath());
    fs::create_directories(fs::path(conf).parent_path());
    // The conf file is written before Start so that start-up reads it.
    TempFolder::WriteAll(conf, "input = tone.monitor\nlater.window = 3\n");
    Start();
    EXPECT_EQ(s.conf.GetString("input", ""), "tone.monitor");
    s.conf.SetString("input", "alsa:USB,0");
    front.Click("Label44");
    // Off rewrites the conf with the changed value and keeps the other key, in its place.
    EXPECT_EQ(TempFolder::ReadAll(conf), "input = alsa:USB,0\nlater.window = 3\n");
}

TEST_F(FrontPanelTest, OffSaysSoWhenTheFileCannotBeWrittenThenCloses) {
    // A plain file where the settings folder belongs.
    TempFolder::WriteAll(configHome.file("qm7104"), "x");
    Start();
    int closedWhileShown = -1;
    // Records window.closed while the message is on screen, to check that the window closes only
    // after it.
    messages.whileShown = [&] { closedWhileShown = window.closed; };
    front.Click("Label44");
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0].text;
    // The message names the settings path and why it could not be written.
    EXPECT_NE(text.find(DefaultSettingsPath()), std::string::npos) << text;
    EXPECT_NE(text.find("is not a folder"), std::string::npos) << text;
    EXPECT_EQ(closedWhileShown, 0) << "the window went before the message was seen";
    EXPECT_EQ(capture.inputsClosed, 1);
    EXPECT_EQ(window.closed, 1);
}

// ---------------------------------------------------------------------------------------------
// Pointer over the screen

TEST_F(FrontPanelTest, CursorDragMovesOneCursorAndDrawsBothLines) {
    Start();
    front.Click("Label40");  // cursors on
    // Every sweep rewrites the timebase caption; a drag must not sweep.
    view.Label8.text = "no sweep";
    // Cursor drags copy the background from the other layer; the count is kept to check one copy
    // per drag.
    int backgrounds = picture1.backgroundsFromOther;

    // Cut to hundredths first: 2500.509 -> 2500.5 -> 2500 (half to even), not 2501.
    front.ScreenPointerMove(1, 2500.509, 100);
    // Button 1 moves cursor 1, while cursor 2 stays at its starting 3000.
    EXPECT_EQ(s.cursor1X, 2500);
    EXPECT_EQ(s.cursor2X, 3000);
    EXPECT_EQ(picture1.backgroundsFromOther, backgrounds + 1);
    // Only the two new lines are left: the old cursor lines went with the drawing layer.
    ASSERT_EQ(picture1.segments.size(), 2u);
    EXPECT_EQ(picture1.segments[0].x1, 2500);
    EXPECT_EQ(picture1.segments[1].x1, 3000);
    // Each cursor line is a red vertical from y 0 to 5595.
    for (const Segment& seg : picture1.segments) {
        EXPECT_EQ(seg.color, kRed);
        EXPECT_EQ(seg.x1, seg.x2);
        EXPECT_EQ(seg.y1, 0);
        EXPECT_EQ(seg.y2, 5595);
    }
    // With cursorFormat 0 the read-out ends in Hz.
    EXPECT_EQ(view.Text15.text.substr(view.Text15.text.size() - 3), " Hz");

    // The right button moves the second cursor, and its line comes first.
    front.ScreenPointerMove(2, 4001.5, 100);
    // 4001.5 rounds half to even, giving 4002.
    EXPECT_EQ(s.cursor2X, 4002);
    EXPECT_EQ(s.cursor1X, 2500);
    ASSERT_EQ(picture1.segments.size(), 2u);
    EXPECT_EQ(picture1.segments[0].x1, 4002);
    EXPECT_EQ(picture1.segments[1].x1, 2500);
    // A drag redraws the cursor lines only, with no sweep and so no new timebase caption.
    EXPECT_EQ(view.Label8.text, "no sweep");
}

TEST_F(FrontPanelTest, CursorModeWithoutOneButtonOnlyRewritesTheReadout) {
    Start();
    front.Click("Label40");
    s.cursorFormat = 1;
    picture1.segments.clear();
    int clears = picture1.clears;
    int backgrounds = picture1.backgroundsFromOther;
    // With cursors on, buttons 0, 3 and 4 only store pointerX and rewrite the read-out. The
    // cursors keep 1000 and 3000, and nothing is drawn or copied.
    for (int buttons : {0, 3, 4}) {
        view.Text15.text = "stale";
        front.ScreenPointerMove(buttons, 5000, 100);
        EXPECT_EQ(s.cursor1X, 1000);
        EXPECT_EQ(s.cursor2X, 3000);
        EXPECT_EQ(s.pointerX, 5000);
        EXPECT_EQ(view.Text15.text, "10.796 ms") << buttons;
    }
    EXPECT_TRUE(picture1.segments.empty());
    EXPECT_EQ(picture1.clears, clears);
    EXPECT_EQ(picture1.backgroundsFromOther, backgrounds);
}

TEST_F(FrontPanelTest, ThresholdDrag) {
    struct Case {
        double y;
        int32_t code;
        float gainLeft;
        int32_t threshold;
    };
    // The cases fit threshold = (2680 - y) × 3 / gain, with the right gain for channelCode 0 and
    // the left for 1 and 2. So y 0 gives 8040, y 5055 gives -2375 × 3 = -7125, and gain 2 halves
    // 8040 to 4020.
    const Case cases[] = {
        {2680, 0, 1.0f, 0},
        {0, 0, 1.0f, 8040},
        {0, 1, 2.0f, 4020},
        {0, 2, 4.0f, 2010},
        {5055, 0, 1.0f, -7125},
        // Far outside the screen (16-bit arithmetic would wrap here).
        {-20000, 0, 1.0f, 68040},
        {32767, 0, 1.0f, -90261},
    };
    Start();
    s.gainRight = 1.0f;
    for (const Case& c : cases) {
        s.channelCode = c.code;
        s.gainLeft = c.gainLeft;
        int before = Sweeps();
        front.ScreenPointerMove(1, 4000, c.y);
        EXPECT_EQ(s.trigThreshold, c.threshold) << c.y;
        EXPECT_EQ(view.Label71.text, "Trigth " + std::to_string(c.threshold)) << c.y;
        // Each threshold drag sweeps once and rewrites the caption.
        EXPECT_EQ(Sweeps() - before, 1) << c.y;
    }
}

TEST_F(FrontPanelTest, PointerMovesThatDoNothing) {
    Start();
    s.trigThreshold = 1234;
    // Cursors off: only exactly the left button drags the threshold.
    for (int buttons : {0, 2, 3, 4}) front.ScreenPointerMove(buttons, 4000, 0);
    // Beyond what the 16-bit pointer fields hold, or no number at all.
    for (double y : {1e6, -1e9, 1e300, std::nan("")}) front.ScreenPointerMove(1, 4000, y);
    // None of these moves changed the threshold or swept.
    EXPECT_EQ(s.trigThreshold, 1234);
    EXPECT_EQ(Sweeps(), 0);

    // With cursors on, x values out of range or not a number leave cursor 1 at 1000 and draw
    // nothing.
    front.Click("Label40");
    picture1.segments.clear();
    for (double x : {1e6, -1e9, std::nan("")}) front.ScreenPointerMove(1, x, 0);
    EXPECT_EQ(s.cursor1X, 1000);
    EXPECT_TRUE(picture1.segments.empty());
}

// ---------------------------------------------------------------------------------------------
// Keys and the title strip

TEST_F(FrontPanelTest, FunctionKeysTestTheBoundBeforeTheStep) {
    struct Case {
        int key;
        int32_t from;
        int32_t first;
        int32_t second;
    };
    // F5 and F6 step hPosition down by 100 and 10, and F7 and F8 up by 10 and 100. The bound (100
    // below, 2000 above) is tested on the current value, so 150 steps past it to 50; the next
    // press, from beyond the bound, sets it to 100.
    const Case cases[] = {
        {116, 150, 50, 100},      // F5
        {117, 105, 95, 100},      // F6
        {118, 1995, 2005, 2000},  // F7
        {119, 1950, 2050, 2000},  // F8
        {119, -500, -400, -300},
    };
    Start();
    for (const Case& c : cases) {
        s.hPosition = c.from;
        int before = Sweeps();
        front.KeyDown(c.key);
        EXPECT_EQ(s.hPosition, c.first) << c.key << " from " << c.from;
        front.KeyDown(c.key);
        EXPECT_EQ(s.hPosition, c.second) << c.key << " from " << c.from;
        // Both presses sweep, including the one that sets the bound.
        EXPECT_EQ(Sweeps() - before, 2) << c.key;
    }
}

TEST_F(FrontPanelTest, AnyKeyRewritesTheThresholdCaption) {
    Start();
    s.trigThreshold = -77;
    s.hPosition = 300;
    // Only F5 of these keys moves hPosition (300 to 200) and sweeps, yet every key, handled or
    // not, rewrites Label71.
    for (int key : {65, 115, 120, 116}) {
        view.Label71.text = "stale";
        front.KeyDown(key);
        EXPECT_EQ(view.Label71.text, "Trigth -77") << key;
    }
    EXPECT_EQ(s.hPosition, 200);
    EXPECT_EQ(Sweeps(), 1);
}

TEST_F(FrontPanelTest, TitleStripDragKeepsThePressPointUnderThePointer) {
    Start();
    // The press point rounds half to even: 100.5 gives 100, 21.5 gives 22.
    front.TitleStripDown(100.5, 21.5);
    EXPECT_EQ(s.dragX, 100);
    EXPECT_EQ(s.dragY, 22);
    // With button 1 the move returns the offset from the press point: 400 - 100 = 300 and 12 - 22
    // = -10.
    std::optional<TwipsOffset> moved = front.TitleStripMove(1, 400, 12);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->dx, 300);
    EXPECT_EQ(moved->dy, -10);
    // Any other button state gives no offset.
    for (int buttons : {0, 2, 3, 4}) EXPECT_FALSE(front.TitleStripMove(buttons, 400, 12));
}

}  // namespace
