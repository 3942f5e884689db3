// The plot's arithmetic: the axes, each column's level, the waterfall's colours and the CSV text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/SpectrumDisplay.h"
#include "analysis/SpectrumReadouts.h"
#include "platform/fft/FftwRealFft.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<double> SineSpectrum(Spectrum& spectrum, SpectrumSettings settings, double hz,
                                 double amplitude) {
    EXPECT_TRUE(spectrum.configure(settings));
    std::vector<float> x(settings.size);
    for (size_t t = 0; t < x.size(); ++t)
        x[t] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * t / settings.sampleRate));
    spectrum.addFrame(x.data(), 1);
    return spectrum.power();
}

TEST(SpectrumAxis, EndsAndInverseOnBothScales) {
    for (bool log : {true, false}) {
        SpectrumAxis axis;
        axis.logarithmic = log;
        axis.columns = 700;
        EXPECT_NEAR(axis.HzAt(0), 20, 1e-9);
        EXPECT_NEAR(axis.HzAt(700), 22050, 1e-6);
        for (double x : {0.0, 13.5, 350.0, 699.0}) EXPECT_NEAR(axis.XOf(axis.HzAt(x)), x, 1e-9);
    }
    SpectrumAxis log;
    log.columns = 300;  // 20 Hz to 22.05 kHz is three decades and a bit
    EXPECT_NEAR(log.HzAt(300 * std::log(200.0) / std::log(22050.0 / 20)), 4000, 1e-6);
}

// The flat top's peak column reads a sine's level on either axis; no bin in range is left out
// (the strongest column is the strongest bin), and the low columns of a log axis, narrower than
// a bin, read between their neighbours.
TEST(SpectrumColumns, PeakColumnReadsTheToneAndNoBinIsMissed) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    SpectrumSettings settings;
    settings.size = 8192;
    settings.window = SpectrumWindow::FlatTop;
    for (double hz : {37.3, 1234.5, 15000.2}) {
        auto power = SineSpectrum(spectrum, settings, hz, 0.5);
        for (bool log : {true, false}) {
            SpectrumAxis axis;
            axis.logarithmic = log;
            axis.columns = 640;
            SpectrumColumns columns;
            columns.configure(axis, settings);
            std::vector<float> level(640);
            columns.levels(power, LevelOffsetDb(), level.data());
            float top = *std::max_element(level.begin(), level.end());
            EXPECT_NEAR(top, -6.02, 0.02) << hz << (log ? " log" : " linear");
            int at = static_cast<int>(std::max_element(level.begin(), level.end()) - level.begin());
            EXPECT_NEAR(at, axis.XOf(hz), 2.0) << hz;
            for (float v : level) EXPECT_TRUE(std::isfinite(v) && v >= SpectrumColumns::kFloorDb);
        }
    }
    // In dBV on an input of 32768/10000 V RMS at 0 dBFS: a sine of 5000 samples peak is
    // 0.5 V RMS, -6.02 dBV.
    auto power = SineSpectrum(spectrum, settings, 1000, 5000.0 / 32768);
    SpectrumAxis axis;
    SpectrumColumns columns;
    columns.configure(axis, settings);
    std::vector<float> level(static_cast<size_t>(axis.columns));
    columns.levels(power, LevelOffsetDb(32768.0 / 10000), level.data());
    EXPECT_NEAR(*std::max_element(level.begin(), level.end()), -6.02, 0.02);
}

TEST(WaterfallColor, DarkToLightEvenlyRising) {
    auto luminance = [](Color c) {
        return 0.2126 * RedOf(c) + 0.7152 * GreenOf(c) + 0.0722 * BlueOf(c);
    };
    EXPECT_LT(luminance(WaterfallColor(0)), 40);
    EXPECT_GT(luminance(WaterfallColor(1)), 200);
    EXPECT_GT(RedOf(WaterfallColor(1)), 200);  // yellow at the top
    EXPECT_LT(BlueOf(WaterfallColor(1)), 80);
    double last = -1;
    for (int i = 0; i <= 64; ++i) {
        double l = luminance(WaterfallColor(i / 64.0));
        EXPECT_GT(l, last) << i;
        last = l;
    }
    EXPECT_EQ(WaterfallColor(-3), WaterfallColor(0));
    EXPECT_EQ(WaterfallColor(7), WaterfallColor(1));
}

TEST(SpectrumCsv, ABinPerLineWithOneOrBothChannels) {
    FftwRealFft fft;
    Spectrum spectrum(fft);
    SpectrumSettings settings;
    settings.size = 1024;
    settings.window = SpectrumWindow::Rectangular;
    // A sine on bin 100 at -20 dBFS, its level exact with the rectangular window.
    auto power = SineSpectrum(spectrum, settings, 100 * 44100.0 / 1024, 0.1);
    std::string one = SpectrumCsv(power, nullptr, settings, LevelOffsetDb());
    std::string both = SpectrumCsv(power, &power, settings, LevelOffsetDb());
    std::istringstream lines(both);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        if (count == 101) {
            EXPECT_EQ(line, "4306.641,-20.00,-20.00");
        }
    }
    EXPECT_EQ(count, 513);
    EXPECT_EQ(one.substr(0, one.find('\n')), "0.000," + both.substr(6, both.find(',', 6) - 6));
    EXPECT_EQ(std::count(one.begin(), one.end(), ','), 513);
    EXPECT_NE(one.find("\n4306.641,-20.00\n"), std::string::npos);
}

}  // namespace
