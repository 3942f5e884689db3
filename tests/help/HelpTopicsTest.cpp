// The help topics against the program: every number a topic states about a control or a
// read-out is the one the code gives.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine/Levels.h"
#include "help/RichText.h"
#include "logger/DataLogger.h"
#include "panel/FrontPanel.h"
#include "panel/Startup.h"
#include "remote/ScpiCommands.h"
#include "remote/ScpiSession.h"
#include "support/FakeCaptureCommands.h"
#include "support/FakeMessageBox.h"
#include "support/FakeWindowHost.h"
#include "support/RecordingSurface.h"

namespace {

std::string Topic(const char* name) {
    const std::optional<RtfDocument> doc =
        ReadRtfFile(std::string(QM_TEST_DATA_DIR) + "/../../help/" + name);
    if (!doc || !doc->damage.empty()) return {};
    // Line breaks and paragraph ends read as spaces, for searching.
    std::string text = PlainText(*doc);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// The level a read-out shows for a peak-to-peak value with no reference, to one decimal.
std::string LevelOfPeakToPeak(int32_t max, int32_t min) {
    auto s = MakeScopeState();
    SetStartupDefaults(*s);
    PanelView panel;
    s->peakMaxLeft = max;
    s->peakMinLeft = min;
    UpdateLevelReadouts(*s, panel);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s->levelLeft);
    return buf;
}

struct Panel {
    Panel() {
        front.SetStartupSettingsPath("");
        front.Startup();
    }
    // Clicks until the value stops changing; returns the value reached.
    int32_t ClickToTheEnd(const char* control, const int32_t& value) {
        for (int i = 0; i < 100; ++i) {
            const int32_t before = value;
            front.Click(control);
            if (value == before) break;
        }
        return value;
    }
    std::unique_ptr<ScopeState> owned = MakeScopeState();
    ScopeState& s = *owned;
    PanelView view;
    RecordingSurface picture1, picture3;
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
    FakeWindowHost window;
    FakeCaptureCommands capture;
    FrontPanel front{s, view, screen, messages, window, capture};
};

TEST(HelpTopics, FullScaleIsStatedAsTheReadOutsShowIt) {
    // Half of full scale (32768 peak to peak), and a full-scale sine.
    const std::string half = LevelOfPeakToPeak(16384, -16384);
    const std::string full = LevelOfPeakToPeak(32767, -32767);
    EXPECT_EQ(half, "90.3");
    EXPECT_EQ(full, "96.3");
    for (const char* topic : {"Welcome.rtf", "OpHelp.rtf"}) {
        SCOPED_TRACE(topic);
        const std::string text = Topic(topic);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find("32768 units peak-to-peak"), std::string::npos);
        EXPECT_NE(text.find(half + " dBr"), std::string::npos);
        EXPECT_NE(text.find("full-scale sine " + full + " dBr"), std::string::npos);
        EXPECT_EQ(text.find("90 dB"), std::string::npos);
    }
}

TEST(HelpTopics, TriggerTolerateAndDelayStepsAreTheButtonsOwn) {
    Panel p;
    const int32_t low = p.ClickToTheEnd("Label65", p.s.trigTolerance);
    const int32_t high = p.ClickToTheEnd("Label66", p.s.trigTolerance);
    p.front.Click("Label65");
    const int32_t step = high - p.s.trigTolerance;
    const int32_t noDelay = p.ClickToTheEnd("Label58", p.s.trigDelay);
    p.front.Click("Label57");
    const int32_t delayStep = p.s.trigDelay - noDelay;
    const int32_t longest = p.ClickToTheEnd("Label57", p.s.trigDelay);

    const std::string text = Topic("OpHelp.rtf");
    const std::string tolerance = "(Trigtol, " + std::to_string(low) + " to " +
                                  std::to_string(high) + " in steps of " + std::to_string(step) +
                                  ")";
    EXPECT_NE(text.find(tolerance), std::string::npos) << tolerance;
    const std::string delay = "in steps of " + std::to_string(delayStep) + " samples";
    EXPECT_NE(text.find(delay), std::string::npos) << delay;
    const std::string range = "(" + std::to_string(noDelay) + " to " + std::to_string(longest) +
                              " samples, shown as Trig dly)";
    EXPECT_NE(text.find(range), std::string::npos) << range;
}

TEST(HelpTopics, TheLoggerIntervalRuleIsTheLoggersOwn) {
    char shortest[16];
    std::snprintf(shortest, sizeof shortest, "%g", kMinLogInterval);
    const std::string text = Topic("LogHelp.rtf");
    EXPECT_NE(text.find("must be at least " + std::string(shortest) + " seconds"),
              std::string::npos);
    EXPECT_NE(text.find("once every interval"), std::string::npos);
    EXPECT_EQ(text.find("(1 to 60)"), std::string::npos);
}

// The SCPI headers a topic writes, as a client would send them (":BODE:STARt", "*OPC?",
// ":MEAS:FREQ?"), without the "?" a query ends with.
std::vector<std::string> HeadersIn(const std::string& text) {
    static const std::regex header(
        R"((^|[\s(`"',;])(\*[A-Za-z]{3}|:[A-Za-z][A-Za-z0-9]*(?::[A-Za-z][A-Za-z0-9]*)*)\??)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), header);
         it != std::sregex_iterator(); ++it)
        found.push_back((*it)[2]);
    return found;
}

std::string WithoutQuery(std::string_view pattern) {
    if (!pattern.empty() && pattern.back() == '?') pattern.remove_suffix(1);
    return std::string(pattern);
}

// Each instrument's topic lists its remote commands: every row of the command table is named in
// its topic (a new row cannot go undocumented), and every header a topic names is one the
// program answers (a renamed or dropped command cannot stay in the help).
TEST(HelpTopics, TheRemoteCommandsAreTheTablesOwn) {
    struct Topic_ {
        const char* file;
        std::vector<std::string_view> roots;  // the first node of its commands; none: the rest
        std::vector<std::string> headers;
    } topics[] = {
        {"SpectrumHelp.rtf", {":SPECtrum"}, {}},
        {"GeneratorHelp.rtf", {":SOURce", ":OUTPut"}, {}},
        {"BodeHelp.rtf", {":BODE"}, {}},
        {"RemoteHelp.rtf", {}, {}},
    };
    for (Topic_& t : topics) {
        const std::string text = Topic(t.file);
        ASSERT_FALSE(text.empty()) << t.file;
        t.headers = HeadersIn(text);
    }
    const auto topicOf = [&](std::string_view pattern) -> Topic_& {
        for (Topic_& t : topics)
            for (std::string_view root : t.roots)
                if (pattern.substr(0, root.size()) == root) return t;
        return topics[3];
    };
    const auto names = [](std::string_view pattern, const std::string& header) {
        return ScpiHeaderMatches(WithoutQuery(pattern), header);
    };

    for (const ScpiCommand& row : ScpiCommandTable()) {
        const Topic_& t = topicOf(row.pattern);
        bool named = false;
        for (const std::string& h : t.headers) named = named || names(row.pattern, h);
        EXPECT_TRUE(named) << row.pattern << " is not in " << t.file;
    }
    for (const Topic_& t : topics)
        for (const std::string& h : t.headers) {
            bool known = false;
            for (const ScpiCommand& row : ScpiCommandTable())
                known = known || names(row.pattern, h);
            EXPECT_TRUE(known) << t.file << " names " << h << ", which no command answers";
        }
}

}  // namespace
