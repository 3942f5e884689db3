// The network analyzer's rows of the command tree, driving an analyzer over a simulated card:
// settings and their queries, refusals that change nothing, a sweep run to its end with *OPC?
// answering only then, and the data block.

#include <gtest/gtest.h>

#include "analysis/BodeAnalyzer.h"
#include "analysis/BodeFile.h"
#include "analysis/BodeRig.h"
#include "remote/ScpiSession.h"
#include "support/FakeRemoteHost.h"

namespace {

class RigControl : public BodeControl {
  public:
    BodeRig rig;
    BodeAnalyzer a{rig.out, rig.in};
    int settingsChanged = 0;
    BodeAnalyzer& analyzer() override { return a; }
    bool Run(std::string& error) override { return a.Run(error); }
    bool Calibrate(std::string& error) override { return a.Calibrate(error); }
    void Abort() override { a.Abort(); }
    void SettingsChanged() override { ++settingsChanged; }

    std::vector<std::string> outputs{"Speakers", "QM-7104 loopback"};
    std::vector<std::string> inputs{"Mic", "QM-7104 RC test network"};
    std::string output, input;
    std::optional<std::string> refusal;  // what SetOutputDevice and SetInputDevice answer
    std::vector<std::string> OutputNames() override { return outputs; }
    std::string OutputDevice() override { return output; }
    std::vector<std::string> InputNames() override { return inputs; }
    std::string InputDevice() override { return input; }
    std::optional<std::string> SetOutputDevice(const std::string& name) override {
        if (!refusal) output = name;
        return refusal;
    }
    std::optional<std::string> SetInputDevice(const std::string& name) override {
        if (!refusal) input = name;
        return refusal;
    }
};

class BodeHostWithAnalyzer : public FakeRemoteHost {
  public:
    RigControl bode;
    BodeControl* Bode() override { return &bode; }
    bool OperationsPending() override { return bode.a.Running(); }
};

class BodeScpi : public ::testing::Test {
  protected:
    std::string Send(std::string_view bytes) {
        session.Receive(bytes);
        session.Run();
        return session.TakeOutput();
    }
    std::string Error() { return Send(":SYST:ERR?\n"); }

    BodeHostWithAnalyzer host;
    ScpiSession session{host};
};

TEST_F(BodeScpi, SettingsAndTheirQueries) {
    EXPECT_EQ(Send(":BODE:STAR 100;STOP 10000;POIN 5;LEV -20.5;MODE GEN\n"), "");
    EXPECT_EQ(Error(), "0,\"No error\"\n");
    EXPECT_EQ(Send(":BODE:STAR?;STOP?;POIN?;LEV?;MODE?\n"), "100;10000;5;-20.5;GEN\n");
    EXPECT_EQ(host.bode.settingsChanged, 5);
    EXPECT_EQ(Send(":bode:mode reference;:BODE:MODE?\n"), "REF\n");

    // Out of range, or start not below stop: -222 and nothing changes.
    for (const char* bad : {":BODE:STAR 0.5\n", ":BODE:STOP 50\n", ":BODE:STAR 20000\n",
                            ":BODE:POIN 2.5\n", ":BODE:POIN 101\n", ":BODE:LEV 1\n"}) {
        EXPECT_EQ(Send(bad), "");
        EXPECT_EQ(Error().substr(0, 5), "-222,") << bad;
    }
    EXPECT_EQ(Send(":BODE:MODE SIDEways\n"), "");
    EXPECT_EQ(Error().substr(0, 5), "-224,");
    EXPECT_EQ(Send(":BODE:STAR?;STOP?;POIN?;LEV?\n"), "100;10000;5;-20.5\n");
}

TEST_F(BodeScpi, RunThenOpcAnswersOnceTheSweepIsDoneAndDataIsTheBlockOfLines) {
    host.bode.rig.right = [](double x) { return 0.5 * x; };
    EXPECT_EQ(Send(":BODE:STAT?\n"), "IDLE\n");
    EXPECT_EQ(Send(":BODE:STAR 100;STOP 1000;POIN 2;:BODE:RUN\n"), "");
    EXPECT_EQ(Send(":BODE:STAT?\n"), "RUN\n");
    // *OPC? waits while the sweep runs, and answers when it is over.
    EXPECT_EQ(Send("*OPC?\n"), "");
    EXPECT_TRUE(session.Waiting());
    while (host.bode.a.Running()) {
        host.bode.rig.Tick(441);
        host.bode.a.Advance();
    }
    session.Run();
    EXPECT_EQ(session.TakeOutput(), "1\n");
    EXPECT_EQ(Send(":BODE:STAT?\n"), "DONE\n");
    // Three points, in frequency order, no header: #<digits><length><lines>.
    const std::string lines = BodeDataLines(host.bode.a.Points());
    ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3);
    EXPECT_EQ(lines.substr(0, lines.find(',')), "100.000");
    EXPECT_NE(lines.find("-6.0206,"), std::string::npos);
    const std::string len = std::to_string(lines.size());
    EXPECT_EQ(Send(":BODE:DATA?\n"), "#" + std::to_string(len.size()) + len + lines + "\n");
}

