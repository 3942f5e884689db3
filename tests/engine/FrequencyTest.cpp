/*
 * Checks the FFT helpers, the frequency stage, gain autorange and the cursor readout against
 * hand-worked values. ReverseBits, RunFFT and FillFftWindow are compared with exact answers or
 * with a long-double plain DFT. FrequencyStage runs after InitFFT and FillFftWindow and is fed
 * tones or silence in the left channel; it must set the peak bin, the Hz text in Text15,
 * dominantFrequency and, with autorange on, the zoom and Text19. GainAutorange steps each
 * channel's gain from its peaks, and CursorReadoutText and CursorStage turn the two cursor
 * positions into a time or frequency text and two red lines.
 */
#include "engine/Frequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/AudioFFT.h"
#include "core/Rounding.h"
#include "core/TextForms.h"
#include "support/RecordingSurface.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- FFT module ---

TEST(AudioFFT, ReverseBits) {
    struct Case {
        int32_t value;
        uint8_t count;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 14, 8192}, {16383, 14, 16383},  {0b00000000001011, 14, 0b11010000000000},
        {6, 3, 3},     {0b1011, 4, 0b1101}, {5, 0, 0},
        {12, 2, 0},  // only the low bits count
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReverseBits(c.value, c.count), c.expected) << c.value << ", " << int(c.count);
}

TEST(AudioFFT, RealPartsMatchAPlainDft) {
    InitFFT();
    auto s = MakeScopeState();
    std::mt19937 random(7104);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    double sumAbs = 0;
    for (int n = 0; n < kFftSize; ++n) {
        s->fftInput[n] = static_cast<int16_t>(sample(random));
        sumAbs += std::abs(s->fftInput[n]);
    }
    s->fftReal.fill(-1);
    RunFFT(s->fftInput, s->fftReal);

    // Single-precision butterflies and twiddles add about 2^-24 (6e-8) relative error per step
    // over 14 passes, plus the drift of the twiddle recurrence: allow 1e-6 of the largest
    // possible |Re X(k)| (sum |x|, here about 270), still far below the ~1e6 of a typical bin.
    const double tolerance = 1e-6 * sumAbs;
    for (int k : {0, 1, 2, 371, 1000, 4096, 8191, 8192, 8193, 12345, 16383}) {
        long double expected = 0;
        for (int n = 0; n < kFftSize; ++n) {
            // k x n is reduced modulo kFftSize in 64 bits before the cosine, so the angle stays
            // below 2 pi and the long-double reference loses no precision to large arguments.
            int phase = static_cast<int>((static_cast<int64_t>(k) * n) % kFftSize);
            expected += s->fftInput[n] * std::cos(2 * kPi * phase / kFftSize);
        }
        EXPECT_NEAR(s->fftReal[k], static_cast<double>(expected), tolerance) << "bin " << k;
    }
    // fftReal has room past kFftSize, and the -1 left there shows the transform writes no more
    // than kFftSize bins.
    EXPECT_EQ(s->fftReal[kFftSize], -1);  // nothing written past the transform
}

TEST(AudioFFT, WindowUsesItsOwnConstants) {
    auto s = MakeScopeState();
    FillFftWindow(*s);
    EXPECT_EQ(s->fftWindow[0], 0.0f);
    // The peak, 1.08, sits at the middle element.
    EXPECT_EQ(s->fftWindow[8192], 1.08f);
    // 6.28318 falls just short of 2 pi, so the last element is not quite 0.
    EXPECT_GT(s->fftWindow[16384], 0.0f);
    EXPECT_LT(s->fftWindow[16384], 1e-9f);
}

// --- Frequency stage ---

class FrequencyFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        InitFFT();
        FillFftWindow(*s);
        s->zoom = 4;
    }
    // Left channel only; the right holds something else that must not count.
    void Tone(double hz, double amplitude, double phase = 0) {
        for (int i = 0; i < kSampleArraySize / 2; ++i) {
            double v = amplitude * std::cos(2 * kPi * hz * i / 44100 + phase);
            s->samples[2 * i] = static_cast<int16_t>(std::lround(v));
            // (i % 7) x 3000 reaches 18000 in a pattern unlike the tone, so any reading of the
            // right channel would show in the result.
            s->samples[2 * i + 1] = static_cast<int16_t>((i % 7) * 3000);
        }
    }
    void Silence() { s->samples.fill(0); }
    std::unique_ptr<ScopeState> s = MakeScopeState();
    PanelView panel;
};

