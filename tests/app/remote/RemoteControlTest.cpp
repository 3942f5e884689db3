// Remote control of the real window over a real socket, with a fake sound input the test
// completes by hand: commands fall between sweeps, wait for the operations they started, and
// never open a message box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/face/Scopeform.h"
#include "app/instruments/generator/GeneratorHost.h"
#include "app/instruments/generator/GeneratorWindow.h"
#include "app/instruments/measurements/MeasurementsWindow.h"
#include "app/program/InstrumentMenu.h"
#include "app/program/Program.h"
#include "app/remote/RemoteControl.h"
#include "app/remote/RemoteServer.h"
#include "support/FaceWindow.h"
#include "support/FakeSoundInput.h"
#include "support/ScpiClient.h"

namespace {

// 4096 frames of a 441 Hz sine of 8000 on the left, silence on the right.
int16_t SineLeft(size_t i) {
    return static_cast<int16_t>(i % 2 ? 0
                                      : std::lround(8000 * std::sin(2 * M_PI * (i / 2) / 100.0)));
}

class RemoteControlTest : public FaceWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FaceWindowTest::SetUp());
        ASSERT_TRUE(window->StartRemote("127.0.0.1", 0)) << window->remoteError().toStdString();
        ASSERT_TRUE(client.Connect(window->remote().server().port(), 3000));
        // Any message box that opens is counted and closed, so the test cannot hang on one.
        QObject::connect(&boxWatch, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxesShown;
                lastBox = box->text();
                box->accept();
            }
        });
        boxWatch.start(20);
    }
    void TearDown() override {
        if (window) window->capture().Stop();
        FaceWindowTest::TearDown();
    }

    void Send(const QByteArray& line) { client.Send(line); }
    // The next answer line, waiting while the event loop runs; empty after `ms` without one.
    QByteArray Answer(int ms = 3000) { return client.Answer(ms); }
    QByteArray Query(const QByteArray& line) { return client.Query(line, 3000); }

    ScpiClient client;
    QTimer boxWatch;
    int boxesShown = 0;
    QString lastBox;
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
    // The read-outs follow at their pace, at most an interval after the sweep.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.refreshes() > shown; }, 2000));
    // Row 0 is the frequency, row 9 the duty cycle; the right channel is a flat line.
    EXPECT_EQ(m.findChild<QLabel*>("measure0_1")->text(), "882.000 Hz");
    EXPECT_EQ(m.findChild<QLabel*>("measure9_1")->text(), "20.00 %");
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

// The menu's row names where the instrument listens; an address beyond this machine and a port
// that cannot be opened are each told in a message box.
TEST_F(RemoteControlTest, TheMenuAndAMessageSayWhereRemoteControlListens) {
    QAction* row = window->instruments().menu()->findChild<QAction*>("remoteControl");
    ASSERT_NE(row, nullptr);
    const quint16 port = window->remote().server().port();
    EXPECT_EQ(row->text(), QString("Remote control (SCPI on 127.0.0.1 port %1)").arg(port));
    EXPECT_EQ(boxesShown, 0);

    ASSERT_TRUE(window->StartRemote("0.0.0.0", 0));
    const quint16 open = window->remote().server().port();
    EXPECT_EQ(row->text(),
              QString("Remote control (SCPI on 0.0.0.0 port %1, open to the network)").arg(open));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxesShown == 1; }, 2000));
    EXPECT_TRUE(lastBox.contains(QString("0.0.0.0 port %1").arg(open))) << lastBox.toStdString();
    EXPECT_TRUE(lastBox.contains("anyone who can reach")) << lastBox.toStdString();

    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    EXPECT_FALSE(window->StartRemote("127.0.0.1", squatter.serverPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxesShown == 2; }, 2000));
    EXPECT_TRUE(lastBox.contains(QString("port %1").arg(squatter.serverPort())))
        << lastBox.toStdString();
    EXPECT_TRUE(lastBox.contains(window->remoteError())) << lastBox.toStdString();
    EXPECT_FALSE(window->remoteError().isEmpty());
    EXPECT_EQ(row->text(), "Remote control (off)");
    EXPECT_FALSE(row->isChecked());
}

