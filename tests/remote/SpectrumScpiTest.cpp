// The spectrum analyzer's SCPI rows over an analyzer of a real ring and the real transform: each
// read-out of each channel in its unit, the settings with their errors, and the spectrum block.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/SpectrumAnalyzer.h"
#include "platform/InputRing.h"
#include "platform/fft/FftwRealFft.h"
#include "remote/ScpiSession.h"
#include "support/FakeRemoteHost.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The analyzer as the program holds it: brought up to date when a query asks.
struct RingSpectrum : SpectrumControl {
    SpectrumAnalyzer& analyzer() override { return spectrum; }
    SpectrumAnalyzer& Current() override {
        spectrum.update();
        return spectrum;
    }
    void SetPreferences(const SpectrumPreferences& p) override {
        spectrum.apply(p);
        ++changes;
    }

    InputRing ring{1 << 18};
    FftwRealFft fft;
    SpectrumAnalyzer spectrum{ring, fft};
    int changes = 0;
};

class SpectrumScpi : public ::testing::Test {
  protected:
    SpectrumScpi() { host.spectrum = &spectrum; }

    std::string Send(std::string_view line) {
        session.Receive(std::string(line) + "\n");
        session.Run();
        std::string out = session.TakeOutput();
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    double Number(std::string_view query) { return std::stod(Send(query)); }
    // The oldest error's number, "0" when there is none.
    std::string ErrorCode() {
        const std::string e = Send(":SYST:ERR?");
        return e.substr(0, e.find(','));
    }

    // Left: 997.3 Hz at -6 dBFS with harmonics at -40 and -60 dB (THD 1.005 %). Right: 1500 Hz
    // at -6 dBFS in white noise 40 dB below it over the whole band.
    void WriteTestSignal(size_t frames) {
        std::mt19937 random(5);
        const double a = 0.5 * 32767;
        std::normal_distribution<double> noise(0, a / std::sqrt(2.0) / 100);
        std::vector<int16_t> v(2 * frames);
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / 44100;
            const double w = 2 * kPi * 997.3 * t;
            v[2 * i] = static_cast<int16_t>(std::lround(
                a * (std::sin(w) + 0.01 * std::sin(2 * w + 1) + 0.001 * std::sin(3 * w + 2))));
            v[2 * i + 1] =
                static_cast<int16_t>(std::lround(a * std::sin(2 * kPi * 1500 * t) + noise(random)));
        }
        spectrum.ring.write(v.data(), v.size());
    }

    RingSpectrum spectrum;
    FakeRemoteHost host;
    ScpiSession session{host};
};

TEST_F(SpectrumScpi, EachChannelsReadoutsInTheirUnits) {
    ASSERT_EQ(Send(":SPEC:SIZE 65536;AVER 1;:SPEC:WIND BLAC"), "");
    WriteTestSignal(65536 + 100);
    // Left, by default and by name: THD in percent, THD+N in dB.
    EXPECT_NEAR(Number(":SPECtrum:PEAK:FREQuency?"), 997.3, 0.01);
    EXPECT_NEAR(Number(":SPEC:PEAK:FREQ? CHAN1"), 997.3, 0.01);
    EXPECT_NEAR(Number(":SPEC:THD? CHANnel1"), 1.005, 0.01);
    EXPECT_NEAR(Number(":SPEC:THDN? CHAN1"), -39.96, 0.1);
    EXPECT_NEAR(Number(":SPEC:SINAD? CHAN1"), 39.96, 0.1);
    EXPECT_GT(Number(":SPEC:SNR? CHAN1"), 80);
    // Right: the noise 40 dB down over 22.05 kHz, of which 20 Hz - 20 kHz is counted.
    const double snr = 40 - 10 * std::log10((20000 - 20) / 22050.0);
    EXPECT_NEAR(Number(":SPEC:PEAK:FREQ? CHAN2"), 1500, 0.05);
    EXPECT_NEAR(Number(":SPEC:SNR? CHAN2"), snr, 0.3);
    EXPECT_NEAR(Number(":SPEC:THDN? CHAN2"), -snr, 0.3);
    EXPECT_NEAR(Number(":SPEC:SINAD? CHAN2"), snr, 0.3);
    // Only the noise under the harmonics' lobes, far below the 1 % of all of it.
    EXPECT_LT(Number(":SPEC:THD? CHAN2"), 0.1);
    EXPECT_EQ(ErrorCode(), "0");

    EXPECT_EQ(Send(":SPEC:THD? CHAN3"), "");
    EXPECT_EQ(ErrorCode(), "-224");
}

