// IEEE 488.2 status reporting and SCPI's numeric parameter forms, through the command tree: the
// event register's bits per kind of error and by *OPC, masked by *ESE into *STB?; suffix units,
// multipliers, MIN/MAX/DEF, and numbers that are refused with nothing changed.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "generator/GeneratorControl.h"
#include "remote/ScpiSession.h"
#include "support/FakeRemoteHost.h"

namespace {

// A generator that refuses what the real one refuses (CheckChannel) and plays nowhere.
class CheckingGenerator : public GeneratorControl {
  public:
    std::array<ChannelSettings, 2> channels;
    std::string device_;
    bool playing = false;
    const ChannelSettings& channel(size_t c) const override { return channels[c]; }
    std::optional<std::string> SetChannel(size_t c, const ChannelSettings& s) override {
        if (std::optional<std::string> wrong = CheckChannel(s)) return wrong;
        channels[c] = s;
        return std::nullopt;
    }
    std::vector<std::string> ListOutputs() override { return {"Speakers"}; }
    const std::string& device() const override { return device_; }
    std::optional<std::string> SetDevice(const std::string& name) override {
        device_ = name;
        return std::nullopt;
    }
    std::optional<std::string> SetOutput(bool on) override {
        playing = on;
        return std::nullopt;
    }
    bool Playing() const override { return playing; }
};

class ScpiConformance : public ::testing::Test {
  protected:
    ScpiConformance() { host.generator = &generator; }
    std::string Send(std::string_view bytes) {
        session.Receive(bytes);
        session.Run();
        return session.TakeOutput();
    }
    // The oldest error's number ("-222"), or "0".
    std::string ErrorCode() {
        const std::string e = Send(":SYST:ERR?\n");
        return e.substr(0, e.find(','));
    }

