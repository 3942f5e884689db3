// Every failure the window shows reaches the remote client as an error, and no change made in a
// window leaves a client an answer measured before it, on the real program with the built-in
// card and no sound server: a network sweep that is refused or aborted, the state and data a
// script reads after it, and the figures after a change in the generator's or an analyzer's
// window.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "app/instruments/InstrumentWindow.h"
#include "app/instruments/bode/BodeBench.h"
#include "app/program/InstrumentMenu.h"
#include "app/program/Program.h"
#include "app/remote/RemoteControl.h"
#include "app/remote/RemoteServer.h"
#include "platform/audio/SystemSoundInput.h"
#include "support/FakeAudioSystem.h"
#include "support/PulseServerOverride.h"
#include "support/ScpiClient.h"

namespace {

class RemoteFailuresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        noServer = std::make_unique<PulseServerOverride>(
            ("unix:" + config.path() + "/no-server").toUtf8());
        face = std::make_unique<Program>(
            std::make_unique<SystemSoundInput>(std::make_unique<FakeAudioSystem>()));
        face->Start();
        ASSERT_TRUE(face->StartRemote("127.0.0.1", 0));
        ASSERT_TRUE(client.Connect(face->remote().server().port(), 3000));
    }
    void TearDown() override {
        face.reset();
        noServer.reset();
    }

    QByteArray Query(const QByteArray& line, int ms = 5000) { return client.Query(line, ms); }
    // Output and input of the network analyzer, by their names in the lists.
    void Devices(const std::string& output, const std::string& input) {
        BodeBench& bench = face->bode();
        bench.output().device = output;
        const InputListing l = bench.input().ListInputs();
        for (size_t i = 0; i < l.names.size(); ++i)
            if (l.names[i] == input) bench.input().device = l.keys[i];
    }

    QTemporaryDir config;
    std::unique_ptr<PulseServerOverride> noServer;  // no sound server: the built-in card only
    std::unique_ptr<Program> face;
    ScpiClient client;
};

TEST_F(RemoteFailuresTest, ARefusedSweepLeavesNoOlderDataAndSaysWhy) {
    Devices("QM-7104 RC test network", "QM-7104 RC test network");
    EXPECT_EQ(Query(":BODE:STAR 500;STOP 2000;POIN 3;:BODE:RUN;*OPC?;:BODE:STAT?", 30000),
              "1;DONE");
    EXPECT_FALSE(face->bode().host().analyzer().Points().empty());

    Devices("No such card", "QM-7104 RC test network");
    std::string refusal;
    EXPECT_FALSE(face->bode().host().Run(refusal));  // what the window would show
    ASSERT_FALSE(refusal.empty());
    // The reason in an SCPI string: its quotes doubled.
    const QByteArray quoted = QByteArray(refusal.c_str()).replace("\"", "\"\"");
    EXPECT_EQ(Query(":BODE:RUN;:SYST:ERR?;:BODE:STAT?;:BODE:DATA?"),
              "-240,\"Hardware error; " + quoted + "\";ABORTED;#10");
}

TEST_F(RemoteFailuresTest, ASweepAbortedOnItsOwnIsAnErrorInTheQueue) {
    // The probe goes out on the loopback while the input listens to the test signal: nothing
    // comes back.
    Devices("QM-7104 loopback", "QM-7104 test signal");
    EXPECT_EQ(Query(":BODE:POIN 3;:BODE:RUN;*OPC?;:BODE:STAT?", 60000), "1;ABORTED");
    const std::string reason = face->bode().host().analyzer().Message();
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(Query(":SYST:ERR?;:BODE:DATA?"),
              QByteArray("-240,\"Hardware error; ") + reason.c_str() + "\";#10");
    EXPECT_EQ(Query(":SYST:ERR?"), "0,\"No error\"");
}

