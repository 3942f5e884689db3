// The network analyzer's window over a sound card simulated in the test: what the sweep plays
// into its output ring comes back on the continuous stream after a latency, the right channel
// through a circuit, as the clock of a timer moves it.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include "analysis/BodeFile.h"
#include "app/instruments/bode/BodeWindow.h"
#include "support/FakeFileDialog.h"
#include "support/FakeMessageBox.h"
#include "support/TempFolder.h"

namespace {

class SimulatedCard : public SoundOutput {
  public:
    std::function<double(double)> right = [](double x) { return x; };
    std::vector<int16_t> stream;  // interleaved stereo
    bool capturing = false;
    int starts = 0, stops = 0;

    SimulatedCard() {
        clock_.setInterval(10);
        QObject::connect(&clock_, &QTimer::timeout, [this] { Tick(441); });
        clock_.start();
    }
    std::vector<std::string> ListOutputs() override { return {"Simulated card"}; }
    bool Play(const std::string& device, OutputRing& ring) override {
        device_ = device;
        ring_ = &ring;
        return true;
    }
    void Stop() override { ring_ = nullptr; }
    uint64_t Underruns() const override { return 0; }
    bool Lost() const override { return false; }

    BodeStreamInput::Stream Stream() {
        return {[this] { return static_cast<uint64_t>(stream.size() / 2); },
                [this](uint64_t from, size_t frames, int16_t* dest) {
                    if ((from + frames) * 2 > stream.size()) return false;
                    std::copy_n(stream.begin() + 2 * from, 2 * frames, dest);
                    return true;
                },
                {}};  // no stamp: the probe times the sweep
    }
    // Two inputs to choose from; the capture remembers which one it opens.
    std::string chosen = "line";
    std::vector<std::string> startedOn;
    BodeStreamInput::Capture Capture() {
        return {.running = [this] { return capturing; },
                .start = [this] { capturing = true, ++starts, startedOn.push_back(chosen); },
                .stop = [this] { capturing = false, ++stops; },
                .list =
                    [] {
                        return InputListing{{"Line in", "Mic"}, {"line", "mic"}};
                    },
                .currentKey = [this](const InputListing&) { return chosen; },
                .save =
                    [this] {
                        return BodeStreamInput::Choice{0, chosen};
                    },
                .restore = [this](const BodeStreamInput::Choice& c) { chosen = c.remembered; },
                .choose = [this](const InputListing& l, size_t i) { chosen = l.keys[i]; }};
    }

