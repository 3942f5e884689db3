// The generator's synthesis held to known answers: frequency, level, purity before and after the
// 16-bit dither, band limits, the pink slope, the sweep's course, and no click at a change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "core/Dither.h"
#include "generator/Generator.h"
#include "generator/GeneratorConfig.h"
#include "generator/GeneratorRunner.h"
#include "generator/GeneratorSettings.h"
#include "support/SignalProbe.h"

namespace {

// Every rate-dependent expectation below is reckoned at the generator's own rate.
constexpr double kRate = kGeneratorRate;
constexpr size_t kFade = 2 * ChannelSynth::kGlideFrames;  // start-up fade and the band limit's lag

// Puts the same settings on both channels, for tests that read only the left.
GeneratorSettings Both(const ChannelSettings& c) {
    GeneratorSettings s;
    s.channel = {c, c};
    return s;
}

// Renders `frames` frames after the start-up fade, interleaved.
std::vector<double> Play(Generator& g, size_t frames) {
    // The first kFade frames are rendered into scratch and dropped, so measurements start once the
    // fade-in and the band limit's lag are past.
    std::vector<double> skip(2 * kFade);
    g.Render(skip.data(), kFade);
    std::vector<double> out(2 * frames);
    // In blocks, as the output thread asks for them.
    for (size_t done = 0; done < frames;) {
        // Blocks of 441 frames put block boundaries inside every measured stretch, so a fault at a
        // block edge shows in the results.
        const size_t n = std::min<size_t>(441, frames - done);
        g.Render(out.data() + 2 * done, n);
        done += n;
    }
    return out;
}

std::vector<double> Play(const GeneratorSettings& s, size_t frames) {
    Generator g;
    g.Apply(s);
    // Apply, then Restart: the order every test here follows before the first Render.
    g.Restart();
    return Play(g, frames);
}

std::vector<double> Left(const std::vector<double>& x) {
    std::vector<double> l(x.size() / 2);
    // Even indices hold the left sample of each interleaved pair.
    for (size_t i = 0; i < l.size(); ++i) l[i] = x[2 * i];
    return l;
}

// A frequency that is a whole bin of an n-point transform.
double BinHz(size_t k, size_t n) {
    // On an exact bin the tone's energy falls in bin k alone, so other bins show only what the
    // generator adds; for example, k = 1487 of n = 65536 at 44100 Hz is about 1000.6 Hz.
    return static_cast<double>(k) * kRate / static_cast<double>(n);
}

}  // namespace

// The cases run from 3.5 Hz to just under 22 kHz and include fractional frequencies, so a coarsely
// rounded phase increment would show as a drift of more than one part per million.
TEST(Generator, EveryPeriodicWaveformRunsAtItsFrequencyWithinAPartPerMillion) {
    struct Case {
        Waveform w;
        double hz;
    } cases[] = {{Waveform::Sine, 1000.001},    {Waveform::Square, 1234.567},
                 {Waveform::Triangle, 997.003}, {Waveform::Sawtooth, 440.125},
                 {Waveform::Pulse, 2500.5},     {Waveform::Sine, 21999.999},
                 {Waveform::Sine, 3.5}};
    for (const Case& c : cases) {
        ChannelSettings ch;
        ch.waveform = c.w;
        ch.frequency = c.hz;
        // The duty setting matters only to the pulse case.
        ch.duty = 30.0;
        ch.level = -6.0;
        const auto x = Play(Both(ch), 5 * 44100);
        // Below 10 Hz the window doubles to two seconds, giving the 3.5 Hz tone seven whole
        // periods to fit.
        const size_t window = c.hz < 10 ? 2 * 44100 : 44100;
        const double f = probe::MeasureFrequency(x, 2, 0, window, c.hz, kRate);
        EXPECT_LT(std::fabs(f / c.hz - 1.0), 1e-6)
            << WaveformName(c.w) << " " << c.hz << " read " << f;
    }
}

