// The generator's window as a user works it: its settings come from and go to qm7104.conf, what
// is out of range is refused and shown, Play plays on the chosen device with the lamp lit, a
// device that goes away stops it with a message, and closing the window stops it. The remote
// control sets the same things, refused alike, and the window shows what it set.

#include <gtest/gtest.h>

#include "core/ScopeState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>

#include "app/instruments/generator/GeneratorHost.h"
#include "app/instruments/generator/GeneratorWindow.h"
#include "remote/ScpiSession.h"
#include "support/FakeMessageBox.h"
#include "support/FakeRemoteHost.h"
#include "support/FakeSoundOutput.h"

namespace {

class GeneratorWindowTest : public ::testing::Test {
  public:
    void SetUp() override {
        conf.SetString("generator.ch1.waveform", "SQUare");
        conf.SetString("generator.ch1.frequency", "440.5");
        conf.SetString("generator.device", "QM-7104 loopback");
        auto owned = std::make_unique<FakeSoundOutput>();
        output = owned.get();
        host = std::make_unique<GeneratorHost>(conf, messages, std::move(owned));
        host->setPollMilliseconds(10);
        window = new GeneratorWindow(*host, *state);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override { delete window.data(); }

    template <typename W>
    W* Find(const char* name) {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Type(const char* spin, const QString& text) {
        auto* box = Find<QDoubleSpinBox>(spin);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // One line as a remote client sends it: its answer, then every error it left, as
    // :SYSTem:ERRor? gives them.
    std::string Remote(const std::string& line) {
        remote.generator = host.get();
        ScpiSession session(remote);
        session.Receive(line + "\n");
        session.Run();
        std::string out = session.TakeOutput();
        for (std::string e = session.NextError(); e != "0,\"No error\""; e = session.NextError())
            out += "[" + e.substr(0, e.find(',')) + "]";
        return out;
    }

    ConfStore conf;
    std::unique_ptr<ScopeState> state = MakeScopeState();
    FakeMessageBox messages;
    FakeRemoteHost remote;
    FakeSoundOutput* output = nullptr;
    std::unique_ptr<GeneratorHost> host;
    QPointer<GeneratorWindow> window;
};

}  // namespace

TEST_F(GeneratorWindowTest, ShowsTheKeptSettingsAndKeepsWhatIsTypedOrRefusesIt) {
    EXPECT_EQ(Find<QComboBox>("waveform1")->currentText(), "Square");
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("frequency1")->value(), 440.5);
    EXPECT_EQ(Find<QComboBox>("device")->currentText(), "QM-7104 loopback");
    EXPECT_FALSE(Find<QDoubleSpinBox>("duty1")->isEnabled());  // a square has no duty cycle

    Type("frequency1", "1234.567");
    EXPECT_DOUBLE_EQ(host->channel(0).frequency, 1234.567);
    EXPECT_EQ(conf.Get("generator.ch1.frequency"), "1234.567");

    // Half scale and an offset of a half fit; a level above that with the offset does not.
    Type("level2", "-6.03");
    Type("offset2", "0.5");
    EXPECT_DOUBLE_EQ(host->channel(1).offset, 0.5);
    Type("level2", "-3");
    EXPECT_DOUBLE_EQ(host->channel(1).level, -6.03);
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("level2")->value(), -6.03);
    EXPECT_TRUE(Find<QLabel>("status")->text().contains("full scale"));
    // The box itself stops at 0 dBFS.
    EXPECT_EQ(Find<QDoubleSpinBox>("level1")->maximum(), 0.0);
}

// A number typed beyond a box's range is told with the range, and the value in force stays: the
// box neither takes the digits it can, nor the nearest end, nor reverts without a word.
TEST_F(GeneratorWindowTest, AValueTypedOutOfRangeIsToldAndChangesNothing) {
    auto* status = Find<QLabel>("status");
    const struct {
        const char* box;
        const char* typed;
        const char* range;
    } cases[] = {
        {"frequency1", "30000", "22000"},
        {"level1", "5", "-140"},
        {"phase2", "-1000", "360"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const double before = Find<QDoubleSpinBox>(c.box)->value();
        status->clear();
        Type(c.box, c.typed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 1000));
        EXPECT_TRUE(status->text().contains(c.typed) && status->text().contains(c.range))
            << status->text().toStdString();
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(c.box)->value(), before);
    }
    EXPECT_DOUBLE_EQ(host->channel(0).frequency, 440.5);
    EXPECT_EQ(conf.Get("generator.ch1.frequency"), "440.5");
    // A value that fits is taken, and the message goes.
    Type("frequency1", "880");
    EXPECT_DOUBLE_EQ(host->channel(0).frequency, 880.0);
    QTest::qWait(20);
    EXPECT_EQ(status->text(), "");
}

