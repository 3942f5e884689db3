// The spectrum analyzer on synthesized signals with known answers: the transform against a plain
// DFT, the windows' gains and transforms against their sums, tone levels between bins, the peak
// frequency, THD, THD+N and SNR against their definitions, the 16-bit floor, and the averages.

#include <gtest/gtest.h>

#include "analysis/SpectrumDisplay.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/Spectrum.h"
#include "analysis/SpectrumReadouts.h"
#include "analysis/SpectrumWindow.h"
#include "platform/fft/FftwRealFft.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100;
constexpr SpectrumWindow kAllWindows[] = {SpectrumWindow::Rectangular, SpectrumWindow::Hann,
                                          SpectrumWindow::BlackmanHarris, SpectrumWindow::FlatTop};
// The windows for distortion and noise: the rectangular one leaks a tone's power far along the
// band (-60 dB a thousand bins away), so it only suits tones that fit the frame exactly.
constexpr SpectrumWindow kLowLeakageWindows[] = {
    SpectrumWindow::Hann, SpectrumWindow::BlackmanHarris, SpectrumWindow::FlatTop};

struct Tone {
    double hz;
    double amplitude;  // full scale = 1
    double phase = 0.3;
};

// A signal of `frames` samples: the tones plus Gaussian noise of the given RMS (fixed seed).
std::vector<float> Signal(size_t frames, std::vector<Tone> tones, double noiseRms = 0,
                          unsigned seed = 7) {
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, noiseRms > 0 ? noiseRms : 1);
    std::vector<float> out(frames);
    for (size_t t = 0; t < frames; ++t) {
        double v = 0;
        for (const Tone& tone : tones)
            v += tone.amplitude *
                 std::sin(2 * kPi * tone.hz * static_cast<double>(t) / kRate + tone.phase);
        if (noiseRms > 0) v += gauss(random);
        out[t] = static_cast<float>(v);
    }
    return out;
}

// Feeds the signal frame by frame, half a frame apart, and returns the spectrum's settings.
SpectrumSettings Analyse(Spectrum& spectrum, const std::vector<float>& signal, size_t size,
                         SpectrumWindow window,
                         SpectrumAveraging averaging = SpectrumAveraging::Off, int averages = 1) {
    SpectrumSettings settings;
    settings.size = size;
    settings.window = window;
    settings.averaging = averaging;
    settings.averages = averages;
    EXPECT_TRUE(spectrum.configure(settings));
    for (size_t start = 0; start + size <= signal.size(); start += size / 2)
        spectrum.addFrame(signal.data() + start, 1);
    return settings;
}

double Db(double ratio) {
    return 20 * std::log10(ratio);
}

TEST(FftwRealFft, MatchesAPlainDftAndRefusesOtherSizes) {
    FftwRealFft fft;
    for (size_t n : {size_t{1024}, size_t{65536}}) {
        ASSERT_TRUE(fft.prepare(n));
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1, 1);
        std::vector<float> in(n);
        for (float& v : in) v = value(random);
        std::vector<std::complex<float>> out(n / 2 + 1);
        fft.forward(n, in.data(), out.data());
        for (size_t k : {size_t{0}, size_t{1}, size_t{37}, n / 4 + 3, n / 2}) {
            std::complex<double> sum = 0;
            for (size_t t = 0; t < n; ++t)
                sum += static_cast<double>(in[t]) *
                       std::polar(1.0, -2 * kPi * static_cast<double>((k * t) % n) /
                                           static_cast<double>(n));
            EXPECT_NEAR(out[k].real(), sum.real(), 1e-3 * std::sqrt(static_cast<double>(n)))
                << n << " bin " << k;
            EXPECT_NEAR(out[k].imag(), sum.imag(), 1e-3 * std::sqrt(static_cast<double>(n)))
                << n << " bin " << k;
        }
    }
    EXPECT_FALSE(fft.prepare(1000));
    EXPECT_FALSE(fft.prepare(131072));
    EXPECT_FALSE(fft.prepare(0));
}