TEST(Generator, SineLevelAndRightChannelPhase) {
    GeneratorSettings s;
    s.channel[0].level = -6.0;
    s.channel[0].frequency = 1000.0;
    s.channel[1] = s.channel[0];
    s.channel[1].level = -33.3;
    s.channel[1].phase = 90.0;
    const auto x = Play(s, 44100);
    const probe::Tone l = probe::FitTone(x, 2, 0, 0, 44100, 1000.0, kRate);
    const probe::Tone r = probe::FitTone(x, 2, 1, 0, 44100, 1000.0, kRate);
    EXPECT_NEAR(probe::Db(l.amplitude), -6.0, 0.01);
    EXPECT_NEAR(probe::Db(r.amplitude), -33.3, 0.01);
    // -6 dBFS peaks at half scale.
    double peak = 0.0;
    // -6 dB is 10^(-6/20) = 0.50119 of full scale, and the left channel's peak must reach it
    // within 0.0001.
    for (size_t i = 0; i < x.size(); i += 2) peak = std::max(peak, std::fabs(x[i]));
    EXPECT_NEAR(peak, 0.5012, 0.0001);
    // remainder wraps the phase difference into -pi..pi, so a lead near 360 degrees reads as a
    // small signed angle.
    const double lead =
        std::remainder(r.phase - l.phase, 2 * std::numbers::pi) * 180 / std::numbers::pi;
    EXPECT_NEAR(lead, 90.0, 0.01);
}

TEST(Generator, RightChannelPhaseIsAsSetAfterAnySequenceOfEdits) {
    // Each channel's frequency changed at a different moment: two free-running phases would end
    // apart by the frequency step times the time between the edits.
    struct Case {
        Waveform w;
        double phase;
    } cases[] = {{Waveform::Sine, 0.0}, {Waveform::Sine, 90.0}, {Waveform::Square, -45.0}};
    for (const Case& c : cases) {
        GeneratorSettings s;
        s.channel[0].waveform = s.channel[1].waveform = c.w;
        s.channel[0].level = s.channel[1].level = -12.0;
        Generator g;
        g.Apply(s);
        g.Restart();
        std::vector<double> scratch(2 * 44100);
        auto run = [&](size_t frames) { g.Render(scratch.data(), frames); };
        // Each edit lands after a different number of frames, and the right phase is set in the
        // same Apply as a left frequency change, so independently running phases would end offset.
        run(3000);
        s.channel[0].frequency = 1500.0;
        g.Apply(s);
        run(1234);
        s.channel[1].frequency = 1500.0;
        g.Apply(s);
        run(777);
        s.channel[1].phase = c.phase;
        s.channel[0].frequency = 987.0;
        g.Apply(s);
        run(555);
        s.channel[1].frequency = 987.0;
        g.Apply(s);
        run(44100);  // past every phase glide
        std::vector<double> x(2 * 44100);
        g.Render(x.data(), 44100);
        const probe::Tone l = probe::FitTone(x, 2, 0, 0, 44100, 987.0, kRate);
        const probe::Tone r = probe::FitTone(x, 2, 1, 0, 44100, 987.0, kRate);
        const double lead =
            std::remainder(r.phase - l.phase, 2 * std::numbers::pi) * 180 / std::numbers::pi;
        EXPECT_NEAR(lead, c.phase, 0.01) << WaveformName(c.w);
    }
}

TEST(Generator, SineIsPureAsSynthesizedAndAtTheDitherFloorIn16Bits) {
    constexpr size_t n = 65536;
    constexpr size_t k = 1487;  // about 1 kHz
    ChannelSettings ch;
    ch.frequency = BinHz(k, n);
    ch.level = -6.0206;  // half scale
    const auto left = Left(Play(Both(ch), n));
    const double pure = probe::ThdPlusNoiseDb(left, k, kRate, 20.0, 20000.0);
    // Before quantizing, THD+N from 20 Hz to 20 kHz must lie below -120 dB.
    EXPECT_LT(pure, -120.0);

    Tpdf16 dither;
    std::vector<double> quantized(n);
    // Dividing the 16-bit codes by 32768 brings them back to the full scale the probe reads.
    for (size_t i = 0; i < n; ++i) quantized[i] = dither.Convert(left[i]) / 32768.0;
    const double thdn = probe::ThdPlusNoiseDb(quantized, k, kRate, 20.0, 20000.0);
    // TPDF dither of +-1 LSB and the rounding: 3/12 LSB^2 spread evenly up to Nyquist.
    const double floorDb =
        10.0 * std::log10(0.25 * (20000.0 - 20.0) / (kRate / 2) / (16384.0 * 16384.0 / 2.0));
    EXPECT_NEAR(floorDb, -87.7, 0.1);
    EXPECT_NEAR(thdn, floorDb, 1.0);
}

