/*
 * Tests how the render tool's command line is parsed and how readout text is escaped as JSON.
 * ParseRenderArguments takes the argument list without a program name and returns a
 * RenderArguments. That holds an action, the options it read and one error string, which is empty
 * on success. The tests check a filled record, the defaults, the Help and Version short cuts, and
 * one exact error line for each kind of mistake. JsonString is checked separately, one input and
 * expected output per row.
 */
#include "panel/RenderJob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/ReadoutsJson.h"

namespace {

// Options are given here both as "--name=value" and as "--name value", and -o is the short form of
// --output. "--json -" is kept as the literal "-".
TEST(RenderArguments, AcceptsEveryOptionInEitherForm) {
    const RenderArguments a = ParseRenderArguments({"--at=2.5", "in.wav", "-o", "out.png", "--json",
                                                    "-", "--settings=bench", "--sweeps", "30"});
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.action, RenderAction::Run);
    EXPECT_EQ(a.options.input, "in.wav");
    EXPECT_EQ(a.options.png, "out.png");
    EXPECT_EQ(a.options.json, "-");
    EXPECT_EQ(a.options.settings, "bench");
    EXPECT_EQ(a.options.atSeconds, 2.5);
    EXPECT_EQ(a.options.sweeps, 30);

    // "--" ends option parsing, so "-odd.odf" becomes the input even though it starts with a dash.
    // Options left out test false, and sweeps defaults to 1.
    const RenderArguments plain = ParseRenderArguments({"--output=o.png", "--", "-odd.odf"});
    ASSERT_EQ(plain.error, "");
    EXPECT_EQ(plain.options.input, "-odd.odf");
    EXPECT_FALSE(plain.options.settings);
    EXPECT_FALSE(plain.options.atSeconds);
    EXPECT_FALSE(plain.options.json);
    EXPECT_EQ(plain.options.sweeps, 1);
}

// With --spectrum, "--json o.json" alone is enough output, so png can stay empty. --fft-size and
// --window are accepted only in this mode.
TEST(RenderArguments, SpectrumTakesItsSizeAndWindowAndNeedsOnlyAnOutput) {
    const RenderArguments a = ParseRenderArguments(
        {"in.wav", "--spectrum", "--fft-size", "65536", "--window=flattop", "--json", "o.json"});
    ASSERT_EQ(a.error, "");
    EXPECT_TRUE(a.options.spectrum);
    EXPECT_EQ(a.options.fftSize, 65536u);
    EXPECT_EQ(a.options.window, SpectrumWindow::FlatTop);
    EXPECT_EQ(a.options.png, "");

    const RenderArguments plain = ParseRenderArguments({"in.wav", "--spectrum", "-o", "s.png"});
    ASSERT_EQ(plain.error, "");
    // Leaving out --fft-size and --window gives 16384 and BlackmanHarris.
    EXPECT_EQ(plain.options.fftSize, 16384u);
    EXPECT_EQ(plain.options.window, SpectrumWindow::BlackmanHarris);
    EXPECT_FALSE(ParseRenderArguments({"in.wav", "-o", "s.png"}).options.spectrum);
}

// Help or version is reported even when an unknown option comes before it, so "--bogus" raises no
// error here.
TEST(RenderArguments, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(ParseRenderArguments({"--bogus", "--help"}).action, RenderAction::Help);
    EXPECT_EQ(ParseRenderArguments({"-h"}).action, RenderAction::Help);
    EXPECT_EQ(ParseRenderArguments({"x.wav", "-V"}).action, RenderAction::Version);
    EXPECT_EQ(ParseRenderArguments({"--version"}).action, RenderAction::Version);
    // After "--" they are file names.
    EXPECT_EQ(ParseRenderArguments({"-o", "p.png", "--", "--help"}).options.input, "--help");
}

// Each row is a bad command line and the exact one-line error it must produce. A value that is out
// of range or unparsable is quoted back as typed, for example '1s' for --at and '1000' for
// --fft-size.
TEST(RenderArguments, MistakesGiveOneLineNamingThem) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "no input file given"},
        {{"in.wav"}, "no output picture given (-o OUT.png)"},
        {{"a.wav", "b.wav", "-o", "p.png"}, "more than one input: 'a.wav' and 'b.wav'"},
        {{"in.wav", "-o", "p.png", "--speed", "2"}, "unknown option '--speed'"},
        {{"in.wav", "-x"}, "unknown option '-x'"},
        {{"in.wav", "-o"}, "option '-o' needs a value"},
        {{"in.wav", "-o", "p.png", "--at", "-1"}, "--at wants seconds from 0 on, not '-1'"},
        {{"in.wav", "-o", "p.png", "--at", "1s"}, "--at wants seconds from 0 on, not '1s'"},
        {{"in.wav", "-o", "p.png", "--at=inf"}, "--at wants seconds from 0 on, not 'inf'"},
        {{"in.wav", "-o", "p.png", "--sweeps", "0"},
         "--sweeps wants a whole number from 1 to 10000, not '0'"},
        {{"in.wav", "-o", "p.png", "--sweeps=10001"},
         "--sweeps wants a whole number from 1 to 10000, not '10001'"},
        {{"in.wav", "-o", "p.png", "--json="}, "--json needs a file name, or -"},
        {{"in.wav", "--spectrum"}, "no output given (-o OUT.png or --json OUT)"},
        {{"in.wav", "--spectrum=1", "-o", "p.png"}, "--spectrum takes no value"},
        {{"in.wav", "-o", "p.png", "--fft-size", "4096"}, "--fft-size is for --spectrum"},
        {{"in.wav", "-o", "p.png", "--window", "hann"}, "--window is for --spectrum"},
        {{"in.wav", "--spectrum", "-o", "p.png", "--fft-size", "1000"},
         "--fft-size wants a power of two from 1024 to 65536, not '1000'"},
        {{"in.wav", "--spectrum", "-o", "p.png", "--fft-size=131072"},
         "--fft-size wants a power of two from 1024 to 65536, not '131072'"},
        {{"in.wav", "--spectrum", "-o", "p.png", "--window", "hamming"},
         "--window wants hann, blackman, flattop or rectangular, not 'hamming'"},
    };
    for (const auto& c : cases) {
        const RenderArguments a = ParseRenderArguments(c.args);
        // A mistake leaves the action at Run; only the error string signals it.
        EXPECT_EQ(a.action, RenderAction::Run);
        // Printing the argument list shows which row failed.
        EXPECT_EQ(a.error, c.error) << ::testing::PrintToString(c.args);
    }
}

TEST(ReadoutsJson, StringsAreEscapedAndAlwaysValidUtf8) {
    const struct {
        std::string text;
        const char* json;
    } cases[] = {
        {"996 Hz", "\"996 Hz\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\there\nnew\x01", "\"tab\\there\\nnew\\u0001\""},
        {"\xc2\xb5s", "\"\xc2\xb5s\""},                 // µs stays as it is
        {"\xb5s", "\"\\ufffds\""},                      // a lone Latin-1 byte does not
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},             // a sequence cut short
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},             // an overlong form
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

}  // namespace