// The real part decides, not the magnitude: which neighbouring bin wins turns with the phase
// of the tone. The winner must be the one an exact transform of the same input picks.
TEST_F(FrequencyFixture, KiloHertzToneReadsTheBinWithTheLargestRealPart) {
    for (double phase : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
        Tone(1000, 10000, phase);
        FrequencyStage(*s, panel);
        int best = 0;
        long double bestValue = 0;
        // 1000 Hz lies near bin 1000 / 2.6916 = 371.5, so bins 360 to 385 hold the winner; the
        // exact real parts are taken from the windowed fftInput that FrequencyStage left.
        for (int k = 360; k <= 385; ++k) {
            long double re = 0;
            for (int n = 0; n < kFftSize; ++n)
                re += s->fftInput[n] * std::cos(2 * kPi * ((int64_t(k) * n) % kFftSize) / kFftSize);
            // bestValue starts at 0, so only a positive real part can win.
            if (re > bestValue) bestValue = re, best = k;
        }
        EXPECT_EQ(s->fftPeakBin, best) << "phase " << phase;
        // The text is the winning bin times 2.6916, rounded: 372 x 2.6916 = 1001.28 gives 1001.
        EXPECT_EQ(panel.Text15.text, ScreenText(RoundTo<int32_t>(best * 2.6916)) + " Hz");
        if (phase == 0) {
            EXPECT_EQ(panel.Text15.text, "1001 Hz");  // bin 372: 1001.3
        }
        if (phase == 5) {
            EXPECT_EQ(panel.Text15.text, "999 Hz");  // bin 371: 998.6
        }
    }
}

TEST_F(FrequencyFixture, SilenceRepeatsTheLastFrequency) {
    Silence();
    FrequencyStage(*s, panel);
    // With a fresh state and a silent buffer the bin stays 0, so the reading is 0 Hz.
    EXPECT_EQ(panel.Text15.text, "0 Hz");
    EXPECT_EQ(s->dominantFrequency, 0);

    Tone(5000, 8000);
    FrequencyStage(*s, panel);
    std::string heard = panel.Text15.text;
    int16_t bin = s->fftPeakBin;
    ASSERT_NEAR(s->dominantFrequency, 5000, 3);

    Silence();
    FrequencyStage(*s, panel);
    // A silent buffer keeps both the earlier bin and its text.
    EXPECT_EQ(panel.Text15.text, heard);
    EXPECT_EQ(s->fftPeakBin, bin);
}

TEST_F(FrequencyFixture, FullScaleSquareSkipsOverflowingWindowValues) {
    for (int i = 0; i < kSampleArraySize / 2; ++i) {
        // A 1000 Hz square at full scale, high for the first half of each period.
        bool high = std::fmod(i * 1000.0 / 44100, 1.0) < 0.5;
        s->samples[2 * i] = high ? 32767 : -32768;
    }
    FrequencyStage(*s, panel);
    // Mid-window the product (about 1.08 x full scale) does not fit: the old 0 stays.
    EXPECT_EQ(s->fftInput[4096], 0);
    // FFT input n is left sample 2n times window element 2n; near the window's start the product
    // fits and is rounded in.
    EXPECT_EQ(s->fftInput[100], RoundTo<int16_t>(s->samples[200] * double(s->fftWindow[200])));
    EXPECT_NE(s->fftInput[100], 0);
    EXPECT_TRUE(panel.Text15.text == "999 Hz" || panel.Text15.text == "1001 Hz")
        << panel.Text15.text;
}

TEST_F(FrequencyFixture, CursorsOnLeaveTheReadoutAlone) {
    s->cursorsOn = 1;
    panel.Text15.text = "10.796 ms";
    Tone(1000, 10000);
    FrequencyStage(*s, panel);
    EXPECT_EQ(panel.Text15.text, "10.796 ms");
    // The frequency is still measured while the cursors hold Text15.
    EXPECT_NEAR(s->dominantFrequency, 1000, 2);
}