    CheckingGenerator generator;
    FakeRemoteHost host;
    ScpiSession session{host};
};

TEST_F(ScpiConformance, EachKindOfErrorSetsItsEventBitAndTheStatusByteSumsUp) {
    // What the line does to the register, the error it queues, and the register it leaves.
    const struct {
        const char* line;
        const char* error;
        int esr;
    } cases[] = {
        {":BOGUS\n", "-113", ScpiSession::kCommandError},
        {":SOUR1:FREQ 1e400\n", "-222", ScpiSession::kExecutionError},
        {":SOUR1:FREQ 1 V\n", "-131", ScpiSession::kCommandError},
        {"*OPC\n", "0", ScpiSession::kOperationComplete},  // nothing under way
        {"*IDN?;*CLS\n", "0", 0},
    };
    for (const auto& c : cases) {
        Send("*CLS\n");
        Send(c.line);
        EXPECT_EQ(Send("*ESR?\n"), std::to_string(c.esr) + "\n") << c.line;
        EXPECT_EQ(Send("*ESR?\n"), "0\n") << "read clears: " << c.line;
        EXPECT_EQ(ErrorCode(), c.error) << c.line;
    }
    // Kinds no command here gives (device-specific, query errors) by their number alone.
    for (const auto& [code, bit] :
         std::vector<std::pair<int, int>>{{-330, ScpiSession::kDeviceError},
                                          {-350, ScpiSession::kDeviceError},
                                          {-410, ScpiSession::kQueryError},
                                          {-100, ScpiSession::kCommandError},
                                          {-200, ScpiSession::kExecutionError}}) {
        session.QueueError(code);
        EXPECT_EQ(session.TakeEventStatus(), bit) << code;
    }
    Send("*CLS\n");

    // The status byte: the error queue bit while an error waits; ESB only for a bit *ESE lets
    // through; the master summary only for a bit *SRE lets through; MAV for a response unread.
    EXPECT_EQ(Send("*STB?\n"), "0\n");
    EXPECT_EQ(Send(":BOGUS;*STB?\n"), "4\n");
    EXPECT_EQ(Send("*ESE 16;*STB?\n"), "4\n");  // a command error is not let through
    EXPECT_EQ(Send("*ESE 32;*STB?\n"), "36\n");
    EXPECT_EQ(Send("*SRE 4;*STB?;*SRE?\n"), "100;4\n");
    EXPECT_EQ(Send("*SRE 16;*STB?\n"), "36\n");
    EXPECT_EQ(Send("*IDN?;*STB?\n"), "QM7104,QM-7104,0,1.2.3;116\n");
    EXPECT_EQ(Send("*SRE 255;*SRE?\n"), "191\n");  // bit 6 is the summary itself
    // *STB? leaves the register; *CLS clears it and the queue, and the enables stay.
    // (The second *STB? has MAV: the line's first two responses wait to be sent.)
    EXPECT_EQ(Send("*STB?;*ESR?;*STB?\n"), "100;32;84\n");
    EXPECT_EQ(Send("*CLS;*STB?;*ESE?;*SRE?\n"), "0;32;191\n");
    EXPECT_EQ(Send("*ESE 256;*ESE 1.5;*ESE?\n"), "32\n");
    EXPECT_EQ(ErrorCode(), "-222");
    EXPECT_EQ(ErrorCode(), "-222");
    EXPECT_EQ(Send("*ESE? MAX;*ESE? DEF\n"), "255;0\n");
}

TEST_F(ScpiConformance, OpcSetsItsBitOnceTheOperationsEndAndGoesOn) {
    Send("*ESE 1\n");
    Send(":SING\n");
    ASSERT_TRUE(host.pending);
    // *OPC does not hold the line, unlike *OPC?.
    EXPECT_EQ(Send("*OPC;*IDN?;*ESR?\n"), "QM7104,QM-7104,0,1.2.3;0\n");
    EXPECT_EQ(Send("*STB?\n"), "0\n");
    host.pending = false;
    EXPECT_EQ(Send("*STB?\n"), "32\n");
    EXPECT_EQ(Send("*ESR?;*ESR?\n"), "1;0\n");
    // *CLS forgets an *OPC still waiting.
    host.pending = true;
    Send("*OPC;*CLS\n");
    host.pending = false;
    EXPECT_EQ(Send("*ESR?\n"), "0\n");
}

TEST_F(ScpiConformance, SelfTest) {
    EXPECT_EQ(Send("*TST?\n"), "0\n");
    EXPECT_EQ(ErrorCode(), "0");
    host.selfTestFailure = "the RC test network gives -6 dB at 1000 Hz";
    EXPECT_EQ(Send("*TST?;*ESR?\n"), "1;8\n");
    EXPECT_EQ(Send(":SYST:ERR?\n"),
              "-330,\"Self-test failed; the RC test network gives -6 dB at 1000 Hz\"\n");
}

TEST_F(ScpiConformance, NumericFormsPerParameter) {
    // The setting, what is sent, and what its query answers then or the error it queues. Each
    // case starts from the first-start settings.
    const struct {
        const char* header;
        const char* value;
        const char* answer;
        int error;  // then nothing changes
    } cases[] = {
        {":SOUR1:FREQ", "1500", "1500", 0},
        {":SOUR1:FREQ", "+1.5E3", "1500", 0},
        {":SOUR1:FREQ", "1 KHZ", "1000", 0},
        {":SOUR1:FREQ", "1kHz", "1000", 0},
        {":SOUR1:FREQ", "2.5e1 hz", "25", 0},
        {":SOUR1:FREQ", "0.01MHZ", "10000", 0},  // megahertz: a milli would be out of range
        {":SOUR1:FREQ", "0.01 MAHZ", "10000", 0},
        {":SOUR1:FREQ", "MAX", "22000", 0},
        {":SOUR1:FREQ", "minimum", "0.1", 0},
        {":SOUR1:FREQ", "DEF", "1000", 0},
        {":SOUR1:FREQ", "1 MS", "", -131},
        {":SOUR1:FREQ", "1 DBFS", "", -131},
        {":SOUR1:FREQ", "1 FURLONG", "", -131},
        {":SOUR1:FREQ", "30 KHZ", "", -222},
        {":SOUR1:FREQ", "1e400", "", -222},
        {":SOUR1:FREQ", "-1e400", "", -222},
        {":SOUR1:FREQ", "INF", "", -222},
        {":SOUR1:FREQ", "NINFINITY", "", -222},
        {":SOUR1:FREQ", "NAN", "", -222},
        {":SOUR1:FREQ", "abc", "", -104},
        {":SOUR1:FREQ", "1.2.3", "", -104},
        {":SOUR1:FREQ", "\"1000\"", "", -104},
        {":SOUR1:LEV", "-10 DBFS", "-10", 0},
        {":SOUR1:LEV", "-10db", "-10", 0},
        {":SOUR1:LEV", "MIN", "-140", 0},
        {":SOUR1:LEV", "MAX", "0", 0},
        {":SOUR1:LEV", "-10 V", "", -131},
        {":SOUR1:LEV", "-10 KDB", "", -131},
        {":SOUR1:LEV", "1", "", -222},
        {":SOUR2:SWE:TIME", "500 MS", "0.5", 0},
        {":SOUR2:SWE:TIME", "100000US", "0.1", 0},
        {":SOUR2:SWE:TIME", "2 s", "2", 0},
        {":SOUR2:SWE:TIME", "50 MS", "", -222},
        {":SOUR2:SWE:TIME", "1 HZ", "", -131},
        {":SOUR1:SWE:STAR", "1.5 KHZ", "1500", 0},
        {":SOUR1:SWE:STOP", "MAX", "22000", 0},
        {":SOUR1:PHAS", "90 DEG", "90", 0},
        {":SOUR1:PHAS", "MIN", "-360", 0},
        {":SOUR1:PHAS", "90 PCT", "", -131},
        {":SOUR1:DCYC", "25 PCT", "25", 0},
        {":SOUR1:DCYC", "DEF", "50", 0},
        {":SOUR1:OFFS", "10 PCT", "0.1", 0},
        {":SOUR1:OFFS", "0.1", "0.1", 0},
        {":SOUR1:OFFS", "MAX", "", -222},  // full scale plus the level's peak
    };
    for (const auto& c : cases) {
        generator.channels = {};
        Send("*CLS\n");
        const std::string before = Send(std::string(c.header) + "?\n");
        Send(std::string(c.header) + " " + c.value + "\n");
        const std::string after = Send(std::string(c.header) + "?\n");
        const std::string error = ErrorCode();
        if (c.error != 0) {
            EXPECT_EQ(error, std::to_string(c.error)) << c.header << " " << c.value;
            EXPECT_EQ(after, before) << "nothing changed: " << c.header << " " << c.value;
        } else {
            EXPECT_EQ(error, "0") << c.header << " " << c.value;
            EXPECT_EQ(after, std::string(c.answer) + "\n") << c.header << " " << c.value;
        }
    }
}

TEST_F(ScpiConformance, QueriesAnswerTheLimitsAndBooleansTakeNumbers) {
    EXPECT_EQ(Send(":SOUR1:FREQ? MAX;:SOUR1:FREQ? MIN;:SOUR1:FREQ? DEF;:SOUR1:FREQ?\n"),
              "22000;0.1;1000;1000\n");
    EXPECT_EQ(Send(":SOUR2:LEV? MINIMUM;:SOUR2:SWE:TIME? MAX\n"), "-140;3600\n");
    EXPECT_EQ(Send(":SOUR1:FREQ? 5\n"), "");
    EXPECT_EQ(ErrorCode(), "-224");
    EXPECT_EQ(Send(":SOUR1:FREQ? MAX,MIN\n"), "");
    EXPECT_EQ(ErrorCode(), "-108");

    const struct {
        const char* value;
        const char* state;  // or the error
    } booleans[] = {
        {"ON", "1"},       {"off", "0"},      {"1", "1"},       {"2", "1"},
        {"-1", "1"},       {"0", "0"},        {"0.4", "0"},     {"0.6", "1"},
        {"1e400", "-222"}, {"MAYBE", "-224"}, {"1 HZ", "-138"}, {"\"ON\"", "-104"},
    };
    for (const auto& b : booleans) {
        Send(":OUTP OFF\n");
        Send(std::string(":OUTP ") + b.value + "\n");
        const std::string error = ErrorCode();
        if (b.state[0] == '-') {
            EXPECT_EQ(error, b.state) << b.value;
            EXPECT_EQ(Send(":OUTP?\n"), "0\n") << b.value;
        } else {
            EXPECT_EQ(error, "0") << b.value;
            EXPECT_EQ(Send(":OUTP?\n"), std::string(b.state) + "\n") << b.value;
        }
    }
}

}  // namespace
