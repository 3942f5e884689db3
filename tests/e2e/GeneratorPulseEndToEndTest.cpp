// The generator through the sound server, end to end: a private PulseAudio server with a null
// sink; the generator plays into it and an independent recorder (parec) takes its monitor, whose
// frequency and level must be what was set. The server killed under it, the generator stops with
// a message and its window still answers. The server and the recorder die with the test process.

#include <gtest/gtest.h>

#include "core/ScopeState.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/instruments/generator/GeneratorHost.h"
#include "app/instruments/generator/GeneratorWindow.h"
#include "support/FakeMessageBox.h"
#include "support/PrivatePulse.h"
#include "support/SignalProbe.h"

namespace {

class GeneratorPulseEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = pulse.Missing({"parec"});
        ASSERT_TRUE(missing.empty()) << missing << " is needed (scripts/install-deps.sh)";
        ASSERT_TRUE(dir.isValid());
        std::string why;
        ASSERT_TRUE(pulse.Start(sinks, why)) << why;
        host = std::make_unique<GeneratorHost>(conf, messages);
        host->setPollMilliseconds(50);
    }
    void TearDown() override {
        delete window.data();
        host.reset();
        pulse.Stop();
    }

    // Records the sink's monitor for `seconds` with parec, as 16-bit stereo; `meanwhile` runs
    // once after the first quarter of it.
    std::vector<double> Record(double seconds, const QString& sink = "qm_gen",
                               const std::function<void()>& meanwhile = {}) {
        auto rec = ChildProcess(pulse.env());
        rec->start("parec", {"--device=" + sink + ".monitor", "--raw", "--format=s16le",
                             "--rate=44100", "--channels=2", "--latency-msec=20"});
        EXPECT_TRUE(rec->waitForStarted(5000));
        QByteArray data;
        QElapsedTimer clock;
        clock.start();
        const qsizetype wanted = static_cast<qsizetype>(seconds * 44100) * 4;
        bool done = !meanwhile;
        while (data.size() < wanted && clock.elapsed() < 15000) {
            QTest::qWait(20);
            data += rec->readAllStandardOutput();
            if (!done && data.size() > wanted / 4) {
                done = true;
                meanwhile();
            }
        }
        rec->kill();
        rec->waitForFinished(5000);
        std::vector<double> v(std::min(data.size(), wanted) / 2);
        const auto* s = reinterpret_cast<const int16_t*>(data.constData());
        for (size_t i = 0; i < v.size(); ++i) v[i] = s[i] / 32768.0;
        return v;
    }

    QStringList sinks{"qm_gen=Generator sink"};
    QTemporaryDir dir;
    PrivatePulse pulse{dir.path() + "/server"};
    FakeMessageBox messages;
    ConfStore conf;
    std::unique_ptr<ScopeState> state = MakeScopeState();
    std::unique_ptr<GeneratorHost> host;
    QPointer<GeneratorWindow> window;
};