TEST_F(FrequencyFixture, ZoomAutorangeFromTheDominantFrequency) {
    // A silent buffer keeps the bin, which fixes the frequency: bin x 2.6916, rounded.
    struct Case {
        int16_t bin;
        int32_t hz;
        float zoom;
    };
    // The pairs straddle each boundary: 19 Hz gives zoom 1, 22 to 97 give 2.5, 100 to 199 give 5,
    // 202 to 398 give 10, 401 to 969 give 25, 972 to 1997 give 50, 2000 to 4998 give 100, and 5001
    // to 21963 give 250; 0 Hz and 22001 Hz leave the preset 4.
    const Case cases[] = {
        {0, 0, 4},        {7, 19, 1},        {8, 22, 2.5f},     {36, 97, 2.5f},
        {37, 100, 5},     {74, 199, 5},      {75, 202, 10},     {148, 398, 10},
        {149, 401, 25},   {360, 969, 25},    {361, 972, 50},    {742, 1997, 50},
        {743, 2000, 100}, {1857, 4998, 100}, {1858, 5001, 250}, {8160, 21963, 250},
        {8174, 22001, 4},
    };
    Silence();
    s->autorange = 1;
    for (const Case& c : cases) {
        // Reset to 4 on each pass, so a case that leaves the zoom alone shows as 4.
        s->zoom = 4;
        s->fftPeakBin = c.bin;
        FrequencyStage(*s, panel);
        EXPECT_EQ(s->dominantFrequency, c.hz) << c.bin;
        EXPECT_EQ(s->zoom, c.zoom) << c.hz;
        // zoomScaled is zoom x 0.932 as a float, so zoom 5 gives 4.66.
        EXPECT_EQ(s->zoomScaled, static_cast<float>(c.zoom * 0.932)) << c.hz;
        EXPECT_EQ(panel.Text19.text, ScreenText(c.zoom)) << c.hz;
    }
}

TEST_F(FrequencyFixture, ToneOf150HzSetsZoom5) {
    s->autorange = 1;
    Tone(150, 12000);
    FrequencyStage(*s, panel);
    EXPECT_NEAR(s->dominantFrequency, 150, 2);
    EXPECT_EQ(s->zoom, 5.0f);
    EXPECT_EQ(s->zoomScaled, static_cast<float>(5 * 0.932));
    EXPECT_EQ(panel.Text19.text, "5");

    // Without autorange the zoom and its box stay.
    s->autorange = 0;
    s->zoom = 25;
    FrequencyStage(*s, panel);
    EXPECT_EQ(s->zoom, 25.0f);
    // Text19 keeps the 5 written earlier.
    EXPECT_EQ(panel.Text19.text, "5");
}

// --- Gain autorange ---

TEST(GainAutorange, StepsEachChannelTowardsItsBand) {
    struct Case {
        float gain;
        int32_t pp;
        float expected;
        const char* text;  // what the box shows afterwards
    };
    // The band is [2500, 3000]: 6000 halves the gain and 2000 doubles it, while 4000 at gain 1 is
    // halved and then doubled back in the same call, so the box is rewritten with 1. Gains stop at
    // 512 and at 1/128 = 0.0078125.
    const Case cases[] = {
        {1, 4000, 1, "1"},  // halved, then doubled back: written twice
        {1, 6000, 0.5f, "0.5"},
        {1, 2000, 2, "2"},
        {1, 2700, 1, "keep"},  // inside [2500, 3000]: untouched
        {512, 0, 512, "keep"},
        {256, 0, 512, "512"},
        {0.0078125f, 1000000, 0.0078125f, "keep"},
        {0.015625f, 1000000, 0.0078125f, "0.0078125"},
    };
    for (const Case& c : cases) {
        auto s = MakeScopeState();
        PanelView panel;
        panel.Text20.text = panel.Text11.text = "keep";
        s->autorange = 1;
        s->gainLeft = s->gainRight = c.gain;
        s->peakMaxLeft = c.pp / 2;
        // The left peaks lie at pp/2 and pp/2 - pp, so the left peak-to-peak is pp.
        s->peakMinLeft = c.pp / 2 - c.pp;
        s->peakMaxRight = c.pp;  // measured from 0
        GainAutorange(*s, panel);
        EXPECT_EQ(s->gainLeft, c.expected) << c.gain << " x " << c.pp;
        EXPECT_EQ(s->gainRight, c.expected) << c.gain << " x " << c.pp;
        EXPECT_EQ(panel.Text20.text, c.text) << c.gain << " x " << c.pp;
        EXPECT_EQ(panel.Text11.text, c.text) << c.gain << " x " << c.pp;
    }
}