TEST_F(SpectrumScpi, NothingMeasuredYetAnswersNotANumber) {
    for (const char* query : {":SPEC:PEAK:FREQ? CHAN1", ":SPEC:THD? CHAN2", ":SPEC:THDN?",
                              ":SPEC:SNR?", ":SPEC:SINAD? CHAN2"})
        EXPECT_EQ(Send(query), "9.91E37") << query;
    EXPECT_EQ(Send(":SPEC:DATA? CHAN1"), "#10");
    // Silence: frames, but no fundamental.
    std::vector<int16_t> silence(2 * 20000, 0);
    spectrum.ring.write(silence.data(), silence.size());
    EXPECT_EQ(Send(":SPEC:THD? CHAN1"), "9.91E37");
    EXPECT_EQ(ErrorCode(), "0");

    // A program without the analyzer says so.
    host.spectrum = nullptr;
    EXPECT_EQ(Send(":SPEC:THD?"), "");
    EXPECT_EQ(Send(":SPEC:SIZE?"), "");
    EXPECT_EQ(ErrorCode(), "-240");
    EXPECT_EQ(ErrorCode(), "-240");
}

TEST_F(SpectrumScpi, SettingsTakeGoodValuesAndRefuseOthersChangingNothing) {
    struct Case {
        const char* command;
        const char* error;  // "0" when taken
        const char* size;
        const char* window;
        const char* average;
    };
    // Each step starts where the one before left off.
    const Case cases[] = {
        {":SPEC:SIZE 4096", "0", "4096", "BLAC", "1"},
        {":SPECTRUM:SIZE 65536", "0", "65536", "BLAC", "1"},
        {":SPEC:SIZE 1.024E3", "0", "1024", "BLAC", "1"},
        {":SPEC:SIZE 3000", "-222", "1024", "BLAC", "1"},
        {":SPEC:SIZE 131072", "-222", "1024", "BLAC", "1"},
        {":SPEC:SIZE 512", "-222", "1024", "BLAC", "1"},
        {":SPEC:SIZE 2048.5", "-222", "1024", "BLAC", "1"},
        {":SPEC:SIZE big", "-104", "1024", "BLAC", "1"},
        {":SPEC:WIND FLATtop", "0", "1024", "FLAT", "1"},
        {":SPEC:WINDOW rect", "0", "1024", "RECT", "1"},
        {":SPEC:WIND hann", "0", "1024", "HANN", "1"},
        {":SPEC:WIND blackman", "0", "1024", "BLAC", "1"},
        {":SPEC:WIND hamming", "-224", "1024", "BLAC", "1"},
        {":SPEC:AVER 8", "0", "1024", "BLAC", "8"},
        {":SPEC:AVERAGE 1000", "0", "1024", "BLAC", "1000"},
        {":SPEC:AVER 1001", "-222", "1024", "BLAC", "1000"},
        {":SPEC:AVER 0", "-222", "1024", "BLAC", "1000"},
        {":SPEC:AVER 2.5", "-222", "1024", "BLAC", "1000"},
        {":SPEC:AVER 1", "0", "1024", "BLAC", "1"},
    };
    for (const Case& c : cases) {
        const int changes = spectrum.changes;
        EXPECT_EQ(Send(c.command), "") << c.command;
        EXPECT_EQ(ErrorCode(), c.error) << c.command;
        EXPECT_EQ(ErrorCode(), "0") << c.command;
        EXPECT_EQ(spectrum.changes, changes + (std::string(c.error) == "0" ? 1 : 0)) << c.command;
        EXPECT_EQ(Send(":SPEC:SIZE?;WIND?;AVER?"),
                  std::string(c.size) + ";" + c.window + ";" + c.average)
            << c.command;
    }
    EXPECT_EQ(spectrum.spectrum.settings().averaging, SpectrumAveraging::Off);
}