  private:
    void Tick(size_t frames) {
        float f[2];
        for (size_t i = 0; i < frames; ++i) {
            double v = 0.0;
            if (ring_ && ring_->read(f, 1) == 1) v = f[0];
            line_.push_back(v);
            const double x = line_.size() > 3000 ? line_.front() : 0.0;
            if (line_.size() > 3000) line_.erase(line_.begin());
            const double y = right(x);
            if (capturing) {
                stream.push_back(static_cast<int16_t>(std::lround(x * 32767.0)));
                stream.push_back(static_cast<int16_t>(std::lround(y * 32767.0)));
            }
        }
    }
    QTimer clock_;
    OutputRing* ring_ = nullptr;
    std::string device_;
    std::vector<double> line_;
};

struct BodeWindowTest : ::testing::Test {
    std::map<std::string, std::string> conf;
    SimulatedCard* card = new SimulatedCard;
    std::unique_ptr<BodeBench> bench;
    FakeFileDialog dialog;
    FakeMessageBox messages;
    BodeWindowTest() {
        bench = std::make_unique<BodeBench>(
            std::unique_ptr<SoundOutput>(card), card->Stream(), card->Capture(),
            BodeConf{[this](const std::string& k) -> std::optional<std::string> {
                         if (!conf.count(k)) return std::nullopt;
                         return conf[k];
                     },
                     [this](const std::string& k, const std::string& v) { conf[k] = v; }});
    }
    template <typename T>
    static T* Find(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void Type(QWidget& w, const char* name, const QString& text) {
        auto* e = Find<QLineEdit>(w, name);
        e->setText(text);
        emit e->editingFinished();
    }
};

TEST_F(BodeWindowTest, RunsASweepGrowingThePlotAndHandsTheCaptureBack) {
    // A network that halves the right channel: -6.02 dB, 0°.
    card->right = [](double x) { return 0.5 * x; };
    BodeWindow w(*bench, dialog, messages);
    w.show();
    Type(w, "bodeStart", "100");
    Type(w, "bodeStop", "10000");
    Type(w, "bodePoints", "3");
    EXPECT_EQ(conf["bode.points"], "3");  // settings go to the second settings file at once
    QTest::mouseClick(Find<QPushButton>(w, "bodeRun"), Qt::LeftButton);
    EXPECT_TRUE(bench->host().analyzer().Running());
    EXPECT_FALSE(Find<QPushButton>(w, "bodeRun")->isEnabled());
    EXPECT_TRUE(card->capturing);  // the analyzer started the capture itself
    int grew = 0;
    size_t last = 0;
    for (int i = 0; i < 1000 && bench->host().analyzer().Running(); ++i) {
        QTest::qWait(10);
        const size_t n = bench->host().analyzer().Points().size();
        if (n != last) ++grew, last = n;
    }
    ASSERT_EQ(bench->host().analyzer().State(), BodeState::Done)
        << Find<QLabel>(w, "bodeStatus")->text().toStdString();
    EXPECT_GT(grew, 2);  // point by point, not all at the end
    EXPECT_EQ(Find<QProgressBar>(w, "bodeProgress")->value(), 7);
    EXPECT_FALSE(card->capturing);  // stopped again, as it was
    for (const auto& p : bench->host().analyzer().Points()) {
        EXPECT_NEAR(p.gainDb, -6.0206, 0.01) << p.hz;
        EXPECT_NEAR(p.phaseDeg, 0.0, 0.1) << p.hz;
    }

    TempFolder dir;
    ASSERT_TRUE(w.ExportCsv(dir.file("sweep.csv")));
    const std::string csv = TempFolder::ReadAll(dir.file("sweep.csv"));
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "frequency_hz,gain_db,phase_deg");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 8);
    ASSERT_TRUE(w.ExportPng(dir.file("sweep.png")));
    EXPECT_EQ(TempFolder::ReadAll(dir.file("sweep.png")).substr(1, 3), "PNG");
    ASSERT_TRUE(w.SaveSweep(dir.file("sweep.qmbode")));
    const auto saved = bench->host().analyzer().Points();
    ASSERT_TRUE(w.LoadSweep(dir.file("sweep.csv")));
    EXPECT_EQ(bench->host().analyzer().Points().size(), saved.size());
    EXPECT_FALSE(w.LoadSweep(dir.file("sweep.png")));
    EXPECT_FALSE(Find<QLabel>(w, "bodeStatus")->text().isEmpty());
    ASSERT_TRUE(w.LoadSweep(dir.file("sweep.qmbode")));
    EXPECT_EQ(bench->host().analyzer().Points()[3].gainDb, saved[3].gainDb);
}

TEST_F(BodeWindowTest, MarkersAndCursorReadTheSweep) {
    BodeWindow w(*bench, dialog, messages);
    // A first-order low-pass with its corner at 1 kHz, as points.
    std::vector<BodePoint> pts;
    for (double f : BodeFrequencies(20, 20000, 10)) {
        const std::complex<double> h = 1.0 / std::complex<double>(1.0, f / 1000.0);
        pts.push_back(
            {f, 20 * std::log10(std::abs(h)), std::arg(h) * 180 / std::numbers::pi, false});
    }
    bench->host().analyzer().ShowLoaded(pts);
    emit bench->host().changed();
    const QString markers = Find<QLabel>(w, "bodeMarkers")->text();
    // Relative to the sweep's maximum, the gain at 20 Hz.
    // (-0.0017 dB, which rounds to no sign), the corner at 1 kHz.
    EXPECT_TRUE(markers.contains("−3.01 dB re max 0.00 dB at 1.00") ||
                markers.contains("−3.01 dB re max 0.00 dB at 999."))
        << markers.toStdString();
    EXPECT_TRUE(markers.contains("−45.0° at 1.00") || markers.contains("−45.0° at 999."))
        << markers.toStdString();
    w.plot()->SetCursorHz(1000.0);
    EXPECT_TRUE(Find<QLabel>(w, "bodeCursor")->text().startsWith("1.00000 kHz   −3.0"))
        << Find<QLabel>(w, "bodeCursor")->text().toStdString();
}

