/*
 * Tests the tone fitter by synthesizing tones whose amplitude, phase, DC offset, harmonics and
 * noise are known, then checking what FitTone reads back from them. Frequencies are given to it as
 * cycles per sample (hz / kFs), and a stride lets it read one channel of interleaved stereo. The
 * other tests cover its overload flag, its refusals, and how WholePeriodLength trims a stretch to
 * whole periods.
 */
#include "analysis/ToneDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kFs = 44100.0;
constexpr double kPi = std::numbers::pi;

// tolDb bounds the amplitude error in dB, and tolDeg bounds the wrapped phase error in degrees.
struct ToneCase {
    const char* name;
    double hz;
    double amplitude;
    double phaseDeg;
    double dc;
    double harmonic2;  // amplitude of the second harmonic
    double harmonic3;
    double noiseRms;
    size_t length;
    double tolDb;
    double tolDeg;
};

// The fundamental is a cosine, so phaseDeg is the phase FitTone should report, and the harmonics
// carry fixed phases of their own. The fixed seed makes the noise the same on every run.
std::vector<float> Synthesize(const ToneCase& c, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, c.noiseRms);
    std::vector<float> x(c.length);
    const double ph = c.phaseDeg * kPi / 180.0;
    for (size_t n = 0; n < c.length; ++n) {
        const double t = 2.0 * kPi * c.hz * static_cast<double>(n) / kFs;
        double v = c.amplitude * std::cos(t + ph) + c.dc + c.harmonic2 * std::sin(2.0 * t + 0.3) +
                   c.harmonic3 * std::cos(3.0 * t + 1.1);
        if (c.noiseRms > 0) v += noise(rng);
        x[n] = static_cast<float>(v);
    }
    return x;
}

// Folds a phase difference into [-180, 180], so 350 reads as -10 and a fit of -170 against an
// expected 190 counts as no error.
double WrapDeg(double d) {
    return std::remainder(d, 360.0);
}