TEST(GainAutorange, ReachesItsLimitsAndOnlyWhenOn) {
    auto s = MakeScopeState();
    PanelView panel;
    s->gainLeft = s->gainRight = 1;
    s->peakMaxLeft = 1000000;  // louder than any gain can bring down
    s->autorange = 0;
    GainAutorange(*s, panel);
    EXPECT_EQ(s->gainLeft, 1.0f);

    s->autorange = 1;
    // Starting from 1, seven halvings reach 1/128 and nine doublings reach 512, so 20 sweeps hit
    // both limits and stay there.
    for (int sweep = 0; sweep < 20; ++sweep) GainAutorange(*s, panel);
    EXPECT_EQ(s->gainLeft, 1.0f / 128);
    EXPECT_EQ(s->gainRight, 512.0f);  // silent
    EXPECT_EQ(panel.Text11.text, "512");
}

// --- Cursors ---

TEST(CursorReadout, TimeAndFrequencyBetweenTheCursors) {
    struct Case {
        int32_t c1, c2;
        const char* msPerDiv;
        int16_t format;
        const char* expected;  // nullptr: Text15 keeps its text
    };
    // Only the gap between the cursors counts, in either order: 2000 units at 3.66 ms per division
    // give 10.796 ms, and format 0 shows its reciprocal, 1000 / 10.796 = 92.626 Hz. Equal cursors
    // read 0 us in time format but give no text in frequency format.
    const Case cases[] = {
        {1000, 3000, "3.66", 1, "10.796 ms"}, {3000, 1000, "3.66", 1, "10.796 ms"},
        {1000, 3000, "3.66", 0, "92.626 Hz"}, {3000, 1000, "3.66", 0, "92.626 Hz"},
        {500, 400, "0.07", 1, "10.324 us"},   {400, 400, "3.66", 1, "0 us"},
        {400, 400, "3.66", 0, nullptr},       {1000, 8000, "18.3", 2, "188.93 ms"},
    };
    // Both product orders must give the same text for every case.
    for (CursorProductOrder order : {CursorProductOrder::Sweep, CursorProductOrder::Pointer})
        for (const Case& c : cases) {
            auto s = MakeScopeState();
            s->cursor1X = c.c1;
            s->cursor2X = c.c2;
            s->msPerDivText = c.msPerDiv;
            s->cursorFormat = c.format;
            auto text = CursorReadoutText(*s, order);
            if (c.expected)
                EXPECT_EQ(text.value_or("(none)"), c.expected) << c.c1 << " " << c.c2;
            else
                EXPECT_FALSE(text.has_value()) << *text;
        }
}

TEST(CursorStage, LinesAndReadoutWhileOnBlankWhileOff) {
    auto s = MakeScopeState();
    PanelView panel;
    RecordingSurface picture1;
    s->cursorsOn = 1;
    s->cursor1X = 1000;
    s->cursor2X = 3000;
    s->cursorFormat = 1;
    s->msPerDivText = "3.66";
    CursorStage(*s, panel, picture1);
    ASSERT_EQ(picture1.segments.size(), 2u);
    const double xs[] = {1000, 3000};
    for (int n = 0; n < 2; ++n) {
        const Segment& line = picture1.segments[n];
        EXPECT_EQ(line.x1, xs[n]);
        EXPECT_EQ(line.x2, xs[n]);
        EXPECT_EQ(line.y1, 0);
        // Each cursor is drawn as a vertical red line at its x, from y 0 to 5595.
        EXPECT_EQ(line.y2, 5595);
        EXPECT_EQ(line.color, kRed);
    }
    EXPECT_EQ(panel.Text15.text, "10.796 ms");

    // Equal cursors in frequency format keep the text.
    s->cursorFormat = 0;
    s->cursor2X = 1000;
    CursorStage(*s, panel, picture1);
    EXPECT_EQ(panel.Text15.text, "10.796 ms");

    s->cursorsOn = 0;
    picture1.clear();
    CursorStage(*s, panel, picture1);
    // With the cursors switched off, the stage blanks Text15 to a single space and draws nothing.
    EXPECT_EQ(panel.Text15.text, " ");
    EXPECT_TRUE(picture1.segments.empty());
}

}  // namespace
