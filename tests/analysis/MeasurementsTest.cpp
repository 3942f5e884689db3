#include "analysis/Measurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = std::numbers::pi;

using Trace = std::vector<int32_t>;

Trace Sine(double amplitude, double periodFrames, int frames, double phase = 0.0) {
    Trace t(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        t[static_cast<size_t>(i)] = static_cast<int32_t>(
            std::lround(amplitude * std::sin(2 * kPi * i / periodFrames + phase)));
    return t;
}

// High for the first `highFrames` of every period.
Trace Square(int32_t amplitude, int periodFrames, int highFrames, int frames) {
    Trace t(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        t[static_cast<size_t>(i)] = i % periodFrames < highFrames ? amplitude : -amplitude;
    return t;
}

// Rises from -amplitude to +amplitude in half a period, then falls back.
Trace Triangle(int32_t amplitude, int periodFrames, int frames) {
    Trace t(static_cast<size_t>(frames));
    const int half = periodFrames / 2;
    for (int i = 0; i < frames; ++i) {
        const int k = i % periodFrames;
        const int up = k < half ? k : periodFrames - k;
        t[static_cast<size_t>(i)] = -amplitude + 2 * amplitude * up / half;
    }
    return t;
}

Trace Constant(int32_t value, int frames) {
    return Trace(static_cast<size_t>(frames), value);
}

Trace WithNoise(Trace t, int peak, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-peak, peak);
    for (int32_t& v : t) v += noise(rng);
    return t;
}

// What a case expects of one item: a value within a tolerance, "not measurable", or nothing.
struct Expect {
    enum Kind { Value, None, Any } kind = Any;
    double value = 0.0;
    double tolerance = 0.0;
    Expect() = default;
    Expect(double v, double tol) : kind(Value), value(v), tolerance(tol) {}
    explicit Expect(Kind k) : kind(k) {}
};
const Expect kNone{Expect::None};

void Check(const char* signal, const char* what, Measured got, const Expect& want) {
    if (want.kind == Expect::Any) return;
    if (want.kind == Expect::None) {
        EXPECT_FALSE(got.has_value()) << signal << ": " << what << " gave " << got.value_or(0);
        return;
    }
    ASSERT_TRUE(got.has_value()) << signal << ": " << what << " not measured";
    EXPECT_NEAR(*got, want.value, want.tolerance) << signal << ": " << what;
}

struct Case {
    const char* signal;
    Trace trace;
    Expect max, min, pp, mean, rms, acRms, frequency, duty, rise, fall, crest;
};

// A 10-90 % edge of a sine lasts 2 asin(0.8) / (2 pi) of its period.
const double kSineEdge = 2 * std::asin(0.8) / (2 * kPi);

TEST(Measurements, SignalsWithKnownAnswers) {
    const double s = 1.0 / kFullScale;
    const Case cases[] = {
        {"sine, half scale, 441 Hz, 40 periods",
         Sine(16384, 100, 4000, 0.3),
         {0.5, 1e-3},
         {-0.5, 1e-3},
         {1.0, 2e-3},
         {0.0, 1e-5},
         {0.5 / std::numbers::sqrt2, 1e-4},
         {0.5 / std::numbers::sqrt2, 1e-4},
         {441.0, 1e-3},
         {50.0, 0.05},
         {kSineEdge * 100 / kRate, 0.01 * kSineEdge * 100 / kRate},
         {kSineEdge * 100 / kRate, 0.01 * kSineEdge * 100 / kRate},
         {std::numbers::sqrt2, 0.01}},
        {"square 25 % duty, 80 frames",
         Square(8192, 80, 20, 8000),
         {0.25, 0},
         {-0.25, 0},
         {0.5, 0},
         {-0.125, 1e-12},
         {0.25, 1e-12},
         {0.25 * 2 * std::sqrt(0.25 * 0.75), 1e-9},
         {kRate / 80, 1e-9},
         {25.0, 1e-9},
         // An ideal step crosses 10 % and 90 % within one sample interval.
         {0.8 / kRate, 1e-12},
         {0.8 / kRate, 1e-12},
         {1.0, 1e-12}},
        {"square 70 % duty, 50 frames",
         Square(4000, 50, 35, 5000),
         {4000 * s, 0},
         {-4000 * s, 0},
         {8000 * s, 0},
         {0.4 * 4000 * s, 1e-12},
         {4000 * s, 1e-12},
         {4000 * s * 2 * std::sqrt(0.7 * 0.3), 1e-9},
         {kRate / 50, 1e-9},
         {70.0, 1e-9},
         {0.8 / kRate, 1e-12},
         {0.8 / kRate, 1e-12},
         {1.0, 1e-12}},
        {"triangle, 200 frames",
         Triangle(16000, 200, 4000),
         {16000 * s, 0},
         {-16000 * s, 0},
         {32000 * s, 0},
         {0.0, 1e-4},
         {16000 * s / std::sqrt(3.0), 1e-4},
         {16000 * s / std::sqrt(3.0), 1e-4},
         {kRate / 200, 1e-9},
         {50.0, 1e-9},
         {80 / kRate, 1e-9},
         {80 / kRate, 1e-9},
         {std::sqrt(3.0), 1e-3}},
        {"DC",
         Constant(3000, 4096),
         {3000 * s, 0},
         {3000 * s, 0},
         {0.0, 0},
         {3000 * s, 1e-12},
         {3000 * s, 1e-12},
         {0.0, 1e-12},
         kNone,
         kNone,
         kNone,
         kNone,
         {1.0, 1e-12}},
        {"flat line at zero",
         Constant(0, 4096),
         {0.0, 0},
         {0.0, 0},
         {0.0, 0},
         {0.0, 0},
         {0.0, 0},
         {0.0, 0},
         kNone,
         kNone,
         kNone,
         kNone,
         kNone},
        {"uniform noise of 1000",
         WithNoise(Constant(0, 8192), 1000, 7),
         {1000 * s, 1e-6},
         {-1000 * s, 1e-6},
         {2000 * s, 1e-6},
         {0.0, 20 * s},
         {1000 * s / std::sqrt(3.0), 20 * s},
         {1000 * s / std::sqrt(3.0), 20 * s},
         {},
         {},
         {},
         {},
         {std::sqrt(3.0), 0.05}},
        // Less than a period: amplitudes still, no frequency, duty or whole edge.
        {"a third of a period",
         Sine(10000, 300, 100, -kPi / 2),
         {},
         {-10000 * s, 0},
         {},
         {},
         {},
         {},
         kNone,
         kNone,
         {},
         kNone,
         {}},
        // One full rising edge, but only one rising crossing of the middle: no period.
        {"one edge, no period",
         Sine(10000, 400, 300, -kPi / 2),
         {},
         {},
         {},
         {},
         {},
         {},
         kNone,
         kNone,
         {kSineEdge * 400 / kRate, 0.01 * kSineEdge * 400 / kRate},
         kNone,
         {}},
        {"no frames", Trace{}, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
         kNone},
    };
    for (const Case& c : cases) {
        const std::span<const int32_t> t(c.trace);
        const struct {
            const char* what;
            Measured got;
            const Expect& want;
        } items[] = {
            {"max", MeasureMax(t), c.max},
            {"min", MeasureMin(t), c.min},
            {"pp", MeasurePeakToPeak(t), c.pp},
            {"mean", MeasureMean(t), c.mean},
            {"rms", MeasureRms(t), c.rms},
            {"ac rms", MeasureAcRms(t), c.acRms},
            {"frequency", MeasureFrequency(t, kRate), c.frequency},
            {"duty", MeasureDuty(t), c.duty},
            {"rise", MeasureRiseTime(t, kRate), c.rise},
            {"fall", MeasureFallTime(t, kRate), c.fall},
            {"crest", MeasureCrestFactor(t), c.crest},
        };
        for (const auto& item : items) Check(c.signal, item.what, item.got, item.want);
    }
}

// The built-in test signal's left channel: 1000 Hz, a tenth of full scale, noise of 64.
TEST(Measurements, FrequencyOfANoisySineWithinATenthOfAPerCent) {
    const Trace t = WithNoise(Sine(3277, kRate / 1000, 4096, 1.0), 64, 3);
    const Measured f = MeasureFrequency(t, kRate);
    ASSERT_TRUE(f);
    EXPECT_NEAR(*f, 1000.0, 0.1);
    const Measured period = MeasurePeriod(t, kRate);
    ASSERT_TRUE(period);
    EXPECT_NEAR(*period, 1.0 / *f, 1e-12);
}

// A slow sine with noise crosses its middle many times per edge; only the hysteresis keeps the
// count to one edge per period.
TEST(Measurements, HysteresisIgnoresNoiseAroundTheMiddle) {
    const Trace t = WithNoise(Sine(3000, 2000, 8192), 300, 11);
    const Measured f = MeasureFrequency(t, kRate);
    ASSERT_TRUE(f);
    EXPECT_NEAR(*f, kRate / 2000, 0.01 * kRate / 2000);
    const Measured duty = MeasureDuty(t);
    ASSERT_TRUE(duty);
    EXPECT_NEAR(*duty, 50.0, 1.0);
}

TEST(Measurements, OverloadAtEitherRailOfItsOwnChannelOnly) {
    std::vector<int16_t> samples(2 * 100, 0);
    EXPECT_FALSE(MeasureOverload(samples, 0, 100));
    samples[2 * 50 + 1] = -32768;  // right channel, frame 50
    EXPECT_FALSE(MeasureOverload(samples, 0, 100));
    EXPECT_TRUE(MeasureOverload(samples, 1, 100));
    EXPECT_FALSE(MeasureOverload(samples, 1, 50));  // beyond the captured frames
    samples[2 * 3] = 32767;
    EXPECT_TRUE(MeasureOverload(samples, 0, 100));
    samples[2 * 3] = 32766;
    EXPECT_FALSE(MeasureOverload(samples, 0, 100));
}

TEST(Measurements, DbfsAsAes17HasIt) {
    // A sine whose peak is full scale is 0 dBFS; a square of the same peak +3.01 dBFS.
    const Trace sine = Sine(32767, 100, 4000);
    const Measured fullSine = ToDbfs(MeasureRms(sine));
    ASSERT_TRUE(fullSine);
    EXPECT_NEAR(*fullSine, 0.0, 0.001);
    const Measured square = ToDbfs(MeasureRms(Square(32767, 100, 50, 4000)));
    ASSERT_TRUE(square);
    EXPECT_NEAR(*square, 3.0103, 0.001);
    const Measured half = ToDbfs(MeasureRms(Sine(16384, 100, 4000)));
    ASSERT_TRUE(half);
    EXPECT_NEAR(*half, -6.0206, 0.001);
    EXPECT_FALSE(ToDbfs(MeasureRms(Constant(0, 100))));
    // A full-scale sine also measures 2 FS peak to peak and 0.707 FS RMS, and sits at the rail.
    EXPECT_NEAR(*MeasurePeakToPeak(sine), 2.0, 1e-3);
    EXPECT_NEAR(*MeasureRms(sine), 0.7071, 1e-4);
}

// Each input's own calibration (V RMS of a 0 dBFS sine): the left sine of peak 8000 on an input
// of 32768/8000 V reads 1 V RMS and 2 sqrt(2) V pp; the face's Ref Set changes nothing here.
TEST(Measurements, VoltsAgainstEachChannelsOwnCalibration) {
    auto state = MakeScopeState();
    ScopeState& st = *state;
    st.bufferBytes = 16384;  // 4096 frames
    const Trace left = Sine(8000, 64, 4096);
    const Trace right = Sine(2000, 64, 4096);
    for (size_t i = 0; i < left.size(); ++i) {
        st.leftTrace[i] = left[i];
        st.rightTrace[i] = right[i];
    }
    // Outside the captured frames: must not be measured.
    st.leftTrace[5000] = 30000;
    st.refSet = 1;
    st.refLeft = 16000;
    st.refRight = 8000;

    ChannelBuffer l = LastSweepChannel(st, 0);
    EXPECT_FALSE(MeasuringInVolts(st, 0));
    EXPECT_STREQ(MeasureUnit(MeasureItem::Rms, l), "FS");
    EXPECT_NEAR(*Measure(MeasureItem::Max, l), 8000 / kFullScale, 1e-12);
    EXPECT_NEAR(*Measure(MeasureItem::Rms, l), 8000 / kFullScale / std::numbers::sqrt2, 1e-4);

    st.volts.input = {kFullScale / 8000, kFullScale / 4000};
    l = LastSweepChannel(st, 0);
    const ChannelBuffer r = LastSweepChannel(st, 1);
    EXPECT_TRUE(MeasuringInVolts(st, 0));
    EXPECT_STREQ(MeasureUnit(MeasureItem::PeakToPeak, r), "V");
    EXPECT_STREQ(MeasureUnit(MeasureItem::Frequency, r), "Hz");
    EXPECT_NEAR(*Measure(MeasureItem::Rms, l), 1.0, 1e-3);
    EXPECT_NEAR(*Measure(MeasureItem::PeakToPeak, l), 2 * std::numbers::sqrt2, 1e-3);
    EXPECT_NEAR(*Measure(MeasureItem::Rms, r), 0.5, 1e-3);
    EXPECT_NEAR(*Measure(MeasureItem::Mean, r), 0.0, 1e-3);
    // Times and ratios do not change with the unit.
    EXPECT_NEAR(*Measure(MeasureItem::Frequency, r), kRate / 64, 1e-6);
    EXPECT_NEAR(*Measure(MeasureItem::Duty, r), 50.0, 0.1);
    EXPECT_NEAR(*Measure(MeasureItem::CrestFactor, r), std::numbers::sqrt2, 0.01);
    EXPECT_EQ(*Measure(MeasureItem::Overload, r), 0.0);

    // A flat channel: no frequency in either unit.
    for (size_t i = 0; i < 4096; ++i) st.rightTrace[i] = 0;
    EXPECT_FALSE(Measure(MeasureItem::Frequency, LastSweepChannel(st, 1)));
    EXPECT_EQ(*Measure(MeasureItem::PeakToPeak, LastSweepChannel(st, 1)), 0.0);
}

TEST(Measurements, WindowTexts) {
    const struct {
        Measured value;
        const char* unit;
        const char* text;
    } cases[] = {
        {std::nullopt, "Hz", "----"},     {999.98123, "Hz", "999.981 Hz"},
        {999.9996, "Hz", "1.00000 kHz"},  {1000.0, "Hz", "1.00000 kHz"},
        {0.8 / 44100, "s", "18.141 µs"},  {0.001, "s", "1.0000 ms"},
        {-0.25, "FS", "−0.25000 FS"},     {1.41421, "", "1.4142"},
        {25.0, "%", "25.00 %"},           {0.0, "V", "0.0000 V"},
        {-20.004, "dBFS", "−20.00 dBFS"},
        {2.8284, "V", "2.8284 V"},
    };
    for (const auto& c : cases) EXPECT_EQ(MeasuredText(c.value, c.unit), c.text) << c.text;
}

}  // namespace