// A new input while the capture runs is what the capture reads from then on, as choosing it and
// pressing Start would make it; one that does not open stops the capture and says why.
TEST_F(RemoteControlTest, ANewInputWhileRunningIsWhatTheCaptureReads) {
    input->devices = {"Fake line in", "Fake microphone"};
    EXPECT_EQ(Query(":INP:DEV \"Fake line in\";:RUN;:INP:DEV?"), "\"Fake line in\"");
    ASSERT_TRUE(input->IsOpen());
    input->calls.clear();
    Send(":INP:DEV \"Fake microphone\";*OPC?;:INP:DEV?;:ACQ:STAT?");
    EXPECT_EQ(Answer(300), "");  // *OPC? waits for the new input's first buffer
    ASSERT_TRUE(input->IsOpen());
    EXPECT_NE(std::find(input->calls.begin(), input->calls.end(), "open 1"), input->calls.end());
    ASSERT_TRUE(input->Complete(SineLeft));
    EXPECT_EQ(Answer(), "1;\"Fake microphone\";RUN");
    EXPECT_NEAR(Query(":MEAS:FREQ? CHAN1").toDouble(), 441.0, 0.01);

    input->refuseOpen = true;
    EXPECT_EQ(Query(":INP:DEV \"Fake line in\";:ACQ:STAT?;:SYST:ERR?;*OPC?"),
              "STOP;-240,\"Hardware error; Wave input device didn't open!\";1");
    EXPECT_FALSE(input->IsOpen());
    EXPECT_EQ(boxesShown, 0);
}

// Without *OPC?, a measurement asked for after a change answers "not measured" until a buffer
// captured wholly after the change is in; asked before the change, it reads the buffer held.
TEST_F(RemoteControlTest, AMeasurementAfterAChangeNeverReadsOlderInput) {
    auto sine882 = [](size_t i) {
        return static_cast<int16_t>(
            i % 2 ? 0 : std::lround(8000 * std::sin(2 * M_PI * (i / 2) / 50.0)));
    };
    auto complete = [&](const std::function<int16_t(size_t)>& fill) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->Complete(fill); }, 2000));
        QTest::qWait(60);  // longer than what a device may hold back of its input
    };
    input->devices = {"Fake line in", "Fake microphone"};
    Send(":INP:DEV \"Fake line in\";:RUN");
    complete(SineLeft);
    EXPECT_NEAR(Query("*OPC?;:MEAS:FREQ? CHAN1").split(';').value(1).toDouble(), 441.0, 0.01);

    const QList<QByteArray> around =
        Query(":MEAS:FREQ? CHAN1;:SING;:MEAS:FREQ? CHAN1;:MEAS:VPP? CHAN1").split(';');
    ASSERT_EQ(around.size(), 3);
    EXPECT_NEAR(around[0].toDouble(), 441.0, 0.01);
    EXPECT_EQ(around[1], "9.91E37");
    EXPECT_EQ(around[2], "9.91E37");
    QTest::qWait(60);
    // The buffer under way began before :SINGle: it is no answer either, the next one is.
    complete(sine882);
    EXPECT_EQ(Query(":MEAS:FREQ? CHAN1;:ACQ:STAT?"), "9.91E37;RUN");
    complete(sine882);
    const QList<QByteArray> single = Query("*OPC?;:MEAS:FREQ? CHAN1;:ACQ:STAT?").split(';');
    ASSERT_EQ(single.size(), 3);
    EXPECT_NEAR(single[1].toDouble(), 882.0, 0.01);
    EXPECT_EQ(single[2], "STOP");

    // Stopped, another input: the buffer held is the first one's; the same input again keeps it.
    const QList<QByteArray> input2 =
        Query(
            ":INP:DEV \"Fake line in\";:MEAS:FREQ? CHAN1;:INP:DEV \"Fake microphone\";"
            ":MEAS:FREQ? CHAN1;*OPC?")
            .split(';');
    ASSERT_EQ(input2.size(), 3);
    EXPECT_NEAR(input2[0].toDouble(), 882.0, 0.01);
    EXPECT_EQ(input2[1], "9.91E37");
    EXPECT_EQ(input2[2], "1");  // stopped, nothing to wait for
}