// A sweep measured with other settings is no result of the settings in force: once they change,
// by a client or in the window, the state is IDLE and the data empty until the next sweep.
TEST_F(RemoteFailuresTest, NewSettingsLeaveNoSweepMeasuredWithOlderOnes) {
    Devices("QM-7104 RC test network", "QM-7104 RC test network");
    const QByteArray sweep = ":BODE:RUN;*OPC?;:BODE:STAT?";
    EXPECT_EQ(Query(":BODE:STAR 500;STOP 2000;POIN 3;" + sweep, 30000), "1;DONE");
    // The same value again changes nothing; a new one does, for the queries after it only.
    EXPECT_EQ(Query(":BODE:STAR 500;:BODE:STAT?"), "DONE");
    EXPECT_EQ(Query(":BODE:STAT?;:BODE:STAR 600;:BODE:STAT?;:BODE:DATA?"), "DONE;IDLE;#10");

    EXPECT_EQ(Query(sweep, 30000), "1;DONE");
    EXPECT_EQ(Query(":BODE:MODE GEN;:BODE:STAT?;:BODE:DATA?"), "IDLE;#10");
    EXPECT_EQ(Query(":BODE:MODE REF;" + sweep, 30000), "1;DONE");
    ASSERT_EQ(Query(":DISP:WIND:OPEN BODE;:SYST:ERR?"), "0,\"No error\"");
    QWidget* window = face->instruments().window("BODE");
    ASSERT_NE(window, nullptr);
    auto* stop = window->findChild<QLineEdit*>("bodeStop");
    ASSERT_NE(stop, nullptr);
    stop->selectAll();
    QTest::keyClicks(stop, "3000");
    QTest::keyClick(stop, Qt::Key_Return);
    EXPECT_EQ(Query(":BODE:STOP?;:BODE:STAT?;:BODE:DATA?"), "3000;IDLE;#10");
}

// A change made in an instrument's window counts as the same command would: asked at once, a
// figure is "not measured" (or already the new one), never one of input from before it, and
// *OPC? waits for the new one.
TEST_F(RemoteFailuresTest, AChangeInAWindowLeavesNoFigureOfOlderInput) {
    ASSERT_EQ(Query(":SOUR1:FUNC SIN;FREQ 1000;LEV -6;:OUTP:DEV \"QM-7104 loopback\";:OUTP ON;"
                    ":INP:DEV \"QM-7104 loopback\";:RUN;*OPC?;:SYST:ERR?"),
              "1;0,\"No error\"");
    const double before = 2 * std::pow(10.0, -6 / 20.0);  // peak to peak, of full scale
    const double after = 2 * std::pow(10.0, -20 / 20.0);
    EXPECT_NEAR(Query(":MEAS:VPP? CHAN1").toDouble(), before, 0.01);
    // Read once, the spectrum is one *OPC? waits for.
    EXPECT_NEAR(Query(":SPEC:SIZE?;*OPC?;:SPEC:PEAK:FREQ? CHAN1").split(';').value(2).toDouble(),
                1000, 1);

    ASSERT_EQ(Query(":DISP:WIND:OPEN GEN;:DISP:WIND:OPEN SPEC;:SYST:ERR?"), "0,\"No error\"");
    QWidget* generator = face->instruments().window("GENerator");
    QWidget* spectrum = face->instruments().window("SPECtrum");
    ASSERT_TRUE(generator && spectrum);
    auto* level = generator->findChild<QDoubleSpinBox*>("level1");
    auto* size = spectrum->findChild<QComboBox*>("size");
    ASSERT_TRUE(level && size);

    level->setValue(-20);  // as its arrows or a value typed in do
    const double now = Query(":MEAS:VPP? CHAN1").toDouble();
    EXPECT_TRUE(now > 1e37 || std::fabs(now - after) < 0.01) << now;
    EXPECT_NEAR(Query("*OPC?;:MEAS:VPP? CHAN1").split(';').value(1).toDouble(), after, 0.01);

    // The largest size takes 1.5 s of input: no spectrum of it can be new so soon.
    size->setCurrentIndex(size->count() - 1);
    EXPECT_EQ(Query(":SPEC:SIZE?;:SPEC:PEAK:FREQ? CHAN1"),
              size->currentText().toUtf8() + ";9.91E37");
    EXPECT_NEAR(Query("*OPC?;:SPEC:PEAK:FREQ? CHAN1").split(';').value(1).toDouble(), 1000, 1);
    EXPECT_EQ(Query(":SYST:ERR?"), "0,\"No error\"");
}

// A change while the capture is stopped is in force once its way to the input is over, and *OPC?
// answers then, every time: a timer that woke the clients a millisecond early left them waiting
// for good.
TEST_F(RemoteFailuresTest, OpcAnswersEveryChangeWhileStopped) {
    ASSERT_EQ(Query(":OUTP:DEV \"QM-7104 loopback\";:OUTP ON;:STOP;*OPC?"), "1");
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Query(i % 2 ? ":SOUR1:FUNC SIN;*OPC?" : ":SOUR1:FUNC SQU;*OPC?"), "1") << i;
}