TEST(ToneDetector, ReadsAmplitudeAndPhaseOfSynthesizedTones) {
    // float samples limit the clean cases to about 1e-6 relative.
    const ToneCase cases[] = {
        {"whole periods", 1000.0, 0.5, 30.0, 0, 0, 0, 0, 4410, 1e-5, 1e-3},
        {"not a whole number of periods", 997.3, 0.5, -120.0, 0, 0, 0, 0, 4096, 1e-5, 1e-3},
        {"dc offset", 997.3, 0.25, 75.0, 0.4, 0, 0, 0, 4096, 1e-5, 1e-3},
        {"strong harmonics", 997.3, 0.4, 170.0, 0, 0.1, 0.05, 0, 4096, 1e-4, 1e-3},
        {"harmonic and dc, few periods", 33.7, 0.4, -45.0, -0.3, 0.2, 0.1, 0, 6000, 1e-3, 0.01},
        {"noise at -40 dB", 1234.5, 0.5, 10.0, 0, 0, 0, 0.005, 44100, 0.01, 0.05},
        {"high frequency", 19951.0, 0.5, -170.0, 0.01, 0, 0, 0, 2048, 1e-4, 2e-3},
        {"low level", 500.0, 1e-3, 90.0, 0, 0, 0, 0, 8820, 1e-3, 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto x = Synthesize(c);
        const ToneFit fit = FitTone(x.data(), x.size(), c.hz / kFs);
        ASSERT_TRUE(fit.valid);
        EXPECT_FALSE(fit.overload);
        EXPECT_NEAR(20.0 * std::log10(fit.amplitude / c.amplitude), 0.0, c.tolDb);
        EXPECT_NEAR(WrapDeg(fit.phase * 180.0 / kPi - c.phaseDeg), 0.0, c.tolDeg);
        if (c.noiseRms == 0.0) {
            // The offset is checked only in the clean cases, since noise also moves the mean.
            EXPECT_NEAR(fit.offset, c.dc, 1e-4);
        }
        // The fit never uses more than it was given, and nearly all of it.
        EXPECT_LE(fit.samplesUsed, c.length);
        // The fit drops less than one period: at 997.3 Hz, kFs / hz truncates to 44, so
        // samplesUsed must exceed 4096 - 45 = 4051.
        EXPECT_GT(fit.samplesUsed + static_cast<size_t>(kFs / c.hz) + 1, c.length);
    }
}

TEST(ToneDetector, ReadsOneChannelOfInterleavedStereo) {
    const ToneCase left{"", 440.0, 0.5, 0.0, 0, 0, 0, 0, 4410, 0, 0};
    const ToneCase right{"", 440.0, 0.1, -60.0, 0.2, 0, 0, 0, 4410, 0, 0};
    const auto l = Synthesize(left), r = Synthesize(right);
    std::vector<float> stereo(2 * l.size());
    for (size_t i = 0; i < l.size(); ++i) {
        stereo[2 * i] = l[i];
        stereo[2 * i + 1] = r[i];
    }
    // A stride of 2 reads every other float, and the +1 start picks out the right channel.
    const ToneFit fl = FitTone(stereo.data(), l.size(), 440.0 / kFs, 2);
    const ToneFit fr = FitTone(stereo.data() + 1, l.size(), 440.0 / kFs, 2);
    // The ratio cancels what both channels share: 0.1 / 0.5 = 0.2 is about -13.98 dB, and -60 - 0
    // gives -60 degrees.
    const auto ratio = fr.phasor / fl.phasor;
    EXPECT_NEAR(PhasorGainDb(ratio), 20.0 * std::log10(0.2), 1e-5);
    EXPECT_NEAR(PhasorPhaseDeg(ratio), -60.0, 1e-3);
}

TEST(ToneDetector, FlagsSamplesAtTheRails) {
    ToneCase c{"", 1000.0, 1.2, 0.0, 0, 0, 0, 0, 4410, 0, 0};
    auto x = Synthesize(c);
    // Clamping to the 16-bit full-scale range holds the 1.2 peak at the rails; a 0.99 peak never
    // reaches them.
    for (auto& v : x) v = std::clamp(v, -1.0f, 32767.0f / 32768.0f);
    EXPECT_TRUE(FitTone(x.data(), x.size(), 1000.0 / kFs).overload);
    c.amplitude = 0.99;
    x = Synthesize(c);
    EXPECT_FALSE(FitTone(x.data(), x.size(), 1000.0 / kFs).overload);
}

TEST(ToneDetector, RefusesAStretchShorterThanOnePeriod) {
    // At 20 Hz one period is 44100 / 20 = 2205 samples, more than the 2000 given.
    const ToneCase c{"", 20.0, 0.5, 0.0, 0, 0, 0, 0, 2000, 0, 0};  // one period is 2205 samples
    const auto x = Synthesize(c);
    EXPECT_FALSE(FitTone(x.data(), x.size(), 20.0 / kFs).valid);
    EXPECT_FALSE(FitTone(x.data(), x.size(), 0.0).valid);
    std::vector<float> silence(4410, 0.0f);
    // Silence is still a valid fit; it just reads zero amplitude.
    const ToneFit quiet = FitTone(silence.data(), silence.size(), 1000.0 / kFs);
    EXPECT_TRUE(quiet.valid);
    EXPECT_EQ(quiet.amplitude, 0.0);
}

TEST(ToneDetector, WholePeriodLengthRoundsToTheNearestSample) {
    // 4096 / 44.1 = 92.9, so 92 periods fit, taking 92 × 44.1 = 4057.2 samples, rounded to 4057.
    // 4410 samples is exactly 100 periods. At 0.25 a period is 4 samples, so 100 samples is 25
    // periods and 3 samples is none.
    EXPECT_EQ(WholePeriodLength(4096, 1000.0 / kFs), 4057u);  // 92 periods of 44.1 samples
    EXPECT_EQ(WholePeriodLength(4410, 1000.0 / kFs), 4410u);
    EXPECT_EQ(WholePeriodLength(100, 0.25), 100u);
    EXPECT_EQ(WholePeriodLength(3, 0.25), 0u);
    // 2.5 periods of 1.6 samples fit in 4; two periods take 3.2 samples, rounded to 3.
    EXPECT_EQ(WholePeriodLength(4, 1.0 / 1.6), 3u);
}

}  // namespace