TEST(SpectrumWindow, GainsAndTransformAgreeWithTheWindowsOwnSums) {
    constexpr size_t n = 256;
    for (SpectrumWindow window : kAllWindows) {
        std::vector<float> w(n);
        FillWindow(window, w.data(), n);
        double sum = 0, squares = 0;
        for (float v : w) sum += v, squares += static_cast<double>(v) * v;
        WindowShape shape = DescribeWindow(window);
        EXPECT_NEAR(shape.coherentGain, sum / n, 1e-6) << WindowName(window);
        EXPECT_NEAR(shape.noiseGain, squares / n, 1e-6) << WindowName(window);
        EXPECT_NEAR(shape.enbwBins, (squares / n) / std::pow(sum / n, 2), 1e-5)
            << WindowName(window);
        for (double nu : {0.0, 0.37, 1.5, shape.lobeHalfWidth - 0.2, 7.25, -3.6}) {
            std::complex<double> direct = 0;
            for (size_t t = 0; t < n; ++t)
                direct += static_cast<double>(w[t]) * std::polar(1.0, -2 * kPi * nu * t / n);
            std::complex<double> closed = WindowTransform(window, n, nu);
            EXPECT_NEAR(closed.real(), direct.real(), 1e-4) << WindowName(window) << " at " << nu;
            EXPECT_NEAR(closed.imag(), direct.imag(), 1e-4) << WindowName(window) << " at " << nu;
        }
        // The transform's first zero closes the main lobe.
        EXPECT_NEAR(std::abs(WindowTransform(window, n, shape.lobeHalfWidth)), 0, 1e-9);
    }
    EXPECT_NEAR(DescribeWindow(SpectrumWindow::Hann).enbwBins, 1.5, 1e-12);
    EXPECT_NEAR(DescribeWindow(SpectrumWindow::BlackmanHarris).enbwBins, 2.004, 1e-3);
    EXPECT_NEAR(DescribeWindow(SpectrumWindow::FlatTop).enbwBins, 3.77, 0.01);
}

TEST(SpectrumWindow, NamesReadBackAndShortFormsAreAccepted) {
    for (SpectrumWindow window : kAllWindows)
        EXPECT_EQ(ParseWindowName(WindowName(window)), window);
    EXPECT_EQ(ParseWindowName("BLAC"), SpectrumWindow::BlackmanHarris);
    EXPECT_EQ(ParseWindowName("FlatTop"), SpectrumWindow::FlatTop);
    EXPECT_EQ(ParseWindowName("RECT"), SpectrumWindow::Rectangular);
    EXPECT_FALSE(ParseWindowName("hamming"));
    EXPECT_FALSE(ParseWindowName(""));
}

// A sine anywhere between two bins reads its level, with every window and frame size.
TEST(Spectrum, ToneBetweenBinsReadsItsLevelWithEveryWindow) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    for (size_t size : {size_t{1024}, size_t{16384}, size_t{65536}}) {
        double binHz = kRate / static_cast<double>(size);
        for (SpectrumWindow window : kAllWindows) {
            for (double offset : {0.0, 0.125, 0.25, 0.5, 0.77}) {
                double hz = (std::round(3000 / binHz) + offset) * binHz;
                double amplitude = 0.5;  // -6.02 dBFS
                auto settings = Analyse(spectrum, Signal(size, {{hz, amplitude}}), size, window);
                double level = PowerToDbfs(TonePower(spectrum.power(), settings, hz));
                EXPECT_NEAR(level, Db(amplitude), 0.05)
                    << WindowName(window) << " size " << size << " offset " << offset;
                // The peak frequency the read-outs find gives the same level.
                SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
                EXPECT_NEAR(PowerToDbfs(r.fundamental), Db(amplitude), 0.05)
                    << WindowName(window) << " size " << size << " offset " << offset;
            }
        }
    }
}

TEST(Spectrum, PeakFrequencyIsFoundBetweenBins) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    struct Case {
        size_t size;
        double hz;
        double tolerance;
    };
    const Case cases[] = {
        {65536, 997.3, 0.01},   {65536, 20.7, 0.01},  {65536, 12345.67, 0.01},
        {65536, 19876.5, 0.01}, {16384, 997.3, 0.03}, {1024, 997.3, 0.5},
    };
    for (const Case& c : cases) {
        for (SpectrumWindow window : kAllWindows) {
            auto settings = Analyse(spectrum, Signal(c.size, {{c.hz, 0.3}}), c.size, window);
            EXPECT_NEAR(PeakFrequency(spectrum.power(), settings, 20, 20000), c.hz, c.tolerance)
                << WindowName(window) << " size " << c.size;
        }
    }
}

