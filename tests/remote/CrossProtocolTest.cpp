// A browser's request is told from an SCPI message by its first line alone.
#include <gtest/gtest.h>

#include "remote/CrossProtocol.h"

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

}  // namespace
