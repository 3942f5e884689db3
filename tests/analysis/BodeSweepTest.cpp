#include "analysis/BodeSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/BodeRig.h"

namespace {

double Deg(std::complex<double> h) {
    return std::arg(h) * 180.0 / std::numbers::pi;
}

class BodeSweepTest : public ::testing::Test {
  protected:
    BodeRig rig;
    BodeSweep sweep{rig.out, rig.in};
    BodeSettings settings;

    void StartSweep() {
        std::string error;
        ASSERT_TRUE(sweep.Start(settings, error)) << error;
        EXPECT_EQ(sweep.State(), BodeState::Run);
    }
};

TEST_F(BodeSweepTest, ReferenceModeReadsTheRcNetworkAgainstItsExactResponse) {
    // The reference tap on the left, the network's output on the right, a card latency between.
    rig.right = RcLowPassModel();
    StartSweep();
    const uint64_t frames = rig.Run(sweep);
    RecordProperty("sweep_seconds", std::to_string(frames / 44100.0));
    ASSERT_EQ(sweep.State(), BodeState::Done) << sweep.Message();
    ASSERT_EQ(sweep.Points().size(), 31u);
    EXPECT_DOUBLE_EQ(sweep.Points().front().hz, 20.0);
    EXPECT_DOUBLE_EQ(sweep.Points().back().hz, 20000.0);
    for (const auto& p : sweep.Points()) {
        SCOPED_TRACE(p.hz);
        const auto h = RcLowPassModel::Response(p.hz);
        EXPECT_NEAR(p.gainDb, 20.0 * std::log10(std::abs(h)), 0.005);
        EXPECT_NEAR(p.phaseDeg, Deg(h), 0.05);
        EXPECT_FALSE(p.overload);
    }
    const auto hp = FindHalfPower(sweep.Points());
    ASSERT_TRUE(hp && hp->upperHz);
    EXPECT_NEAR(*hp->upperHz, 1000.0, 1.0);
    EXPECT_FALSE(hp->lowerHz);
    // The whole sweep, round trip included, in sound-card time.
    EXPECT_LT(frames, 20u * 44100u);
    // The card is handed back.
    EXPECT_EQ(rig.outputEnds, 1);
    EXPECT_EQ(rig.inputEnds, 1);
}

TEST_F(BodeSweepTest, GeneratorModeRemovesTheLatency) {
    settings.mode = BodeMode::Generator;
    rig.latency = 3001;
    StartSweep();
    rig.Run(sweep);
    ASSERT_EQ(sweep.State(), BodeState::Done) << sweep.Message();
    // Output frame k comes back as input frame k + latency, counted in the input's own frames.
    ASSERT_TRUE(sweep.Latency());
    EXPECT_EQ(*sweep.Latency(), static_cast<int64_t>(rig.inputBefore + rig.latency));
    ASSERT_EQ(sweep.Points().size(), 31u);
    for (const auto& p : sweep.Points()) {
        SCOPED_TRACE(p.hz);
        EXPECT_NEAR(p.gainDb, 0.0, 0.005);
        EXPECT_NEAR(p.phaseDeg, 0.0, 0.05);
    }
}

TEST_F(BodeSweepTest, GeneratorModeReadsACircuitAndItsLevel) {
    // The left input behind the network at half gain: the probe's smeared answer must still give
    // the card's latency, or the phase at 20 kHz would be off by several degrees per frame.
    settings.mode = BodeMode::Generator;
    settings.levelDbfs = -3.0;
    settings.pointsPerDecade = 5;
    rig.left = [rc = RcLowPassModel()](double x) mutable { return 0.5 * rc(x); };
    StartSweep();
    rig.Run(sweep);
    ASSERT_EQ(sweep.State(), BodeState::Done) << sweep.Message();
    for (const auto& p : sweep.Points()) {
        SCOPED_TRACE(p.hz);
        const auto h = 0.5 * RcLowPassModel::Response(p.hz);
        EXPECT_NEAR(p.gainDb, 20.0 * std::log10(std::abs(h)), 0.005);
        EXPECT_NEAR(p.phaseDeg, Deg(h), 0.05);
    }
}

TEST_F(BodeSweepTest, GeneratorModeDividesByTheCalibrationSweep) {
    // The card has a response of its own (a one-sample echo); the calibration taken through it
    // alone takes it out of the circuit's sweep.
    settings.mode = BodeMode::Generator;
    settings.pointsPerDecade = 5;
    auto card = [prev = 0.0](double x) mutable {
        const double y = 0.8 * x + 0.15 * prev;
        prev = x;
        return y;
    };
    rig.left = card;
    StartSweep();
    rig.Run(sweep);
    ASSERT_EQ(sweep.State(), BodeState::Done) << sweep.Message();
    EXPECT_GT(std::fabs(sweep.Points().back().gainDb), 1.0);  // the card alone is not flat
    sweep.SetCalibration(sweep.Points());

    rig.left = [card, rc = RcLowPassModel()](double x) mutable { return card(rc(x)); };
    StartSweep();
    rig.Run(sweep);
    ASSERT_EQ(sweep.State(), BodeState::Done) << sweep.Message();
    for (const auto& p : sweep.Points()) {
        SCOPED_TRACE(p.hz);
        const auto h = RcLowPassModel::Response(p.hz);
        EXPECT_NEAR(p.gainDb, 20.0 * std::log10(std::abs(h)), 0.01);
        EXPECT_NEAR(p.phaseDeg, Deg(h), 0.1);
    }
    // Without it, the card's response stays in.
    settings.useCalibration = false;
    StartSweep();
    rig.Run(sweep);
    EXPECT_GT(std::fabs(sweep.Points().back().gainDb -
                        20.0 * std::log10(std::abs(RcLowPassModel::Response(20000.0)))),
              1.0);
}

TEST_F(BodeSweepTest, AGapInTheOutputIsMeasuredAgainBehindANewProbe) {
    settings.mode = BodeMode::Generator;
    StartSweep();
    // Run until some points are in, then let the output run dry for a moment.
    while (sweep.Points().size() < 10 && sweep.State() == BodeState::Run) {
        rig.Tick(441);
        sweep.Advance();
    }
    rig.Gap(777);
    rig.Run(sweep);
    ASSERT_EQ(sweep.State(), BodeState::Done) << sweep.Message();
    ASSERT_EQ(sweep.Points().size(), 31u);
    for (size_t i = 0; i < sweep.Points().size(); ++i) {
        const auto& p = sweep.Points()[i];
        SCOPED_TRACE(p.hz);
        if (i > 0) {
            EXPECT_GT(p.hz, sweep.Points()[i - 1].hz);
        }
        EXPECT_NEAR(p.gainDb, 0.0, 0.005);
        EXPECT_NEAR(p.phaseDeg, 0.0, 0.05);
    }
    EXPECT_EQ(*sweep.Latency(), static_cast<int64_t>(rig.inputBefore + rig.latency + 777));
}

TEST_F(BodeSweepTest, GapsGiveUpOnlyWhenNoPointGetsMeasuredBetweenThem) {
    // A gap after every second point, eight in all: more than the limit, but each followed by
    // progress, so the sweep ends with every point right.
    StartSweep();
    int gaps = 0;
    size_t lastGapAt = 0;
    while (sweep.State() == BodeState::Run) {
        rig.Tick(441);
        sweep.Advance();
        if (gaps < 8 && sweep.Points().size() >= lastGapAt + 2) {
            rig.Gap(300 + 50 * gaps);
            ++gaps;
            lastGapAt = sweep.Points().size();
        }
    }
    ASSERT_EQ(sweep.State(), BodeState::Done) << sweep.Message();
    EXPECT_EQ(gaps, 8);
    ASSERT_EQ(sweep.Points().size(), 31u);
    for (const auto& p : sweep.Points()) EXPECT_NEAR(p.gainDb, 0.0, 0.005) << p.hz;

    // A gap every 50 ms from the start: no point can come in between, and it gives up.
    StartSweep();
    for (int i = 0; i < 2000 && sweep.State() == BodeState::Run; ++i) {
        rig.Tick(1764);
        rig.Gap(441);
        sweep.Advance();
    }
    EXPECT_EQ(sweep.State(), BodeState::Aborted);
    EXPECT_EQ(sweep.Message(), "The output kept running dry.");
    EXPECT_TRUE(sweep.Points().empty());
}

TEST_F(BodeSweepTest, FlagsAnOverloadedInput) {
    // The circuit amplifies tenfold into the rails.
    rig.right = [](double x) { return std::clamp(10.0 * x, -1.0, 32767.0 / 32768.0); };
    settings.pointsPerDecade = 1;
    StartSweep();
    rig.Run(sweep);
    ASSERT_EQ(sweep.State(), BodeState::Done);
    for (const auto& p : sweep.Points()) EXPECT_TRUE(p.overload) << p.hz;
}

TEST_F(BodeSweepTest, SweepsFromOneHertzWithTheCapturesRing) {
    // The capture keeps about 6 s; a 1 Hz point measures two blocks of 4 s each.
    rig.keep = size_t{1} << 18;
    rig.left = RcLowPassModel();
    settings.mode = BodeMode::Generator;
    settings.startHz = 1.0;
    settings.stopHz = 3.0;
    settings.pointsPerDecade = 2;
    StartSweep();
    rig.Run(sweep);
    ASSERT_EQ(sweep.State(), BodeState::Done) << sweep.Message();
    ASSERT_EQ(sweep.Points().size(), 2u);
    for (const auto& p : sweep.Points())
        EXPECT_NEAR(p.gainDb, 20 * std::log10(std::abs(RcLowPassModel::Response(p.hz))), 0.01);
}

TEST_F(BodeSweepTest, AnInputThatGoesSilentMidSweepAborts) {
    // A device gone away reads as zeros: no point may be made of them.
    for (BodeMode mode : {BodeMode::Reference, BodeMode::Generator}) {
        BodeRig r;
        BodeSweep s{r.out, r.in};
        settings.mode = mode;
        std::string error;
        ASSERT_TRUE(s.Start(settings, error)) << error;
        while (s.Points().size() < 3 && s.State() == BodeState::Run) {
            r.Tick(441);
            s.Advance();
        }
        r.connected = false;
        r.Run(s);
        EXPECT_EQ(s.State(), BodeState::Aborted);
        EXPECT_NE(s.Message().find("silent"), std::string::npos) << s.Message();
        for (const auto& p : s.Points()) EXPECT_GT(p.gainDb, -1.0) << p.hz;
        EXPECT_EQ(r.inputEnds, 1);
    }
}

TEST_F(BodeSweepTest, NoSignalBackAbortsWithAMessageAndHandsTheCardBack) {
    rig.connected = false;
    StartSweep();
    rig.Run(sweep);
    EXPECT_EQ(sweep.State(), BodeState::Aborted);
    EXPECT_NE(sweep.Message().find("No signal"), std::string::npos);
    EXPECT_TRUE(sweep.Points().empty());
    EXPECT_EQ(rig.outputEnds, 1);
    EXPECT_EQ(rig.inputEnds, 1);
}

TEST_F(BodeSweepTest, AbortKeepsThePointsMeasuredAndHandsTheCardBack) {
    StartSweep();
    while (sweep.Points().size() < 5) {
        rig.Tick(441);
        sweep.Advance();
    }
    const size_t kept = sweep.Points().size();
    sweep.Abort();
    EXPECT_EQ(sweep.State(), BodeState::Aborted);
    EXPECT_TRUE(sweep.Message().empty());
    EXPECT_EQ(sweep.Points().size(), kept);
    EXPECT_EQ(rig.outputEnds, 1);
    EXPECT_EQ(rig.inputEnds, 1);
    rig.Tick(441);
    sweep.Advance();  // nothing more once stopped
    EXPECT_EQ(sweep.Points().size(), kept);
    // And a new sweep starts afresh.
    StartSweep();
    EXPECT_TRUE(sweep.Points().empty());
}

TEST_F(BodeSweepTest, StartRefusesBadSettingsAndDevicesThatDoNotOpen) {
    std::string error;
    settings.stopHz = 10.0;  // below the start
    EXPECT_FALSE(sweep.Start(settings, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(rig.inputBegins + rig.outputBegins, 0);

    settings = {};
    rig.outputError = "busy";
    EXPECT_FALSE(sweep.Start(settings, error));
    EXPECT_EQ(error, "busy");
    // Refused, it says why and has no points that an earlier sweep left.
    EXPECT_EQ(sweep.State(), BodeState::Aborted);
    EXPECT_EQ(sweep.Message(), "busy");
    EXPECT_TRUE(sweep.Points().empty());
    // The input opened first is closed again.
    EXPECT_EQ(rig.inputBegins, 1);
    EXPECT_EQ(rig.inputEnds, 1);

    rig.outputError.clear();
    rig.inputError = "gone";
    EXPECT_FALSE(sweep.Start(settings, error));
    EXPECT_EQ(error, "gone");
    EXPECT_EQ(rig.outputBegins, 1);

    rig.inputError.clear();
    StartSweep();
    EXPECT_FALSE(sweep.Start(settings, error));  // not twice at once
}

}  // namespace
