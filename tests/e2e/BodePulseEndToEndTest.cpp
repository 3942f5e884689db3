// The network analyzer end to end through a sound server: the real program on a private
// PulseAudio with a null sink made at 44100 Hz (nothing resampled), its output on the sink and its
// input on the sink's monitor as its settings file says, driven by remote control. A sweep in
// either mode reads the server's path flat; Generator mode takes out the latency the streams
// report, and once calibrated on this thru, the delay found beyond it. The server dies with the
// test process.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "support/EndToEnd.h"
#include "support/PrivatePulse.h"
#include "support/ScpiClient.h"

namespace {

// How far a Generator-mode sweep's delay, calibrated, may stray from the thru's.
constexpr double kReportSeconds = 0.002;

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One line sent; the answer as it came, its line end included, or empty when none comes within
// timeoutMs. It waits on the socket alone: waiting with this process's event loop running
// (ScpiClient::Query) was followed by the program's input stalling after the sweeps in every
// unloaded run, and the stall was seen with this wait too under load: a cause not yet found.
QByteArray Ask(ScpiClient& c, const QByteArray& line, int timeoutMs = 10000) {
    QTcpSocket& s = c.socket;
    s.write(line + "\n");
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    auto complete = [&] {
        if (answer.startsWith('#') && answer.size() >= 2) {
            const int digits = answer[1] - '0';
            if (answer.size() < 2 + digits) return false;
            const int length = answer.mid(2, digits).toInt();
            return answer.size() >= 2 + digits + length + 1;
        }
        return answer.endsWith('\n');
    };
    while (!complete() && clock.elapsed() < timeoutMs)
        if (s.waitForReadyRead(200)) answer += s.readAll();
    return complete() ? answer : QByteArray();
}

class BodePulseEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb";
        const std::string missing = pulse.Missing();
        ASSERT_TRUE(missing.empty()) << missing << " is needed (scripts/install-deps.sh)";
        ASSERT_TRUE(dir.isValid() && config.isValid());
        std::string why;
        ASSERT_TRUE(pulse.Start({"qm_bode=Bode sink"}, why)) << why;
        ASSERT_TRUE(pulse.Pactl({"list", "short", "sinks"}).value_or("").contains("44100Hz"))
            << "the private server's sink is not at 44100 Hz";

        // The analyzer plays on the sink and listens to its monitor, as its settings say.
        ASSERT_TRUE(QDir(config.path()).mkpath("qm7104"));
        QFile conf(config.path() + "/qm7104/qm7104.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("bode.output = Bode sink\nbode.input = qm_bode.monitor\n");
        conf.close();
        port = FreePort();
        program = std::make_unique<e2e::Program>(QM_EXECUTABLE, display.name(), config.path(),
                                                 QStringList{QString("--remote=%1").arg(port)});
        ASSERT_FALSE(program->window.isEmpty()) << "the window did not appear";
        ASSERT_TRUE(socket.Connect(port));
    }
    void TearDown() override {
        socket.socket.abort();
        program.reset();
        pulse.Stop();
    }

    // Sweeps in a mode and returns its points as (Hz, dB, degrees).
    std::vector<std::array<double, 3>> Sweep(const char* mode) {
        EXPECT_EQ(Ask(socket, QByteArray(":BODE:MODE ") + mode + ";:BODE:MODE?"),
                  QByteArray(mode).left(3) + "\n");
        EXPECT_EQ(Ask(socket, ":BODE:RUN;*OPC?", 60000), "1\n");
        EXPECT_EQ(Ask(socket, ":BODE:STATe?"), "DONE\n") << Ask(socket, ":SYSTem:ERRor?").data();
        const QByteArray block = Ask(socket, ":BODE:DATA?");
        std::vector<std::array<double, 3>> points;
        if (block.size() < 2) return points;
        const int digits = block[1] - '0';
        const QByteArray body = block.mid(2 + digits, block.mid(2, digits).toInt());
        for (const QByteArray& line : body.split('\n')) {
            const QList<QByteArray> f = line.split(',');
            if (f.size() == 3)
                points.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
        }
        return points;
    }

