/*
 * Tests BodeAnalyzer's settings round trip through a key-value store, keeping a sweep's measured
 * response as calibration, and the bounded list of kept references. Sweeps run by ticking the
 * rig's audio a block at a time and calling Advance until Running turns false.
 */
#include "analysis/BodeAnalyzer.h"

#include <gtest/gtest.h>

#include <map>

#include "logic/BodeRig.h"

namespace {

// Backs a BodeConf with a map. The reader returns nullopt for an absent key and the writer
// overwrites, so WriteConf followed by ReadConf on the same map round-trips.
struct ConfMap {
    std::map<std::string, std::string> values;
    BodeConf conf() {
        return {[this](const std::string& k) -> std::optional<std::string> {
                    auto it = values.find(k);
                    if (it == values.end()) return std::nullopt;
                    return it->second;
                },
                [this](const std::string& k, const std::string& v) { values[k] = v; }};
    }
};

TEST(BodeAnalyzer, SettingsGoToTheSecondSettingsFileAndBack) {
    BodeRig rig;
    BodeAnalyzer a(rig.out, rig.in);
    a.settings.startHz = 20500;  // above the default stop: read back as a pair
    a.settings.stopHz = 21000;
    a.settings.pointsPerDecade = 24;
    a.settings.levelDbfs = -12.5;
    a.settings.mode = BodeMode::Generator;
    a.settings.averages = 3;
    a.settings.useCalibration = false;
    a.unwrapped = true;
    ConfMap m;
    a.WriteConf(m.conf());
    EXPECT_EQ(m.values["bode.mode"], "GENerator");
    EXPECT_EQ(m.values["bode.level"], "-12.5");
    BodeAnalyzer b(rig.out, rig.in);
    b.ReadConf(m.conf());
    EXPECT_EQ(b.settings.startHz, 20500);
    EXPECT_EQ(b.settings.stopHz, 21000);
    EXPECT_EQ(b.settings.pointsPerDecade, 24);
    EXPECT_EQ(b.settings.levelDbfs, -12.5);
    EXPECT_EQ(b.settings.mode, BodeMode::Generator);
    EXPECT_EQ(b.settings.averages, 3);
    EXPECT_FALSE(b.settings.useCalibration);
    EXPECT_TRUE(b.unwrapped);

    // Values out of range or not numbers keep their defaults; the others still count.
    ConfMap bad;
    // Only "1e3" is accepted, as 1000 Hz. The zero start, fractional points, positive level, word
    // for averages and unknown mode are each rejected on their own.
    bad.values = {{"bode.start", "0"}, {"bode.stop", "1e3"},      {"bode.points", "2.5"},
                  {"bode.level", "3"}, {"bode.averages", "four"}, {"bode.mode", "SIDEways"}};
    BodeAnalyzer c(rig.out, rig.in);
    c.ReadConf(bad.conf());
    const BodeSettings d;
    EXPECT_EQ(c.settings.startHz, d.startHz);
    EXPECT_EQ(c.settings.stopHz, 1000.0);
    EXPECT_EQ(c.settings.pointsPerDecade, d.pointsPerDecade);
    EXPECT_EQ(c.settings.levelDbfs, d.levelDbfs);
    EXPECT_EQ(c.settings.averages, d.averages);
    EXPECT_EQ(c.settings.mode, d.mode);
}

TEST(BodeAnalyzer, KeepsTheCardsOwnResponseAsCalibrationEvenFromACalibratedSweep) {
    BodeRig rig;
    // Halving the signal is 20 * log10(0.5), about -6.0206 dB, the response the calibration should
    // keep.
    rig.left = [](double x) { return 0.5 * x; };  // the card alone: -6.02 dB
    BodeAnalyzer a(rig.out, rig.in);
    a.settings.mode = BodeMode::Generator;
    a.settings.pointsPerDecade = 1;
    std::string error;
    EXPECT_FALSE(a.KeepCalibration());  // nothing measured yet
    ASSERT_TRUE(a.Run(error)) << error;
    while (a.Running()) {
        rig.Tick(441);
        a.Advance();
    }
    ASSERT_TRUE(a.KeepCalibration());
    // A second sweep through the same card reads flat, and kept again it is still the card's.
    ASSERT_TRUE(a.Run(error));
    while (a.Running()) {
        rig.Tick(441);
        a.Advance();
    }
    // With the first calibration applied, the second sweep through the same card reads about 0 dB.
    for (const auto& p : a.Points()) EXPECT_NEAR(p.gainDb, 0.0, 0.01);
    ASSERT_TRUE(a.KeepCalibration());
    // Keeping again still stores -6.02 dB, so the kept curve is the card's uncorrected response,
    // not the corrected reading.
    for (const auto& p : a.Sweep().Calibration()) EXPECT_NEAR(p.gainDb, -6.0206, 0.01);
}

TEST(BodeAnalyzer, KeepsAFewReferencesAndShowsALoadedSweep) {
    BodeRig rig;
    BodeAnalyzer a(rig.out, rig.in);
    // With nothing measured or loaded there is no point to keep.
    EXPECT_FALSE(a.KeepReference("empty"));
    for (int i = 0; i < 6; ++i) {
        a.ShowLoaded({{100.0 * (i + 1), -1.0 * i, 0.0, false}});
        ASSERT_TRUE(a.KeepReference("r" + std::to_string(i)));
    }
    ASSERT_EQ(a.References().size(), BodeAnalyzer::kMaxReferences);
    // Six keeps leave kMaxReferences entries with r2 first, so the two oldest were dropped.
    EXPECT_EQ(a.References().front().name, "r2");  // the oldest went first
    EXPECT_EQ(a.References().back().points[0].hz, 600.0);
    EXPECT_EQ(a.Points()[0].hz, 600.0);
    // A run shows its own points again.
    std::string error;
    ASSERT_TRUE(a.Run(error));
    // Run clears the shown points, which then come from the new sweep.
    EXPECT_TRUE(a.Points().empty());
}

}  // namespace
