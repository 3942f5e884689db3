// Capture through the sound server, end to end, on a private PulseAudio and on a private PipeWire
// (through its PulseAudio protocol server): two null sinks playing a 1 kHz and a 440 Hz tone.
// Each sink's monitor is listed by its description and, chosen and started, shows its own
// frequency in the read-out. A server killed mid-capture is caught by the stall guard, which says
// so; started again, the server is used by the next Start at once. A server that hangs makes
// Start say the device didn't open within seconds, and nothing else is opened in its place.
// The servers and the players die with the test process, however it ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program/CaptureHost.h"
#include "engine/InputChoice.h"
#include "panel/FrontPanel.h"
#include "support/FakeMessageBox.h"
#include "support/PrivatePulse.h"
#include "support/RecordingSurface.h"

namespace {

class NoWindow : public WindowHost {
  public:
    void Minimize() override {}
    void CloseWindow() override {}
};

void Kill(std::unique_ptr<QProcess>& p) {
    if (!p) return;
    p->kill();
    p->waitForFinished(5000);
    p.reset();
}

// The private sound server with a null sink per tone and a player feeding each one.
class TonePulse {
  public:
    TonePulse(QString dir, const SoundServer& kind) : server_(std::move(dir), kind) {}
    ~TonePulse() { Stop(); }

    PrivatePulse& server() { return server_; }

    // Starts the server and the players; false (with the reason in `why`) when it does not come up.
    bool Start(std::string& why) {
        if (!server_.Start({"qm_tone1k=Tone 1 kHz", "qm_tone440=Tone 440 Hz"}, why)) return false;
        for (auto [sink, hz] : {std::pair{"qm_tone1k", "1000"}, std::pair{"qm_tone440", "440"}}) {
            auto tone = ChildProcess(server_.env());
            auto play = ChildProcess(server_.env());
            tone->setStandardOutputProcess(play.get());
            tone->start("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer",
                                "-t", "raw", "-", "synth", "3600", "sine", hz, "vol", "0.5"});
            // A null sink nobody asks for low latency from renders in blocks of two seconds, and
            // a new listener waits for the block under way; a player asking for 20 ms keeps it
            // in short blocks, as a sound card's sink is.
            play->start("pacat", {"--raw", "--rate=44100", "--channels=2", "--format=s16le",
                                  "--latency-msec=20", "--device=" + QString(sink)});
            players_.push_back(std::move(tone));
            players_.push_back(std::move(play));
        }
        if (!server_.WaitFor({"list", "short", "sink-inputs"},
                             [](const QString& out) { return out.count('\n') >= 2; }))
            return why = "the tones do not play", false;
        // A sink takes up the players' short blocks only after the long one under way.
        QTest::qWait(3000);
        return true;
    }

    bool Signal(int signal) { return server_.Signal(signal); }

    const PrivatePulse& server() const { return server_; }

    // The server dies as if it had crashed; its players go with it.
    void Stop() {
        server_.Stop();
        for (auto& p : players_) Kill(p);
        players_.clear();
    }

  private:
    PrivatePulse server_;
    std::vector<std::unique_ptr<QProcess>> players_;
};

class CapturePulseEndToEnd : public ::testing::TestWithParam<const SoundServer*> {
  protected:
    void SetUp() override {
        const std::string missing = pulse.server().Missing({"pacat", "sox"});
        ASSERT_TRUE(missing.empty()) << missing << " is needed (scripts/install-deps.sh)";
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());  // fresh settings
        std::string why;
        ASSERT_TRUE(pulse.Start(why)) << why;
        panel.Startup();
        QObject::connect(&host, &CaptureHost::swept,
                         [this] { readings.push_back(std::atof(view.Text15.text.c_str())); });
    }
    void TearDown() override {
        pulse.Signal(SIGCONT);
        host.Stop();
        pulse.Stop();
    }

    // Chooses entry `id` of a fresh listing, as the chooser does.
    void Choose(int32_t id) { ChooseInput(*s, host.ListInputs(), id); }

    // Starts the chosen device, lets it capture `buffers` buffers and returns their read-outs.
    std::vector<double> Capture(int buffers) {
        readings.clear();
        panel.Click("Label1");  // Start
        EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
        EXPECT_EQ(s->running, 1);
        for (int i = 0; i < buffers && s->running == 1; ++i)
            if (!QTest::qWaitFor([&] { return int(readings.size()) > i; }, 10000)) break;
        return readings;
    }

    QTemporaryDir dir;
    TonePulse pulse{dir.path() + "/server", *GetParam()};

    std::unique_ptr<ScopeState> s = MakeScopeState();
    PanelView view;
    RecordingSurface picture1, picture3;
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
    NoWindow window;
    CaptureHost host{*s, view, screen, messages};
    FrontPanel panel{*s, view, screen, messages, window, host};
    std::vector<double> readings;
};