TEST(Generator, BandLimitedSquareHasOddHarmonicsAtOneOverNAndNoAliases) {
    constexpr size_t n = 65536;
    for (size_t k : {1487u, 10403u}) {  // about 1 kHz and 7 kHz, where a bare square aliases badly
        ChannelSettings ch;
        ch.waveform = Waveform::Square;
        ch.frequency = BinHz(k, n);
        ch.level = -1.0;
        const auto amp = probe::Amplitudes(Left(Play(Both(ch), n)));
        const double a1 = amp[k];
        // A square of amplitude A has a fundamental of 4A / pi, so its bin reads -1 dB plus 2.10
        // dB.
        EXPECT_NEAR(probe::Db(a1), -1.0 + probe::Db(4.0 / std::numbers::pi), 0.01);
        double worstOther = 0.0;
        for (size_t b = 1; b < amp.size(); ++b) {
            const double f = static_cast<double>(b) * kRate / n;
            if (b % k == 0) {
                const size_t h = b / k;
                // Odd harmonics below 19 kHz must fall as 1/h; in the 7 kHz case the third
                // harmonic, near 21 kHz, is odd but past 19 kHz, so neither branch checks it.
                if (h % 2 == 1 && f < 19000.0) {
                    EXPECT_NEAR(amp[b] / a1, 1.0 / static_cast<double>(h), 1e-3 / h)
                        << "harmonic " << h;
                } else if (h % 2 == 0) {
                    EXPECT_LT(probe::Db(amp[b]), -90.0) << "even harmonic " << h;
                }
            } else {
                // Every bin that is not a multiple of k counts as an alias or noise, and the
                // loudest of them must stay under -90 dB.
                worstOther = std::max(worstOther, amp[b]);
            }
        }
        EXPECT_LT(probe::Db(worstOther), -90.0) << "alias of the square at bin " << k;
    }
}

TEST(Generator, SawtoothPulseAndTriangleAliasNoWhereAbove90DbBelowFullScale) {
    constexpr size_t n = 65536;
    constexpr size_t k = 7429;  // about 5 kHz
    for (Waveform w : {Waveform::Sawtooth, Waveform::Pulse, Waveform::Triangle}) {
        ChannelSettings ch;
        ch.waveform = w;
        ch.frequency = BinHz(k, n);
        // The duty setting shapes only the pulse, and a level of 0 dBFS makes the -90 dB limit
        // relative to full scale.
        ch.duty = 25.0;
        ch.level = 0.0;
        const auto amp = probe::Amplitudes(Left(Play(Both(ch), n)));
        double worst = 0.0;
        for (size_t b = 1; b < amp.size(); ++b)
            if (b % k != 0) worst = std::max(worst, amp[b]);
        EXPECT_LT(probe::Db(worst), -90.0) << WaveformName(w);
    }
}