TEST_F(GeneratorWindowTest, PlaysOnTheChosenDeviceAndStopsWithAMessageWhenItGoesAway) {
    EXPECT_FALSE(host->Playing());  // never by itself
    EXPECT_FALSE(Find<QLabel>("lamp")->property("lit").toBool());
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    ASSERT_TRUE(host->Playing());
    EXPECT_EQ(output->played.back(), "QM-7104 loopback");
    EXPECT_TRUE(Find<QLabel>("lamp")->property("lit").toBool());
    // The device's reads are rendered on demand.
    ASSERT_NE(output->ring, nullptr);
    std::vector<float> frames(2 * 1102);
    EXPECT_EQ(output->ring->read(frames.data(), 1102), 1102u);

    output->underruns = 3;
    QTRY_COMPARE(Find<QLabel>("underruns")->text(), QString("Underruns: 3"));

    // Choosing another device while playing moves the sound there.
    auto* device = Find<QComboBox>("device");
    device->setCurrentIndex(1);
    emit device->activated(1);
    EXPECT_EQ(output->played.back(), "Speakers");
    EXPECT_EQ(conf.Get("generator.device"), "Speakers");

    output->lost = true;
    QTRY_VERIFY(!host->Playing());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Speakers"), std::string::npos);
    EXPECT_FALSE(output->playing);
    EXPECT_FALSE(Find<QPushButton>("play")->isChecked());
    EXPECT_FALSE(Find<QLabel>("lamp")->property("lit").toBool());

    // A device that does not open leaves it silent and says so.
    output->opens = false;
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    EXPECT_FALSE(host->Playing());
    EXPECT_TRUE(Find<QLabel>("status")->text().contains("does not open"));
}

TEST_F(GeneratorWindowTest, ClosingTheWindowStopsTheOutput) {
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    ASSERT_TRUE(output->playing);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(output->playing);
    EXPECT_FALSE(host->Playing());
}

TEST_F(GeneratorWindowTest, LendingTheOutputStopsItAndGivingItBackPlaysAgainOnlyIfItPlayed) {
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    ASSERT_TRUE(host->Playing());
    SoundOutput& lent = host->LendOutput();
    EXPECT_EQ(&lent, output);
    EXPECT_FALSE(host->Playing());
    EXPECT_FALSE(output->playing);
    EXPECT_FALSE(Find<QPushButton>("play")->isEnabled());
    EXPECT_FALSE(Find<QLabel>("lamp")->property("lit").toBool());
    // Refused while lent; settings still change and are what it plays when it comes back.
    EXPECT_TRUE(host->SetOutput(true).has_value());
    Type("frequency1", "2000");
    EXPECT_DOUBLE_EQ(host->channel(0).frequency, 2000.0);

    EXPECT_FALSE(host->GiveBackOutput().has_value());
    EXPECT_TRUE(host->Playing());
    EXPECT_TRUE(output->playing);
    EXPECT_EQ(output->played.back(), "QM-7104 loopback");
    EXPECT_TRUE(Find<QPushButton>("play")->isEnabled());
    EXPECT_TRUE(Find<QLabel>("lamp")->property("lit").toBool());

    // Switched off while lent: it stays off when the output comes back.
    host->LendOutput();
    host->SetOutput(false);
    host->GiveBackOutput();
    EXPECT_FALSE(host->Playing());
    EXPECT_FALSE(output->playing);

    // Lent while silent: nothing plays afterwards; a failed return says why.
    host->LendOutput();
    host->GiveBackOutput();
    EXPECT_FALSE(host->Playing());
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    host->LendOutput();
    output->opens = false;
    EXPECT_TRUE(host->GiveBackOutput().has_value());
    EXPECT_FALSE(host->Playing());
}