TEST(Spectrum, FullScaleSineReadsZeroDbfsAndACalibratedSineItsVolts) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    auto settings = Analyse(spectrum, Signal(16384, {{1000, 1.0}}), 16384, SpectrumWindow::FlatTop);
    SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
    EXPECT_NEAR(PowerToDbfs(r.fundamental), 0, 0.01);
    // On an input of 2 V RMS at 0 dBFS a sine of 5000 samples peak is 2 x 5000/32768 V RMS.
    settings =
        Analyse(spectrum, Signal(16384, {{1000, 5000.0 / 32768}}), 16384, SpectrumWindow::FlatTop);
    r = MeasureSpectrum(spectrum.power(), settings);
    EXPECT_NEAR(10 * std::log10(r.fundamental) + LevelOffsetDb(2.0),
                20 * std::log10(2 * 5000.0 / 32768), 0.01);
    EXPECT_NEAR(10 * std::log10(r.fundamental) + LevelOffsetDb(2.0, VoltsUnit::Dbu),
                20 * std::log10(2 * 5000.0 / 32768 / std::sqrt(0.6)), 0.01);
}

// Harmonics at -40 and -60 dB: THD = sqrt(0.01^2 + 0.001^2) = 1.00499 %.
TEST(SpectrumReadouts, ThdOfKnownHarmonics) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    for (size_t size : {size_t{4096}, size_t{65536}}) {
        for (SpectrumWindow window : kLowLeakageWindows) {
            for (double f1 : {997.3, 1000.0, 6543.2}) {
                double a = 0.5;
                auto signal =
                    Signal(size * 2, {{f1, a}, {2 * f1, a * 0.01, 1.1}, {3 * f1, a * 0.001, 2.0}});
                auto settings = Analyse(spectrum, signal, size, window);
                SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
                ASSERT_TRUE(r.valid);
                EXPECT_NEAR(100 * r.thd, 1.00499, 0.01)
                    << WindowName(window) << " " << size << " " << f1;
                // Every harmonic up to 20 kHz.
                EXPECT_EQ(r.harmonicCount, static_cast<int>(std::floor(20000 / f1)) - 1) << f1;
                EXPECT_NEAR(r.harmonicHz[2], 3 * f1, 0.05);
            }
        }
    }
}

// THD+N = sqrt((Pt - P1) / Pt) and SNR = P1 / noise, with the noise's power in 20 Hz - 20 kHz
// taken from its known density. Each window up to the depth it can see: the Hann window's side
// lobes and the tone's mirror image below 0 Hz leave about 60 dB, the flat top's about 80 dB, and
// the Blackman-Harris window's 100 dB in the larger frames.
TEST(SpectrumReadouts, ThdnAndSnrOfASineInWhiteNoise) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    struct Case {
        SpectrumWindow window;
        size_t size;
        double snr;
    };
    const Case cases[] = {
        {SpectrumWindow::Hann, 1024, 20},
        {SpectrumWindow::Hann, 1024, 50},
        {SpectrumWindow::Hann, 16384, 20},
        {SpectrumWindow::Hann, 16384, 60},
        {SpectrumWindow::BlackmanHarris, 1024, 20},
        {SpectrumWindow::BlackmanHarris, 1024, 80},
        {SpectrumWindow::BlackmanHarris, 16384, 50},
        {SpectrumWindow::BlackmanHarris, 16384, 100},
        {SpectrumWindow::FlatTop, 1024, 20},
        {SpectrumWindow::FlatTop, 1024, 60},
        {SpectrumWindow::FlatTop, 16384, 50},
        {SpectrumWindow::FlatTop, 16384, 80},
    };
    for (const Case& c : cases) {
        double a = 0.5;
        double p1 = a * a / 2;
        double noiseRms = std::sqrt(p1 / std::pow(10, c.snr / 10));
        auto signal = Signal(c.size * 16, {{1234.5, a}}, noiseRms);
        auto settings =
            Analyse(spectrum, signal, c.size, c.window, SpectrumAveraging::Linear, 1000);
        double binHz = kRate / c.size;
        double bandBins = std::floor(20000 / binHz) - std::ceil(20 / binHz) + 1;
        double perBin = noiseRms * noiseRms / (c.size / 2.0);
        double noiseInBand = perBin * bandBins;
        SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
        ASSERT_TRUE(r.valid);
        double thdnDb = 10 * std::log10(noiseInBand / (p1 + noiseInBand));
        std::string name = std::string(WindowName(c.window)) + " " + std::to_string(c.size) + " " +
                           std::to_string(c.snr);
        EXPECT_NEAR(Db(r.thdn), thdnDb, 0.3) << name;
        EXPECT_NEAR(r.sinadDb, -thdnDb, 0.3) << name;
        EXPECT_NEAR(r.snrDb, 10 * std::log10(p1 / noiseInBand), 0.3) << name;
        EXPECT_NEAR(10 * std::log10(r.noisePerBin / perBin), 0, 0.3) << name;
    }
}