TEST(GeneratorSettings, NoAllowedLevelAndOffsetClipOnceBandLimited) {
    // The band-limited edges overshoot (a square's Gibbs ears, a 7 kHz square that is nearly its
    // fundamental): the highest level the check allows must still fit, and not by much.
    struct Case {
        Waveform w;
        double hz, duty, offset;
    } cases[] = {{Waveform::Square, 1000.3, 50, 0},    {Waveform::Square, 7001.7, 50, 0},
                 {Waveform::Square, 51.1, 50, 0.25},   {Waveform::Sawtooth, 997.1, 50, 0},
                 {Waveform::Sawtooth, 15003.1, 50, 0}, {Waveform::Pulse, 2500.7, 10, 0},
                 {Waveform::Pulse, 300.3, 0.5, -0.1},  {Waveform::Triangle, 5000.3, 50, 0},
                 {Waveform::Sine, 1000.3, 50, 0.5}};
    for (const Case& c : cases) {
        ChannelSettings ch;
        ch.waveform = c.w;
        ch.frequency = c.hz;
        ch.duty = c.duty;
        ch.offset = c.offset;
        // The highest level the check allows, to a thousandth of a dB.
        double lo = -40.0, hi = 0.0;
        ch.level = hi;
        // CheckChannel returns a value only when it refuses; if 0 dBFS is allowed, lo and hi meet
        // and the search is skipped.
        if (!CheckChannel(ch)) lo = hi;
        while (hi - lo > 1e-3) {
            // Bisection keeps lo allowed and hi refused, halving the 40 dB bracket until the two
            // are within 0.001 dB.
            ch.level = 0.5 * (lo + hi);
            (CheckChannel(ch) ? hi : lo) = ch.level;
        }
        ch.level = lo;
        ASSERT_FALSE(CheckChannel(ch).has_value());
        const auto x = Left(Play(Both(ch), 44100));
        double peak = 0.0;
        for (double v : x) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 1.0) << WaveformName(c.w) << " " << c.hz << " Hz at " << lo << " dBFS";
        // Below 0 dBFS, the limit is the peak's: it reaches nearly full scale.
        if (lo < 0.0) {
            // 10^(-0.25/20) is about 0.9716, so more than 0.25 dB of unused headroom fails.
            EXPECT_GT(peak, std::pow(10.0, -0.25 / 20.0))
                << WaveformName(c.w) << " " << c.hz << " Hz: the limit keeps needless headroom";
        }
    }
}

TEST(Generator, NoiseLevelIsItsRmsPlus3DbAndPinkFallsThreeDbPerOctave) {
    for (Waveform w : {Waveform::Noise, Waveform::PinkNoise}) {
        ChannelSettings ch;
        ch.waveform = w;
        ch.level = -20.0;
        const auto x = Left(Play(Both(ch), 10 * 44100));
        double sum = 0.0, peak = 0.0;
        for (double v : x) {
            sum += v * v;
            peak = std::max(peak, std::fabs(v));
        }
        const double rms = std::sqrt(sum / x.size());
        // A noise level is its rms plus 3.0103 dB, the ratio of a sine's peak to its rms, so noise
        // at -20 dB has an rms of -23.01 dBFS.
        EXPECT_NEAR(probe::Db(rms) + 3.0103, -20.0, 0.05) << WaveformName(w);
        // PeakAmplitude must bound every sample, with 1e-12 of relative slack for rounding.
        EXPECT_LE(peak, PeakAmplitude(ch) * (1 + 1e-12)) << WaveformName(w);
    }

    // Pink: averaged spectra in third-octave bands, each band's power per Hz times its centre
    // frequency constant within 0.5 dB from 20 Hz to 20 kHz.
    ChannelSettings ch;
    ch.waveform = Waveform::PinkNoise;
    ch.level = -10.0;
    constexpr size_t seg = 16384, segments = 200;
    const auto x = Left(Play(Both(ch), seg * segments));
    std::vector<double> psd(seg / 2 + 1, 0.0);
    // Each of the 200 segments of 16384 frames is Hann-windowed, and the squared magnitudes are
    // summed per bin.
    for (size_t s = 0; s < segments; ++s) {
        std::vector<std::complex<double>> a(seg);
        for (size_t i = 0; i < seg; ++i)
            a[i] = x[s * seg + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / seg));
        probe::Fft(a);
        for (size_t b = 0; b < psd.size(); ++b) psd[b] += std::norm(a[b]);
    }
    std::vector<double> level;
    // Centres step by a third of an octave from 25 Hz up to at most 16 kHz, and each band spans a
    // sixth of an octave on either side.
    for (double fc = 25.0; fc <= 16000.0; fc *= std::pow(2.0, 1.0 / 3.0)) {
        const double lo = fc * std::pow(2.0, -1.0 / 6.0), hi = fc * std::pow(2.0, 1.0 / 6.0);
        double p = 0.0;
        size_t bins = 0;
        for (size_t b = 1; b < psd.size(); ++b) {
            const double f = b * kRate / seg;
            if (f >= lo && f < hi) {
                p += psd[b];
                ++bins;
            }
        }
        // The mean power per bin times the centre frequency is flat for a spectrum that falls 3 dB
        // per octave.
        level.push_back(10.0 * std::log10(p / bins * fc));
    }
    const auto [lo, hi] = std::minmax_element(level.begin(), level.end());
    EXPECT_LT(*hi - *lo, 1.0);  // within +-0.5 dB of a -3 dB per octave line
}