// The last readings of a steady tone lie near its frequency: the read-out takes the bin with the
// largest real part, which moves with the phase, and a buffer with a server's drop-out in it (a
// busy machine) reads a few bins further off. Which tone arrives is what counts here, and 1000
// and 440 Hz lie far outside each other's 3 %.
void ExpectTone(const std::vector<double>& readings, double hz, const char* what) {
    ASSERT_GE(readings.size(), 8u) << what << ": too few buffers";
    for (size_t i = readings.size() - 4; i < readings.size(); ++i)
        EXPECT_NEAR(readings[i], hz, 0.03 * hz) << what << ", buffer " << i;
}

TEST_P(CapturePulseEndToEnd, EachMonitorShowsItsOwnToneAndAServerRestartNeedsNoProgramRestart) {
    const InputListing listing = host.ListInputs();
    EXPECT_EQ(listing.names,
              (std::vector<std::string>{"Default input (Monitor of Tone 1 kHz)",
                                        "Monitor of Tone 1 kHz", "Monitor of Tone 440 Hz",
                                        "QM-7104 test signal", "QM-7104 loopback",
                                        "QM-7104 RC test network", "QM-7104 test device"}));
    EXPECT_EQ(listing.keys,
              (std::vector<std::string>{"default", "qm_tone1k.monitor", "qm_tone440.monitor",
                                        "test-signal", "qm7104:loopback", "qm7104:rc-test-network",
                                        "qm7104:test-device"}));

    Choose(2);
    ExpectTone(Capture(8), 440, "Monitor of Tone 440 Hz");
    panel.Click("Label4");  // Stop
    Choose(1);
    ExpectTone(Capture(8), 1000, "Monitor of Tone 1 kHz");

    // The server dies under the running capture.
    pulse.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->running == 0; }, 15000))
        << "the capture did not stop";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, CaptureLoop::kLostMessage);
    EXPECT_EQ(view.Text28, kLampOff);
    messages.shown.clear();

    // Back again: Start finds the same monitor, with no listing of the user's in between.
    std::string why;
    ASSERT_TRUE(pulse.Start(why)) << why;
    ExpectTone(Capture(8), 1000, "Monitor of Tone 1 kHz after the restart");
    panel.Click("Label4");
    EXPECT_EQ(s->running, 0);
}

// The capture's source unloaded under it: the server may not move the stream to another source
// (its fallback, the other monitor); the capture stops with its message instead.
TEST_P(CapturePulseEndToEnd, AGoneSourceStopsItWithinTwoSecondsAndNothingIsRecordedElsewhere) {
    Choose(2);
    ExpectTone(Capture(8), 440, "Monitor of Tone 440 Hz");
    const QString module = pulse.server().ModuleOfSink("qm_tone440");
    ASSERT_FALSE(module.isEmpty());
    readings.clear();
    QElapsedTimer clock;
    ASSERT_TRUE(pulse.server().Pactl({"unload-module", module}));
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->running == 0; }, 5000));
    EXPECT_LT(clock.elapsed(), 2000);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, CaptureLoop::kLostMessage);
    EXPECT_FALSE(host.Capturing());
    // Nothing from the other monitor: no buffer read its 1 kHz, and the continuous input the
    // analyzers read stays where it stopped.
    const uint64_t written = host.continuousInput().written();
    QTest::qWait(1000);
    EXPECT_EQ(host.continuousInput().written(), written);
    for (double hz : readings) EXPECT_GT(std::fabs(hz - 1000.0), 30.0) << hz;
}

TEST_P(CapturePulseEndToEnd, StartOnAHungServerSaysSoWithinSecondsAndOpensNothingElse) {
    Choose(2);
    ASSERT_TRUE(pulse.Signal(SIGSTOP));
    QElapsedTimer clock;
    clock.start();
    panel.Click("Label1");  // Start
    const qint64 took = clock.elapsed();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Wave input device didn't open!");
    EXPECT_LT(took, 5000);
    EXPECT_EQ(s->running, 0);
    EXPECT_FALSE(host.Capturing());
    EXPECT_EQ(s->conf.GetString("input", ""), "qm_tone440.monitor");
    messages.shown.clear();

    // Awake again, the same choice opens its own monitor.
    ASSERT_TRUE(pulse.Signal(SIGCONT));
    // The server's graph takes a moment to run smoothly again after its stop.
    ExpectTone(Capture(16), 440, "Monitor of Tone 440 Hz after the server woke");
    panel.Click("Label4");
}

INSTANTIATE_TEST_SUITE_P(Servers, CapturePulseEndToEnd,
                         ::testing::Values(&kPrivatePulseAudio, &kPrivatePipeWire),
                         [](const ::testing::TestParamInfo<const SoundServer*>& info) {
                             return std::string(info.param->name);
                         });

}  // namespace
