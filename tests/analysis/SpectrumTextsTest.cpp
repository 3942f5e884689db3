// The spectrum window's texts without the window: the read-out panel and the CSV export, from an
// analyzer of a real ring and the real transform fed a tone of known level.

#include "analysis/SpectrumTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/InputRing.h"
#include "platform/fft/FftwRealFft.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 8000;  // samples, on both channels

struct Rig {
    Rig() { spectrum.apply(SpectrumPreferences{}); }
    // The same 1 kHz tone on both channels.
    void WriteTone(size_t frames) {
        std::vector<int16_t> v(2 * frames);
        for (size_t i = 0; i < frames; ++i)
            v[2 * i] = v[2 * i + 1] = static_cast<int16_t>(std::lround(
                kAmplitude * std::sin(2 * kPi * 1000 * static_cast<double>(i) / 44100)));
        ring.write(v.data(), v.size());
        spectrum.update();
    }
    void Calibrate(std::optional<double> left, std::optional<double> right,
                   VoltsUnit unit = VoltsUnit::Dbv) {
        VoltsCalibration c;
        c.input = {left, right};
        c.unit = unit;
        spectrum.setCalibration(c);
    }
    InputRing ring{1 << 18};
    FftwRealFft fft;
    SpectrumAnalyzer spectrum{ring, fft};
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The figure after `label` at the start of a read-out line, read back from the windows' style:
// the real minus sign, kHz.
double FigureOf(const std::string& text, const std::string& label) {
    for (const std::string& line : Lines(text)) {
        if (line.rfind(label, 0) != 0) continue;
        std::string figure = line.substr(label.size());
        const bool negative = figure.rfind("−", 0) == 0;
        if (negative) figure.erase(0, std::string("−").size());
        const double scale = figure.find(" kHz") != std::string::npos ? 1000 : 1;
        return (negative ? -1 : 1) * scale * std::stod(figure);
    }
    ADD_FAILURE() << "no line " << label << " in\n" << text;
    return NAN;
}

TEST(SpectrumTexts, ReadoutsShowDashesUntilMeasuredThenTheToneInTheCalibratedUnit) {
    Rig rig;
    const std::string none = SpectrumReadoutText(rig.spectrum, 0);
    EXPECT_NE(none.find("Peak   ----\n"), std::string::npos) << none;
    EXPECT_NE(none.find("Level  ----\n"), std::string::npos) << none;
    EXPECT_NE(none.find("SNR    ----\n"), std::string::npos) << none;
    // 44100 Hz over 16384 points.
    EXPECT_NE(none.find("per 2.69165 Hz bin"), std::string::npos) << none;

    // The tone of kAmplitude peak is 1 V RMS on the left, 0.5 V RMS on the right.
    rig.Calibrate(32768 / kAmplitude, 16384 / kAmplitude);
    rig.WriteTone(1 << 16);
    const std::string left = SpectrumReadoutText(rig.spectrum, 0);
    const std::string right = SpectrumReadoutText(rig.spectrum, 1);
    EXPECT_NEAR(FigureOf(left, "Peak   "), 1000, 0.5) << left;
    EXPECT_NEAR(FigureOf(left, "Level  "), 0, 0.05) << left;
    EXPECT_NEAR(FigureOf(right, "Level  "), -20 * std::log10(2.0), 0.05) << right;
    EXPECT_NE(left.find(" dBV\n"), std::string::npos) << left;
    EXPECT_EQ(left.find("----"), std::string::npos) << left;
    // THD and THD+N both as "x % (y dB)", the two forms of one figure.
    for (const char* label : {"THD    ", "THD+N  "}) {
        const double percent = FigureOf(left, label);
        const size_t at = left.find(label);
        const size_t open = left.find(" % (", at);
        ASSERT_NE(open, std::string::npos) << left;
        const double db = FigureOf(left.substr(open + 4), "");
        EXPECT_NEAR(db, 20 * std::log10(percent / 100), 0.01 + 0.5 * std::abs(db) * 1e-3) << left;
    }
}

TEST(SpectrumTexts, BothChannelsExportEachInItsOwnUnitOnOneLinePerBin) {
    Rig rig;
    rig.Calibrate(32768 / kAmplitude, 16384 / kAmplitude);
    rig.WriteTone(1 << 16);

    const std::vector<std::string> both = Lines(SpectrumExportCsv(rig.spectrum));
    ASSERT_EQ(both.size(), 1 + 16384 / 2 + 1u);
    EXPECT_EQ(both[0], "frequency_hz,left_dbv,right_dbv");
    const double binHz = 44100.0 / 16384;
    for (size_t k = 0; k + 1 < both.size(); ++k) {
        double hz = 0, l = 0, r = 0;
        ASSERT_EQ(std::sscanf(both[k + 1].c_str(), "%lf,%lf,%lf", &hz, &l, &r), 3) << both[k + 1];
        ASSERT_NEAR(hz, static_cast<double>(k) * binHz, 0.0006) << both[k + 1];
        // The same signal; the right input's volts are half the left's. (Bins at the floor
        // stay at the floor.)
        if (l > -200) {
            ASSERT_NEAR(l - r, 20 * std::log10(2.0), 0.011) << both[k + 1];
        }
    }

    // One channel shown: its own column, the same lines.
    SpectrumPreferences p;
    p.channels = SpectrumChannels::Right;
    rig.spectrum.apply(p);
    const std::vector<std::string> right = Lines(SpectrumExportCsv(rig.spectrum));
    ASSERT_EQ(right.size(), both.size());
    EXPECT_EQ(right[0], "frequency_hz,right_dbv");
    for (size_t i = 1; i < right.size(); i += 997) {
        const std::string& b = both[i];
        EXPECT_EQ(right[i], b.substr(0, b.find(',')) + b.substr(b.rfind(','))) << i;
    }
}

// Each channel in its own unit: a calibrated input in the calibration's unit (volts as the RMS of
// the tone, 2 V here), the other in dBFS; the trace and export in dB (dBV for volts).
TEST(SpectrumTexts, ACalibratedChannelReadsInTheCalibrationsUnitTheOtherInDbfs) {
    const double kDbfs = 20 * std::log10(kAmplitude / 32768);  // -12.25
    const struct {
        VoltsUnit unit;
        double level;  // the left read-out's figure
        const char* suffix;
        const char* header;
    } cases[] = {
        {VoltsUnit::Dbv, 6.021, " dBV", "frequency_hz,left_dbv,right_dbfs"},
        // 0 dBu is sqrt(0.6) V: 2 V is 20 log10(2 / 0.774597) = 8.24 dBu.
        {VoltsUnit::Dbu, 8.239, " dBu", "frequency_hz,left_dbu,right_dbfs"},
        {VoltsUnit::Volts, 2.0, " V", "frequency_hz,left_dbv,right_dbfs"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.Calibrate(2 * 32768 / kAmplitude, std::nullopt, c.unit);
        rig.WriteTone(1 << 16);
        const std::string left = SpectrumReadoutText(rig.spectrum, 0);
        const std::string right = SpectrumReadoutText(rig.spectrum, 1);
        EXPECT_NEAR(FigureOf(left, "Level  "), c.level, 0.01) << left;
        const std::string line = left.substr(left.find("Level  "));
        EXPECT_EQ(line.substr(line.find(' ', 7), std::strlen(c.suffix) + 1),
                  std::string(c.suffix) + "\n")
            << left;
        EXPECT_NEAR(FigureOf(right, "Level  "), kDbfs, 0.01) << right;
        EXPECT_NE(right.find(" dBFS\n"), std::string::npos) << right;
        EXPECT_EQ(Lines(SpectrumExportCsv(rig.spectrum))[0], c.header);
    }
}

}  // namespace