// The count and the type of the average are set apart and in either order give the same average;
// a count alone is a linear average (a measurement of definite length).
TEST_F(SpectrumScpi, AverageTypeAndCountAreEachTheirOwnAndBothAreAnswered) {
    struct Case {
        const char* command;
        const char* error;
        const char* answer;  // AVER?;AVER:TYPE?
        SpectrumAveraging averaging;
    };
    const Case cases[] = {
        {":SPEC:AVER 16", "0", "16;LIN", SpectrumAveraging::Linear},
        {":SPEC:AVER:TYPE EXPonential", "0", "16;EXP", SpectrumAveraging::Exponential},
        {":SPEC:AVER 32", "0", "32;EXP", SpectrumAveraging::Exponential},
        {":SPEC:AVERAGE:TYPE lin", "0", "32;LIN", SpectrumAveraging::Linear},
        {":SPEC:AVER:TYPE median", "-224", "32;LIN", SpectrumAveraging::Linear},
        {":SPEC:AVER 1", "0", "1;LIN", SpectrumAveraging::Off},
        {":SPEC:AVER:TYPE EXP", "0", "32;EXP", SpectrumAveraging::Exponential},
        {":SPEC:AVER 1;AVER:TYPE EXP;:SPEC:AVER 4", "0", "4;EXP", SpectrumAveraging::Exponential},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.command), "") << c.command;
        EXPECT_EQ(ErrorCode(), c.error) << c.command;
        EXPECT_EQ(Send(":SPEC:AVER?;AVER:TYPE?"), c.answer) << c.command;
        EXPECT_EQ(spectrum.spectrum.settings().averaging, c.averaging) << c.command;
    }
    // The window's exponential average is answered as one.
    SpectrumPreferences p = spectrum.spectrum.preferences();
    p.analysis.averaging = SpectrumAveraging::Exponential;
    p.analysis.averages = 10;
    spectrum.spectrum.apply(p);
    EXPECT_EQ(Send(":SPEC:AVER?;AVER:TYPE?"), "10;EXP");
}

// The fundamental's level, the floor, overload and Freeze, each channel in its own unit.
TEST_F(SpectrumScpi, LevelFloorOverloadAndFreezeAreAnswered) {
    for (const char* query : {":SPEC:LEV? CHAN1", ":SPEC:FLO? CHAN2", ":SPEC:OVER? CHAN1"})
        EXPECT_EQ(Send(query), "9.91E37") << query;
    EXPECT_EQ(Send(":SPEC:FRE?;UNIT?"), "0;DBFS");
    ASSERT_EQ(Send(":SPEC:SIZE 65536;WIND BLAC"), "");
    EXPECT_NEAR(Number(":SPEC:LOW?"), 20, 1e-9);
    WriteTestSignal(65536 + 100);
    EXPECT_NEAR(Number(":SPEC:LEVel? CHAN1"), -6.02, 0.01);
    EXPECT_NEAR(Number(":SPEC:LEV? CHAN2"), -6.02, 0.01);
    // A calibrated input answers in the calibration's unit: -6.02 dBFS on an input of 2 V RMS at
    // 0 dBFS is 1 V RMS, 2.22 dBu; the other stays in dBFS.
    VoltsCalibration volts;
    volts.input[1] = 2.0;
    volts.unit = VoltsUnit::Dbu;
    spectrum.spectrum.setCalibration(volts);
    EXPECT_EQ(Send(":SPEC:UNIT? CHAN1;UNIT? CHAN2"), "DBFS;DBU");
    EXPECT_NEAR(Number(":SPEC:LEV? CHAN2"), 20 * std::log10(1 / std::sqrt(0.6)), 0.01);
    EXPECT_NEAR(Number(":SPEC:LEV? CHAN1"), -6.02, 0.01);
    spectrum.spectrum.setCalibration(VoltsCalibration{});
    // Right: white noise of RMS a / sqrt(2) / 100, spread over 32768 bins.
    const double sigma = 0.5 * 32767 / 32768 / std::sqrt(2.0) / 100;
    const double floorDbfs = 10 * std::log10(sigma * sigma / 32768) + 10 * std::log10(2.0);
    EXPECT_NEAR(Number(":SPEC:FLOor? CHAN2"), floorDbfs, 0.5);
    EXPECT_EQ(Send(":SPEC:OVERload? CHAN1;OVER? CHAN2"), "0;0");
    EXPECT_EQ(ErrorCode(), "0");

    // A frame at the rails on the left only.
    std::vector<int16_t> rails(2 * 70000, 0);
    for (size_t i = 0; i < 70000; ++i) rails[2 * i] = i % 50 < 25 ? 32767 : -32768;
    spectrum.ring.write(rails.data(), rails.size());
    EXPECT_EQ(Send(":SPEC:OVER? CHAN1;OVER? CHAN2"), "1;0");

    // Frozen: the answers stand while the input goes on, and the analyser says it is frozen.
    const std::string before = Send(":SPEC:LEV? CHAN1;PEAK:FREQ? CHAN1");
    spectrum.spectrum.setFrozen(true);
    WriteTestSignal(70000);
    EXPECT_EQ(Send(":SPEC:LEV? CHAN1;PEAK:FREQ? CHAN1"), before);
    EXPECT_EQ(Send(":SPECtrum:FREeze?"), "1");
    spectrum.spectrum.setFrozen(false);
    WriteTestSignal(70000);
    EXPECT_NEAR(Number(":SPEC:PEAK:FREQ? CHAN1"), 997.3, 0.01);
    EXPECT_EQ(Send(":SPEC:FRE?"), "0");
    // The lowest tone follows the size and window: 7 bins of 1024 points.
    ASSERT_EQ(Send(":SPEC:SIZE 1024"), "");
    EXPECT_NEAR(Number(":SPEC:LOW?"), 7 * 44100.0 / 1024, 1e-6);
    EXPECT_EQ(ErrorCode(), "0");
}

