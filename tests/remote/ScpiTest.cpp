#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "remote/ScpiCommands.h"
#include "remote/ScpiSession.h"
#include "support/FakeRemoteHost.h"

namespace {

class Scpi : public ::testing::Test {
  protected:
    // Sends the bytes, runs them, and returns what the client would read.
    std::string Send(std::string_view bytes) { return Send(session, bytes); }
    std::string Send(ScpiSession& to, std::string_view bytes) {
        to.Receive(bytes);
        to.Run();
        return to.TakeOutput();
    }
    // Every queued error of the session, oldest first, as :SYST:ERR? gives them.
    std::vector<std::string> Errors(ScpiSession& of) {
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i) {
            std::string e = Send(of, ":SYST:ERR?\n");
            if (e == "0,\"No error\"\n") break;
            out.push_back(e.substr(0, e.size() - 1));
        }
        return out;
    }
    std::vector<std::string> Errors() { return Errors(session); }
    // The error number alone of the oldest error ("-113").
    std::string FirstErrorCode() {
        const std::string e = Send(":SYST:ERR?\n");
        return e.substr(0, e.find(','));
    }

    FakeRemoteHost host;
    ScpiSession session{host};
};

TEST_F(Scpi, LongAndShortFormsInAnyCase) {
    const char* forms[] = {
        "*IDN?\n",      "*idn?\n",         ":SYSTem:ERRor:NEXT?\n",
        ":syst:err?\n", "SYSTEM:ERROR?\n", ":System:Error:Next?\r\n",
    };
    EXPECT_EQ(Send(forms[0]), "QM7104,QM-7104,0,1.2.3\n");
    EXPECT_EQ(Send(forms[1]), "QM7104,QM-7104,0,1.2.3\n");
    for (int i = 2; i < 6; ++i) EXPECT_EQ(Send(forms[i]), "0,\"No error\"\n") << forms[i];
    // Neither the short nor the long form, or a suffix the node does not take: undefined.
    for (const char* bad : {":SYSTE:ERR?\n", ":SYS:ERR?\n", ":SYST:ERRORS?\n", ":SYST1:ERR?\n",
                            ":RUN?\n", "*IDN\n", ":MEAS:FREQ\n"}) {
        EXPECT_EQ(Send(bad), "") << bad;
        EXPECT_EQ(Errors(), std::vector<std::string>{"-113,\"Undefined header\""}) << bad;
    }
}

TEST_F(Scpi, HeaderPatterns) {
    std::vector<int> suffixes;
    EXPECT_TRUE(ScpiHeaderMatches(":OUTPut#:STATe?", ":outp2:stat?", &suffixes));
    EXPECT_EQ(suffixes, std::vector<int>{2});
    EXPECT_TRUE(ScpiHeaderMatches(":OUTPut#:STATe?", "OUTPUT:STATE?", &suffixes));
    EXPECT_EQ(suffixes, std::vector<int>{1});
    EXPECT_TRUE(ScpiHeaderMatches(":SOURce#[:FREQuency#]", ":SOUR1:FREQ12", &suffixes));
    EXPECT_EQ(suffixes, (std::vector<int>{1, 12}));
    EXPECT_TRUE(ScpiHeaderMatches(":SOURce#[:FREQuency#]", ":SOUR3", &suffixes));
    EXPECT_EQ(suffixes, (std::vector<int>{3, 1}));
    EXPECT_FALSE(ScpiHeaderMatches(":OUTPut#:STATe?", ":OUTP2:STAT"));  // not a query
    EXPECT_FALSE(ScpiHeaderMatches(":OUTPut:STATe?", ":OUTP2:STAT?"));  // no suffix there
    EXPECT_FALSE(ScpiHeaderMatches(":OUTPut#:STATe?", ":OUTPU:STAT?"));
    EXPECT_TRUE(ScpiHeaderMatches("*IDN?", "*idn?"));
    // Every row of the tree is well formed: its own long and short forms name it.
    for (const ScpiCommand& row : ScpiCommandTable()) {
        std::string longForm, shortForm;
        for (char c : row.pattern) {
            if (c == '[' || c == ']' || c == '#') continue;
            longForm += c;
            if (!std::islower(static_cast<unsigned char>(c))) shortForm += c;
        }
        EXPECT_TRUE(ScpiHeaderMatches(row.pattern, longForm)) << row.pattern;
        EXPECT_TRUE(ScpiHeaderMatches(row.pattern, shortForm)) << row.pattern;
        EXPECT_NE(row.handler, nullptr) << row.pattern;
        EXPECT_LE(row.minParams, row.maxParams) << row.pattern;
    }
}