TEST_F(BodeScpi, AbortAndAFailedRun) {
    EXPECT_EQ(Send(":BODE:RUN;:BODE:ABOR;:BODE:STAT?\n"), "ABORTED\n");
    host.bode.rig.outputError = "busy";
    EXPECT_EQ(Send(":BODE:RUN\n"), "");
    EXPECT_EQ(Error(), "-240,\"Hardware error; busy\"\n");
    EXPECT_EQ(Send(":BODE:STAT?\n"), "ABORTED\n");
}

TEST_F(BodeScpi, UnitsAndLimits) {
    EXPECT_EQ(Send(":BODE:STAR 0.1 KHZ;STOP 0.01MHZ;LEV -20 DB;:BODE:STAR?;STOP?;LEV?\n"),
              "100;10000;-20\n");
    EXPECT_EQ(Send(":BODE:STAR? MIN;STOP? MAX;POIN? DEF;LEV? MIN\n"), "1;21000;10;-60\n");
    EXPECT_EQ(Send(":BODE:POIN 5 HZ;:BODE:STAR 1 S;:BODE:POIN?\n"), "10\n");
    EXPECT_EQ(Error().substr(0, 5), "-138,");
    EXPECT_EQ(Error().substr(0, 5), "-131,");
    EXPECT_EQ(Send(":BODE:CAL:USE 0;USE?;USE 7;USE?\n"), "0;1\n");
}

// The analyzer's devices by the names of the output and input lists: a name not listed is -224
// and one the analyzer refuses -240, with the choice as it was; "" is the scope's own input; and
// nothing changes while a sweep runs on them.
TEST_F(BodeScpi, DevicesByName) {
    EXPECT_EQ(Send(":BODE:OUTP:DEV?;:BODE:INP:DEV?\n"), "\"Speakers\";\"\"\n");  // the default
    EXPECT_EQ(
        Send(":BODE:OUTP:DEV \"QM-7104 loopback\";:BODE:INP:DEV \"QM-7104 RC test network\"\n"),
        "");
    EXPECT_EQ(Error(), "0,\"No error\"\n");
    EXPECT_EQ(Send(":BODE:OUTP:DEV?;:BODE:INP:DEV?\n"),
              "\"QM-7104 loopback\";\"QM-7104 RC test network\"\n");
    const struct {
        const char* line;
        const char* error;
    } refused[] = {
        {":BODE:OUTP:DEV \"Mic\"\n", "-224"},  // an input, not an output
        {":BODE:INP:DEV \"qm-7104 rc test network\"\n", "-224"},
        {":BODE:OUTP:DEV \"\"\n", "-224"},
        {":BODE:INP:DEV Mic\n", "-104"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(Send(r.line), "");
        EXPECT_EQ(Error().substr(0, 4), r.error) << r.line;
    }
    host.bode.refusal = "the device is gone";
    EXPECT_EQ(Send(":BODE:INP:DEV \"Mic\"\n"), "");
    EXPECT_EQ(Error(), "-240,\"Hardware error; the device is gone\"\n");
    host.bode.refusal.reset();
    EXPECT_EQ(Send(":BODE:OUTP:DEV?;:BODE:INP:DEV?\n"),
              "\"QM-7104 loopback\";\"QM-7104 RC test network\"\n");

    EXPECT_EQ(Send(":BODE:RUN;:BODE:INP:DEV \"Mic\";:BODE:INP:DEV?\n"),
              "\"QM-7104 RC test network\"\n");
    EXPECT_EQ(Error().substr(0, 5), "-221,");
    EXPECT_EQ(Send(":BODE:ABOR;:BODE:INP:DEV \"\";:BODE:INP:DEV?\n"), "\"\"\n");
    EXPECT_EQ(Error(), "0,\"No error\"\n");
}

}  // namespace
