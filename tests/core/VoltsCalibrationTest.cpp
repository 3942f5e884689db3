#include "core/VoltsCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ConfStore.h"

namespace {

TEST(VoltsCalibration, KeptInTheConfFileAndReadBackAsWritten) {
    VoltsCalibration c;
    c.input = {2.0, std::nullopt};
    c.output = {std::nullopt, 0.7745966692414834};
    c.unit = VoltsUnit::Dbu;
    ConfStore conf;
    conf.SetString("spectrum.size", "4096");
    WriteVoltsCalibration(c, conf);
    ConfStore back;
    back.Parse(conf.Format());
    EXPECT_EQ(ReadVoltsCalibration(back), c);
    EXPECT_EQ(back.Get("volts.input1"), "2");
    EXPECT_FALSE(back.Has("volts.input2"));
    EXPECT_EQ(back.Get("volts.unit"), "dBu");

    // Clearing a channel removes its key; the other keys stay.
    c.input[0].reset();
    WriteVoltsCalibration(c, back);
    EXPECT_FALSE(back.Has("volts.input1"));
    EXPECT_EQ(back.Get("spectrum.size"), "4096");
}

// A damaged or out-of-range figure in the file reads as not calibrated, never as a wrong volt.
TEST(VoltsCalibration, ADamagedFileReadsAsNotCalibrated) {
    ConfStore conf;
    conf.Parse(
        "volts.input1 = 0\nvolts.input2 = abc\nvolts.output1 = 1e9\nvolts.output2 = nan\n"
        "volts.unit = dBW\n");
    const VoltsCalibration c = ReadVoltsCalibration(conf);
    EXPECT_EQ(c, VoltsCalibration{});
}

TEST(VoltsCalibration, TypedFiguresAreCheckedAndAWrongOneChangesNothing) {
    const struct {
        const char* text;
        bool ok;
        std::optional<double> volts;
    } cases[] = {
        {"2", true, 2.0},     {" 0.775 ", true, 0.775}, {"1.5e-3", true, 1.5e-3},
        {"", true, std::nullopt}, {"0", false, {}},     {"-1", false, {}},
        {"1e5", false, {}},   {"2 V", false, {}},       {"inf", false, {}},
        {"nan", false, {}},   {"1e-7", false, {}},
    };
    for (const auto& c : cases) {
        std::optional<double> volts = 42.0;
        std::string why;
        EXPECT_EQ(ParseCalibrationVolts(c.text, volts, why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(volts, c.volts) << c.text;
        } else {
            EXPECT_EQ(volts, 42.0) << c.text;
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

// "This input reads X V RMS now": a sine at L dBFS has an RMS of 10^(L/20) / sqrt 2 FS, and its
// input's sensitivity is then X / 10^(L/20) V RMS at 0 dBFS.
TEST(VoltsCalibration, AReadingSetsTheSensitivityThatGivesItBack) {
    const struct {
        double dbfs;
        double volts;
    } cases[] = {{-20, 0.2}, {-6, 1.0}, {0, 0.001}, {-59.9, 3.0}};
    for (const auto& c : cases) {
        const double rmsFs = std::pow(10.0, c.dbfs / 20) / std::sqrt(2.0);
        std::string why;
        const std::optional<double> s = SensitivityFromReading(rmsFs, c.volts, why);
        ASSERT_TRUE(s) << c.dbfs << ": " << why;
        EXPECT_NEAR(*s, c.volts / std::pow(10.0, c.dbfs / 20), 1e-12 * *s) << c.dbfs;
        // Read back: the same RMS in volts, and its level in dBV.
        EXPECT_NEAR(FullScaleToVolts(rmsFs, *s), c.volts, 1e-12 * c.volts);
        EXPECT_NEAR(c.dbfs + VoltsOffsetDb(VoltsUnit::Dbv, *s), 20 * std::log10(c.volts), 1e-9);
    }
    // Too quiet, silent, or volts out of range: no sensitivity, a reason.
    for (const auto& [rmsFs, volts] : {std::pair{1e-4, 1.0}, std::pair{0.0, 1.0},
                                       std::pair{0.1, -1.0}, std::pair{0.1, 2e4}}) {
        std::string why;
        EXPECT_FALSE(SensitivityFromReading(rmsFs, volts, why)) << rmsFs << " " << volts;
        EXPECT_FALSE(why.empty());
    }
}

TEST(VoltsCalibration, LevelsAndVolts) {
    // -20 dBFS on an input of 2 V RMS at 0 dBFS: 0.2 V RMS, -13.98 dBV, -11.76 dBu.
    EXPECT_NEAR(-20 + VoltsOffsetDb(VoltsUnit::Dbv, 2.0), 20 * std::log10(0.2), 1e-12);
    EXPECT_NEAR(-20 + VoltsOffsetDb(VoltsUnit::Dbu, 2.0), 20 * std::log10(0.2 / std::sqrt(0.6)),
                1e-12);
    // The generator: -20 dBFS on an output of 1.5 V RMS at 0 dBFS.
    EXPECT_NEAR(DbfsToVoltsRms(-20, 1.5), 0.15, 1e-15);
    // A sample of full scale on a 1 V input is the peak of a 1 V RMS sine.
    EXPECT_NEAR(FullScaleToVolts(1.0, 1.0), std::sqrt(2.0), 1e-15);
}

}  // namespace