// The frequency of the first point of a :BODE:DATA? block ("#<n><length>hz,dB,deg\n...").
double FirstPointHz(const QByteArray& block) {
    if (block.size() < 2 || block[0] != '#') return NAN;
    return block.mid(2 + (block[1] - '0')).split(',').value(0).toDouble();
}

// A sweep runs with the settings it began with, and its points are served as the result of the
// settings shown: while it runs, the window's settings are closed (an edit left in a field as a
// client starts it is dropped) and a client's change is refused with -221.
TEST_F(RemoteFailuresTest, NoSettingChangesUnderARunningSweep) {
    ASSERT_EQ(Query(":BODE:OUTP:DEV \"QM-7104 RC test network\";"
                    ":BODE:INP:DEV \"QM-7104 RC test network\";:BODE:STAR 500;STOP 2000;POIN 3;"
                    ":DISP:WIND:OPEN BODE;:SYST:ERR?"),
              "0,\"No error\"");
    QWidget* window = face->instruments().window("BODE");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    auto* start = window->findChild<QLineEdit*>("bodeStart");
    ASSERT_NE(start, nullptr);
    start->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->hasFocus(); }, 2000));
    start->selectAll();
    QTest::keyClicks(start, "700");

    EXPECT_EQ(Query(":BODE:RUN;:BODE:STAT?;:BODE:STAR 600;:BODE:MODE GEN;:BODE:STAR?;:BODE:MODE?"),
              "RUN;500;REF");
    for (const char* name : {"bodeStart", "bodeStop", "bodePoints", "bodeLevel", "bodeAverages",
                             "bodeMode", "bodeOutput", "bodeInput", "bodeUseCal", "bodeRun"}) {
        QWidget* w = window->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isEnabled()) << name;
    }
    const QByteArray conflict = "-221,\"Settings conflict; the settings change between sweeps\"";
    EXPECT_EQ(Query("*OPC?;:BODE:STAT?;:BODE:STAR?;:SYST:ERR?;:SYST:ERR?;:SYST:ERR?", 30000),
              "1;DONE;500;" + conflict + ";" + conflict + ";0,\"No error\"");
    EXPECT_EQ(FirstPointHz(Query(":BODE:DATA?")), 500);
    EXPECT_EQ(start->text(), "500");
}

// Other devices are another measurement: choosing them, by a client or in the window, leaves the
// state IDLE and no data, as new settings do; the same device again keeps the sweep.
TEST_F(RemoteFailuresTest, OtherDevicesLeaveNoSweepMeasuredOnTheOldOnes) {
    const QByteArray rc = "\"QM-7104 RC test network\"";
    const QByteArray sweep = ":BODE:RUN;*OPC?;:BODE:STAT?";
    ASSERT_EQ(Query(":BODE:OUTP:DEV " + rc + ";:BODE:INP:DEV " + rc +
                        ";:BODE:STAR 500;STOP 2000;POIN 3;" + sweep,
                    30000),
              "1;DONE");
    EXPECT_EQ(Query(":BODE:OUTP:DEV " + rc + ";:BODE:INP:DEV " + rc + ";:BODE:STAT?"), "DONE");
    EXPECT_EQ(Query(":BODE:STAT?;:BODE:INP:DEV \"\";:BODE:STAT?;:BODE:DATA?"), "DONE;IDLE;#10");
    EXPECT_EQ(Query(":BODE:INP:DEV " + rc + ";" + sweep, 30000), "1;DONE");
    EXPECT_EQ(Query(":BODE:OUTP:DEV \"QM-7104 loopback\";:BODE:STAT?;:BODE:DATA?"), "IDLE;#10");

    EXPECT_EQ(Query(":BODE:OUTP:DEV " + rc + ";" + sweep + ";:DISP:WIND:OPEN BODE", 30000),
              "1;DONE");
    QWidget* window = face->instruments().window("BODE");
    ASSERT_NE(window, nullptr);
    auto* output = window->findChild<QComboBox*>("bodeOutput");
    ASSERT_NE(output, nullptr);
    const int loopback = output->findText("QM-7104 loopback");
    ASSERT_GE(loopback, 0);
    output->setCurrentIndex(loopback);
    emit output->activated(loopback);  // as a choice in the list makes it
    EXPECT_EQ(Query(":BODE:OUTP:DEV?;:BODE:STAT?;:BODE:DATA?"), "\"QM-7104 loopback\";IDLE;#10");
}

}  // namespace
