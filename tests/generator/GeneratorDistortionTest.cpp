// The generator's sine read by the distortion analyzer: as synthesized it is far cleaner than
// any 16-bit output, and as the output delivers it (16 bits with TPDF dither) its THD+N is the
// dither's own floor.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/Spectrum.h"
#include "analysis/SpectrumReadouts.h"
#include "core/Dither.h"
#include "generator/Generator.h"
#include "platform/fft/FftwRealFft.h"

namespace {

constexpr size_t kSize = 65536;
constexpr size_t kFrames = 4 * kSize;

// The left channel of a -6.02 dBFS (half scale) sine near 1 kHz, after the start-up fade.
std::vector<double> HalfScaleSine() {
    GeneratorSettings s;
    for (ChannelSettings& c : s.channel) {
        c.frequency = 997.0;
        c.level = -6.0206;
    }
    Generator g;
    g.Apply(s);
    g.Restart();
    std::vector<double> skip(2 * 4410);
    g.Render(skip.data(), 4410);
    std::vector<double> stereo(2 * kFrames);
    g.Render(stereo.data(), kFrames);
    std::vector<double> left(kFrames);
    for (size_t i = 0; i < kFrames; ++i) left[i] = stereo[2 * i];
    return left;
}

double Db(double ratio) {
    return 20 * std::log10(ratio);
}

template <typename Sample>
SpectrumReadouts Analyse(const std::vector<Sample>& x) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    SpectrumSettings settings;
    settings.size = kSize;
    settings.averaging = SpectrumAveraging::Linear;
    settings.averages = 100;
    EXPECT_TRUE(spectrum.configure(settings));
    for (size_t start = 0; start + kSize <= x.size(); start += kSize / 2)
        spectrum.addFrame(x.data() + start, 1);
    return MeasureSpectrum(spectrum.power(), settings);
}

}  // namespace

TEST(GeneratorDistortion, SineIsCleanAsSynthesizedAndAtTheDitherFloorIn16Bits) {
    const std::vector<double> sine = HalfScaleSine();

    // The analyzer takes floats: what it reads is the float's own rounding at most.
    const std::vector<float> asFloat(sine.begin(), sine.end());
    const SpectrumReadouts clean = Analyse(asFloat);
    ASSERT_TRUE(clean.valid);
    EXPECT_NEAR(clean.peakHz, 997.0, 0.01);
    EXPECT_LT(Db(clean.thdn), -120.0);

    Tpdf16 dither;
    std::vector<int16_t> pcm(sine.size());
    for (size_t i = 0; i < sine.size(); ++i) pcm[i] = dither.Convert(sine[i]);
    const SpectrumReadouts r = Analyse(pcm);
    ASSERT_TRUE(r.valid);
    // TPDF dither of +-1 LSB and the rounding: q^2 / 4 spread evenly up to Nyquist, of which the
    // band from 20 Hz to 20 kHz holds its share; about -87.7 dB under a half-scale sine.
    const double q = 1.0 / 32768;
    const double binHz = 44100.0 / kSize;
    const double bandBins = std::floor(20000 / binHz) - std::ceil(20 / binHz) + 1;
    const double noise = q * q / 4 * bandBins / (kSize / 2.0);
    const double p1 = 0.5 * 0.5 / 2;
    const double floorDb = 10 * std::log10(noise / (p1 + noise));
    EXPECT_NEAR(floorDb, -87.7, 0.1);
    EXPECT_NEAR(Db(r.thdn), floorDb, 1.0);
}
