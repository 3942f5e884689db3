// Remote control of the real window over a real socket, with a fake sound input the test
// completes by hand: commands fall between sweeps, wait for the operations they started, and
// never open a message box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/instruments/bode/BodeBench.h"
#include "app/instruments/generator/GeneratorWindow.h"
#include "app/program/InstrumentMenu.h"
#include "app/instruments/measurements/MeasurementsWindow.h"
#include "app/remote/RemoteControl.h"
#include "app/remote/RemoteServer.h"
#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "support/FakeSoundInput.h"

namespace {

class RemoteControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        auto owned = std::make_unique<FakeSoundInput>();
        input = owned.get();
        window = std::make_unique<Program>(std::move(owned));
        window->Start();
        ASSERT_TRUE(window->StartRemote("127.0.0.1", 0)) << window->remoteError().toStdString();
        client.connectToHost(QHostAddress::LocalHost, window->remote().server().port());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return client.state() == QTcpSocket::ConnectedState; }, 3000));
        // Any message box that opens is counted and closed, so the test cannot hang on one.
        QObject::connect(&boxWatch, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxesShown;
                box->accept();
            }
        });
        boxWatch.start(20);
    }
    void TearDown() override {
        if (window) window->capture().Stop();
    }

    void Send(const QByteArray& line) { client.write(line + "\n"); }
    // The next answer line, waiting while the event loop runs; empty after `ms` without one.
    QByteArray Answer(int ms = 3000) {
        (void)QTest::qWaitFor([&] { return client.canReadLine(); }, ms);
        return client.canReadLine() ? client.readLine().trimmed() : QByteArray();
    }
    QByteArray Query(const QByteArray& line) {
        Send(line);
        return Answer();
    }

    QTemporaryDir config;
    FakeSoundInput* input = nullptr;
    std::unique_ptr<Program> window;
    QTcpSocket client;
    QTimer boxWatch;
    int boxesShown = 0;
};

TEST_F(RemoteControlTest, ARemoteCommandQueuesTheMessageBoxItWouldShow) {
    input->refuseOpen = true;
    EXPECT_EQ(Query(":RUN;:SYST:ERR?;:ACQ:STAT?"),
              "-240,\"Hardware error; Wave input device didn't open!\";STOP");
    EXPECT_EQ(boxesShown, 0);
    // The same failure from the face itself still shows its box.
    window->capture().Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxesShown == 1; }, 2000));
}

TEST_F(RemoteControlTest, SingleCapturesOneBufferAndOpcWaitsForIt) {
    Send(":SING;*OPC?;:ACQ:STAT?");
    EXPECT_EQ(Answer(300), "");  // nothing until the buffer is in
    ASSERT_TRUE(input->IsOpen());
    Send("*IDN?");
    EXPECT_EQ(Answer(300), "");  // the same client waits its turn
    // 4096 frames: a 441 Hz sine on the left, silence on the right.
    ASSERT_TRUE(input->Complete([](size_t i) {
        return static_cast<int16_t>(
            i % 2 ? 0 : std::lround(8000 * std::sin(2 * M_PI * (i / 2) / 100.0)));
    }));
    EXPECT_EQ(Answer(), "1;STOP");
    EXPECT_EQ(Answer(), QByteArray("QM7104,QM-7104,0,") + QM_VERSION);
    EXPECT_FALSE(input->IsOpen());
    EXPECT_NEAR(Query(":MEAS:FREQ? CHAN1").toDouble(), 441.0, 0.01);
    EXPECT_EQ(Query(":MEAS:FREQ? CHAN2;:MEAS:OVER? CHAN1"), "9.91E37;0");
    EXPECT_EQ(Query(":WAV:FORM ASC;:WAV:POIN?"), "4096");
}

TEST_F(RemoteControlTest, TheMeasurementsWindowFollowsEachSweepWhileOpen) {
    Send(":RUN");
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->IsOpen(); }, 2000));
    auto sweep = [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return input->Complete([](size_t i) {
                    return static_cast<int16_t>(i % 2 ? 3000 : (i / 2) % 50 < 10 ? 4000 : -4000);
                });
            },
            2000));
        QTest::qWait(50);
    };
    sweep();
    EXPECT_EQ(window->measurements(), nullptr);  // not made until opened

    EXPECT_EQ(Query(":DISP:WIND:OPEN MEAS;:SYST:ERR?"), "0,\"No error\"");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->measurements() != nullptr; }, 2000));
    MeasurementsWindow& m = *window->measurements();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    const int shown = m.refreshes();
    EXPECT_GT(shown, 0);  // measured on showing, before any sweep
    sweep();
    EXPECT_GT(m.refreshes(), shown);
    // Row 0 is the frequency, row 9 the duty cycle; the right channel is a flat line.
    EXPECT_EQ(m.findChild<QLabel*>("measure0_1")->text(), "882.00 Hz");
    EXPECT_EQ(m.findChild<QLabel*>("measure9_1")->text(), "20.000 %");
    EXPECT_EQ(m.findChild<QLabel*>("measure0_2")->text(), "----");
    EXPECT_EQ(m.findChild<QLabel*>("overload1")->text(), "");

    Send(":DISP:WIND:CLOSE MEASUREMENT");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->measurements() == nullptr; }, 2000));
    sweep();
    EXPECT_EQ(Query(":SYST:ERR?"), "0,\"No error\"");
}