// A sine rounded to 16 bits with triangular dither of 2 LSB: its noise is q^2 / 12 + q^2 / 6
// = q^2 / 4 over the whole band, q = 1 / 32768.
TEST(SpectrumReadouts, DitheredSixteenBitSineReadsItsTheoreticalFloor) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lsb(-0.5, 0.5);
    constexpr size_t kFrames = 65536 * 4;
    const double amplitude = 32768 * std::pow(10, -1.0 / 20);  // -1 dBFS
    std::vector<int16_t> samples(kFrames);
    for (size_t t = 0; t < kFrames; ++t) {
        double v = amplitude * std::sin(2 * kPi * 997.0 * t / kRate) + lsb(random) + lsb(random);
        samples[t] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
    for (size_t size : {size_t{4096}, size_t{65536}}) {
        SpectrumSettings settings;
        settings.size = size;
        settings.averaging = SpectrumAveraging::Linear;
        settings.averages = 1000;
        ASSERT_TRUE(spectrum.configure(settings));
        for (size_t start = 0; start + size <= kFrames; start += size / 2)
            spectrum.addFrame(samples.data() + start, 1);
        SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
        double q = 1.0 / 32768;
        double binHz = kRate / size;
        double bandBins = std::floor(20000 / binHz) - std::ceil(20 / binHz) + 1;
        double noise = q * q / 4 * bandBins / (size / 2.0);
        double p1 = std::pow(amplitude / 32768, 2) / 2;
        double floorDb = 10 * std::log10(noise / (p1 + noise));  // about -92.8 dB
        EXPECT_NEAR(Db(r.thdn), floorDb, 1.0) << size;
        EXPECT_FALSE(spectrum.overload());
    }
}

// Tone powers at a bin's centre with the rectangular window are exact, so each average's weights
// show: frames of power 1, 4 and 16 (times a^2/2) in that order.
TEST(Spectrum, AveragesWeighFramesInOrder) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    constexpr size_t n = 1024;
    const double hz = 64 * kRate / n;
    auto frame = [&](double amplitude) { return Signal(n, {{hz, amplitude, 0}}); };
    const double a = 0.1;
    const double p = a * a / 2;
    struct Case {
        SpectrumAveraging mode;
        int averages;
        double after[4];  // bin power after each of four frames of amplitude a, 2a, 4a, a
        double peak;
    };
    const Case cases[] = {
        {SpectrumAveraging::Off, 4, {1, 4, 16, 1}, 16},
        // Equal weights for the first two, then each new frame weighs one half.
        {SpectrumAveraging::Exponential, 2, {1, 2.5, 9.25, 5.125}, 9.25},
        // Blocks of two: the first shows as it fills, the second only once complete.
        {SpectrumAveraging::Linear, 2, {1, 2.5, 2.5, 8.5}, 8.5},
    };
    for (const Case& c : cases) {
        SpectrumSettings settings;
        settings.size = n;
        settings.window = SpectrumWindow::Rectangular;
        settings.averaging = c.mode;
        settings.averages = c.averages;
        ASSERT_TRUE(spectrum.configure(settings));
        double amplitudes[] = {a, 2 * a, 4 * a, a};
        for (int i = 0; i < 4; ++i) {
            auto f = frame(amplitudes[i]);
            spectrum.addFrame(f.data(), 1);
            EXPECT_NEAR(spectrum.power()[64] / p, c.after[i], 1e-4)
                << static_cast<int>(c.mode) << " frame " << i;
        }
        EXPECT_NEAR(spectrum.peakHold()[64] / p, c.peak, 1e-4) << static_cast<int>(c.mode);
        EXPECT_EQ(spectrum.frames(), 4);
        spectrum.reset();
        EXPECT_EQ(spectrum.peakHold()[64], 0);
        EXPECT_EQ(spectrum.frames(), 0);
    }
}