TEST_F(Scpi, ChainsAnswerInOrderOnOneLine) {
    // A header without a colon continues the path of the one before it.
    EXPECT_EQ(Send(":WAV:SOUR CHAN2;FORM ASC;:WAV:SOUR?;FORM?;*IDN?;:ACQ:STAT?\n"),
              "CHAN2;ASC;QM7104,QM-7104,0,1.2.3;STOP\n");
    // The order of a setting and its query decides what the query reads.
    EXPECT_EQ(Send(":WAV:SOUR CHAN1;:WAV:SOUR?;:WAV:SOUR CHAN2\n"), "CHAN1\n");
    EXPECT_EQ(Send(":WAV:SOUR?\n"), "CHAN2\n");
    // A failing command does not stop the others of the line.
    EXPECT_EQ(Send(":BOGUS;*IDN?;;\n"), "QM7104,QM-7104,0,1.2.3\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{"-113,\"Undefined header\""});
    // Two lines in one read, and one line over two reads.
    EXPECT_EQ(Send(":ACQ:STAT?\n:ACQ:STAT?\n:ACQ:"), "STOP\nSTOP\n");
    EXPECT_EQ(Send("STAT?\n"), "STOP\n");
}

TEST_F(Scpi, ErrorNumbers) {
    const struct {
        const char* line;
        const char* code;
    } cases[] = {
        {":RUN 5\n", "-108"},
        {":WAV:SOUR\n", "-109"},
        {":WAV:SOUR CHAN3\n", "-224"},
        {":WAV:SOUR CHAN0\n", "-224"},
        {":WAV:SOUR \"CHAN1\"\n", "-104"},
        {":WAV:FORM BYTE\n", "-224"},
        {":MEAS:FREQ? CHAN1,CHAN2\n", "-108"},
        {":INP:DEV CHAN1\n", "-104"},
        {":INP:DEV \"unterminated\n", "-151"},
        {":INP:DEV #9123\n", "-161"},
        {":WAV:SOUR CHAN1 CHAN2\n", "-224"},
        {":WAV:SOUR CHAN1;;:WAV:SOUR CHAN1,\n", "-102"},
        {":MEAS:FREQ?CHAN1\n", "-102"},
        {"\x01\x02\xff\n", "-101"},
        {"{garbage}\n", "-102"},
        {":MEAS:\xc3\xa9\n", "-101"},
        {":DISP:WIND:OPEN SCREEN\n", "-224"},
        {":DISP:DATA? JPEG\n", "-224"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.line), "") << c.line;
        EXPECT_EQ(FirstErrorCode(), c.code) << c.line;
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.line;
    }
}

TEST_F(Scpi, ErrorQueueOldestFirstThenOverflowThenClear) {
    Send(":BOGUS\n:RUN 1\n");
    EXPECT_EQ(Send(":SYST:ERR:COUN?\n"), "2\n");
    EXPECT_EQ(Send(":SYST:ERR?;:SYST:ERR?;:SYST:ERR?\n"),
              "-113,\"Undefined header\";-108,\"Parameter not allowed\";0,\"No error\"\n");

    for (int i = 0; i < 40; ++i) Send(":BOGUS\n");
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), ScpiSession::kErrorQueueSize);
    EXPECT_EQ(errors.front(), "-113,\"Undefined header\"");
    EXPECT_EQ(errors.back(), "-350,\"Queue overflow\"");

    Send(":BOGUS\n");
    EXPECT_EQ(Send("*ESR?\n"), "32\n");  // a command error
    EXPECT_EQ(Send("*ESR?\n"), "0\n");
    Send(":BOGUS;*CLS\n");
    EXPECT_EQ(Send(":SYST:ERR?\n"), "0,\"No error\"\n");
}

