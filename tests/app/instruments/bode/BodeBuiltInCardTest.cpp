// The network analyzer in the real program on the built-in card, through the generator's own
// output and the capture's continuous input, with no sound server: the RC test network read in
// REFerence mode against its exact H(z), the loopback flat in GENerator mode, and the generator
// and the capture put back as they were before each sweep.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/instruments/bode/BodeBench.h"
#include "app/instruments/generator/GeneratorHost.h"
#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "engine/InputChoice.h"
#include "platform/audio/BuiltInCard.h"
#include "platform/audio/SystemSoundInput.h"
#include "support/FakeAudioSystem.h"

namespace {

std::complex<double> ExactRc(double hz) {
    const double k = std::tan(std::numbers::pi * 1000.0 / 44100.0);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / 44100.0);
    return k * (1.0 + z1) / ((1.0 + k) + (k - 1.0) * z1);
}

// Every point within 0.05 dB and 0.5 degrees (modulo 360) of the exact response, none
// overloaded; the worst errors are recorded and printed.
void ExpectResponse(const std::vector<BodePoint>& points,
                    std::complex<double> (*exact)(double hz)) {
    double worstDb = 0, worstDeg = 0;
    for (const BodePoint& p : points) {
        SCOPED_TRACE(p.hz);
        const std::complex<double> h = exact(p.hz);
        const double dDb = p.gainDb - 20.0 * std::log10(std::abs(h));
        const double dDeg =
            std::remainder(p.phaseDeg - std::arg(h) * 180.0 / std::numbers::pi, 360.0);
        EXPECT_NEAR(dDb, 0.0, 0.05);
        EXPECT_NEAR(dDeg, 0.0, 0.5);
        EXPECT_FALSE(p.overload);
        worstDb = std::max(worstDb, std::fabs(dDb));
        worstDeg = std::max(worstDeg, std::fabs(dDeg));
    }
    ::testing::Test::RecordProperty("worst_db", std::to_string(worstDb));
    ::testing::Test::RecordProperty("worst_deg", std::to_string(worstDeg));
    std::printf("worst %.4f dB, %.3f deg over %zu points\n", worstDb, worstDeg, points.size());
}

class BodeBuiltInCardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // No sound server answers: the built-in card is all there is, whatever the machine has.
        hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
        savedServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + config.path() + "/no-server").toUtf8());
        face = std::make_unique<Program>(
            std::make_unique<SystemSoundInput>(std::make_unique<FakeAudioSystem>()));
        face->Start();
    }
    void TearDown() override {
        face.reset();
        if (hadServer)
            qputenv("PULSE_SERVER", savedServer);
        else
            qunsetenv("PULSE_SERVER");
    }

    std::string InputKey(const std::string& name) {
        const InputListing l = face->bode().input().ListInputs();
        for (size_t i = 0; i < l.names.size(); ++i)
            if (l.names[i] == name) return l.keys[i];
        ADD_FAILURE() << name << " is not listed";
        return {};
    }
    int InputIndex(const std::string& name) {
        const InputListing l = face->capture().ListInputs(false);
        for (size_t i = 0; i < l.names.size(); ++i)
            if (l.names[i] == name) return static_cast<int>(i);
        return -1;
    }

    // Sweeps from `device` (output and input of that name) and waits for the end.
    void Sweep(const BodeSettings& settings, const std::string& device) {
        BodeBench& bench = face->bode();
        bench.host().analyzer().settings = settings;
        bench.output().device = device;
        bench.input().device = InputKey(device);
        std::string error;
        ASSERT_TRUE(bench.host().Run(error)) << error;
        EXPECT_TRUE(face->generator().OutputLent());
        EXPECT_TRUE(face->capture().Capturing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bench.host().analyzer().Running(); }, 60000));
        ASSERT_EQ(bench.host().analyzer().State(), BodeState::Done)
            << bench.host().analyzer().Message();
    }

    QTemporaryDir config;
    QByteArray savedServer;
    bool hadServer = false;
    std::unique_ptr<Program> face;
};