// The instrument menu's switch follows the listening state and is kept in qm7104.conf.
TEST_F(RemoteControlTest, TheMenuSwitchIsRemembered) {
    QAction* onOff = window->instruments().menu()->findChild<QAction*>("remoteControl");
    ASSERT_NE(onOff, nullptr);
    EXPECT_TRUE(onOff->isChecked());  // listening since SetUp
    onOff->trigger();
    EXPECT_FALSE(window->remote().Listening());
    EXPECT_FALSE(window->state().conf.GetBool("remote.enabled", true));
    EXPECT_FALSE(window->RemoteWantedAtStart());
    onOff->trigger();
    EXPECT_TRUE(window->state().conf.GetBool("remote.enabled", false));
    EXPECT_TRUE(window->RemoteWantedAtStart());
    // Port 5025 may be taken on this machine: then a message says so and the switch is off.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->remote().Listening() || boxesShown == 1; }, 2000));
    EXPECT_EQ(onOff->isChecked(), window->remote().Listening());
}

TEST_F(RemoteControlTest, TheTitleSaysSoWhenNotOnLoopback) {
    EXPECT_EQ(window->face().windowTitle(), "QM-7104");
    ASSERT_TRUE(window->StartRemote("0.0.0.0", 0));
    const quint16 port = window->remote().server().port();
    EXPECT_EQ(window->face().windowTitle(),
              QString("QM-7104 (remote control on 0.0.0.0 port %1)").arg(port));
    ASSERT_TRUE(window->StartRemote("127.0.0.1", 0));
    EXPECT_EQ(window->face().windowTitle(), "QM-7104");
    window->StopRemote();
    EXPECT_FALSE(window->remote().Listening());
}

TEST_F(RemoteControlTest, ResetSilencesTheGeneratorAndItsWindowShowsIt) {
    EXPECT_EQ(Query(":DISP:WIND:OPEN GEN;:OUTP:DEV \"QM-7104 loopback\";:OUTP ON;:OUTP?"), "1");
    auto* generator = qobject_cast<GeneratorWindow*>(window->instruments().window("GENerator"));
    ASSERT_NE(generator, nullptr);
    auto* play = generator->findChild<QPushButton*>("play");
    EXPECT_TRUE(play->isChecked());
    // The generator's and the analyzer's settings go back to their defaults, not to a file.
    EXPECT_EQ(Query(":SOUR1:FREQ 440;:SOUR2:PHAS 90;:BODE:STAR 100;:BODE:MODE GEN;*RST;:OUTP?;"
                    ":SOUR1:FREQ?;:SOUR2:PHAS?;:BODE:STAR?;:BODE:MODE?;:SYST:ERR?"),
              "0;1000;0;20;REF;0,\"No error\"");
    EXPECT_FALSE(window->generator().Playing());
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(generator->findChild<QLabel*>("lamp")->property("lit").toBool());
}

TEST_F(RemoteControlTest, AnInstrumentThatStopsOnItsOwnQueuesWhy) {
    EXPECT_EQ(Query(":SYST:ERR?"), "0,\"No error\"");
    emit window->generator().faulted("The output device has gone away.");
    EXPECT_TRUE(Query(":SYST:ERR?").startsWith("-240,"));
    emit window->bode().host().faulted("The input went silent.");
    const QByteArray error = Query(":SYST:ERR?");
    EXPECT_TRUE(error.startsWith("-240,") && error.contains("The input went silent."))
        << error.toStdString();
}

TEST(RemoteArguments, PortsAndAddresses) {
    const struct {
        QStringList args;
        bool valid;
        bool enabled;
        const char* address;
        quint16 port;
    } cases[] = {
        {{"qm7104"}, true, false, "127.0.0.1", 5025},
        {{"qm7104", "--remote"}, true, true, "127.0.0.1", 5025},
        {{"qm7104", "--remote=6000"}, true, true, "127.0.0.1", 6000},
        {{"qm7104", "--remote-bind=0.0.0.0"}, true, true, "0.0.0.0", 5025},
        {{"qm7104", "--remote=7", "--remote-bind=::1"}, true, true, "::1", 7},
        {{"qm7104", "--remote=0"}, false, false, "", 0},
        {{"qm7104", "--remote=70000"}, false, false, "", 0},
        {{"qm7104", "--remote=port"}, false, false, "", 0},
        {{"qm7104", "--remote-bind=localhost"}, false, false, "", 0},
    };
    for (const auto& c : cases) {
        QString error;
        const std::optional<RemoteOptions> o = ParseRemoteArguments(c.args, &error);
        ASSERT_EQ(o.has_value(), c.valid) << c.args.join(' ').toStdString();
        if (!o) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(o->enabled, c.enabled) << c.args.join(' ').toStdString();
        EXPECT_EQ(o->address, c.address);
        EXPECT_EQ(o->port, c.port);
    }
}

}  // namespace