// An input that stops delivering stops the capture with a box on the face, and every client
// finds the same text in its error queue.
TEST_F(RemoteControlTest, AStalledInputIsAnErrorForEveryClient) {
    window->capture().setStallMilliseconds(300);
    EXPECT_EQ(Query(":RUN;:ACQ:STAT?"), "RUN");
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxesShown == 1; }, 3000));
    EXPECT_EQ(Query(":ACQ:STAT?;:SYST:ERR?;:SYST:ERR?"),
              "STOP;-240,\"Hardware error; The sound input stopped delivering data. Capture has "
              "been stopped.\";0,\"No error\"");
}

// A field of the network analyzer's window with the keyboard focus never overrides what a
// client set: an unfinished edit is dropped when the value changes remotely, and a value
// typed out of range is told, not reverted in silence.
TEST_F(RemoteControlTest, TheNetworkAnalyzersFieldsNeverOverrideRemoteSettings) {
    EXPECT_EQ(Query(":DISP:WIND:OPEN BODE;:BODE:STAR 20;:SYST:ERR?"), "0,\"No error\"");
    QWidget* bode = window->instruments().window("BODE");
    ASSERT_NE(bode, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bode));
    bode->activateWindow();
    auto* start = bode->findChild<QLineEdit*>("bodeStart");
    auto* stop = bode->findChild<QLineEdit*>("bodeStop");
    auto* status = bode->findChild<QLabel*>("bodeStatus");
    ASSERT_TRUE(start && stop && status);

    // Focus in the field, nothing typed: the remote value stands when the focus leaves.
    start->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->hasFocus(); }, 2000));
    EXPECT_EQ(Query(":BODE:STAR 100;:BODE:STAR?"), "100");
    EXPECT_EQ(start->text(), "100");
    stop->setFocus();
    EXPECT_EQ(Query(":BODE:STAR?"), "100");

    // An edit under way is dropped for the remote value.
    start->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->hasFocus(); }, 2000));
    start->selectAll();
    QTest::keyClicks(start, "150");
    EXPECT_EQ(Query(":BODE:STAR 200;:BODE:STAR?"), "200");
    EXPECT_EQ(start->text(), "200");
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(Query(":BODE:STAR?"), "200");

    // Typed values that cannot be taken say why and leave the setting.
    for (const char* typed : {"abc", "0.5", "30000"}) {
        SCOPED_TRACE(typed);
        status->clear();
        start->selectAll();
        QTest::keyClicks(start, typed);
        QTest::keyClick(start, Qt::Key_Return);
        EXPECT_FALSE(status->text().isEmpty());
        EXPECT_EQ(Query(":BODE:STAR?"), "200");
    }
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

// The README's netcat line, and the same with -q 1 (which shuts the sending side too): every
// answer comes back although the client said all it had to say before the buffer was in.
TEST_F(RemoteControlTest, NetcatGetsEveryAnswerAfterShuttingItsSendingSide) {
    if (QStandardPaths::findExecutable("nc").isEmpty()) GTEST_SKIP() << "needs netcat-openbsd";
    QFile readme(QM_TESTS_DIR "/../README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    QString example;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split('\n'))
        if (line.contains("| nc ")) example = line;
    ASSERT_FALSE(example.isEmpty()) << "the README has no netcat example";
    const QString port = QString::number(window->remote().server().port());
    QString quitAfterASecond = example;
    quitAfterASecond.replace(QRegularExpression("\\| nc \\S+"), "| nc -q 1");
    for (QString line : {example, quitAfterASecond}) {
        SCOPED_TRACE(line.toStdString());
        line.replace("5025", port);
        QProcess nc;
        nc.start("/bin/sh", {"-c", line});
        ASSERT_TRUE(nc.waitForStarted(3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->IsOpen(); }, 3000));
        QTest::qWait(100);  // nc has sent its line and shut its side by now
        ASSERT_TRUE(input->Complete(SineLeft));
        ASSERT_TRUE(QTest::qWaitFor([&] { return nc.state() == QProcess::NotRunning; }, 5000));
        const QStringList answers = QString::fromUtf8(nc.readAllStandardOutput()).split(';');
        ASSERT_EQ(answers.size(), 3) << answers.join(';').toStdString();
        EXPECT_EQ(answers[0], "1");
        EXPECT_NEAR(answers[1].toDouble(), 16000 / 32768.0, 0.001);
        EXPECT_EQ(answers[2].trimmed(), "0");
        Send(":STOP");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !input->IsOpen(); }, 2000));
    }
}

