#include "analysis/BodeAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <deque>
#include <map>
#include <memory>
#include <numbers>

#include "analysis/BodeRig.h"

namespace {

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
    for (const auto& p : a.Points()) EXPECT_NEAR(p.gainDb, 0.0, 0.01);
    ASSERT_TRUE(a.KeepCalibration());
    for (const auto& p : a.Sweep().Calibration()) EXPECT_NEAR(p.gainDb, -6.0206, 0.01);
}

// A test device with a thru and a circuit setting: the card has a response of its own (a
// one-sample echo) and reports its latency 100 frames short; the circuit is a pure delay of 37
// samples and the 1 kHz low-pass.
struct ThruOrCircuit {
    static constexpr int kDelay = 37;
    bool circuit = false;
    double prev = 0.0;
    std::deque<double> line = std::deque<double>(kDelay, 0.0);
    RcLowPassModel rc;
    double operator()(double x) {
        if (circuit) {
            line.push_back(rc(x));
            x = line.front();
            line.pop_front();
        }
        const double y = 0.8 * x + 0.15 * prev;
        prev = x;
        return y;
    }
    static std::complex<double> Response(double hz) {
        return RcLowPassModel::Response(hz) *
               std::polar(1.0, -2.0 * std::numbers::pi * hz * kDelay / 44100.0);
    }
};

void Sweep(BodeRig& rig, BodeAnalyzer& a) {
    while (a.Running()) {
        rig.Tick(441);
        a.Advance();
    }
}

TEST(BodeAnalyzer, AReportLongerThanTheDelayFoundGivesWayToTheProbe) {
    // A sink's monitor hears what the sink renders before it plays it: the devices report more
    // delay than there is. Taken at its word, the sweep would read each tone late (the last one
    // after it ended); the probe through the thru times it instead.
    for (const int64_t over : {int64_t{30}, int64_t{5000}}) {
        SCOPED_TRACE(over);
        BodeRig rig;
        rig.reportedLatency = static_cast<int64_t>(rig.latency) + over;
        BodeAnalyzer a(rig.out, rig.in);
        a.settings.mode = BodeMode::Generator;
        a.settings.pointsPerDecade = 3;
        std::string error;
        ASSERT_TRUE(a.Run(error)) << error;
        Sweep(rig, a);
        ASSERT_EQ(a.State(), BodeState::Done) << a.Message();
        // Within the slack a circuit's rise may take, the report stands.
        EXPECT_EQ(a.Sweep().Removed().source, over <= BodeSweep::kReportSlackFrames
                                                  ? BodeSweep::DelaySource::Reported
                                                  : BodeSweep::DelaySource::Probe);
        for (const auto& p : a.Points()) EXPECT_NEAR(p.gainDb, 0.0, 0.05) << p.hz;
    }
}

TEST(BodeAnalyzer, AReportThatMovesDuringTheSweepIsToldWithThePhaseItCosts) {
    // A sound server interpolates its latency from clocks: the sweep keeps the offset it took at
    // the probe, and says how far the report moved after it (each frame is 8.2° at 1 kHz).
    for (const int64_t moved : {int64_t{0}, int64_t{-3}, int64_t{5}}) {
        SCOPED_TRACE(moved);
        BodeRig rig;
        rig.reportedLatency = static_cast<int64_t>(rig.latency);
        BodeAnalyzer a(rig.out, rig.in);
        a.settings.mode = BodeMode::Generator;
        a.settings.pointsPerDecade = 3;
        std::string error;
        ASSERT_TRUE(a.Run(error)) << error;
        while (a.Running() && a.Points().size() < 3) {
            rig.Tick(441);
            a.Advance();
        }
        *rig.reportedLatency += moved;
        Sweep(rig, a);
        ASSERT_EQ(a.State(), BodeState::Done) << a.Message();
        const auto removed = a.Sweep().Removed();
        EXPECT_EQ(removed.source, BodeSweep::DelaySource::Reported);
        EXPECT_EQ(removed.spreadFrames, std::abs(moved));
        // The points were timed by the offset at the probe, which was the true one.
        for (const auto& p : a.Points()) EXPECT_NEAR(p.phaseDeg, 0.0, 0.05) << p.hz;
        const std::string text = DescribeRemovedDelay(removed);
        if (moved == 0) {
            EXPECT_EQ(text.find("report moved"), std::string::npos) << text;
        } else {
            char want[96];
            std::snprintf(want, sizeof want, "moved by %lld samples (%.1f µs)",
                          static_cast<long long>(std::abs(moved)), std::abs(moved) * 1e6 / 44100.0);
            EXPECT_NE(text.find(want), std::string::npos) << text;
            std::snprintf(want, sizeof want, "off by more than 10° above %.3g Hz",
                          44100.0 / (36.0 * std::abs(moved)));
            EXPECT_NE(text.find(want), std::string::npos) << text;
        }
    }
}