TEST_F(GeneratorWindowTest, RemoteSettingsAreCheckedLikeTheWindowsAndShownInIt) {
    struct Case {
        std::string line;
        std::string answer;  // the reply, then the error numbers in brackets
    } cases[] = {
        {":SOUR2:FREQ 440.0004;FREQ?", "440\n"},  // to the nearest mHz
        {":SOURce1:FUNCtion PULSe;DCYCle 25;:SOUR1:FUNC?;DCYC?", "PULS;25\n"},
        {":SOUR1:FUNC ramp;FUNC?", "RAMP\n"},
        {":SOUR2:PHAS -90;PHAS?", "-90\n"},
        {":SOUR1:SWE:STAR 50;STOP 5000;TIME 2.5;:SOUR1:SWE:STAR?;STOP?;TIME?", "50;5000;2.5\n"},
        // Out of range: -222 and nothing changed.
        {":SOUR2:FREQ 22000.5;FREQ?", "440\n[-222]"},
        {":SOUR2:LEV 0.5;LEV?", "-20\n[-222]"},
        {":SOUR1:DCYC 100;DCYC?", "25\n[-222]"},
        {":SOUR1:SWE:TIME 0;TIME?", "2.5\n[-222]"},
        // A level and offset that fit alone but not together.
        {":SOUR2:LEV -6.0206;OFFS 0.5;LEV -3;:SOUR2:LEV?;OFFS?", "-6.0206;0.5\n[-222]"},
        // Noise peaks higher than a sine of its level: it does not fit at that level.
        {":SOUR2:FUNC NOIS;FUNC?", "SIN\n[-222]"},
        {":SOUR1:FUNC SQUAR", "[-224]"},
        {":SOUR3:FREQ 100", "[-114]"},
        {":SOUR1:FREQ \"100\"", "[-104]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remote(c.line), c.answer) << c.line;

    // What the remote set is what the window shows and what the settings file keeps.
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("frequency2")->value(), 440.0);
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("offset2")->value(), 0.5);
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("phase2")->value(), -90.0);
    EXPECT_EQ(Find<QComboBox>("waveform1")->currentText(), "Sawtooth");
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("sweepTime1")->value(), 2.5);
    EXPECT_EQ(conf.Get("generator.ch2.offset"), "0.5");
}

TEST_F(GeneratorWindowTest, RemoteChoosesTheOutputAndSwitchesItWithTheWindowFollowing) {
    EXPECT_EQ(Remote(":OUTP:CAT?"),
              "\"Default output (Speakers)\",\"Speakers\",\"QM-7104 loopback\","
              "\"QM-7104 RC test network\"\n");
    EXPECT_EQ(Remote(":OUTP:DEV \"Nowhere\";DEV?"), "\"QM-7104 loopback\"\n[-224]");
    EXPECT_EQ(Remote(":OUTP:DEV \"Speakers\";:OUTP ON;:OUTP?"), "1\n");
    EXPECT_EQ(output->played.back(), "Speakers");
    EXPECT_EQ(Find<QComboBox>("device")->currentText(), "Speakers");
    EXPECT_TRUE(Find<QPushButton>("play")->isChecked());
    EXPECT_TRUE(Find<QLabel>("lamp")->property("lit").toBool());

    EXPECT_EQ(Remote(":OUTPut:STATe 0;:OUTP:STAT?"), "0\n");
    EXPECT_FALSE(output->playing);
    EXPECT_FALSE(Find<QLabel>("lamp")->property("lit").toBool());

    // A device that does not open, and one that goes away while playing.
    output->opens = false;
    EXPECT_EQ(Remote(":OUTP ON;:OUTP?"), "0\n[-240]");
    output->opens = true;
    EXPECT_EQ(Remote(":OUTP 1"), "");
    output->lost = true;
    QTRY_COMPARE(Remote(":OUTP?"), std::string("0\n"));
    EXPECT_FALSE(Find<QPushButton>("play")->isChecked());
    EXPECT_EQ(messages.shown.size(), 1u);

    // The system's default, when none was chosen, is named as the list names it.
    conf.SetString("generator.device", "");
    host->LoadConfig();
    EXPECT_EQ(Remote(":OUTP:DEV?"), "\"Default output (Speakers)\"\n");
}