// *RST: the analysis settings back to their defaults and Freeze off; the view stays.
TEST_F(SpectrumScpi, ResetRestoresTheAnalysisDefaults) {
    SpectrumPreferences view = spectrum.spectrum.preferences();
    view.logarithmic = false;
    view.rangeDb = 80;
    spectrum.spectrum.apply(view);
    ASSERT_EQ(Send(":SPEC:SIZE 1024;WIND HANN;AVER 16;AVER:TYPE EXP"), "");
    spectrum.spectrum.setFrozen(true);
    EXPECT_EQ(Send("*RST;:SPEC:SIZE?;WIND?;AVER?;AVER:TYPE?;:SPEC:FRE?"), "16384;BLAC;1;LIN;0");
    EXPECT_EQ(spectrum.spectrum.preferences().logarithmic, false);
    EXPECT_EQ(spectrum.spectrum.preferences().rangeDb, 80);
    EXPECT_EQ(host.resets, 1);
    EXPECT_EQ(ErrorCode(), "0");
}

// Input with no tone (DC and dither): every tone figure is not measured; the floor is.
TEST_F(SpectrumScpi, NoToneAnswersNotMeasuredForEveryToneFigure) {
    ASSERT_EQ(Send(":SPEC:SIZE 16384"), "");
    std::mt19937 random(9);
    std::uniform_real_distribution<double> lsb(-0.5, 0.5);
    std::vector<int16_t> v(2 * 40000);
    for (int16_t& s : v) s = static_cast<int16_t>(std::lround(3277 + lsb(random) + lsb(random)));
    spectrum.ring.write(v.data(), v.size());
    for (const char* query : {":SPEC:PEAK:FREQ? CHAN1", ":SPEC:LEV? CHAN1", ":SPEC:THD? CHAN1",
                              ":SPEC:THDN? CHAN2", ":SPEC:SNR? CHAN1", ":SPEC:SINAD? CHAN2"})
        EXPECT_EQ(Send(query), "9.91E37") << query;
    EXPECT_LT(Number(":SPEC:FLO? CHAN1"), -120);
    EXPECT_EQ(ErrorCode(), "0");
}

TEST_F(SpectrumScpi, DataIsABlockOfFrequencyAndLevelLines) {
    ASSERT_EQ(Send(":SPEC:SIZE 16384"), "");
    WriteTestSignal(20000);
    for (int channel : {1, 2}) {
        const std::string reply = Send(":SPEC:DATA? CHAN" + std::to_string(channel));
        ASSERT_GT(reply.size(), 2u);
        ASSERT_EQ(reply[0], '#');
        const size_t digits = static_cast<size_t>(reply[1] - '0');
        const size_t length = std::stoul(reply.substr(2, digits));
        const std::string body = reply.substr(2 + digits);
        ASSERT_EQ(body.size(), length);
        // A line per bin; the strongest at the channel's tone, read at its level.
        size_t lines = 0, at = 0;
        double bestHz = 0, bestDb = -1000, lastHz = -1;
        while (at < body.size()) {
            const size_t end = body.find('\n', at);
            ASSERT_NE(end, std::string::npos);
            const std::string line = body.substr(at, end - at);
            const size_t comma = line.find(',');
            ASSERT_NE(comma, std::string::npos) << line;
            const double hz = std::stod(line.substr(0, comma));
            const double db = std::stod(line.substr(comma + 1));
            EXPECT_GT(hz, lastHz);
            lastHz = hz;
            if (db > bestDb) bestDb = db, bestHz = hz;
            ++lines;
            at = end + 1;
        }
        EXPECT_EQ(lines, 16384u / 2 + 1);
        EXPECT_DOUBLE_EQ(lastHz, 22050);
        EXPECT_NEAR(bestHz, channel == 1 ? 997.3 : 1500, 44100.0 / 16384) << channel;
        EXPECT_NEAR(bestDb, -6.02, 1.0) << channel;  // the window's scalloping at most
    }
}

}  // namespace