TEST_F(Scpi, EachClientHasItsOwnQueueAndSettings) {
    ScpiSession other{host};
    Send(":BOGUS\n");
    Send(":WAV:SOUR CHAN2\n");
    EXPECT_EQ(Send(other, ":SYST:ERR?;:WAV:SOUR?\n"), "0,\"No error\";CHAN1\n");
    EXPECT_EQ(Send(":SYST:ERR?;:WAV:SOUR?\n"), "-113,\"Undefined header\";CHAN2\n");
}

TEST_F(Scpi, BlocksCarryNewlinesAndBadInputNeverStopsTheClient) {
    // The newline inside the block is data, so the query after it is still on the same line.
    EXPECT_EQ(Send(":INP:DEV #13a\nb;*IDN?\n"), "QM7104,QM-7104,0,1.2.3\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{"-104,\"Data type error\""});

    // A line past 64 KiB is dropped up to its newline; the next line is heard.
    std::string huge(ScpiFramer::kMaxMessageBytes + 10, 'A');
    EXPECT_EQ(Send(huge + "\n*IDN?\n"), "QM7104,QM-7104,0,1.2.3\n");
    EXPECT_EQ(FirstErrorCode(), "-223");
    // A block longer than the cap, newlines in its data: dropped up to the newline after it.
    EXPECT_EQ(Send(":INP:DEV #6100000" + std::string(70000, 'x') + "\n" + std::string(30000, '\n') +
                   "*IDN?\n"),
              "QM7104,QM-7104,0,1.2.3\n");
    EXPECT_EQ(FirstErrorCode(), "-223");

    // A block that never ends holds the line until it is dropped.
    EXPECT_EQ(Send(":INP:DEV #220ab\n*IDN?\n"), "");
    EXPECT_TRUE(session.InBlock());
    session.DropUnfinished();
    session.Run();
    EXPECT_EQ(Send("*IDN?\n"), "QM7104,QM-7104,0,1.2.3\n");
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"-160,\"Block data error; the block's data did not come\""});
    EXPECT_EQ(host.state->deviceId, 0);
}

TEST_F(Scpi, Inputs) {
    EXPECT_EQ(Send(":INP:CAT?\n"),
              "\"Default input\",\"Mic \"\"front\"\"\",\"QM-7104 test signal\"\n");
    EXPECT_EQ(Send(":INP:DEV \"QM-7104 test signal\";:INP:DEV?\n"), "\"QM-7104 test signal\"\n");
    EXPECT_EQ(host.state->deviceId, 2);
    EXPECT_EQ(Send(":INP:DEV 'Mic \"front\"';:INPUT:DEVICE?\n"), "\"Mic \"\"front\"\"\"\n");
    // An unknown name changes nothing.
    EXPECT_EQ(Send(":INP:DEV \"qm-7104 TEST signal\";:INP:DEV?\n"), "\"Mic \"\"front\"\"\"\n");
    EXPECT_EQ(FirstErrorCode(), "-224");
    EXPECT_EQ(host.state->deviceId, 1);
}

TEST_F(Scpi, OperationCompleteWaitsForTheSingleCapture) {
    EXPECT_EQ(Send(":SING;*OPC?;:ACQ:STAT?\n*IDN?\n"), "");
    EXPECT_TRUE(session.Waiting());
    session.Run();  // a sweep that did not finish it
    EXPECT_EQ(session.TakeOutput(), "");
    host.pending = false;
    session.Run();
    EXPECT_EQ(session.TakeOutput(), "1;STOP\nQM7104,QM-7104,0,1.2.3\n");
    // *WAI holds the commands after it in the same way, and answers nothing itself.
    host.pending = true;
    EXPECT_EQ(Send("*WAI;*IDN?\n"), "");
    host.pending = false;
    session.Run();
    EXPECT_EQ(session.TakeOutput(), "QM7104,QM-7104,0,1.2.3\n");
    EXPECT_EQ(Send("*OPC?\n"), "1\n");  // nothing under way
    EXPECT_EQ(host.calls, std::vector<std::string>{"Single"});
}