TEST(Generator, LogSweepRunsThroughItsFrequenciesOnceOrAgain) {
    for (bool repeat : {false, true}) {
        ChannelSettings ch;
        ch.waveform = Waveform::Sweep;
        ch.sweepStart = 100.0;
        ch.sweepStop = 10000.0;
        ch.sweepTime = 2.0;
        ch.sweepRepeat = repeat;
        ch.level = -6.0;
        Generator g;
        g.Apply(Both(ch));
        g.Restart();
        // 2.5 s of stereo is rendered, so the sweep's 2 s end and what follows are both seen; no
        // fade frames are skipped here.
        std::vector<double> x(2 * 2.5 * 44100);
        g.Render(x.data(), x.size() / 2);
        const auto f = probe::InstantaneousFrequency(Left(x), kRate);
        // The output lags the synthesis by the band limit's half length.
        auto at = [&](double t) {
            // Adds the 80 frames of lag and averages 40 instantaneous readings around that frame.
            const size_t i = static_cast<size_t>(t * kRate) + 80;
            double sum = 0.0;
            for (size_t j = i - 20; j < i + 20; ++j) sum += f[j];
            return sum / 40.0;
        };
        // A log sweep rises from 100 Hz by a factor of 100 over 2 s, so at 1 s it is 100 * 100^0.5
        // = 1000 Hz.
        auto expected = [&](double t) { return 100.0 * std::pow(100.0, t / 2.0); };
        for (double t : {0.03, 1.0, 1.97})
            EXPECT_NEAR(at(t) / expected(t), 1.0, 2e-3) << "at " << t << " s";
        EXPECT_NEAR(at(1.0), 1000.0, 2.0);
        const double after = at(2.2);
        // At 2.2 s a repeating sweep restarted 0.2 s earlier, so it expects 100 * 100^0.1, about
        // 158.5 Hz; a single sweep stays at 10000 Hz.
        if (repeat)
            EXPECT_NEAR(after / expected(0.2), 1.0, 2e-3);
        else
            EXPECT_NEAR(after, 10000.0, 10.0);
    }
}

TEST(Generator, ChangesWhilePlayingNeverStepFurtherThanTheWaveformDoesInOneSample) {
    struct Case {
        const char* what;
        void (*change)(ChannelSettings&);
    } cases[] = {
        {"level", [](ChannelSettings& c) { c.level = 0.0; }},
        {"frequency", [](ChannelSettings& c) { c.frequency = 1712.3; }},
        {"offset", [](ChannelSettings& c) { c.offset = 0.45; }},
        {"phase", [](ChannelSettings& c) { c.phase = 180.0; }},
        {"off", [](ChannelSettings& c) { c.on = false; }},
    };
    for (const Case& c : cases) {
        ChannelSettings before;
        before.level = -6.0;
        before.frequency = 1000.0;
        ChannelSettings after = before;
        c.change(after);
        Generator g;
        g.Apply(Both(before));
        g.Restart();
        std::vector<double> x(2 * 4410);
        // The 2 * 4410 buffer serves as scratch for these renders.
        g.Render(x.data(), 1000);
        // Change at about a quarter period, where a bare level jump would be largest.
        for (size_t skip = 0; skip < 11; ++skip) g.Render(x.data(), 1);
        std::vector<double> y(2 * 4410);
        g.Render(y.data(), 4410 / 2);
        g.Apply(Both(after));
        // The change is applied halfway through y, so the step across it falls inside the measured
        // run.
        g.Render(y.data() + 4410, 4410 / 2);
        double biggest = 0.0;
        // Left-channel differences between consecutive frames, starting from the second frame.
        for (size_t i = 2; i < y.size(); i += 2)
            biggest = std::max(biggest, std::fabs(y[i] - y[i - 2]));
        const double maxHz = std::max(before.frequency, after.frequency);
        const double maxAmp = std::max(PeakAmplitude(before), PeakAmplitude(after));
        // A sine of peak A at frequency f moves at most about A * 2 pi f / rate in one sample; the
        // limit uses the larger peak and frequency of the two settings.
        const double oneSample = maxAmp * 2 * std::numbers::pi * maxHz / kRate;
        EXPECT_LE(biggest, oneSample * 1.02) << c.what;
    }
}