TEST_F(GeneratorPulseEndToEnd, PlaysWhatIsSetIntoASinkAndStopsWithAMessageWhenTheServerDies) {
    const std::vector<std::string> outputs = host->ListOutputs();
    ASSERT_EQ(outputs, (std::vector<std::string>{
                           "Default output (Generator sink)", "Generator sink", "QM-7104 loopback",
                           "QM-7104 RC test network", "QM-7104 test device"}));
    ChannelSettings left;
    left.frequency = 1000.0;
    left.level = -10.0;
    ChannelSettings right = left;
    right.frequency = 440.0;
    right.level = -20.0;
    ASSERT_FALSE(host->SetChannel(0, left));
    ASSERT_FALSE(host->SetChannel(1, right));
    ASSERT_FALSE(host->SetDevice("Generator sink"));
    window = new GeneratorWindow(*host, *state);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->findChild<QPushButton*>("play"), Qt::LeftButton);
    ASSERT_TRUE(host->Playing()) << window->findChild<QLabel*>("status")->text().toStdString();

    // Half a second of what the sink plays, past the fade-in. A machine too busy for the sound
    // server leaves gaps of silence (counted as underruns): it is taken between them.
    const std::vector<double> x = Record(4.0);
    ASSERT_GE(x.size(), 2u * 88200u) << "parec recorded too little";
    const size_t frames = x.size() / 2;
    size_t start = 0;
    // The last half second with no gap in it.
    auto gapFree = [&](size_t from) {
        for (size_t i = from, quiet = 0; i < from + 22050; ++i) {
            quiet = (std::fabs(x[2 * i]) < 2e-4 && std::fabs(x[2 * i + 1]) < 2e-4) ? quiet + 1 : 0;
            if (quiet > 8) return false;
        }
        return true;
    };
    bool found = false;
    for (start = frames - 22050; start > 4410; start -= 1102)
        if (gapFree(start)) {
            found = true;
            break;
        }
    ASSERT_TRUE(found) << "no half second without a gap; underruns " << host->Underruns();
    const std::vector<double> second(x.begin() + 2 * start, x.begin() + 2 * (start + 22050));
    for (auto [channel, hz, db] : {std::tuple{0, 1000.0, -10.0}, std::tuple{1, 440.0, -20.0}}) {
        const double f = probe::MeasureFrequency(second, 2, channel, 8820, hz, 44100.0);
        EXPECT_NEAR(f, hz, 0.01) << "channel " << channel;
        const probe::Tone t = probe::FitTone(second, 2, channel, 0, 22050, hz, 44100.0);
        EXPECT_NEAR(probe::Db(t.amplitude), db, 0.05) << "channel " << channel;
    }
    EXPECT_TRUE(messages.shown.empty());

    // The server dies as if it had crashed.
    pulse.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->Playing(); }, 10000))
        << "the generator did not notice the server going";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Generator sink"), std::string::npos);
    // The window answers: it shows the stop, and Play now says the device does not open.
    EXPECT_FALSE(window->findChild<QLabel*>("lamp")->property("lit").toBool());
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window->findChild<QPushButton*>("play"), Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(host->Playing());
    EXPECT_TRUE(window->findChild<QLabel*>("status")->text().contains("does not open"));
}

// The generator's sink unloaded under it: the server may not move the tone to the other sink
// (the fallback it would choose); the generator stops with its message instead.
class GeneratorPulseTwoSinks : public GeneratorPulseEndToEnd {
  public:
    GeneratorPulseTwoSinks() { sinks = {"qm_other=Other sink", "qm_gen=Generator sink"}; }
};

TEST_F(GeneratorPulseTwoSinks, AGoneSinkStopsItWithinTwoSecondsAndNothingPlaysElsewhere) {
    ChannelSettings c;
    c.level = -10.0;
    ASSERT_FALSE(host->SetChannel(0, c));
    ASSERT_FALSE(host->SetChannel(1, c));
    ASSERT_FALSE(host->SetDevice("Generator sink"));
    ASSERT_FALSE(host->SetOutput(true));
    const QString module = pulse.ModuleOfSink("qm_gen");
    QString sink;
    for (const QString& line : pulse.Pactl({"list", "short", "sinks"}).value_or("").split('\n'))
        if (line.section('\t', 1, 1) == "qm_gen") sink = line.section('\t', 0, 0);
    ASSERT_FALSE(module.isEmpty());
    // It plays on the generator's sink, not the default one.
    const QString inputs = pulse.Pactl({"list", "short", "sink-inputs"}).value_or("");
    ASSERT_EQ(inputs.section('\t', 1, 1), sink) << inputs.toStdString();
    QElapsedTimer clock;
    qint64 stoppedAfter = -1;
    // The other sink recorded from before the unload to well after it.
    const std::vector<double> other = Record(3.0, "qm_other", [&] {
        ASSERT_TRUE(pulse.Pactl({"unload-module", module}).has_value());
        clock.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host->Playing(); }, 5000));
        stoppedAfter = clock.elapsed();
    });
    EXPECT_GE(stoppedAfter, 0);
    EXPECT_LT(stoppedAfter, 2000);
    ASSERT_GE(other.size(), 2u * 44100u);
    double peak = 0.0;
    for (double v : other) peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(peak, 0.0) << "the tone went on into the other sink";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("has gone away"), std::string::npos);
}

}  // namespace