// A turn past its time runs one command more and leaves the rest, in order, for the next turn.
TEST_F(Scpi, ATurnEndsAfterItsTime) {
    session.Receive(":WAV:SOUR CHAN2;:WAV:SOUR?;:WAV:SOUR CHAN1\n:WAV:SOUR?\n");
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    session.Run(SIZE_MAX, past);
    EXPECT_TRUE(session.HasWork());
    EXPECT_EQ(session.TakeOutput(), "");
    session.Run(SIZE_MAX, past);
    session.Run(SIZE_MAX, past);  // the first line is done
    EXPECT_EQ(session.TakeOutput(), "CHAN2\n");
    EXPECT_TRUE(session.HasWork());
    session.Run(SIZE_MAX, past);
    EXPECT_FALSE(session.HasWork());
    EXPECT_EQ(session.TakeOutput(), "CHAN1\n");
}

TEST_F(Scpi, AMessageBoxBecomesAHardwareError) {
    host.runMessage = "Sound input could not be opened.";
    EXPECT_EQ(Send(":RUN;:STOP;:RUN\n"), "");
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "-240,\"Hardware error; Sound input could not be opened.\"",
                            "-240,\"Hardware error; Sound input could not be opened.\""}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Run", "Stop", "Run"}));
}

TEST_F(Scpi, ResetAndWindows) {
    EXPECT_EQ(Send("*RST;:DISP:WIND:OPEN meas;:DISP:WINDOW:CLOSE GUIDe;:DISP:WIND:OPEN logger\n"),
              "");
    EXPECT_EQ(host.resets, 1);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"Open MEASurement", "Close GUIDe", "Open LOGGer"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(Scpi, WaveformBlocksAndText) {
    ScopeState& s = *host.state;
    s.bufferBytes = 16;  // four frames
    const int16_t left[] = {1, -1, 32767, -32768};
    const int16_t right[] = {256, -256, 0, 7};
    for (int i = 0; i < 4; ++i) {
        s.samples[2 * i] = left[i];
        s.samples[2 * i + 1] = right[i];
    }
    s.samples[8] = 99;  // beyond the captured frames
    EXPECT_EQ(Send(":WAV:DATA?\n"), std::string("#18\x01\x00\xff\xff\xff\x7f\x00\x80\n", 12));
    EXPECT_EQ(Send(":WAV:SOUR CHAN2;FORM WORD;DATA?\n"),
              std::string("#18\x00\x01\x00\xff\x00\x00\x07\x00\n", 12));
    EXPECT_EQ(Send(":WAV:FORM ASCII;SOUR CHAN1;DATA?;POIN?\n"), "1,-1,32767,-32768;4\n");
    EXPECT_EQ(Send(":WAV:XINC?\n"), "0.000022675736961451248\n");
    EXPECT_EQ(Send(":DISP:DATA? PNG;:DISP:DATA?\n"),
              std::string("#18\x89PNG\r\n\x1a\n;#18\x89PNG\r\n\x1a\n\n", 24));
    host.png.reset();
    EXPECT_EQ(Send(":DISP:DATA? PNG\n"), "");
    EXPECT_EQ(FirstErrorCode(), "-240");
}

TEST_F(Scpi, MeasurementsInTheirUnits) {
    ScopeState& s = *host.state;
    s.bufferBytes = 4 * 4410;  // 4410 frames: 100 periods of 1 kHz (44.1 frames)
    for (int i = 0; i < 4410; ++i) {
        s.leftTrace[i] = static_cast<int32_t>(std::lround(8192 * std::sin(2 * M_PI * i / 44.1)));
        s.rightTrace[i] = 0;
    }
    s.samples[1] = 32767;  // the right input touched the rail once
    auto number = [&](const std::string& query) { return std::stod(Send(query)); };
    EXPECT_NEAR(number(":MEAS:FREQ? CHAN1\n"), 1000.0, 0.01);
    EXPECT_NEAR(number(":MEASURE:FREQUENCY?\n"), 1000.0, 0.01);  // channel 1 when not given
    EXPECT_NEAR(number(":MEAS:PER? CHANNEL1\n"), 0.001, 1e-8);
    EXPECT_NEAR(number(":MEAS:VPP? chan1\n"), 0.5, 1e-3);
    EXPECT_NEAR(number(":MEAS:VRMS? CHAN1\n"), 0.25 / std::sqrt(2.0), 1e-4);
    EXPECT_EQ(Send(":MEAS:UNIT?;OVER? CHAN1;OVER? CHAN2;FREQ? CHAN2;VPP? CHAN2\n"),
              "FS;0;1;9.91E37;0\n");
    // The face's Ref Set is the level boxes' alone: amplitudes stay in FS.
    s.refSet = 1;
    s.refLeft = 16384;
    EXPECT_EQ(Send(":MEAS:UNIT?\n"), "FS\n");
    // Calibrated, in the order sent: the unit asked before the calibration is FS, after it V. On
    // an input of 2 V RMS at 0 dBFS the sine of peak 0.25 FS is 0.5 V RMS (0.25 x 2).
    EXPECT_EQ(Send(":MEAS:UNIT?;:INP1:CAL:VOLT 2.0;:MEAS:UNIT?;UNIT? CHAN2\n"), "FS;V;FS\n");
    EXPECT_NEAR(number(":MEAS:VRMS? CHAN1\n"), 0.5, 1e-3);
    EXPECT_NEAR(number(":MEAS:VPP? CHAN1\n"), 2 * 0.5 * std::sqrt(2.0), 2e-3);
    EXPECT_NEAR(number(":MEAS:VACR? CHAN1\n"), 0.5, 1e-3);
    EXPECT_NEAR(number(":MEAS:VAV? CHAN1\n"), 0.0, 1e-3);
    EXPECT_NEAR(number(":MEAS:DUTY? CHAN1\n"), 50.0, 0.1);
    EXPECT_NEAR(number(":MEAS:FREQ? CHAN1\n"), 1000.0, 0.01);
}

// Volts per channel over the remote: set, queried, limits, kept in qm7104.conf; a wrong figure or
// channel is an error and changes nothing.
TEST_F(Scpi, VoltsPerChannel) {
    ScopeState& s = *host.state;
    EXPECT_EQ(Send(":INP1:CAL:VOLT?;:INP2:CAL:VOLT?;:SOUR1:CAL:VOLT?\n"), "9.91E37;9.91E37;9.91E37\n");
    EXPECT_EQ(Send(":INP2:CAL:VOLT 500 MV;:INP2:CAL:VOLT?;:SOUR2:CAL:VOLTS 1.5;:SOUR2:CAL:VOLT?\n"),
              "0.5;1.5\n");
    EXPECT_EQ(s.volts.input[1], 0.5);
    EXPECT_EQ(s.conf.Get("volts.output2"), "1.5");
    EXPECT_EQ(Send(":INP1:CAL:VOLT? MIN;:INP1:CAL:VOLT? MAX;:INP1:CAL:VOLT? DEF\n"),
              "0.000001;10000;1\n");
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    const struct {
        const char* command;
        const char* code;
    } wrong[] = {
        {":INP2:CAL:VOLT 0\n", "-222"},
        {":INP2:CAL:VOLT -1\n", "-222"},
        {":INP2:CAL:VOLT 2e4\n", "-222"},
        {":INP2:CAL:VOLT NAN\n", "-222"},
        {":INP2:CAL:VOLT 2 HZ\n", "-131"},
        {":INP3:CAL:VOLT 1\n", "-114"},
        {":SOUR3:CAL:CLE\n", "-114"},
        {":INP2:CAL:VOLT\n", "-109"},
    };
    for (const auto& w : wrong) {
        EXPECT_EQ(Send(w.command), "") << w.command;
        EXPECT_EQ(FirstErrorCode(), w.code) << w.command;
        EXPECT_EQ(s.volts.input[1], 0.5) << w.command;
        EXPECT_EQ(s.volts.output[1], 1.5) << w.command;
    }
    EXPECT_EQ(Send(":INP2:CAL:CLE;:INP2:CAL:VOLT?;:MEAS:UNIT? CHAN2\n"), "9.91E37;FS\n");
    EXPECT_FALSE(s.conf.Has("volts.input2"));
}

TEST(ScpiNumbers, PlainDecimals) {
    EXPECT_EQ(ScpiNumber(1000.0), "1000");
    EXPECT_EQ(ScpiNumber(-0.25), "-0.25");
    EXPECT_EQ(ScpiNumber(0.0), "0");
    EXPECT_EQ(ScpiNumber(-0.0), "0");
    EXPECT_EQ(ScpiNumber(1e-7), "0.0000001");
    EXPECT_EQ(ScpiNumber(NAN), "9.91E37");
    EXPECT_EQ(ScpiNumber(INFINITY), "9.91E37");
}

}  // namespace