TEST(GeneratorSettings, RefusesWhatIsOutOfRangeOrPastFullScale) {
    struct Case {
        const char* what;
        void (*set)(ChannelSettings&);
        bool ok;
    } cases[] = {
        {"defaults", [](ChannelSettings&) {}, true},
        {"half scale and half offset",
         [](ChannelSettings& c) {
             // -6.0206 dB is half scale, so 0.5 plus an offset of magnitude 0.5 reaches full scale
             // exactly, whereas -6.0 dB gives 0.50119 plus 0.5, which passes it.
             c.level = -6.0206;
             c.offset = -0.5;
         },
         true},
        {"a little more",
         [](ChannelSettings& c) {
             c.level = -6.0;
             c.offset = 0.5;
         },
         false},
        {"above 0 dBFS", [](ChannelSettings& c) { c.level = 0.01; }, false},
        {"0 dBFS", [](ChannelSettings& c) { c.level = 0.0; }, true},
        {"lowest frequency", [](ChannelSettings& c) { c.frequency = 0.1; }, true},
        {"too low", [](ChannelSettings& c) { c.frequency = 0.099; }, false},
        {"too high", [](ChannelSettings& c) { c.frequency = 22000.001; }, false},
        {"sweep stop too high", [](ChannelSettings& c) { c.sweepStop = 30000.0; }, false},
        {"noise at -6 dBFS peaks past full scale",
         [](ChannelSettings& c) {
             c.waveform = Waveform::Noise;
             c.level = -6.0;
         },
         false},
        {"noise at -10 dBFS fits",
         [](ChannelSettings& c) {
             c.waveform = Waveform::Noise;
             c.level = -10.0;
         },
         true},
        {"duty 0", [](ChannelSettings& c) { c.duty = 0.0; }, false},
        {"phase past a turn", [](ChannelSettings& c) { c.phase = 361.0; }, false},
        {"sweep time 0", [](ChannelSettings& c) { c.sweepTime = 0.0; }, false},
        {"not a number", [](ChannelSettings& c) { c.level = std::nan(""); }, false},
    };
    for (const Case& c : cases) {
        ChannelSettings ch;
        c.set(ch);
        // An empty optional means the settings are accepted, and this must match ok.
        EXPECT_EQ(!CheckChannel(ch).has_value(), c.ok) << c.what;
    }
    // RoundFrequency keeps thousandths of a hertz: 1000.0004 drops to 1000.0, and 1000.0016
    // becomes 1000.002.
    EXPECT_DOUBLE_EQ(RoundFrequency(1000.0004), 1000.0);
    EXPECT_EQ(RoundFrequency(1000.0016), 1000.002);  // exactly: it reads back as typed
    // Names are read in both lower case and upper case, and "RAMP" is taken for the sawtooth,
    // while "SQUA" is refused.
    EXPECT_EQ(WaveformFromName("squ"), Waveform::Square);
    EXPECT_EQ(WaveformFromName("PNOISE"), Waveform::PinkNoise);
    EXPECT_EQ(WaveformFromName("RAMP"), Waveform::Sawtooth);
    EXPECT_FALSE(WaveformFromName("SQUA").has_value());
}