TEST(BodeAnalyzer, CalibratedOnAThruItReadsACircuitsGainAndPhaseWithItsDelay) {
    BodeRig rig;
    rig.reportedLatency = static_cast<int64_t>(rig.latency) - 100;
    auto device = std::make_shared<ThruOrCircuit>();
    rig.left = [device](double x) { return (*device)(x); };
    BodeAnalyzer a(rig.out, rig.in);
    a.settings.startHz = 20.0;
    a.settings.stopHz = 20000.0;
    a.settings.pointsPerDecade = 10;
    a.devicePair = "card out\ncard in";
    std::string error;
    ASSERT_TRUE(a.Calibrate(error)) << error;
    Sweep(rig, a);
    ASSERT_EQ(a.State(), BodeState::Done) << a.Message();
    ASSERT_TRUE(a.HasCalibration());
    EXPECT_EQ(a.Sweep().CalibrationResidual(), 100);
    // The mode stays what the user set; a later Run in GENerator mode uses the calibration.
    EXPECT_EQ(a.settings.mode, BodeMode::Reference);

    device->circuit = true;
    a.settings.mode = BodeMode::Generator;
    ASSERT_TRUE(a.Run(error)) << error;
    Sweep(rig, a);
    ASSERT_EQ(a.State(), BodeState::Done) << a.Message();
    EXPECT_EQ(a.Sweep().Removed().source, BodeSweep::DelaySource::Calibrated);
    EXPECT_EQ(a.Sweep().Removed().frames, static_cast<int64_t>(rig.latency));
    ASSERT_EQ(a.Points().size(), 31u);
    for (const auto& p : a.Points()) {
        SCOPED_TRACE(p.hz);
        const auto h = ThruOrCircuit::Response(p.hz);
        EXPECT_NEAR(p.gainDb, 20.0 * std::log10(std::abs(h)), 0.05);
        EXPECT_NEAR(std::remainder(p.phaseDeg - std::arg(h) * 180 / std::numbers::pi, 360.0), 0.0,
                    0.5);
    }

    // Uncalibrated (or on another device pair), the devices' report is all it has: it says so.
    a.settings.useCalibration = false;
    ASSERT_TRUE(a.Run(error)) << error;
    Sweep(rig, a);
    EXPECT_EQ(a.Sweep().Removed().source, BodeSweep::DelaySource::Reported);
    EXPECT_EQ(a.Sweep().Removed().frames, *rig.reportedLatency);

    // Kept in the settings file with its pair, and read back.
    ConfMap file;
    a.WriteConf(file.conf());
    BodeAnalyzer b(rig.out, rig.in);
    b.devicePair = a.devicePair;
    b.ReadConf(file.conf());
    ASSERT_TRUE(b.HasCalibration());
    EXPECT_EQ(b.Sweep().CalibrationResidual(), 100);
    EXPECT_EQ(b.Sweep().Calibration().size(), a.Sweep().Calibration().size());
    EXPECT_EQ(b.Sweep().Calibration()[7].phaseDeg, a.Sweep().Calibration()[7].phaseDeg);
    b.devicePair = "other";
    ASSERT_TRUE(b.Run(error));
    EXPECT_FALSE(b.HasCalibration());
    b.Abort();
}

TEST(BodeAnalyzer, KeepsAFewReferencesAndShowsALoadedSweep) {
    BodeRig rig;
    BodeAnalyzer a(rig.out, rig.in);
    EXPECT_FALSE(a.KeepReference("empty"));
    for (int i = 0; i < 6; ++i) {
        a.ShowLoaded({{100.0 * (i + 1), -1.0 * i, 0.0, false}});
        ASSERT_TRUE(a.KeepReference("r" + std::to_string(i)));
    }
    ASSERT_EQ(a.References().size(), BodeAnalyzer::kMaxReferences);
    EXPECT_EQ(a.References().front().name, "r2");  // the oldest went first
    EXPECT_EQ(a.References().back().points[0].hz, 600.0);
    EXPECT_EQ(a.Points()[0].hz, 600.0);
    // A run shows its own points again.
    std::string error;
    ASSERT_TRUE(a.Run(error));
    EXPECT_TRUE(a.Points().empty());
}

}  // namespace