TEST_F(BodeWindowTest, CancelStopsTheSweepAndRefusedSettingsSaySo) {
    BodeWindow w(*bench, dialog, messages);
    Type(w, "bodeStart", "30000");
    EXPECT_EQ(bench->host().analyzer().settings.startHz, 20.0);
    EXPECT_TRUE(Find<QLabel>(w, "bodeStatus")->text().contains("start"));
    EXPECT_EQ(Find<QLineEdit>(w, "bodeStart")->text(), "20");
    QTest::mouseClick(Find<QPushButton>(w, "bodeRun"), Qt::LeftButton);
    QTest::qWait(300);
    QTest::mouseClick(Find<QPushButton>(w, "bodeCancel"), Qt::LeftButton);
    EXPECT_EQ(bench->host().analyzer().State(), BodeState::Aborted);
    EXPECT_EQ(Find<QLabel>(w, "bodeStatus")->text(), "Cancelled");
    EXPECT_FALSE(card->capturing);
    EXPECT_TRUE(Find<QPushButton>(w, "bodeRun")->isEnabled());
}

TEST_F(BodeWindowTest, WritersRefuseAMissingFolderAndKeepTheEarlierFile) {
    BodeWindow w(*bench, dialog, messages);
    bench->host().analyzer().ShowLoaded({{100, -1, -5, false}, {1000, -3, -45, false}});
    TempFolder dir;
    using Writer = bool (BodeWindow::*)(const std::string&);
    for (Writer write : {&BodeWindow::ExportCsv, &BodeWindow::ExportPng, &BodeWindow::SaveSweep}) {
        // A folder the user named that is not there is an error; none is made.
        EXPECT_FALSE((w.*write)(dir.file("gone/sweep")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
        EXPECT_TRUE(Find<QLabel>(w, "bodeStatus")->text().startsWith("Cannot save"));
        // A folder in the file's place: the write fails and the folder stays as it was.
        std::filesystem::create_directory(dir.file("taken"));
        TempFolder::WriteAll(dir.file("taken/keep"), "kept");
        EXPECT_FALSE((w.*write)(dir.file("taken")));
        EXPECT_EQ(TempFolder::ReadAll(dir.file("taken/keep")), "kept");
        EXPECT_EQ(TempFolder::Names(dir.path()).size(), 1u);  // no temporary file left behind
    }
}

TEST_F(BodeWindowTest, SweepsOnTheChosenInputAndPutsTheCaptureBack) {
    BodeWindow w(*bench, dialog, messages);
    Type(w, "bodeStart", "1000");
    Type(w, "bodeStop", "2000");
    Type(w, "bodePoints", "1");
    auto* input = Find<QComboBox>(w, "bodeInput");
    ASSERT_EQ(input->count(), 3);  // the scope's own, then the capture's list
    input->setCurrentIndex(2);
    emit input->activated(2);
    EXPECT_EQ(conf["bode.input"], "mic");
    card->capturing = true;  // the scope runs on the line input

    QTest::mouseClick(Find<QPushButton>(w, "bodeRun"), Qt::LeftButton);
    EXPECT_EQ(card->chosen, "mic");
    EXPECT_TRUE(card->capturing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bench->host().analyzer().Running(); }, 10000));
    EXPECT_EQ(bench->host().analyzer().State(), BodeState::Done);
    // Back on the line input, running as it was: started on the mic, then on the line again.
    EXPECT_EQ(card->chosen, "line");
    EXPECT_TRUE(card->capturing);
    EXPECT_EQ(card->startedOn, (std::vector<std::string>{"mic", "line"}));

    // An input that has gone since: shown as such, the sweep does not start and the capture is
    // left alone.
    conf["bode.input"] = "usb";
    bench->ReadConf();
    BodeWindow again(*bench, dialog, messages);
    EXPECT_EQ(Find<QComboBox>(again, "bodeInput")->currentText(), "usb (not there now)");
    QTest::mouseClick(Find<QPushButton>(again, "bodeRun"), Qt::LeftButton);
    EXPECT_FALSE(bench->host().analyzer().Running());
    EXPECT_TRUE(Find<QLabel>(again, "bodeStatus")->text().contains("input is not there"));
    EXPECT_EQ(card->chosen, "line");
    EXPECT_TRUE(card->capturing);
    EXPECT_EQ(card->startedOn.size(), 2u);
}

}  // namespace