TEST(Spectrum, OverloadFollowsTheLastFrameAndBadSettingsAreRefused) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    SpectrumSettings settings;
    settings.size = 1024;
    ASSERT_TRUE(spectrum.configure(settings));
    // Interleaved stereo: the left channel touches the rail, the right does not.
    std::vector<int16_t> stereo(2048, 0);
    stereo[2 * 500] = 32767;
    stereo[2 * 501 + 1] = 32766;
    spectrum.addFrame(stereo.data(), 2);
    EXPECT_TRUE(spectrum.overload());
    spectrum.addFrame(stereo.data() + 1, 2);
    EXPECT_FALSE(spectrum.overload());
    stereo[2 * 7 + 1] = -32768;
    spectrum.addFrame(stereo.data() + 1, 2);
    EXPECT_TRUE(spectrum.overload());

    for (size_t size : {size_t{512}, size_t{3000}, size_t{131072}}) {
        SpectrumSettings bad = settings;
        bad.size = size;
        EXPECT_FALSE(spectrum.configure(bad)) << size;
    }
    SpectrumSettings bad = settings;
    bad.averages = 0;
    EXPECT_FALSE(spectrum.configure(bad));
    EXPECT_EQ(spectrum.settings().size, 1024u);
}

TEST(SpectrumReadouts, SilenceAndUnresolvedHarmonicsGiveNoFigures) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    auto settings = Analyse(spectrum, std::vector<float>(4096, 0.0f), 4096, SpectrumWindow::Hann);
    EXPECT_FALSE(MeasureSpectrum(spectrum.power(), settings).valid);

    // 50 Hz in 1024 points is a bin and a bit: the Blackman-Harris lobes of its harmonics overlap
    // and its own reaches DC's. There is a tone, but no figure of it is sound.
    settings = Analyse(spectrum, Signal(4096, {{50, 0.5}, {100, 0.05}}), 1024,
                       SpectrumWindow::BlackmanHarris);
    SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
    ASSERT_TRUE(r.valid);
    EXPECT_TRUE(std::isnan(r.peakHz));
    EXPECT_TRUE(std::isnan(r.fundamental));
    EXPECT_TRUE(std::isnan(r.thd));
    EXPECT_TRUE(std::isnan(r.snrDb));
    EXPECT_TRUE(std::isnan(r.thdn));
    EXPECT_TRUE(std::isnan(r.sinadDb));
}

// The lowest analysable tone of each window and size, as the help topic lists them, never below
// 20 Hz: 7 bins for Blackman-Harris, 9 for the flat top, 17 for Hann (its skirt), 2 for the
// rectangular window. Just above it the tone and its 2nd harmonic at -40 dB read; just below it
// the tone is found, with no figure.
TEST(SpectrumReadouts, EachSizeAndWindowHasItsLowestTone) {
    struct Case {
        SpectrumWindow window;
        size_t size;
        double hz;
    };
    const Case cases[] = {
        {SpectrumWindow::BlackmanHarris, 1024, 301.5}, {SpectrumWindow::BlackmanHarris, 8192, 37.7},
        {SpectrumWindow::BlackmanHarris, 16384, 20},   {SpectrumWindow::BlackmanHarris, 65536, 20},
        {SpectrumWindow::Hann, 1024, 732.1},           {SpectrumWindow::Hann, 16384, 45.8},
        {SpectrumWindow::Hann, 32768, 22.9},           {SpectrumWindow::Hann, 65536, 20},
        {SpectrumWindow::FlatTop, 1024, 387.6},        {SpectrumWindow::FlatTop, 16384, 24.2},
        {SpectrumWindow::FlatTop, 32768, 20},          {SpectrumWindow::Rectangular, 1024, 86.1},
        {SpectrumWindow::Rectangular, 4096, 21.5},     {SpectrumWindow::Rectangular, 8192, 20},
    };
    FftwRealFft fft;
    Spectrum spectrum(fft);
    for (const Case& c : cases) {
        SpectrumSettings settings;
        settings.size = c.size;
        settings.window = c.window;
        const double lowest = LowestToneHz(settings);
        EXPECT_NEAR(lowest, c.hz, 0.05) << WindowName(c.window) << " " << c.size;
        if (c.hz <= 20 || c.window == SpectrumWindow::Rectangular) continue;
        for (double hz : {lowest * 1.02, lowest * 0.97}) {
            auto signal = Signal(c.size * 3, {{hz, 0.5}, {2 * hz, 0.005, 1.0}});
            auto s = Analyse(spectrum, signal, c.size, c.window);
            SpectrumReadouts r = MeasureSpectrum(spectrum.power(), s);
            const std::string name = std::string(WindowName(c.window)) + " " +
                                     std::to_string(c.size) + " at " + std::to_string(hz);
            ASSERT_TRUE(r.valid) << name;
            if (hz > lowest) {
                EXPECT_NEAR(r.peakHz, hz, 0.01 * hz) << name;
                EXPECT_NEAR(PowerToDbfs(r.fundamental), Db(0.5), 0.05) << name;
                EXPECT_NEAR(Db(r.thd), -40, 0.1) << name;
            } else {
                EXPECT_TRUE(std::isnan(r.peakHz)) << name;
                EXPECT_TRUE(std::isnan(r.thd)) << name;
                EXPECT_TRUE(std::isnan(r.thdn)) << name;
            }
        }
    }
}

