// The real program under remote control: started with --remote on an X server of its own, on
// the built-in test signal, driven by a lab script through PyVISA (tests/e2e/remote_client.py).
// The listening sockets are read from /proc, so what is checked is what the machine sees.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>
#include <optional>
#include <set>

#include "support/EndToEnd.h"
#include "support/ScpiClient.h"

namespace {

// "address:port" of every TCP socket the process listens on (IPv4 and IPv6).
std::set<QString> ListeningSockets(qint64 pid) {
    std::set<QString> inodes;
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::NoDotAndDotDot | QDir::System)) {
        const QString target = fd.symLinkTarget().section('/', -1);
        if (target.startsWith("socket:[")) inodes.insert(target.mid(8).chopped(1));
    }
    std::set<QString> out;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly)) continue;
        f.readLine();  // the heading
        while (!f.atEnd()) {
            const QStringList cols = QString(f.readLine()).split(' ', Qt::SkipEmptyParts);
            if (cols.size() < 10 || cols[3] != "0A" || !inodes.count(cols[9])) continue;
            const QString hex = cols[1].section(':', 0, 0);
            const int port = cols[1].section(':', 1, 1).toInt(nullptr, 16);
            QString address;
            if (hex.size() == 8) {  // one 32-bit word in the machine's (little-endian) order
                for (int i = 3; i >= 0; --i)
                    address +=
                        QString::number(hex.mid(2 * i, 2).toInt(nullptr, 16)) + (i ? "." : "");
            } else {
                address = hex == "00000000000000000000000001000000" ? "::1" : "[" + hex + "]";
            }
            out.insert(address + ":" + QString::number(port));
        }
    }
    return out;
}

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString Query(quint16 port, const QByteArray& line) {
    ScpiClient client;
    if (!client.Connect(port, 3000)) return "(no connection)";
    return QString::fromUtf8(client.Query(line));
}

class RemoteEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb";
        if (!e2e::RunTool(display.name(), "xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";
        ASSERT_TRUE(config.isValid());
    }
    e2e::PrivateDisplay display;
    QTemporaryDir config;
};

// Runs a client script of tests/e2e with `args`, expecting it to finish with "done"; its output,
// or nullopt when it could not run (no python3, which fails, or no python3-pyvisa-py).
std::optional<QString> RunClient(const char* script, const QStringList& args) {
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    // Debian's own Python, where python3-pyvisa is installed (another python3 may come first
    // on the PATH).
    client.start("/usr/bin/python3", QStringList{QString(QM_TESTS_DIR "/e2e/") + script} + args);
    if (!client.waitForStarted(5000)) {
        ADD_FAILURE() << "needs python3";
        return std::nullopt;
    }
    const bool finished = client.waitForFinished(180000);
    const QString output = QString::fromUtf8(client.readAll());
    std::cout << output.toStdString();
    if (output.contains("No module named 'pyvisa'")) return std::nullopt;
    EXPECT_TRUE(finished) << "the client did not finish";
    EXPECT_EQ(client.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("\ndone")) << output.toStdString();
    return output;
}

TEST_F(RemoteEndToEnd, NothingListensWithoutRemote) {
    e2e::Program program(QM_EXECUTABLE, display.name(), config.path());
    ASSERT_FALSE(program.window.isEmpty()) << "the window did not appear";
    EXPECT_EQ(ListeningSockets(program.process.processId()), std::set<QString>{});
}

TEST_F(RemoteEndToEnd, ALabScriptDrivesTheTestSignalOverLoopback) {
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    e2e::Program program(QM_EXECUTABLE, display.name(), config.path(),
                         {QString("--remote=%1").arg(port)});
    ASSERT_FALSE(program.window.isEmpty()) << "the window did not appear";
    EXPECT_EQ(ListeningSockets(program.process.processId()),
              std::set<QString>{QString("127.0.0.1:%1").arg(port)});

    if (!RunClient("remote_client.py", {QString::number(port), QM_VERSION}))
        GTEST_SKIP() << "needs python3 with python3-pyvisa-py";
    if (HasFailure()) return;

    // The window still answers its user, and the instrument its clients: Stop on the face (the
    // measurements window the script opened goes first; it may lie over the face).
    EXPECT_EQ(Query(port, ":DISP:WIND:CLOSE MEAS;:ACQ:STAT?"), "RUN");
    for (int attempt = 0; attempt < 10 && Query(port, ":ACQ:STAT?") != "STOP"; ++attempt)
        program.Click(e2e::FaceMiddle("Label4"));
    EXPECT_EQ(Query(port, ":ACQ:STAT?"), "STOP");
    EXPECT_EQ(Query(port, "*IDN?"), QString("QM7104,QM-7104,0,") + QM_VERSION);
    EXPECT_EQ(program.process.state(), QProcess::Running);
}

// A lab script chooses the network analyzer's output and input by remote and sweeps the
// built-in RC test network, checking the gain against the network's formula.
TEST_F(RemoteEndToEnd, ALabScriptSweepsTheRcNetworkOnDevicesItChose) {
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    e2e::Program program(QM_EXECUTABLE, display.name(), config.path(),
                         {QString("--remote=%1").arg(port)});
    ASSERT_FALSE(program.window.isEmpty()) << "the window did not appear";
    if (!RunClient("bode_remote_client.py", {QString::number(port)}))
        GTEST_SKIP() << "needs python3 with python3-pyvisa-py";
    EXPECT_EQ(program.process.state(), QProcess::Running);
}

}  // namespace