TEST(GeneratorConfig, RoundTripsAndRefusesDamagedOrUnsafeValues) {
    std::map<std::string, std::string> file;
    // Reads the map the way ReadGeneratorConfig expects, with nullopt for a missing key.
    auto get = [&](const std::string& k) -> std::optional<std::string> {
        auto f = file.find(k);
        return f == file.end() ? std::nullopt : std::optional(f->second);
    };
    GeneratorConfig config;
    config.settings.channel[0].waveform = Waveform::Pulse;
    config.settings.channel[0].frequency = 1234.567;
    config.settings.channel[0].duty = 12.5;
    config.settings.channel[1].level = -6.0206;
    config.settings.channel[1].offset = -0.5;
    config.settings.channel[1].phase = 90.0;
    config.settings.channel[1].sweepRepeat = false;
    config.settings.channel[1].on = false;
    config.device = "QM-7104 loopback";
    // The writer callback stores each key and value into the map.
    WriteGeneratorConfig(config, [&](const std::string& k, const std::string& v) { file[k] = v; });
    // The "ch1" keys hold channel index 0.
    EXPECT_EQ(file["generator.ch1.waveform"], "PULSe");
    EXPECT_FALSE(file.count("generator.output"));  // whether it plays is never kept
    const GeneratorConfig back = ReadGeneratorConfig(get);
    EXPECT_EQ(back.settings, config.settings);
    EXPECT_EQ(back.device, config.device);

    // A level past 0 dBFS, or a level and offset that together pass full scale, read as the
    // defaults; a damaged number reads as its default alone.
    file["generator.ch1.level"] = "3";
    // Channel 2's offset of 0.9 with its level of -6.0206 passes full scale, so the whole channel
    // reads as defaults, just as channel 1 does with its level 3 dB above full scale.
    file["generator.ch2.offset"] = "0.9";
    file["generator.ch2.frequency"] = "12x";
    const GeneratorConfig damaged = ReadGeneratorConfig(get);
    EXPECT_EQ(damaged.settings.channel[0], ChannelSettings{});
    EXPECT_EQ(damaged.settings.channel[1], ChannelSettings{});
    // With the offset back at -0.5 the channel is valid again, and only the damaged frequency
    // falls back, to 1000, while the phase keeps its 90.
    file["generator.ch2.offset"] = "-0.5";
    EXPECT_EQ(ReadGeneratorConfig(get).settings.channel[1].frequency, 1000.0);
    EXPECT_EQ(ReadGeneratorConfig(get).settings.channel[1].phase, 90.0);
}

TEST(GeneratorRunner, TheRingRendersWhatItsReaderAsksAndTakesNewSettingsAtTheNextRequest) {
    ChannelSettings ch;
    ch.level = -6.0;
    GeneratorRunner runner;
    runner.Apply(Both(ch));
    runner.Start();
    // In the device's own pieces: every frame asked for comes, and it is the synthesis itself.
    constexpr size_t kPiece = 1102, kPieces = 8;
    std::vector<float> played(2 * kPiece * kPieces);
    // Eight reads of 1102 frames each, and every one must be delivered in full.
    for (size_t p = 0; p < kPieces; ++p)
        ASSERT_EQ(runner.ring().read(played.data() + 2 * kPiece * p, kPiece), kPiece);
    Generator reference;
    reference.Apply(Both(ch));
    reference.Restart();
    // Rendered in the runner's blocks: a steady sine restarts its rotator at each block.
    constexpr size_t kBlock = GeneratorRunner::kBlockFrames;
    // Whole blocks, rounded up: 8816 frames need 8816 / kBlock + 1 blocks, enough to cover every
    // frame played.
    std::vector<double> expected(2 * kBlock * (kPiece * kPieces / kBlock + 1));
    for (size_t at = 0; at < expected.size(); at += 2 * kBlock)
        reference.Render(expected.data() + at, kBlock);
    // Each played float must equal the reference double converted to float exactly.
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], static_cast<float>(expected[i])) << "value " << i;

    // A new level, handed over while it plays, is what the next pieces have.
    ch.level = -20.0;
    runner.Apply(Both(ch));
    for (size_t p = 0; p < kPieces; ++p)
        ASSERT_EQ(runner.ring().read(played.data() + 2 * kPiece * p, kPiece), kPiece);
    float peak = 0.0f;
    // Only the second half is read, which leaves the first pieces for the new level to arrive in.
    for (size_t i = played.size() / 2; i < played.size(); ++i)
        peak = std::max(peak, std::fabs(played[i]));
    EXPECT_NEAR(probe::Db(peak), -20.0, 0.01);

    // Stopped, the ring gives what it still holds and renders nothing more.
    runner.Stop();
    // After Stop, less than one block remains, and reading drains it once and then returns 0.
    const size_t held = runner.ring().readable();
    EXPECT_LT(held, GeneratorRunner::kBlockFrames);
    EXPECT_EQ(runner.ring().read(played.data(), kPiece), held);
    EXPECT_EQ(runner.ring().read(played.data(), kPiece), 0u);
}