// The distortion signal of the faults below: 1 kHz at -6 dBFS with its 2nd harmonic at -40 dBc and
// its 3rd at -50 dBc, THD = sqrt(0.01^2 + 0.00316^2) = 1.0488 %; with a 15th at -40 dBc as well,
// sqrt(2.1e-4) = 1.4491 %.
constexpr double kDistortedHz = 1000;
const double kDistortedAmplitude = std::pow(10, -6.0 / 20);

std::vector<Tone> DistortedTone(bool fifteenth) {
    const double a = kDistortedAmplitude;
    std::vector<Tone> tones = {{kDistortedHz, a},
                               {2 * kDistortedHz, a * std::pow(10, -40.0 / 20), 1.1},
                               {3 * kDistortedHz, a * std::pow(10, -50.0 / 20), 2.0}};
    if (fifteenth) tones.push_back({15 * kDistortedHz, a * std::pow(10, -40.0 / 20), 0.7});
    return tones;
}

double DistortedThdPercent(bool fifteenth) {
    double sum = std::pow(10, -40.0 / 10) + std::pow(10, -50.0 / 10);
    if (fifteenth) sum += std::pow(10, -40.0 / 10);
    return 100 * std::sqrt(sum);
}

// The noise power in the band 20 Hz - 20 kHz of white noise of this RMS: its share of the bins.
double NoiseInBand(double noiseRms, size_t size) {
    double binHz = kRate / static_cast<double>(size);
    double bandBins = std::floor(20000 / binHz) - std::ceil(20 / binHz) + 1;
    return noiseRms * noiseRms * bandBins / (static_cast<double>(size) / 2);
}

// A tone that is no harmonic (hum, or an interfering signal) is not distortion: THD stays what the
// harmonics make it, whatever the size, and every harmonic below 20 kHz counts.
TEST(SpectrumReadouts, AnotherToneLowersNoThdAndEveryHarmonicInTheBandCounts) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    for (size_t size : {size_t{1024}, size_t{16384}, size_t{65536}}) {
        for (double otherHz : {0.0, 50.0, 7500.0, 15500.0}) {
            for (bool fifteenth : {false, true}) {
                std::vector<Tone> tones = DistortedTone(fifteenth);
                if (otherHz > 0) tones.push_back({otherHz, kDistortedAmplitude * 0.1, 0.4});
                auto settings =
                    Analyse(spectrum, Signal(size * 3, tones, 1e-5), size,
                            SpectrumWindow::BlackmanHarris, SpectrumAveraging::Linear, 1000);
                SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
                ASSERT_TRUE(r.valid);
                EXPECT_NEAR(r.peakHz, kDistortedHz, 0.5);
                EXPECT_NEAR(100 * r.thd, DistortedThdPercent(fifteenth), 0.01)
                    << size << " points, other tone at " << otherHz << " Hz, 15th " << fifteenth;
            }
        }
    }
}

