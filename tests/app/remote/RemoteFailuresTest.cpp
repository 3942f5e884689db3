// Every failure the window shows reaches the remote client as an error, on the real program
// with the built-in card and no sound server: a network sweep that is refused or aborted, and
// the state and data a script reads after it.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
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

}  // namespace