// Eight clients at once, one of them waiting for a buffer: a ninth is told why and closed, and
// the one waiting still gets its answer.
TEST_F(RemoteControlTest, ANinthClientIsRefusedAndNobodyIsPushedOut) {
    Send(":SING;*OPC?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->IsOpen(); }, 2000));
    std::vector<std::unique_ptr<QTcpSocket>> others;
    for (int i = 0; i < RemoteServer::kMaxClients - 1; ++i) {
        others.push_back(std::make_unique<QTcpSocket>());
        others.back()->connectToHost(QHostAddress::LocalHost, window->remote().server().port());
        others.back()->write("*IDN?\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return others.back()->canReadLine(); }, 3000));
    }
    QTcpSocket ninth;
    QByteArray refusal;
    QObject::connect(&ninth, &QTcpSocket::readyRead, [&] { refusal += ninth.readAll(); });
    ninth.connectToHost(QHostAddress::LocalHost, window->remote().server().port());
    ninth.write("*IDN?\n");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ninth.state() == QTcpSocket::UnconnectedState; }, 5000));
    refusal += ninth.readAll();
    EXPECT_TRUE(refusal.contains("refused") && refusal.endsWith("\n")) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains("QM7104,")) << "the ninth client's command ran";
    EXPECT_EQ(window->remote().server().clientCount(), RemoteServer::kMaxClients);
    ASSERT_TRUE(input->Complete(SineLeft));
    EXPECT_EQ(Answer(), "1");
    for (auto& other : others) EXPECT_EQ(other->state(), QTcpSocket::ConnectedState);
}

// A web page may post to the port: neither the request's lines nor its body run, nor anything
// after a header line that comes after SCPI lines.
TEST_F(RemoteControlTest, AnHttpRequestRunsNothingAndIsClosed) {
    const QByteArray body = ":SOUR1:FREQ 1234;:SOUR1:LEV -3;:OUTP ON\n";
    const QByteArray idn = QByteArray("QM7104,QM-7104,0,") + QM_VERSION + "\n";
    const struct {
        QByteArray request;
        QByteArray answer;
    } cases[] = {
        {"POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\n\r\n" + body,
         ""},
        {"Host: 127.0.0.1\r\n" + body, ""},
        {"PUT / HTTP/1.0\r\n\r\n" + body, ""},
        {"*IDN?\nhost: 127.0.0.1\r\n\r\n" + body, idn},
    };
    const double frequency = window->generator().channel(0).frequency;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.left(20).toStdString());
        QTcpSocket web;
        QByteArray answer;
        QObject::connect(&web, &QTcpSocket::readyRead, [&] { answer += web.readAll(); });
        web.connectToHost(QHostAddress::LocalHost, window->remote().server().port());
        web.write(c.request);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return web.state() == QTcpSocket::UnconnectedState; }, 3000));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(window->generator().channel(0).frequency, frequency);
        EXPECT_FALSE(window->generator().Playing());
    }
    EXPECT_EQ(Query(":OUTP?;:SYST:ERR?"), "0;0,\"No error\"");
    EXPECT_EQ(boxesShown, 0);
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