// Tones at the band's edges in white noise 60 dB below them: their whole main lobe is the tone's,
// so THD+N, SINAD and SNR read the noise in the band, and the peak is where the tone is.
TEST(SpectrumReadouts, TonesAtTheBandEdgesReadTheNoiseInTheBand) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    for (size_t size : {size_t{16384}, size_t{65536}}) {
        for (double hz : {20.0, 20000.0}) {
            const double a = 0.5;
            const double p1 = a * a / 2;
            const double noiseRms = std::sqrt(p1 / 1e6);
            auto settings =
                Analyse(spectrum, Signal(size * 8, {{hz, a}}, noiseRms), size,
                        SpectrumWindow::BlackmanHarris, SpectrumAveraging::Linear, 1000);
            SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
            ASSERT_TRUE(r.valid) << size << " " << hz;
            const double noise = NoiseInBand(noiseRms, size);
            const double thdnDb = 10 * std::log10(noise / (p1 + noise));
            const std::string name = std::to_string(size) + " points, " + std::to_string(hz);
            EXPECT_NEAR(r.peakHz, hz, size == 65536 ? 0.01 : 0.03) << name;
            EXPECT_NEAR(Db(r.thdn), thdnDb, 0.3) << name;
            EXPECT_NEAR(r.sinadDb, -thdnDb, 0.3) << name;
            EXPECT_NEAR(r.snrDb, 10 * std::log10(p1 / noise), 0.3) << name;
        }
    }
}

// A DC offset is not in the audio band: THD, THD+N and SNR read as without it, and the DC bin is
// empty.
TEST(SpectrumReadouts, DcOffsetChangesNoReadout) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    struct Case {
        size_t size;
        double dc;
    };
    const Case cases[] = {{1024, 0.1}, {1024, 0.001}, {16384, 0.1}, {16384, 0.001}};
    const double noiseRms = kDistortedAmplitude / std::sqrt(2.0) * 1e-4;  // 80 dB below
    for (const Case& c : cases) {
        auto signal = Signal(c.size * 8, DistortedTone(false), noiseRms);
        for (float& v : signal) v += static_cast<float>(c.dc);
        auto settings = Analyse(spectrum, signal, c.size, SpectrumWindow::BlackmanHarris,
                                SpectrumAveraging::Linear, 1000);
        SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
        ASSERT_TRUE(r.valid);
        const std::string name = std::to_string(c.size) + " points, DC " + std::to_string(c.dc);
        const double p1 = kDistortedAmplitude * kDistortedAmplitude / 2;
        const double harmonics = p1 * std::pow(DistortedThdPercent(false) / 100, 2);
        const double noise = NoiseInBand(noiseRms, c.size);
        EXPECT_NEAR(100 * r.thd, DistortedThdPercent(false), 0.01) << name;
        EXPECT_NEAR(10 * std::log10(r.thdn * r.thdn),
                    10 * std::log10((harmonics + noise) / (p1 + harmonics + noise)), 0.3)
            << name;
        EXPECT_NEAR(r.snrDb, 10 * std::log10(p1 / noise), 0.5) << name;
        EXPECT_LT(spectrum.power()[0], 1e-9 * p1) << name;
    }
}

// 16-bit input with no tone: DC alone, triangular dither alone, both. No peak stands out of the
// floor, so there is no fundamental and no tone figure; a tone at -90 dBFS in the same dither is
// found.
TEST(SpectrumReadouts, NoToneGivesNoToneFigures) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    struct Case {
        double dc;         // full scale = 1
        double ditherLsb;  // peak of the triangular dither, in LSB (0: none)
        double toneDbfs;   // -1000: none
        bool tone;
    };
    const Case cases[] = {
        {0.1, 0, -1000, false},   {0, 1, -1000, false}, {0.25, 1, -1000, false},
        {0.001, 1, -1000, false}, {0, 1, -90, true},
    };
    for (size_t size : {size_t{1024}, size_t{16384}}) {
        for (const Case& c : cases) {
            std::mt19937 random(21);
            std::uniform_real_distribution<double> lsb(-0.5, 0.5);
            const double a = 32768 * std::pow(10, c.toneDbfs / 20);
            std::vector<int16_t> samples(size * 4);
            for (size_t t = 0; t < samples.size(); ++t) {
                double v = 32768 * c.dc + a * std::sin(2 * kPi * 997 * t / kRate) +
                           c.ditherLsb * (lsb(random) + lsb(random));
                samples[t] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
            }
            SpectrumSettings settings;
            settings.size = size;
            ASSERT_TRUE(spectrum.configure(settings));
            for (size_t start = 0; start + size <= samples.size(); start += size / 2)
                spectrum.addFrame(samples.data() + start, 1);
            SpectrumReadouts r = MeasureSpectrum(spectrum.power(), settings);
            EXPECT_EQ(r.valid, c.tone) << size << " points, DC " << c.dc << ", dither "
                                       << c.ditherLsb << ", tone " << c.toneDbfs;
            if (c.tone) {
                EXPECT_NEAR(r.peakHz, 997, 44100.0 / size);
            }
        }
    }
}

}  // namespace