TEST_F(BodeBuiltInCardTest, ReadsTheRcTestNetworkAndPutsGeneratorAndCaptureBack) {
    // Before: the generator plays on the loopback, the scope captures its test signal.
    GeneratorHost& gen = face->generator();
    ASSERT_FALSE(gen.SetDevice("QM-7104 loopback"));
    ASSERT_FALSE(gen.SetOutput(true));
    const int testSignal = InputIndex("QM-7104 test signal");
    ASSERT_GE(testSignal, 0);
    ChooseInput(face->state(), face->capture().ListInputs(false), testSignal);
    face->capture().Start();
    ASSERT_TRUE(face->capture().Capturing());
    const std::string inputBefore = face->state().conf.GetString(kInputKey, "");

    BodeSettings s;  // 20 Hz to 20 kHz, 10 points per decade
    s.mode = BodeMode::Reference;
    Sweep(s, "QM-7104 RC test network");
    const auto& points = face->bode().host().analyzer().Points();
    ASSERT_EQ(points.size(), 31u);
    ExpectResponse(points, ExactRc);
    const auto hp = FindHalfPower(points);
    ASSERT_TRUE(hp && hp->upperHz);
    EXPECT_NEAR(*hp->upperHz, 1000.0, 1.0);

    // After: the generator plays again on its own device, the scope captures what it did.
    EXPECT_FALSE(gen.OutputLent());
    EXPECT_TRUE(gen.Playing());
    EXPECT_EQ(gen.device(), "QM-7104 loopback");
    EXPECT_TRUE(face->capture().Capturing());
    EXPECT_EQ(face->state().deviceId, testSignal);
    EXPECT_EQ(face->state().conf.GetString(kInputKey, ""), inputBefore);
}

TEST_F(BodeBuiltInCardTest, TheLoopbackIsFlatInGeneratorModeAndBothStayOff) {
    BodeSettings s;
    s.mode = BodeMode::Generator;
    s.pointsPerDecade = 3;
    ASSERT_FALSE(face->generator().Playing());
    ASSERT_FALSE(face->capture().Capturing());
    const int32_t deviceBefore = face->state().deviceId;
    Sweep(s, "QM-7104 loopback");
    const auto& points = face->bode().host().analyzer().Points();
    ASSERT_EQ(points.size(), 10u);
    for (const BodePoint& p : points) {
        SCOPED_TRACE(p.hz);
        EXPECT_NEAR(p.gainDb, 0.0, 0.05);
        EXPECT_NEAR(p.phaseDeg, 0.0, 1.0);
    }
    // The card's own latency, as the devices report it, not as the probe finds it.
    ASSERT_TRUE(face->bode().host().analyzer().Sweep().Latency());
    const auto removed = face->bode().host().analyzer().Sweep().Removed();
    EXPECT_EQ(removed.source, BodeSweep::DelaySource::Reported);
    EXPECT_EQ(removed.frames, BuiltInCard::kLatencyFrames);
    EXPECT_FALSE(face->generator().Playing());
    EXPECT_FALSE(face->generator().OutputLent());
    EXPECT_FALSE(face->capture().Capturing());
    EXPECT_EQ(face->state().deviceId, deviceBefore);
}

// The test device's circuit from its textbook formula: a delay of 37 samples, then the bilinear
// second-order Butterworth low-pass at 8 kHz (the audio-EQ cookbook's LPF with Q = 1/sqrt 2).
std::complex<double> ExactCircuit(double hz) {
    const double w0 = 2.0 * std::numbers::pi * 8000.0 / 44100.0;
    const double alpha = std::sin(w0) / std::sqrt(2.0);
    const double c = std::cos(w0);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / 44100.0);
    const std::complex<double> num = (1.0 - c) / 2.0 * (1.0 + 2.0 * z1 + z1 * z1);
    const std::complex<double> den = (1.0 + alpha) - 2.0 * c * z1 + (1.0 - alpha) * z1 * z1;
    return std::pow(z1, 37) * num / den;
}

TEST_F(BodeBuiltInCardTest, CalibratedOnTheTestDevicesThruItReadsItsCircuitDelayIncluded) {
    struct CircuitOff {
        ~CircuitOff() { BuiltInCard::Instance().SetTestCircuit(false); }
    } off;
    BodeBench& bench = face->bode();
    BodeAnalyzer& a = bench.host().analyzer();
    BodeSettings s;  // 20 Hz to 20 kHz, 10 points per decade
    s.mode = BodeMode::Generator;
    s.useCalibration = true;
    a.settings = s;
    bench.output().device = kTestDeviceName;
    bench.input().device = InputKey(kTestDeviceName);
    a.devicePair = bench.DevicePair();

    BuiltInCard::Instance().SetTestCircuit(false);
    std::string error;
    ASSERT_TRUE(bench.host().Calibrate(error)) << error;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.Running(); }, 60000));
    ASSERT_EQ(a.State(), BodeState::Done) << a.Message();
    ASSERT_TRUE(a.HasCalibration());
    // On the built-in card the reported latency is the whole of it: nothing remains.
    EXPECT_EQ(a.Sweep().CalibrationResidual(), std::optional<int64_t>(0));

    BuiltInCard::Instance().SetTestCircuit(true);
    Sweep(s, kTestDeviceName);
    const auto removed = a.Sweep().Removed();
    EXPECT_EQ(removed.source, BodeSweep::DelaySource::Calibrated);
    EXPECT_EQ(removed.frames, BuiltInCard::kLatencyFrames);
    const auto& points = a.Points();
    ASSERT_EQ(points.size(), 31u);
    ExpectResponse(points, ExactCircuit);
}

}  // namespace