    e2e::PrivateDisplay display;
    QTemporaryDir dir, config;
    PrivatePulse pulse{dir.path() + "/server"};
    quint16 port = 0;
    std::unique_ptr<e2e::Program> program;
    ScpiClient socket;
};

// The delay the last sweep took out, in seconds, and how it was known.
std::pair<double, std::string> Delay(ScpiClient& socket) {
    const QString a = QString::fromUtf8(Ask(socket, ":BODE:DELay?").trimmed());
    return {a.section(',', 0, 0).toDouble(), a.section(',', 1).toStdString()};
}

TEST_F(BodePulseEndToEnd, ASweepThroughANullSinkAndItsMonitorIsFlatInBothModes) {
    // Three points a decade keep it short; the level leaves room below full scale.
    ASSERT_EQ(Ask(socket, ":BODE:POIN 3;:BODE:LEV -6;:BODE:POIN?"), "3\n");
    // Uncalibrated, Generator mode takes out the latency the streams report, and says so.
    const auto uncalibrated = Sweep("GENerator");
    EXPECT_EQ(uncalibrated.size(), 10u);
    for (const auto& [hz, db, deg] : uncalibrated) EXPECT_NEAR(db, 0.0, 0.1) << hz << " Hz";
    // The streams' report, or the probe where the report is longer than the delay found (a
    // sink's monitor hears what the sink renders before it plays it).
    const auto [reported, how] = Delay(socket);
    EXPECT_TRUE(how == "REL" || how == "PROB") << how;
    // Calibrated on this thru, what is taken out is the delay the probe found: the streams'
    // report was that within a few milliseconds.
    EXPECT_EQ(Ask(socket, ":BODE:CALibrate;*OPC?", 60000), "1\n");
    for (const char* mode : {"REFerence", "GENerator"}) {
        SCOPED_TRACE(mode);
        const auto points = Sweep(mode);
        ASSERT_EQ(points.size(), 10u);
        EXPECT_DOUBLE_EQ(points.front()[0], 20.0);
        EXPECT_DOUBLE_EQ(points.back()[0], 20000.0);
        double worstDb = 0.0, worstDeg = 0.0;
        for (const auto& [hz, db, deg] : points) {
            EXPECT_NEAR(db, 0.0, 0.1) << hz << " Hz";
            // The latency removed, nothing is left of the phase either. In Generator mode that
            // rests on the streams' report staying where the calibration found it: this server's
            // report for a sink's monitor came within 49 samples of it (about 1.1 ms) in every
            // run, so only a 2 ms delay left is ruled out, which the low points show.
            if (std::string(mode) == "REFerence") {
                EXPECT_NEAR(deg, 0.0, 1.0) << hz << " Hz";
            } else if (const double bound = 360.0 * hz * kReportSeconds; bound < 180.0) {
                EXPECT_LE(std::fabs(deg), bound) << hz << " Hz";
            }
            worstDb = std::max(worstDb, std::fabs(db));
            worstDeg = std::max(worstDeg, std::fabs(deg));
        }
        const double spread = Ask(socket, ":BODE:DELay:SPRead?").trimmed().toDouble();
        RecordProperty(std::string(mode) + "_report_spread_s", std::to_string(spread));
        std::printf("%s: the report moved by %.1f us during the sweep\n", mode, spread * 1e6);
        RecordProperty(std::string(mode) + "_worst_db", std::to_string(worstDb));
        RecordProperty(std::string(mode) + "_worst_deg", std::to_string(worstDeg));
        std::printf("%s: worst %.4f dB, %.3f deg\n", mode, worstDb, worstDeg);
    }
    const auto [removed, calibrated] = Delay(socket);
    EXPECT_EQ(calibrated, "CAL");
    EXPECT_GT(removed, 0.001);
    RecordProperty("reported_s", std::to_string(reported));
    RecordProperty("removed_s", std::to_string(removed));
    std::printf("uncalibrated %.6f s (%s), calibrated %.6f s\n", reported, how.c_str(), removed);
    EXPECT_EQ(Ask(socket, ":SYSTem:ERRor?"), "0,\"No error\"\n");
}

}  // namespace
