// A browser's request is told from an SCPI message by its request line, or by a header line
// wherever it comes.
#include <gtest/gtest.h>

#include <algorithm>

#include "remote/CrossProtocol.h"
#include "remote/ScpiSession.h"
#include "support/FakeRemoteHost.h"

namespace {

TEST(CrossProtocol, HttpRequestLinesAndHostHeadersButNoScpiMessage) {
    const struct {
        const char* line;
        bool http;
    } cases[] = {
        {"GET / HTTP/1.1\r", true},
        {"POST /api?x=1 HTTP/1.0", true},
        {"OPTIONS * HTTP/1.1", true},
        {"HEAD /index.html HTTP/1.1", true},
        {"PRI * HTTP/2.0", true},
        {"host: 127.0.0.1:5025", true},
        {"Host:example.org\r", true},
        {"*IDN?", false},
        {":MEAS:FREQ? CHAN1", false},
        {"RUN", false},
        {"STOP", false},
        {":INP:DEV \"HTTP/1.1\"", false},
        {"GET", false},
        {"GET /", false},
        {"get / http/1.1", false},  // SCPI is case-blind; HTTP's methods are not
        {":SYST:HELP:HEAD?", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LooksLikeHttp(c.line), c.http) << c.line;
}

// A header line after SCPI lines (a client that pasted a request, a page whose request a proxy
// rewrote): the lines before it ran, it and everything after it never run, in that message or
// in bytes that come later.
TEST(CrossProtocol, AHostLineOnAnyLineEndsTheConversation) {
    const struct {
        const char* bytes;
        const char* answers;
    } cases[] = {
        {"*IDN?\nHost: 127.0.0.1\r\n:RUN\n*IDN?\n", "QM7104,QM-7104,0,1.2.3\n"},
        {"*IDN?\n:STOP\nhOsT:x\n:RUN\n", "QM7104,QM-7104,0,1.2.3\n"},
        {"HOST: a\n*IDN?\n:RUN\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        FakeRemoteHost host;
        ScpiSession session(host);
        session.Receive(c.bytes);
        session.Run();
        session.Receive(":RUN\n");
        session.Run();
        EXPECT_EQ(session.TakeOutput(), c.answers);
        EXPECT_TRUE(session.Foreign());
        EXPECT_FALSE(session.HasWork());
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "Run"), 0);
    }
}

}  // namespace
